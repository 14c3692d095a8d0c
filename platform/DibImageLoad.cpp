// The BMP loader of the panes: a failure's box opens from the event loop,
// one box at a time.
#include "DibImage.h"
#include "MessageBox.h"

#include <FL/Fl.H>

#include <deque>

namespace orven {

namespace {

constexpr const char* kCaption = "Bitmap Load Error";

// The boxes to show, the open one first; touched on the GUI thread only.
std::deque<std::string> g_pending;

void ShowPendingBox(void*) {
    // The box runs the event loop while it is open: a failure meanwhile
    // queues behind it and shows once it closes.
    const std::string text = g_pending.front();
    msgbox::Show(kCaption, text.c_str());
    g_pending.pop_front();
    if (!g_pending.empty()) Fl::add_timeout(0.0, ShowPendingBox);
}

}  // namespace

DibImageRec* DIBImageLoad(const char* path) {
    std::string error;
    DibImageRec* image = LoadDibImage(path, &error);
    if (!image) {
        g_pending.push_back(std::string("Cannot load ") + (path ? path : "") + ": " + error + ".");
        if (g_pending.size() == 1) Fl::add_timeout(0.0, ShowPendingBox);
    }
    return image;
}

}  // namespace orven
