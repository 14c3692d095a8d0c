#include "TextFit.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Widget.H>
#include <FL/x.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <vector>

namespace orven {

namespace {

constexpr int kMargin = 1;

// The columns a text takes from where it is drawn, in the font now set: its
// advance, or its ink where a glyph reaches past it.
int DrawnWidth(const char* text) {
    int tw = 0, th = 0;
    fl_measure(text, tw, th, 0);
    int dx = 0, dy = 0, inkW = 0, inkH = 0;
    fl_text_extents(text, dx, dy, inkW, inkH);
    return std::max(tw, dx + inkW);
}

// Whether a text fits a room of w x h pixels in the font now set: its
// width, and the height of its capitals and digits.
bool TextFits(const char* text, int w, int h) {
    if (!text) return true;
    int tw = 0, th = 0;
    fl_measure(text, tw, th, 0);
    return DrawnWidth(text) <= w && th - fl_descent() <= h;
}

// The largest size from `size` down at which every text fits a room.
template <typename Texts>
int Fitting(Fl_Font font, int size, int w, int h, const Texts& texts) {
    return LargestFittingSize(font, size, [&] {
        return std::all_of(std::begin(texts), std::end(texts),
                           [&](const char* t) { return TextFits(t, w, h); });
    });
}

// Inside a box: within its frame, a pixel of margin each side.
template <typename Texts>
int FittingInside(Fl_Font font, int size, const Fl_Widget& box, const Texts& texts) {
    return Fitting(font, size, box.w() - Fl::box_dw(box.box()) - 2 * kMargin,
                   box.h() - Fl::box_dh(box.box()), texts);
}

// The room of a widget's label, as the toolkit's group lays out a label
// outside at the left or right; any other label is inside the box. A label
// outside at the right starts kLabelGap pixels right of its widget (at the
// left, ends as far left of it) and keeps a pixel clear of its group's
// edge, or, given an `area`, as far clear of that area's frame as it
// stands from its widget (a pixel read as touching the frame).
bool LabelBeside(const Fl_Widget& w) {
    const Fl_Align a = w.align();
    return !(a & FL_ALIGN_INSIDE) && (a & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT)) &&
           !(a & (FL_ALIGN_TOP | FL_ALIGN_BOTTOM)) && w.parent();
}

void LabelRoom(const Fl_Widget& w, const Fl_Widget* area, int& roomW, int& roomH) {
    const Fl_Align a = w.align();
    const Fl_Group* g = w.parent();
    if (!LabelBeside(w)) {
        roomW = w.w() - Fl::box_dw(w.box()) - 2 * kMargin;
        roomH = w.h() - Fl::box_dh(w.box());
        return;
    }
    const int gx = const_cast<Fl_Group*>(g)->as_window() ? 0 : g->x();
    const int right = area && (a & FL_ALIGN_RIGHT)
                          ? area->x() + area->w() -
                                (Fl::box_dw(area->box()) - Fl::box_dx(area->box())) - kLabelGap
                          : gx + g->w() - kMargin;
    roomW = (a & FL_ALIGN_LEFT) ? w.x() - gx - kMargin - kLabelGap
                                : right - (w.x() + w.w() + kLabelGap);
    roomH = w.h();
}

// One size for the labels, each in its room, no less than `floor`.
int FitLabelsIn(const std::vector<LabelArea>& labels, int floor) {
    if (labels.empty()) return 0;
    int size = labels.front().label->labelsize();
    for (const LabelArea& l : labels) size = std::min<int>(size, l.label->labelsize());
    for (const LabelArea& l : labels) {
        int roomW = 0, roomH = 0;
        LabelRoom(*l.label, l.area, roomW, roomH);
        const char* texts[] = {l.label->label()};
        size = Fitting(l.label->labelfont(), size, roomW, roomH, texts);
    }
    size = std::max(size, floor);
    for (const LabelArea& l : labels) l.label->labelsize(size);
    return size;
}

std::vector<LabelArea> Unbounded(const std::vector<Fl_Widget*>& widgets) {
    std::vector<LabelArea> labels;
    for (Fl_Widget* w : widgets) labels.push_back({w, nullptr});
    return labels;
}

}  // namespace

