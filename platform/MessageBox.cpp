#include "MessageBox.h"

#include <FL/fl_ask.H>

#include <atomic>

namespace msgbox {
namespace {

void ToolkitBox(const char* caption, const char* text) {
    fl_message_title(caption ? caption : "");
    fl_message("%s", text ? text : "");
}

std::atomic<Handler> g_handler{nullptr};

}  // namespace

void Show(const char* caption, const char* text) {
    Handler h = g_handler.load();
    (h ? h : ToolkitBox)(caption, text);
}

Handler SetHandler(Handler handler) { return g_handler.exchange(handler); }

}  // namespace msgbox
