#include "MessageBox.h"

#include <FL/fl_ask.H>

#include <atomic>

namespace orven::msgbox {
namespace {

// The toolkit's message box, with its "i" icon, labels its one button
// fl_close ("Close"); these boxes have one OK button, so it reads fl_ok for
// the length of the box.
void ToolkitBox(const char* caption, const char* text) {
    const char* const close_before = fl_close;
    fl_close = fl_ok;
    fl_message_title(caption ? caption : "");
    fl_message("%s", text ? text : "");
    fl_close = close_before;
}

std::atomic<Handler> g_handler{nullptr};

}  // namespace

void Show(const char* caption, const char* text) {
    Handler h = g_handler.load();
    (h ? h : ToolkitBox)(caption, text);
}

Handler SetHandler(Handler handler) { return g_handler.exchange(handler); }

}  // namespace orven::msgbox
