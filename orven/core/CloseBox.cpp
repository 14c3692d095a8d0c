#include "CloseBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace {

void CloseBox_cb(Fl_Widget* widget, void* data) {
    const int event = Fl::event();
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && Fl::event_key() == FL_Escape) return;
    Fl_Window::default_callback(static_cast<Fl_Window*>(widget), data);
}

}  // namespace

void CloseOnCloseBoxOnly(Fl_Window& window) { window.callback(CloseBox_cb); }
