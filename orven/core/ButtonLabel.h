// The word drawn beside a button presses that button, as a label beside its
// check box does.
#pragma once

#include <FL/Fl_Box.H>

class Fl_Button;

namespace orven {

// An unseen box over the room of a button's label: the pointer's press,
// drag and release on it reach the button as if they fell on the button,
// while the button takes events.
class ButtonLabel : public Fl_Box {
  public:
    ButtonLabel(Fl_Button& button, int x, int y, int w, int h);
    int handle(int event) override;

  private:
    Fl_Button& button_;
};

// A ButtonLabel over the room the toolkit draws a label outside at the left
// of the button in: from the left edge of the button's group to the gap
// left before the button, the button's height. Made in the group now open.
ButtonLabel* LabelLeftOf(Fl_Button& button);

}  // namespace orven