int LargestFittingSize(Fl_Font font, int size, const std::function<bool()>& fits) {
    for (; size > 1; --size) {
        fl_font(font, size);
        if (fits()) break;
    }
    return size;
}

void FitLabel(Fl_Widget& widget) { FitLabels({&widget}); }

void FitLabels(const std::vector<Fl_Widget*>& widgets) { FitLabelsIn(Unbounded(widgets), 1); }

std::vector<int> FitLabelsInside(const std::vector<LabelArea>& labels, int floor) {
    const int size = FitLabelsIn(labels, floor);
    std::vector<int> over;
    for (const LabelArea& l : labels) {
        int roomW = 0, roomH = 0;
        LabelRoom(*l.label, l.area, roomW, roomH);
        fl_font(l.label->labelfont(), size);
        over.push_back(l.label->label() ? std::max(0, DrawnWidth(l.label->label()) - roomW) : 0);
    }
    return over;
}

int CapitalHeight() {
    // Drawn white on black and read back: the rows lit at least half, as
    // an eye counts them (a faint anti-aliased row adds nothing).
    int dx = 0, dy = 0, w = 0, h = 0;
    fl_text_extents("H", dx, dy, w, h);
    const int pw = dx + w + 4, ph = fl_height() + 4, baseline = 2 + fl_height() - fl_descent();
    const std::vector<unsigned char> lit =
        DrawnCoverage(pw, ph, [baseline] { fl_draw("H", 2, baseline); });
    int rows = 0;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            if (lit[static_cast<size_t>(y) * pw + x] >= 128) {
                ++rows;
                break;
            }
    return rows;
}

std::vector<unsigned char> DrawnCoverage(int w, int h, const std::function<void()>& draw) {
    const Fl_Font font = fl_font();
    const Fl_Fontsize size = fl_size();
    std::vector<unsigned char> rgb(static_cast<size_t>(w) * h * 3);
    Fl_Offscreen picture = fl_create_offscreen(w, h);
    fl_begin_offscreen(picture);
    fl_color(FL_BLACK);
    fl_rectf(0, 0, w, h);
    fl_color(FL_WHITE);
    fl_font(font, size);
    draw();
    fl_read_image(rgb.data(), 0, 0, w, h);
    fl_end_offscreen();
    fl_delete_offscreen(picture);
    std::vector<unsigned char> lit(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < lit.size(); ++i)
        lit[i] = std::max({rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]});
    return lit;
}

int ReadableSize(Fl_Font font) {
    static std::map<Fl_Font, int> sizes;
    auto [at, added] = sizes.try_emplace(font, 1);
    if (!added) return at->second;
    int size = 1;
    for (; size < 64; ++size) {
        fl_font(font, size);
        if (CapitalHeight() >= kReadableCapitals) break;
    }
    at->second = size;
    return size;
}

void FitLabelWidening(Fl_Widget& widget, int right, int up) {
    const int over =
        FitLabelsInside({{&widget, nullptr}}, ReadableFloor(widget.labelfont(), widget.labelsize()))
            .front();
    int roomW = 0, roomH = 0;
    LabelRoom(widget, nullptr, roomW, roomH);
    fl_font(widget.labelfont(), widget.labelsize());
    const int higher = std::clamp(fl_height() - fl_descent() - roomH, 0, up);
    widget.resize(widget.x(), widget.y() - higher, widget.w() + std::clamp(over, 0, right),
                  widget.h() + higher);
}

int ReadableFloor(Fl_Font font, int designSize) {
    return std::max(static_cast<int>(std::lround(designSize * kReadableShare)), ReadableSize(font));
}

int LeftLabelSlack(const Fl_Widget& widget, const Fl_Widget& area) {
    int width = 0;
    if (widget.label()) {
        fl_font(widget.labelfont(), widget.labelsize());
        width = DrawnWidth(widget.label());
    }
    const int start = widget.x() - kLabelGap - width;
    return std::max(0, start - (area.x() + Fl::box_dx(area.box()) + kMargin));
}

