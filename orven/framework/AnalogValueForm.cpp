/*
 * Lays out a one-row command form and sends the typed value to the variable whose name the row
 * shows. The name box's label is the form's only store of that name: SetVariable writes it and
 * SendValue reads it back, so SetVariable must come before the first send. Both buttons carry the
 * form as callback data.
 */
#include "AnalogValueForm.h"

#include "MessageBox.h"
#include "ModelCommands.h"
#include "ScreenScale.h"
#include "TextFit.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Float_Input.H>
#include <FL/Fl_Return_Button.H>

#include <string>

namespace orven {

AnalogValueForm::AnalogValueForm(int w, int h, const char* label) : Fl_Window(w, h, label) {
    ScreenScale* scale = ScreenScale::Instance();
    float sx = scale->ScaleX(), sy = scale->ScaleY();
    auto X = [sx](int v) { return ScaleBy(sx, v); };
    auto Y = [sy](int v) { return ScaleBy(sy, v); };
    const int labelSize = X(13);
    auto style = [labelSize](Fl_Widget* wd) {
        wd->labelfont(FL_HELVETICA_BOLD);
        wd->labelsize(labelSize);
    };

    // The row joins up in design pixels: "TO" ends at 140 where the name starts, and the name ends
    // at 310 where the semicolon starts.
    toBox_ = new Fl_Box(X(135), Y(5), X(5), Y(25), "TO");
    nameBox_ = new Fl_Box(X(140), Y(5), X(170), Y(25));
    semicolonBox_ = new Fl_Box(X(310), Y(5), X(5), Y(25), ";");
    closeButton_ = new Fl_Button(X(1), Y(33), X(412), Y(25), "Close This Window");
    closeButton_->callback(CloseForm_cb, this);
    // Fl_Return_Button also answers the Enter key, so a value can be sent without the mouse.
    sendButton_ = new Fl_Return_Button(X(329), Y(5), X(84), Y(25), "Send");
    sendButton_->color(fl_rgb_color(0, 255, 0));
    sendButton_->callback(SendValue_cb, this);
    valueInput_ = new Fl_Float_Input(X(22), Y(5), X(100), Y(25), "A  ");
    valueInput_->textsize(labelSize);
    valueInput_->value("0.0");
    valueInput_->when(FL_WHEN_CHANGED);
    for (Fl_Widget* wd :
         {static_cast<Fl_Widget*>(toBox_), static_cast<Fl_Widget*>(nameBox_),
          static_cast<Fl_Widget*>(semicolonBox_), static_cast<Fl_Widget*>(closeButton_),
          static_cast<Fl_Widget*>(sendButton_), static_cast<Fl_Widget*>(valueInput_)})
        style(wd);
    // Its label stands left of it, in the room the window leaves there.
    FitLabel(*valueInput_);
    end();
    // The trainee types the value first.
    valueInput_->take_focus();
}

void AnalogValueForm::SetVariable(const char* name) { nameBox_->copy_label(name ? name : ""); }

const char* AnalogValueForm::Variable() const { return nameBox_->label(); }

int AnalogValueForm::SendValue() {
    const char* value = valueInput_->value();
    // The text itself is checked and passed on, not a parsed number: "1.5" goes out as typed,
    // while an unfinished "1e" is refused.
    if (!commands::IsOneFiniteNumber(value)) {
        msgbox::Show("Invalid Command - Please Try Again",
                     (std::string("The value must be one number: \"") + value + "\"").c_str());
        return commands::kRefused;
    }
    return commands::Send(commands::Apply(value, Variable()));
}

void AnalogValueForm::CloseForm(AnalogValueForm* form) {
    // The form is hidden, not deleted, so its value and name are still there when it is shown
    // again.
    if (form) form->hide();
}

void SendValue_cb(Fl_Widget*, void* form) { static_cast<AnalogValueForm*>(form)->SendValue(); }
void CloseForm_cb(Fl_Widget*, void* form) {
    AnalogValueForm::CloseForm(static_cast<AnalogValueForm*>(form));
}

}  // namespace orven
