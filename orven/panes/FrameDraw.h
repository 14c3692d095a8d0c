// A video frame drawn at the current raster position at the size it is
// shown. A frame shown smaller is shrunk first, every row and column
// counted (FrameShrink.h); the GL's own zoom would draw only some of them.
#pragma once

#include "Dib.h"
#include "FrameShrink.h"

#include <FL/gl.h>

#include <cstdint>
#include <vector>

namespace orven {

// pixels: w x h 24-bit BGR pixels, rows bottom up and padded as a DIB's;
// zoomX, zoomY: the pixel zoom in force, kept; shrunk: the shrunk frame's
// buffer, kept by the caller between frames.
inline void DrawVideoPixels(const uint8_t* pixels, int w, int h, float zoomX, float zoomY,
                            std::vector<uint8_t>& shrunk) {
    const int shownW = static_cast<int>(w * zoomX), shownH = static_cast<int>(h * zoomY);
    if (zoomX < 1 && zoomY < 1) {
        ShrinkFrame(pixels, w, h, static_cast<int>(DibStride(w, 24)), shownW, shownH, shrunk);
        if (!shrunk.empty()) {
            glPixelZoom(1, 1);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glDrawPixels(shownW, shownH, GL_BGR, GL_UNSIGNED_BYTE, shrunk.data());
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glPixelZoom(zoomX, zoomY);
            return;
        }
    }
    glDrawPixels(w, h, GL_BGR, GL_UNSIGNED_BYTE, pixels);
}

}  // namespace orven
