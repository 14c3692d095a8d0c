#include "FocusMarks.h"

#include "TextFit.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace orven {

namespace {

// A pixel is ink when the label covers it at least half.
constexpr unsigned char kInkCoverage = 128;

// Whether any ink (a pixel covered at least half, as an eye counts the
// letters' pixels) lies in the columns x0..x1 and rows y0..y1 of a w x h
// coverage, or in the pixels beside them.
bool InkNear(const std::vector<unsigned char>& ink, int w, int h, int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0 - 1); y <= std::min(h - 1, y1 + 1); ++y)
        for (int x = std::max(0, x0 - 1); x <= std::min(w - 1, x1 + 1); ++x)
            if (ink[static_cast<size_t>(y) * w + x] >= kInkCoverage) return true;
    return false;
}

// The ink of a room drawn at (dx, dy) of a w x h rectangle, cut to it.
std::vector<unsigned char> Placed(const std::vector<unsigned char>& room, int roomW, int roomH,
                                  int dx, int dy, int w, int h) {
    std::vector<unsigned char> out(static_cast<size_t>(std::max(0, w)) * std::max(0, h), 0);
    for (int y = 0; y < roomH; ++y)
        for (int x = 0; x < roomW; ++x) {
            const int px = x + dx, py = y + dy;
            if (px >= 0 && px < w && py >= 0 && py < h)
                out[static_cast<size_t>(py) * w + px] = room[static_cast<size_t>(y) * roomW + x];
        }
    return out;
}

// Whether a widget's focus is shown now, with the toolkit's own box off
// for the widget's draw.
class OwnFocusMark {
  public:
    explicit OwnFocusMark(const Fl_Widget* w) : shown_(Fl::visible_focus() && Fl::focus() == w) {
        if (shown_) Fl::visible_focus(0);
    }
    ~OwnFocusMark() {
        if (shown_) Fl::visible_focus(1);
    }
    OwnFocusMark(const OwnFocusMark&) = delete;
    OwnFocusMark& operator=(const OwnFocusMark&) = delete;
    bool Shown() const { return shown_; }

  private:
    const bool shown_;
};

void Collect(Fl_Group& group, std::vector<FocusStop>& stops) {
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* w = group.child(i);
        if (!w->visible() || !w->active()) continue;
        if (auto* tabs = dynamic_cast<FocusTabs*>(w))
            for (int t = 0; t < tabs->children(); ++t) stops.push_back({tabs, t});
        if (dynamic_cast<Fl_Button*>(w))
            stops.push_back({w, -1});
        else if (Fl_Group* inner = w->as_group())
            Collect(*inner, stops);
    }
}

}  // namespace

const std::vector<unsigned char>& LabelInk::Of(const char* text, Fl_Font font, Fl_Fontsize size,
                                               int w, int h) {
    const Look now{text ? text : "", font, size, w, h};
    if (now == measured_ && !ink_.empty()) return ink_;
    measured_ = now;
    if (w < 1 || h < 1) {
        ink_.assign(1, 0);
        return ink_;
    }
    fl_font(font, size);
    ink_ = DrawnCoverage(
        w, h, [&] { fl_draw(now.text.c_str(), 0, 0, w, h, FL_ALIGN_CENTER, nullptr, 0); });
    return ink_;
}

void DrawFocusMark(int x, int y, int w, int h, const std::vector<unsigned char>& ink,
                   Fl_Color ground) {
    const int m = kFocusMarkWidth;
    if (w < 2 * m + 1 || h < 2 * m + 1 || ink.size() < static_cast<size_t>(w) * h) return;
    fl_color(fl_contrast(FL_BLACK, ground));
    if (!InkNear(ink, w, h, 0, 0, w - 1, m - 1)) fl_rectf(x, y, w, m);
    if (!InkNear(ink, w, h, 0, h - m, w - 1, h - 1)) fl_rectf(x, y + h - m, w, m);
    if (!InkNear(ink, w, h, 0, 0, m - 1, h - 1)) fl_rectf(x, y, m, h);
    if (!InkNear(ink, w, h, w - m, 0, w - 1, h - 1)) fl_rectf(x + w - m, y, m, h);
}

// --- buttons

int FocusMarkShortfall(const Fl_Widget& button) {
    const int iw = button.w() - Fl::box_dw(button.box()),
              ih = button.h() - Fl::box_dh(button.box());
    if (!button.label() || !*button.label() || ih < 1) return 0;
    // The room a side takes: its line and a clear pixel.
    const int side = kFocusMarkWidth + 1;
    // The letters drawn whole, in a room wide enough for all of them.
    fl_font(button.labelfont(), button.labelsize());
    const int roomW = std::max(iw, static_cast<int>(fl_width(button.label())) + 4 * side);
    LabelInk measured;
    const std::vector<unsigned char>& ink =
        measured.Of(button.label(), button.labelfont(), button.labelsize(), roomW, ih);
    int left = roomW, right = -1, top = ih, bottom = -1;
    for (int y = 0; y < ih; ++y)
        for (int x = 0; x < roomW; ++x)
            if (ink[static_cast<size_t>(y) * roomW + x] >= kInkCoverage) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return 0;
    // Lines above and below the letters need no more width.
    if (top >= side && bottom < ih - side) return 0;
    // Else lines at both ends, the letters centred between them (a pixel
    // for the centring's rounding).
    return std::max(0, right - left + 1 + 2 * side + 1 - iw);
}

