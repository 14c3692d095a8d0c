// The small window through which a trainee applies a value to an analog
// model variable: "A <value> TO <name> ;" and Send, which posts
// "APPLY <value> TO <name>;" and waits for the reply. The value must be one
// complete finite number; the form stays open for further values.
#pragma once

#include <FL/Fl_Window.H>

class Fl_Box;
class Fl_Button;
class Fl_Float_Input;
class Fl_Return_Button;

namespace orven {

class AnalogValueForm : public Fl_Window {
  public:
    // A top-level window of that size (already scaled).
    AnalogValueForm(int w, int h, const char* label);

    void SetSubsystem(int subsystem) { subsystem_ = subsystem; }
    int Subsystem() const { return subsystem_; }
    // The variable the form sends to (its own copy of the name).
    void SetVariable(const char* name);
    const char* Variable() const;

    // Builds and sends the command; the result as commands::Send gives it
    // (a value that is not one finite number is refused with a message box
    // and nothing is sent).
    int SendValue();
    static void CloseForm(AnalogValueForm* form);

    Fl_Float_Input* ValueInput() const { return valueInput_; }

  private:
    Fl_Box* toBox_;
    Fl_Box* semicolonBox_;
    Fl_Box* nameBox_;
    Fl_Button* closeButton_;
    Fl_Return_Button* sendButton_;
    Fl_Float_Input* valueInput_;
    int subsystem_ = 0;
};

void SendValue_cb(Fl_Widget* w, void* form);
void CloseForm_cb(Fl_Widget* w, void* form);

}  // namespace orven
