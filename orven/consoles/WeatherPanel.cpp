#include "WeatherPanel.h"

#include "CheckedConversion.h"
#include "ModelVariablesDataBase.h"
#include "ScreenScale.h"
#include "TextFit.h"

#include <FL/Fl_Box.H>
#include <FL/Fl.H>
#include <FL/Fl_Output.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdio>
#include <string>

namespace orven {

namespace weather {

namespace {

constexpr const char* kNorth = "         N";
constexpr const char* kCompass[15] = {
    "       NNE", "        NE", "       ENE", "         E", "       ESE",
    "        SE", "       SSE", "         S", "       SSW", "        SW",
    "       WSW", "         W", "       WNW", "        NW", "       NNW",
};
constexpr const char* kClear = "                 Clear";

// A read-out shown as a word keeps its text for a code without one.
bool Worded(const char* word, std::string& text) {
    if (!word) return false;
    text = word;
    return true;
}

}  // namespace

const char* CompassWord(double v) {
    if (!(v >= 11.25 && v < 348.75)) return kNorth;
    for (int k = 0; k < 15; ++k)
        if (v < 33.75 + 22.5 * k) return kCompass[k];
    return kNorth;
}

const char* SkyWord(double code) {
    int c = 0;
    if (!checked::ToInt(code, c)) return nullptr;
    switch (c) {
        case 1: return "      Scattered Clouds";
        case 2: return kClear;
        default: return nullptr;
    }
}

const char* WeatherWord(double code) {
    int c = 0;
    if (!checked::ToInt(code, c)) return nullptr;
    switch (c) {
        case 2: return kClear;
        case 10: return "        Thunderstorms";
        case 11: return "                  Rain";
        default: return nullptr;
    }
}

bool ReadoutText(int valueIndex, double v, std::string& text) {
    char buffer[50];
    switch (valueIndex) {
        case kWeatherTemperature: std::snprintf(buffer, sizeof buffer, "%11.1f", v); break;
        case kWeatherHumidity:
        case kWeatherPressure: std::snprintf(buffer, sizeof buffer, "%11.2f", v); break;
        case kWeatherWindSpeed: std::snprintf(buffer, sizeof buffer, "%11.0f", v); break;
        case kWeatherDirection: return Worded(CompassWord(v), text);
        case kWeatherSky: return Worded(SkyWord(v), text);
        case kWeatherCondition: return Worded(WeatherWord(v), text);
        default: return false;
    }
    text = buffer;
    return true;
}

}  // namespace weather

namespace {

struct Quantity {
    const char* caption;
    int box[4];
    int readout[4];
};
constexpr Quantity kQuantities[7] = {
    {"Temperature F", {2, 44, 111, 46}, {5, 63, 105, 25}},
    {"Humidity %", {113, 44, 111, 46}, {115, 63, 105, 25}},
    {"Pressure inHg", {2, 90, 222, 46}, {61, 108, 105, 25}},
    {"Wind Speed kts", {2, 136, 111, 46}, {5, 154, 105, 25}},
    {"Wind Direction", {113, 136, 111, 46}, {115, 154, 105, 25}},
    {"Sky Condition", {2, 182, 222, 46}, {5, 200, 215, 25}},
    {"Weather", {2, 228, 222, 46}, {5, 246, 215, 25}},
};

// A box of a fixed pixel size in a panel that can be smaller: its frame
// is drawn round the part the panel shows, so it stays whole where the
// panel cuts the box.
class ShownPartBox : public Fl_Box {
  public:
    ShownPartBox(int x, int y, int w, int h, int panelW, int panelH)
        : Fl_Box(x, y, w, h), shownW_(std::min(w, panelW - x)), shownH_(std::min(h, panelH - y)) {}
    void draw() override { draw_box(box(), x(), y(), shownW_, shownH_, color()); }

