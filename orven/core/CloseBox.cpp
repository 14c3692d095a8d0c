#include "CloseBox.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <memory>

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

// The window whose close request came while a menu held the pointer.
std::unique_ptr<Fl_Widget_Tracker> g_heldClose;

// Hands the held close request to its window once no menu holds the
// pointer any more.
void ActOnHeldClose(void*) {
    if (Fl::grab()) {
        Fl::repeat_timeout(0.01, ActOnHeldClose);
        return;
    }
    const std::unique_ptr<Fl_Widget_Tracker> held = std::move(g_heldClose);
    if (held && !held->deleted()) Fl::handle(FL_CLOSE, static_cast<Fl_Window*>(held->widget()));
}

// The toolkit drops a close request for any window while a menu holds the
// pointer: the request ends the menu as Escape would, and acts after it.
int Dispatch(int event, Fl_Window* window) {
    Fl_Window* menu = Fl::grab();
    if (event != FL_CLOSE || !window || !menu || menu == window) return Fl::handle_(event, window);
    if (!g_heldClose) {
        g_heldClose = std::make_unique<Fl_Widget_Tracker>(window);
        Fl::add_timeout(0, ActOnHeldClose);
    }
    const int key = Fl::e_keysym;
    Fl::e_keysym = FL_Escape;
    menu->handle(FL_KEYBOARD);
    Fl::e_keysym = key;
    return 1;
}

}  // namespace

void CloseOnCloseBoxOnly(Fl_Window& window, void (*close)()) {
    window.callback(CloseBox_cb, reinterpret_cast<void*>(close));
    if (!Fl::event_dispatch()) Fl::event_dispatch(Dispatch);
}

}  // namespace orven