int BesideLabelWidth(const Fl_Widget& widget) {
    if (!widget.label() || !LabelBeside(widget)) return 0;
    fl_font(widget.labelfont(), widget.labelsize());
    return kLabelGap + DrawnWidth(widget.label());
}

int SpareWidth(const Fl_Input_& readout, std::initializer_list<const char*> texts) {
    fl_font(readout.textfont(), readout.textsize());
    int widest = 0;
    for (const char* t : texts)
        if (t) widest = std::max(widest, DrawnWidth(t));
    return std::max(0, readout.w() - Fl::box_dw(readout.box()) - 2 * kMargin - widest);
}

void FitText(Fl_Input_& readout, std::initializer_list<const char*> widest) {
    readout.textsize(FittingInside(readout.textfont(), readout.textsize(), readout, widest));
}

int ListTextRoom(const Fl_Browser& list) {
    const int bar = list.scrollbar_size() ? list.scrollbar_size() : Fl::scrollbar_size();
    return list.w() - Fl::box_dw(list.box()) - bar - kListRowMargin;
}

void FitListLines(Fl_Browser& list, const std::vector<std::string>& lines) {
    const int room = ListTextRoom(list);
    list.textsize(LargestFittingSize(list.textfont(), list.textsize(), [&] {
        return std::all_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return static_cast<int>(fl_width(line.c_str())) <= room;
        });
    }));
}

void FitListToWholeRows(Fl_Browser& list) {
    Fl_Group* group = list.parent();
    if (!fl_display || !group) return;
    auto* frame = new Fl_Box(list.x(), list.y(), list.w(), list.h());
    group->insert(*frame, &list);
    frame->box(list.box());
    frame->color(list.color());
    frame->copy_label(list.label());
    frame->labelsize(list.labelsize());
    frame->labelfont(list.labelfont());
    frame->labelcolor(list.labelcolor());
    frame->align(list.align());
    list.label(nullptr);
    // The toolkit's row height for a line of plain text.
    fl_font(list.textfont(), list.textsize());
    const int row = fl_height(), inner = list.h() - Fl::box_dh(list.box());
    list.resize(list.x() + Fl::box_dx(list.box()), list.y() + Fl::box_dy(list.box()),
                list.w() - Fl::box_dw(list.box()), std::max(1, inner / row) * row);
    list.box(FL_FLAT_BOX);
}

void FitTabLabels(Fl_Tabs& tabs) {
    if (tabs.children() == 0) return;
    // The row's height: from the tabs' top to their highest group.
    int row = tabs.h();
    for (int i = 0; i < tabs.children(); ++i) row = std::min(row, tabs.child(i)->y() - tabs.y());
    const int dh = Fl::box_dh(tabs.box()), dy = Fl::box_dy(tabs.box());
    // A tab not shown is drawn 2 pixels lower, on a box of the row's height
    // and the frame's, cut at the row's height; the shown one from the top,
    // cut lower by the frame's bottom.
    struct Tab {
        int top, boxH, cut;
    };
    const Tab drawn[] = {{2, row + dh - 2, row}, {0, row + dh, row + dh - dy}};
    Fl_Widget& first = *tabs.child(0);
    int size = first.labelsize();
    for (int i = 0; i < tabs.children(); ++i)
        size = std::min<int>(size, tabs.child(i)->labelsize());
    size = LargestFittingSize(first.labelfont(), size, [&] {
        for (int i = 0; i < tabs.children(); ++i) {
            const char* text = tabs.child(i)->label();
            if (!text) continue;
            int dx = 0, inkTop = 0, inkW = 0, inkH = 0;
            fl_text_extents(text, dx, inkTop, inkW, inkH);
            for (const Tab& t : drawn) {
                // The toolkit's centring of one line.
                const int baseline =
                    t.top + (t.boxH - fl_height()) / 2 + fl_height() - fl_descent();
                if (baseline + inkTop < 0 || baseline + inkTop + inkH > t.cut) return false;
            }
        }
        return true;
    });
    for (int i = 0; i < tabs.children(); ++i) tabs.child(i)->labelsize(size);
}

}  // namespace orven
