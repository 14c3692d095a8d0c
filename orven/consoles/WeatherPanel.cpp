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
    const char* word = nullptr;
    switch (valueIndex) {
        case 404: std::snprintf(buffer, sizeof buffer, "%11.1f", v); break;
        case 405:
        case 406: std::snprintf(buffer, sizeof buffer, "%11.2f", v); break;
        case 407: std::snprintf(buffer, sizeof buffer, "%11.0f", v); break;
        case 408: word = CompassWord(v); break;
        case 409: word = SkyWord(v); break;
        case 410: word = WeatherWord(v); break;
        default: return false;
    }
    if (valueIndex >= 408) {
        if (!word) return false;
        text = word;
    } else {
        text = buffer;
    }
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

// The title box keeps its pixel size while the panel and its captions
// shrink with the screen: the panel shows the box only up to its own right
// edge and the first caption's top. Its text is laid out, wrapped, in the
// part that shows, at the largest size up to the given one that fits
// there, and no smaller than the readable floor: where it fits there only
// with its two parts (the blanks between them) on lines of their own, it
// takes that form.
class TitleBox : public Fl_Box {
  public:
    TitleBox(int x, int y, int w, int h, const char* label, int panelW, int captionTop)
        : Fl_Box(x, y, w, h), text_(label) {
        box(FL_PLASTIC_UP_BOX);
        labelfont(FL_HELVETICA_BOLD);
        align(FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
        const int shownW = std::min(w, panelW - x), shownH = std::min(h, captionTop - y);
        // The box's frame where it shows; a pixel where the part is cut.
        const int dx = Fl::box_dx(box()), dy = Fl::box_dy(box());
        roomW_ = shownW - dx - (shownW < w ? 1 : Fl::box_dw(box()) - dx);
        roomH_ = shownH - dy - (shownH < h ? 1 : Fl::box_dh(box()) - dy);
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
        draw_box();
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
    int roomW_ = 0, roomH_ = 0;
};

}  // namespace

WeatherPanel::WeatherPanel(int x, int y, int w, int h, const char* label)
    : Fl_Window(x, y, w, h, label) {
    ScreenScale* s = ScreenScale::Instance();
    const float sx = s->ScaleX(), sy = s->ScaleY();
    const Fl_Color paper = fl_rgb_color(225, 216, 188);
    // Background and title keep their pixel size.
    auto* background = new Fl_Box(0, 0, 225, 275, "label");
    background->labeltype(FL_NO_LABEL);
    background->box(FL_DOWN_BOX);
    background->color(48);
    auto* title =
        new TitleBox(2, 3, 222, 41, "Halvern, FL               Current Weather Information", w,
                     ScaleBy(sy, kQuantities[0].box[1]));
    title->color(199);
    title->Fit(ScaleBy(sx, 12));
    for (int i = 0; i < 7; ++i) {
        const Quantity& q = kQuantities[i];
        auto* caption = new Fl_Box(ScaleBy(sx, q.box[0]), ScaleBy(sy, q.box[1]),
                                   ScaleBy(sx, q.box[2]), ScaleBy(sy, q.box[3]), q.caption);
        caption->box(FL_EMBOSSED_BOX);
        caption->color(paper);
        // At the smaller screens no smaller than its capitals' readable
        // floor.
        caption->labelsize(std::max(ScaleBy(sx, 12), ReadableSize(caption->labelfont())));
        caption->labelcolor(56);
        caption->align(FL_ALIGN_TOP | FL_ALIGN_INSIDE);
        // The read-out starts under its caption's text, descenders and
        // all, its bottom kept.
        fl_font(caption->labelfont(), caption->labelsize());
        const int top = std::max(ScaleBy(sy, q.readout[1]),
                                 caption->y() + Fl::box_dy(caption->box()) + fl_height());
        const int bottom = ScaleBy(sy, q.readout[1]) + ScaleBy(sy, q.readout[3]);
        auto* o =
            new Fl_Output(ScaleBy(sx, q.readout[0]), top, ScaleBy(sx, q.readout[2]), bottom - top);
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
