#include "MessageBox.h"

#include <FL/Fl_Widget.H>
#include <FL/fl_ask.H>

#include <atomic>

namespace msgbox {
namespace {

// The toolkit's message box labels its one button "Close"; these boxes have
// one OK button. Its choice box with only the middle button is the same box,
// given the message box's "i" icon for the length of the box.
void ToolkitBox(const char* caption, const char* text) {
    Fl_Widget* icon = fl_message_icon();
    const char* const icon_before = icon->label();
    icon->label("i");
    fl_message_title(caption ? caption : "");
    fl_choice("%s", nullptr, fl_ok, nullptr, text ? text : "");
    icon->label(icon_before);
}

std::atomic<Handler> g_handler{nullptr};

}  // namespace

void Show(const char* caption, const char* text) {
    Handler h = g_handler.load();
    (h ? h : ToolkitBox)(caption, text);
}

Handler SetHandler(Handler handler) { return g_handler.exchange(handler); }

}  // namespace msgbox
