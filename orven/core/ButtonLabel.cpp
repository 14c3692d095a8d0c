#include "ButtonLabel.h"

#include "TextFit.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>

namespace orven {

ButtonLabel::ButtonLabel(Fl_Button& button, int x, int y, int w, int h)
    : Fl_Box(x, y, w, h), button_(button) {
    box(FL_NO_BOX);
}

int ButtonLabel::handle(int event) {
    if (event != FL_PUSH && event != FL_DRAG && event != FL_RELEASE) return Fl_Box::handle(event);
    // A press on the word of a button that takes none goes nowhere.
    if (event == FL_PUSH && !button_.active_r()) return 0;
    // The button judges the pointer over the word as over itself.
    const int ex = Fl::e_x, ey = Fl::e_y;
    if (Fl::event_inside(this)) {
        Fl::e_x = button_.x() + button_.w() / 2;
        Fl::e_y = button_.y() + button_.h() / 2;
    }
    const int taken = button_.handle(event);
    Fl::e_x = ex;
    Fl::e_y = ey;
    return taken;
}

ButtonLabel* LabelLeftOf(Fl_Button& button) {
    Fl_Group* group = button.parent();
    const int left = group && !group->as_window() ? group->x() : 0;
    return new ButtonLabel(button, left, button.y(), button.x() - kLabelGap - left, button.h());
}

}  // namespace orven