void FocusButton::draw() {
    const OwnFocusMark focus(this);
    Fl_Button::draw();
    if (!focus.Shown()) return;
    // Inside the frame, where the face shows, as the label is drawn there.
    const int dx = Fl::box_dx(box()), dy = Fl::box_dy(box());
    const int iw = w() - Fl::box_dw(box()), ih = h() - Fl::box_dh(box());
    const std::vector<unsigned char>& room = ink_.Of(label(), labelfont(), labelsize(), iw, ih);
    DrawFocusMark(x() + dx, y() + dy, iw, ih, room, value() ? selection_color() : color());
}

// --- tabs

int FocusTabs::ShownIndex() {
    Fl_Widget* shown = value();
    for (int i = 0; i < children(); ++i)
        if (child(i) == shown) return i;
    return 0;
}

void FocusTabs::FocusTab(int tab) {
    focused_ = std::clamp(tab, 0, std::max(0, children() - 1));
    // Not take_focus: the set would hand the focus on to its children.
    Fl::focus(this);
    redraw_tabs();
}

int FocusTabs::handle(int event) {
    switch (event) {
        case FL_KEYBOARD:
            if (Fl::focus() != this) break;
            // The console's window moves the focus on.
            if (Fl::event_key() == FL_Tab) return 0;
            if (Fl::event_key() == ' ' && !Fl::event_state(FL_SHIFT | FL_CTRL | FL_ALT | FL_META)) {
                if (focused_ < children()) {
                    value(child(focused_));
                    set_changed();
                    redraw();
                    do_callback();
                }
                return 1;
            }
            {
                // The arrows show the next tab, the mark going with it.
                const int r = Fl_Tabs::handle(event);
                focused_ = ShownIndex();
                redraw_tabs();
                return r;
            }
        case FL_RELEASE: {
            const int r = Fl_Tabs::handle(event);
            if (Fl::focus() == this) {
                focused_ = ShownIndex();
                redraw_tabs();
            }
            return r;
        }
        default: break;
    }
    return Fl_Tabs::handle(event);
}

bool FocusTabs::TabBox(int tab, int& x, int& y, int& w, int& h) {
    if (tab < 0 || tab >= children()) return false;
    // The row: from the set's top to its highest child.
    int row = this->h();
    for (int i = 0; i < children(); ++i) row = std::min(row, child(i)->y() - this->y());
    if (row <= 0) return false;
    // A tab starts where a click reaches it; it is its label's width and 10
    // wide, and drawn 2 pixels lower unless shown.
    int left = this->x() + Fl::box_dx(box());
    if (tab > 0) {
        left = -1;
        for (int px = this->x(); px < this->x() + this->w() && left < 0; ++px)
            if (which(px, this->y() + 1) == child(tab)) left = px;
        if (left < 0) return false;
    }
    int lw = 0, lh = 0;
    child(tab)->measure_label(lw, lh);
    const int lower = child(tab)->visible() ? 0 : 2;
    x = left;
    y = this->y() + lower;
    w = lw + 10;
    h = row - lower;
    return true;
}

void FocusTabs::draw() {
    const bool tabsDrawn = (damage() & (FL_DAMAGE_SCROLL | FL_DAMAGE_ALL)) != 0;
    const OwnFocusMark focus(this);
    Fl_Tabs::draw();
    int tx = 0, ty = 0, tw = 0, th = 0;
    if (!focus.Shown() || !tabsDrawn || !TabBox(focused_, tx, ty, tw, th)) return;
    Fl_Widget* tab = child(focused_);
    const bool shown = tab->visible();
    // The label is drawn in the tab's box and the frame's height below the
    // row; the mark lies inside the tab's frame, on the row.
    const int dx = Fl::box_dx(box()), dy = Fl::box_dy(box());
    const int roomH = th + Fl::box_dh(box());
    if (ink_.size() < static_cast<size_t>(children())) ink_.resize(children());
    const std::vector<unsigned char>& room =
        ink_[focused_].Of(tab->label(), tab->labelfont(), tab->labelsize(), tw, roomH);
    const int mw = tw - 2 * dx, mh = th - dy;
    DrawFocusMark(tx + dx, ty + dy, mw, mh, Placed(room, tw, roomH, -dx, -dy, mw, mh),
                  shown ? selection_color() : tab->selection_color());
}

// --- the ring

std::vector<FocusStop> FocusStops(Fl_Group& window) {
    std::vector<FocusStop> stops;
    Collect(window, stops);
    return stops;
}

int FocusNextStop(Fl_Group& window, int step) {
    const std::vector<FocusStop> stops = FocusStops(window);
    if (stops.empty()) return 0;
    const int n = static_cast<int>(stops.size());
    int at = -1;
    for (int i = 0; i < n && at < 0; ++i) {
        const FocusStop& s = stops[i];
        if (Fl::focus() != s.widget) continue;
        if (s.tab < 0 || static_cast<FocusTabs*>(s.widget)->FocusedTab() == s.tab) at = i;
    }
    const int next = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n;
    const FocusStop& s = stops[next];
    if (s.tab >= 0)
        static_cast<FocusTabs*>(s.widget)->FocusTab(s.tab);
    else
        s.widget->take_focus();
    return 1;
}

}  // namespace orven
