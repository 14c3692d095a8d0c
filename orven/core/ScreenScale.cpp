/*
 * Turns the screen's size into a mode number and two scale factors, and keeps windows within it.
 * ScreenSize supplies the size to the mode check, the scaling and the window fitting alike. The
 * mode check matches width and height as a pair, while each factor looks at one axis alone.
 */
#include "ScreenScale.h"

#include "Shutdown.h"

#include <FL/Fl.H>
#include <FL/fl_ask.H>

#include <atomic>

namespace orven {

namespace {
std::atomic<ScreenScale::SizeSource> g_source{nullptr};
}

ScreenScale* ScreenScale::Instance() {
    static ScreenScale* instance = new ScreenScale();
    return instance;
}

void ScreenScale::SetSizeSource(SizeSource source) { g_source.store(source); }

void ScreenScale::ScreenSize(int& width, int& height) {
    // One load serves both the test and the call, so a source reset meanwhile is never called as
    // null.
    if (SizeSource s = g_source.load()) {
        s(width, height);
        return;
    }
    int x = 0, y = 0;
    width = height = 0;
    Fl::screen_xywh(x, y, width, height, 0);
}

int ScreenScale::ModeOf(int width, int height) {
    if (width == 1280) return height == 1024 ? 0 : -1;
    if (width == 1024) return height == 768 ? 1 : -1;
    if (width == 800) return height == 600 ? 2 : -1;
    return -1;
}

float ScreenScale::FactorX(int width) {
    switch (width) {
        case 1280: return 1.0f;
        case 1024: return 0.8f;
        case 800: return 0.625f;
        default: return 0.0f;
    }
}

float ScreenScale::FactorY(int height) {
    switch (height) {
        case 1024: return 1.0f;
        case 768: return 0.75f;
        case 600: return 0.5859375f;
        default: return 0.0f;
    }
}

int ScreenScale::CheckScreenMode() {
    int w, h;
    ScreenSize(w, h);
    int mode = ModeOf(w, h);
    if (mode >= 0) return mode;
    fl_alert("ABORTING: Supported screen modes are: \n1280x1024, 1024x768, 800x600");
    AbortOrven(0);
}

float ScreenScale::ScaleX() {
    int w, h;
    ScreenSize(w, h);
    return FactorX(w);
}

float ScreenScale::ScaleY() {
    int w, h;
    ScreenSize(w, h);
    return FactorY(h);
}

// At 800 wide, a design x of 100 gives 62.5, hence 62.
int ScreenScale::X(int design) { return ScaleBy(ScaleX(), design); }
int ScreenScale::Y(int design) { return ScaleBy(ScaleY(), design); }

void ScreenScale::KeepOnScreen(int& x, int& y, int w, int h) {
    int sw, sh;
    ScreenSize(sw, sh);
    // The outer max wins for a window too wide: 900 on 800 gives -101, raised to 1.
    x = std::max(kToolkitEdge, std::min(x, sw - kToolkitEdge - w));
    y = std::max(kTitleBarRoom, std::min(y, sh - kToolkitEdge - h));
}

void ScreenScale::FitOnScreen(int& w, int& h) {
    int sw, sh;
    ScreenSize(sw, sh);
    w = std::min(w, sw - 2 * kToolkitEdge);
    // At 600 high this leaves 569, which KeepOnScreen then places at exactly y 30.
    h = std::min(h, sh - kTitleBarRoom - kToolkitEdge);
}

}  // namespace orven
