// Screen-mode check and layout factors. Every window is designed for a
// 1280x1024 screen; a design x or width is multiplied by ScaleX, a y or
// height by ScaleY, and truncated toward zero. Nothing is cached: each
// answer comes from the current size of the first screen.
#pragma once

#include "CheckedConversion.h"

#include <algorithm>

namespace orven {

class ScreenScale {
  public:
    static ScreenScale* Instance();

    // 0 (1280x1024), 1 (1024x768) or 2 (800x600); any other mode shows the
    // toolkit alert and ends the program with status 0.
    int CheckScreenMode();
    float ScaleX();
    float ScaleY();

    // Design coordinates scaled and truncated, and scaled label sizes.
    int X(int design);
    int Y(int design);

    // A window of w x h wanted at (x, y) of the screen, moved only as far
    // as it needs to lie on the screen with kTitleBarRoom above it (and a
    // pixel clear of its other edges, as the toolkit keeps a window).
    void KeepOnScreen(int& x, int& y, int w, int h);
    // A window's size lowered, where the screen is smaller, to what the
    // screen holds below kTitleBarRoom.
    void FitOnScreen(int& w, int& h);

    // The rules themselves, for a given screen size.
    static int ModeOf(int width, int height);  // -1 when unsupported
    static float FactorX(int width);
    static float FactorY(int height);

    // Tests and tools may replace the screen size source; null restores
    // the toolkit's first screen.
    using SizeSource = void (*)(int& width, int& height);
    static void SetSizeSource(SizeSource source);

  private:
    ScreenScale() = default;
    static void ScreenSize(int& width, int& height);
};

// The rows kept free above a window the program opens, for a window
// manager's title bar.
inline constexpr int kTitleBarRoom = 30;
// The toolkit keeps a window with a border this far inside the screen's
// left, right and bottom edges, moving it itself otherwise.
inline constexpr int kToolkitEdge = 1;

// The largest coordinate or size a window can have on the screen (the
// window system's coordinates are 16-bit).
inline constexpr int kScreenLimit = 32767;

// Scales a design value by a factor the way every window does: the product
// in single precision, truncated toward zero. Design values come from files
// too (the data base file's positions): a product beyond what a screen
// holds is clamped to it.
inline int ScaleBy(float factor, int design) {
    const float product = factor * static_cast<float>(design);
    int scaled = 0;
    if (!checked::ToInt(product, scaled)) scaled = product > 0 ? kScreenLimit : -kScreenLimit;
    return std::clamp(scaled, -kScreenLimit, kScreenLimit);
}

}  // namespace orven
