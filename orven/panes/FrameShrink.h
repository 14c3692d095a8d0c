// A video frame shown smaller than it is. Each shown pixel is the mean of
// the frame's pixels it covers, in proportion to how much of each it
// covers, so no row or column of the frame is dropped: a one-pixel stroke
// of a caption stays, fainter, where taking every n-th row would lose it.
#pragma once

#include <cstdint>
#include <vector>

namespace orven {

// src: 24-bit pixels, rows `stride` bytes apart; out: w x h pixels of 3
// bytes, rows packed, in the same row order. Sizes below 1 or above the
// frame's give an empty result.
void ShrinkFrame(const uint8_t* src, int srcW, int srcH, int stride, int w, int h,
                 std::vector<uint8_t>& out);

}  // namespace orven
