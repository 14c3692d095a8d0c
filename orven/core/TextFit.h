// Label and read-out sizes that fit their boxes. A console gives a text
// the size of its design scaled with the screen; this system's fonts can
// be wider than the ones the design was measured with, so a text that would
// run past its room takes the largest smaller size at which it fits.
#pragma once

#include <FL/Enumerations.H>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class Fl_Browser;
class Fl_Widget;
class Fl_Input_;
class Fl_Tabs;

namespace orven {

// The largest size from `size` down to 1 at which `fits` holds, asked with
// the font set at each size in turn.
int LargestFittingSize(Fl_Font font, int size, const std::function<bool()>& fits);
// Lowers the widget's label size until its label fits inside its box.
void FitLabel(Fl_Widget& widget);
// Gives the widgets' labels one size, the largest up to the smallest size
// they have at which every label fits its room: inside its box, or, for a
// label outside at the left or right, between the widget and the edge of
// its group, where the toolkit draws it. The widgets are in their groups.
void FitLabels(const std::vector<Fl_Widget*>& widgets);
// Lowers the widget's label size until its label fits inside its box, but
// no lower than the readable floor of its own size; a label that runs past
// its box there widens the box to the right by up to `right` pixels, and
// heightens it upwards by up to `up`.
void FitLabelWidening(Fl_Widget& widget, int right, int up);
// A label outside at the right of its widget and the box it stands on,
// which it must end inside, kLabelGap pixels clear of its frame.
struct LabelArea {
    Fl_Widget* label;
    const Fl_Widget* area;
};
// Gives the labels one size, the largest up to the smallest size they have
// at which each ends inside its area, but no less than `floor`. Returns,
// label by label, how many pixels it runs past its area at that size (0
// where it fits).
std::vector<int> FitLabelsInside(const std::vector<LabelArea>& labels, int floor);
// How many pixels left a widget can move with its label, outside at its
// left, still starting inside `area` (its frame and a pixel left clear).
int LeftLabelSlack(const Fl_Widget& widget, const Fl_Widget& area);
// The pixels a label outside at the left or right of its widget takes
// beside it, the gap to the widget included; 0 for any other label.
int BesideLabelWidth(const Fl_Widget& widget);
// Lowers the read-out's text size until each of the texts it will show
// (its widest ones) fits inside its box.
void FitText(Fl_Input_& readout, std::initializer_list<const char*> widest);
// How many pixels narrower the read-out's box could be with each of the
// texts still fitting inside it at its text size.
int SpareWidth(const Fl_Input_& readout, std::initializer_list<const char*> texts);
// The smallest size a text is lowered to when its box is short of room:
// the larger of kReadableShare of its design size (rounded) and the least
// size whose capitals are kReadableCapitals pixels tall, at every screen
// size. At that floor the box grows instead of the text shrinking.
inline constexpr float kReadableShare = 0.75f;
inline constexpr int kReadableCapitals = 6;
int ReadableFloor(Fl_Font font, int designSize);
// The least size of the font whose capitals are kReadableCapitals tall.
int ReadableSize(Fl_Font font);
// How many rows of pixels the font now set lights at least half for a
// capital.
int CapitalHeight();
// How much each pixel of a w x h picture is lit (0 to 255, rows top down)
// where `draw` draws with the toolkit, white in the font now set, on black.
std::vector<unsigned char> DrawnCoverage(int w, int h, const std::function<void()>& draw);
// The toolkit draws a label outside at the left or right of its widget
// this many pixels from it, and one inside at the left or right this many
// pixels in from the box.
inline constexpr int kLabelGap = 3;
inline constexpr int kLabelInset = 3;
// The toolkit counts a list row this many pixels wider than its text, and
// scrolls the list sideways once a row is wider than the room inside its
// frame and its scroll bar down.
inline constexpr int kListRowMargin = 6;
// The widest text a row of the list can hold without that.
int ListTextRoom(const Fl_Browser& list);
// Lowers the list's text size until each of the lines it will show fits
// its width, with room for its scroll bar down: the list then never
// scrolls sideways for them.
void FitListLines(Fl_Browser& list, const std::vector<std::string>& lines);
// Stands a box with the list's frame, ground and label in the list's place
// (in the list's group, behind it) and puts the list inside that frame,
// flat, as high as its whole rows at its text size: scrolled to its last
// line, its first shown row is never cut across. Needs only the display's
// fonts, not a shown window: call it once the list has its text size.
// Without a display (table tests) the list keeps its place.
void FitListToWholeRows(Fl_Browser& list);
// Gives the tabs' labels one size at which each one shows whole: the
// toolkit centres a tab's label on a box that reaches below the row of
// tabs and cuts it at the row's height. Once the tabs' groups are added.
void FitTabLabels(Fl_Tabs& tabs);

}  // namespace orven
