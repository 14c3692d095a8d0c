// Where a pane's captions, values and lines stand at the smaller screens,
// as plain data. A value moves to its column's edge and up to the readable
// floor where its column holds it beside its caption at that floor; on the
// External Tank pane the table's panel also widens leftwards and its title
// and rows come down where their texts need it. Made once per pane size
// from the labelling file's labels and outline and the records' places,
// with text and projection measured through functions the pane gives (GL's
// in the program), so every rule here is tested without a window.
#pragma once

#include "LabelFile.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orven {

// A record's value as its pane places it by design.
struct TableValue {
    bool shown = false;  // the pane shows it
    float x = 0, y = 0;
    std::string format;  // its printf format (OverlayFormat)
    bool discrete = false;
};

// How the layout measures.
struct TableMeasure {
    // A text's width in pixels, and how many pixels its ink rises above its
    // baseline, in a font at a size.
    std::function<float(int font, int size, std::string_view text)> width;
    std::function<int(int font, int size, std::string_view text)> rise;
    // The least size of a font that reads (6 px capitals).
    std::function<int(int font)> readable;
    // A value's size in its format as designed.
    std::function<int(const std::string& format)> valueSize;
    // Pixels of a pane unit across and up at a point of the pane.
    std::function<std::pair<double, double>(float x, float y)> pixels;
    // Where the pane's right edge stands at a point's height; HUGE_VALF:
    // nowhere.
    std::function<float(float x, float y)> rightEdge;
};

struct TableInput {
    std::vector<LabelDraw> labels;
    std::vector<OutlinePoint> outline;  // the outline's line vertices
    std::vector<TableValue> values;  // by data line
    bool givesWay = false;  // the screen is smaller than the design's
    bool tankPanel = false;  // the External Tank pane's panel may widen and close up
    float unit = 1;  // an overlay unit in pane units
    double unitPixels = 1;  // pixels of a scene unit on the pane
};

// Rows of ground between a title's outlined ink and its box's top line.
inline constexpr int kClearRows = 2;

// A cell keeps this many pixels between its caption's end at the readable
// floor (a blank after it) and its value's box, where the tank's panel
// widens for them: the two fits would otherwise meet exactly, and a
// rounding could leave the caption short.
inline constexpr int kCaptionSparePixels = 1;

// The outline's lines of one direction: level ones or upright ones.
using OutlineSegment = std::pair<OutlinePoint, OutlinePoint>;
std::vector<OutlineSegment> OutlineLines(const std::vector<OutlinePoint>& vertices, bool level);

class TableLayout {
  public:
    // None: everything stands as designed.
    TableLayout() = default;
    TableLayout(const TableInput& in, const TableMeasure& measure);

    // A design point of the pane as shown.
    float X(float x, float y) const;
    float Y(float x, float y) const;
    // Where a line's value stands as shown, from its design place.
    void Place(int line, float& x, float& y) const;
    // The size a line's value settled at; 0: its design size.
    int ValueSize(int line) const;

  private:
    // The tank table's panel in design coordinates: its rows' lowest and
    // highest value heights and the highest's x, its title rule, top and
    // bottom lines, and the rule's extent.
    struct Panel {
        float low = 0, high = 0, highX = 0;
        float rule = 0, top = 0;
        float left = 0, right = 0;
        float bottom = 0;
    };
    bool FindPanel(const TableInput& in);
    void FitColumns(const TableInput& in, const TableMeasure& m);
    void FitShifts(const TableInput& in, const TableMeasure& m);
    void FitRows(const TableInput& in, const TableMeasure& m);

    Panel panel_;
    bool hasPanel_ = false;
    // How much wider the panel is shown, its right edge kept.
    float stretch_ = 1;
    // Heights as designed and as shown, upwards, over the panel's width;
    // fewer than two: none.
    std::vector<std::pair<float, float>> rows_;
    // By line: the value's shift right of its place, and its size (0:
    // designed); empty: none.
    std::vector<float> shifts_;
    std::vector<int> sizes_;
};

}  // namespace orven