  protected:
    int shownW_, shownH_;
};

// The title box keeps its pixel size while the panel and its captions
// shrink with the screen: the panel shows the box only up to its own right
// edge, where the box's frame closes, and the first caption's top, which
// covers the rest. Its text is laid out, wrapped, in the part that shows,
// at the largest size up to the given one that fits there, and no smaller
// than the readable floor: where it fits there only with its two parts
// (the blanks between them) on lines of their own, it takes that form.
class TitleBox : public ShownPartBox {
  public:
    TitleBox(int x, int y, int w, int h, const char* label, int panelW, int panelH, int captionTop)
        : ShownPartBox(x, y, w, h, panelW, panelH), text_(label) {
        box(FL_PLASTIC_UP_BOX);
        labelfont(FL_HELVETICA_BOLD);
        align(FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
        // Inside the frame; where the panel cuts the box, up to its frame's
        // outer line, and where the captions cover it, to a pixel above
        // them.
        uncoveredH_ = std::min(shownH_, captionTop - y);
        const int dx = Fl::box_dx(box()), dy = Fl::box_dy(box());
        roomW_ = shownW_ - dx - (shownW_ < w ? 1 : Fl::box_dw(box()) - dx);
        roomH_ = uncoveredH_ - dy - (uncoveredH_ < h ? 1 : Fl::box_dh(box()) - dy);
    }
    void Fit(int size) {
        const int floor = ReadableSize(labelfont());
        size = std::max(size, floor);
        std::string text = text_;
        int fitted = FittedSize(text, size);
        const size_t blanks = text_.find("  ");
        if (fitted < floor && blanks != std::string::npos) {
            text =
                text_.substr(0, blanks) + "\n" + text_.substr(text_.find_first_not_of(' ', blanks));
            fitted = FittedSize(text, size);
        }
        copy_label(text.c_str());
        labelsize(std::max(fitted, floor));
    }
    void draw() override {
        // Beside the captions' row, where they leave the panel's edge
        // uncovered, the background shows.
        fl_push_clip(x(), y(), shownW_, uncoveredH_);
        ShownPartBox::draw();
        fl_pop_clip();
        const int dx = Fl::box_dx(box()), dy = Fl::box_dy(box());
        draw_label(x() + dx, y() + dy, roomW_, roomH_, align());
    }

  private:
    int FittedSize(const std::string& text, int size) const {
        return LargestFittingSize(labelfont(), size, [&] {
            int tw = roomW_, th = 0;
            fl_measure(text.c_str(), tw, th, 0);
            return tw <= roomW_ && th <= roomH_;
        });
    }

    std::string text_;

  private:
    int uncoveredH_ = 0;
    int roomW_ = 0, roomH_ = 0;
};

// Columns of ground a caption keeps between its text and its box's frame.
constexpr int kCaptionGap = 2;

// The columns between a text, centred as the toolkit centres a label in a
// room w wide, and the room's left and right edges; the rows between the
// room's top and its capitals, drawn at the top. In the font now set.
struct Gaps {
    int left, right, top;
};
Gaps CaptionGaps(const char* text, int w) {
    int dx = 0, dy = 0, inkW = 0, inkH = 0;
    fl_text_extents(text, dx, dy, inkW, inkH);
    const int start = static_cast<int>((w - fl_width(text)) / 2) + dx;
    int cx = 0, capTop = 0, cw = 0, ch = 0;
    fl_text_extents("H", cx, capTop, cw, ch);
    return {start, w - start - inkW, fl_height() - fl_descent() + capTop};
}

// A caption box that draws its label lower by `drop` rows, to keep its
// gap under the frame.
class CaptionBox : public Fl_Box {
  public:
    CaptionBox(int x, int y, int w, int h, const char* label, int drop)
        : Fl_Box(x, y, w, h, label), drop_(drop) {}
    void draw() override {
        draw_box();
        draw_label(x() + Fl::box_dx(box()), y() + Fl::box_dy(box()) + drop_,
                   w() - Fl::box_dw(box()), h() - Fl::box_dh(box()) - drop_, align());
    }

