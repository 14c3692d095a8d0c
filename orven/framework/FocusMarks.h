// The keyboard focus among a console's buttons and tabs: Tab and Shift+Tab
// move it round them (every tab of a tab set is a stop of its own), Space
// presses the focused button or shows the focused tab, and the focused one
// shows a solid mark on its own edges that keeps a clear pixel from every
// pixel of its label.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Tabs.H>

#include <string>
#include <vector>

class Fl_Group;

namespace orven {

// The mark's lines are this many pixels wide, in black or white, whichever
// stands out more from the ground they lie on.
inline constexpr int kFocusMarkWidth = 2;

// The label's ink as the toolkit draws it, measured once per look.
class LabelInk {
  public:
    // The coverage (0-255) of `text` drawn centred in a w x h room, one
    // byte a pixel, row by row.
    const std::vector<unsigned char>& Of(const char* text, Fl_Font font, Fl_Fontsize size, int w,
                                         int h);

  private:
    struct Look {
        std::string text;
        Fl_Font font = 0;
        Fl_Fontsize size = 0;
        int w = 0, h = 0;
        bool operator==(const Look&) const = default;
    };
    Look measured_;
    std::vector<unsigned char> ink_;
};

// Draws the focus mark on the edges of (x, y, w, h): each side a solid line
// of kFocusMarkWidth, left out where ink (w x h coverage of what lies
// there) comes within a pixel of it; ground is the colour under the mark.
void DrawFocusMark(int x, int y, int w, int h, const std::vector<unsigned char>& ink,
                   Fl_Color ground);

// How much wider the button must be for its mark to keep a clear pixel
// from its label's ink inside its frame: 0 where lines above and below
// the letters fit, else what lines at both ends need. A console's layout
// widens its buttons by it.
int FocusMarkShortfall(const Fl_Widget& button);

// A button that shows its focus with the mark instead of the toolkit's
// dotted box, which crossed or all but hid in its letters.
class FocusButton : public Fl_Button {
  public:
    using Fl_Button::Fl_Button;

  protected:
    void draw() override;

  private:
    LabelInk ink_;
};

// A tab set whose tabs are stops of the focus each: the mark lies on the
// focused tab, which Space shows; a click on a tab moves the mark there.
class FocusTabs : public Fl_Tabs {
  public:
    using Fl_Tabs::Fl_Tabs;
    int handle(int event) override;
    // The child whose tab the mark is on (while the set has the focus).
    int FocusedTab() const { return focused_; }
    // Gives the set the focus with the mark on that child's tab.
    void FocusTab(int tab);
    // The rectangle of a child's tab as the set draws it; false when the
    // set draws none.
    bool TabBox(int tab, int& x, int& y, int& w, int& h);

  protected:
    void draw() override;

  private:
    int ShownIndex();
    std::vector<LabelInk> ink_;
    int focused_ = 0;
};

// A stop of the focus: a button, or one tab of a tab set.
struct FocusStop {
    Fl_Widget* widget;
    int tab;  // the child whose tab it is; -1 for a button
    bool operator==(const FocusStop&) const = default;
};

// The stops of a window, in the order of its widgets: every button and
// every tab that is shown and active (a hidden tab's buttons are not).
std::vector<FocusStop> FocusStops(Fl_Group& window);

// Moves the focus to the next stop of the window (step 1) or the one
// before (-1), round them; from elsewhere Tab reaches the first and
// Shift+Tab the last. 0 when the window has no stop.
int FocusNextStop(Fl_Group& window, int step);

}  // namespace orven
