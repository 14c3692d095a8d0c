// The BMP loader with its error box, as the panes call it.
#include "DibImage.h"
#include "MessageBox.h"

#include <FL/Fl.H>

#include <deque>

namespace {

constexpr const char* kCaption = "Bitmap Load Error";

std::string BoxText(const char* path, const std::string& error) {
    return std::string("Cannot load ") + (path ? path : "") + ": " + error + ".";
}

// Boxes waiting for the event loop; touched on the GUI thread only.
std::deque<std::string> g_pending;

void ShowPendingBox(void*) {
    if (g_pending.empty()) return;
    const std::string text = std::move(g_pending.front());
    g_pending.pop_front();
    // The box runs the event loop while it is open: the next one waits for
    // this one to close.
    msgbox::Show(kCaption, text.c_str());
    if (!g_pending.empty()) Fl::add_timeout(0.0, ShowPendingBox);
}

}  // namespace

DibImageRec* DIBImageLoad(const char* path) {
    std::string error;
    DibImageRec* image = LoadDibImage(path, &error);
    if (!image) msgbox::Show(kCaption, BoxText(path, error).c_str());
    return image;
}

DibImageRec* DIBImageLoadBoxLater(const char* path) {
    std::string error;
    DibImageRec* image = LoadDibImage(path, &error);
    if (!image) {
        g_pending.push_back(BoxText(path, error));
        if (g_pending.size() == 1) Fl::add_timeout(0.0, ShowPendingBox);
    }
    return image;
}