  private:
    int drop_;
};

// How far the split of the rows of two boxes moves right, so that each
// caption keeps its gaps at the sides where the left ones are the wider:
// the least move at which every caption keeps them, or the one at which
// the narrowest gap is widest. Boxes are (x, y, w, h), scaled.
int SplitShift(const int (&boxes)[7][4], int frame) {
    int best = 0, bestGap = -1 << 20;
    for (int shift = 0; shift <= boxes[0][2] / 4; ++shift) {
        int narrowest = 1 << 20;
        for (int i = 0; i + 1 < 7; ++i) {
            if (boxes[i][1] != boxes[i + 1][1]) continue;
            const Gaps l = CaptionGaps(kQuantities[i].caption, boxes[i][2] + shift - frame);
            const Gaps r = CaptionGaps(kQuantities[i + 1].caption, boxes[i + 1][2] - shift - frame);
            narrowest = std::min({narrowest, l.left, l.right, r.left, r.right});
        }
        if (narrowest >= kCaptionGap) return shift;
        if (narrowest > bestGap) {
            best = shift;
            bestGap = narrowest;
        }
    }
    return best;
}

}  // namespace

WeatherPanel::WeatherPanel(int x, int y, int w, int h, const char* label)
    : Fl_Window(x, y, w, h, label) {
    ScreenScale* s = ScreenScale::Instance();
    const float sx = s->ScaleX(), sy = s->ScaleY();
    const Fl_Color paper = fl_rgb_color(225, 216, 188);
    // Background and title keep their pixel size.
    auto* background = new ShownPartBox(0, 0, 225, 275, w, h);
    background->label("label");
    background->labeltype(FL_NO_LABEL);
    background->box(FL_DOWN_BOX);
    background->color(48);
    auto* title =
        new TitleBox(2, 3, 222, 41, "Halvern, FL               Current Weather Information", w, h,
                     ScaleBy(sy, kQuantities[0].box[1]));
    title->color(199);
    title->Fit(ScaleBy(sx, 12));
    // At the smaller screens no smaller than its capitals' readable floor.
    const Fl_Font captionFont = FL_HELVETICA;
    const int captionSize = std::max(ScaleBy(sx, 12), ReadableSize(captionFont));
    constexpr Fl_Boxtype kCaptionBox = FL_EMBOSSED_BOX;
    int boxes[7][4];
    for (int i = 0; i < 7; ++i)
        for (int k = 0; k < 4; ++k) boxes[i][k] = ScaleBy(k % 2 ? sy : sx, kQuantities[i].box[k]);
    // The caption font measures the gaps, and the captions' height below.
    fl_font(captionFont, captionSize);
    // Where the font's captions are wider than the design's, the rows of
    // two boxes give the wider left box room from its neighbour.
    const int shift = SplitShift(boxes, Fl::box_dw(kCaptionBox));
    for (int i = 0; i + 1 < 7; ++i)
        if (boxes[i][1] == boxes[i + 1][1]) {
            boxes[i][2] += shift;
            boxes[i + 1][0] += shift;
            boxes[i + 1][2] -= shift;
        }
    // Captions at the top of their boxes keep the gap under the frame too.
    const int drop = std::max(0, kCaptionGap - CaptionGaps("H", 0).top);
    for (int i = 0; i < 7; ++i) {
        const Quantity& q = kQuantities[i];
        const int* b = boxes[i];
        auto* caption = new CaptionBox(b[0], b[1], b[2], b[3], q.caption, drop);
        caption->box(kCaptionBox);
        caption->color(paper);
        caption->labelfont(captionFont);
        caption->labelsize(captionSize);
        caption->labelcolor(56);
        caption->align(FL_ALIGN_TOP | FL_ALIGN_INSIDE);
        // The read-out starts under its caption's text, descenders and
        // all, its bottom kept, and lies inside its box's frame.
        const int dx = Fl::box_dx(kCaptionBox), dy = Fl::box_dy(kCaptionBox);
        const int top = std::max(ScaleBy(sy, q.readout[1]), b[1] + dy + drop + fl_height());
        const int bottom = ScaleBy(sy, q.readout[1]) + ScaleBy(sy, q.readout[3]);
        const int left = std::max(ScaleBy(sx, q.readout[0]), b[0] + dx);
        const int right = std::min(ScaleBy(sx, q.readout[0]) + ScaleBy(sx, q.readout[2]),
                                   b[0] + b[2] - (Fl::box_dw(kCaptionBox) - dx));
        auto* o = new Fl_Output(left, top, right - left, bottom - top);
        o->box(FL_FLAT_BOX);
        o->color(paper);
        o->textfont(FL_HELVETICA_BOLD);
        o->textsize(ScaleBy(sx, 18));
        o->textcolor(fl_rgb_color(0, 25, 117));
        readouts_[i] = o;
    }
    end();
}

Fl_Output* WeatherPanel::Readout(int valueIndex) const {
    if (valueIndex < kFirstIndex || valueIndex > kLastIndex) return nullptr;
    return readouts_[valueIndex - kFirstIndex];
}

const char* WeatherPanel::Caption(int valueIndex) {
    if (valueIndex < kFirstIndex || valueIndex > kLastIndex) return nullptr;
    return kQuantities[valueIndex - kFirstIndex].caption;
}

void WeatherPanel::update(int first, int last) {
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    for (int i = first; i <= last; ++i) {
        std::string text;
        Fl_Output* o = Readout(i);
        if (o && weather::ReadoutText(i, db->RecordValue(i), text)) o->value(text.c_str());
    }
}

}  // namespace orven
