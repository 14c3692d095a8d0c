#include "TextFit.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Tabs.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

constexpr int kMargin = 1;

// Whether a text fits a room of w x h pixels in the font now set: its
// width, and the height of its capitals and digits.
bool TextFits(const char* text, int w, int h) {
    if (!text) return true;
    int tw = 0, th = 0;
    fl_measure(text, tw, th, 0);
    return tw <= w && th - fl_descent() <= h;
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
// outside at the right starts 3 pixels right of its widget and, given an
// `area`, ends a pixel clear of that area's frame instead of at the edge of
// its group.
void LabelRoom(const Fl_Widget& w, const Fl_Widget* area, int& roomW, int& roomH) {
    const Fl_Align a = w.align();
    const Fl_Group* g = w.parent();
    const bool outside = !(a & FL_ALIGN_INSIDE) && (a & (FL_ALIGN_LEFT | FL_ALIGN_RIGHT)) &&
                         !(a & (FL_ALIGN_TOP | FL_ALIGN_BOTTOM)) && g;
    if (!outside) {
        roomW = w.w() - Fl::box_dw(w.box()) - 2 * kMargin;
        roomH = w.h() - Fl::box_dh(w.box());
        return;
    }
    const int gx = const_cast<Fl_Group*>(g)->as_window() ? 0 : g->x();
    const int right =
        area && (a & FL_ALIGN_RIGHT)
            ? area->x() + area->w() - (Fl::box_dw(area->box()) - Fl::box_dx(area->box())) - kMargin
            : gx + g->w();
    roomW = (a & FL_ALIGN_LEFT) ? w.x() - gx - 3 : right - (w.x() + w.w() + 3);
    roomH = w.h();
}

// One size for the widgets' labels, each in its room.
void FitLabelsIn(const std::vector<Fl_Widget*>& widgets, const Fl_Widget* area) {
    if (widgets.size() == 0) return;
    int size = (*widgets.begin())->labelsize();
    for (Fl_Widget* w : widgets) size = std::min<int>(size, w->labelsize());
    for (Fl_Widget* w : widgets) {
        int roomW = 0, roomH = 0;
        LabelRoom(*w, area, roomW, roomH);
        const char* texts[] = {w->label()};
        size = Fitting(w->labelfont(), size, roomW, roomH, texts);
    }
    for (Fl_Widget* w : widgets) w->labelsize(size);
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

void FitLabels(const std::vector<Fl_Widget*>& widgets) { FitLabelsIn(widgets, nullptr); }

void FitLabelsInside(const std::vector<Fl_Widget*>& widgets, const Fl_Widget& area) {
    FitLabelsIn(widgets, &area);
}

void FitText(Fl_Input_& readout, std::initializer_list<const char*> widest) {
    readout.textsize(FittingInside(readout.textfont(), readout.textsize(), readout, widest));
}

void FitListLines(Fl_Browser& list, const std::vector<std::string>& lines) {
    // The toolkit scrolls a list sideways once a line's width and 6 pixels
    // of margin pass the room inside its frame and its scroll bar down.
    const int bar = list.scrollbar_size() ? list.scrollbar_size() : Fl::scrollbar_size();
    const int room = list.w() - Fl::box_dw(list.box()) - bar;
    list.textsize(LargestFittingSize(list.textfont(), list.textsize(), [&] {
        return std::all_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return static_cast<int>(fl_width(line.c_str())) + 6 <= room;
        });
    }));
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
