#include "CloseBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace orven {

namespace {

void CloseBox_cb(Fl_Widget* widget, void* data) {
    const int event = Fl::event();
    if ((event == FL_KEYBOARD || event == FL_SHORTCUT) && Fl::event_key() == FL_Escape) return;
    if (auto close = reinterpret_cast<void (*)()>(data))
        close();
    else
        Fl_Window::default_callback(static_cast<Fl_Window*>(widget), nullptr);
}

}  // namespace

void CloseOnCloseBoxOnly(Fl_Window& window, void (*close)()) {
    window.callback(CloseBox_cb, reinterpret_cast<void*>(close));
}

}  // namespace orven
