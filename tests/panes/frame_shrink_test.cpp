// A frame shown smaller keeps every row and column: a one-pixel line that
// sampling every n-th row would drop stays, fainter, and the picture's mean
// brightness is kept.
#include "FrameShrink.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace orven::testing {

namespace {

// An 8 x 8 black frame of 3-byte pixels, rows 28 bytes apart (padding
// left dark), with one white row and one white column.
struct Frame {
    static constexpr int kW = 8, kH = 8, kStride = 28;
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kStride * kH, 0);
    Frame(int row, int column) {
        for (int x = 0; x < kW; ++x)
            for (int c = 0; c < 3; ++c) pixels[row * kStride + x * 3 + c] = 255;
        for (int y = 0; y < kH; ++y)
            for (int c = 0; c < 3; ++c) pixels[y * kStride + column * 3 + c] = 255;
    }
};

TEST(ShrinkFrame, KeepsALineThatEveryNthRowWouldDrop) {
    // Six of eight rows: taking rows 0, 1, 2, 4, 5, 6 would lose row 3 and
    // column 7.
    const Frame f(3, 7);
    std::vector<uint8_t> out;
    ShrinkFrame(f.pixels.data(), Frame::kW, Frame::kH, Frame::kStride, 6, 6, out);
    ASSERT_EQ(out.size(), 6u * 6 * 3);
    auto at = [&](int x, int y) { return out[(y * 6 + x) * 3]; };
    // The row shows across the whole width, the column down the whole
    // height, each well lit.
    for (int x = 0; x < 6; ++x) {
        int lit = 0;
        for (int y = 0; y < 6; ++y) lit = std::max<int>(lit, at(x, y));
        EXPECT_GE(lit, 100) << "column " << x;
    }
    for (int y = 0; y < 6; ++y) {
        int lit = 0;
        for (int x = 0; x < 6; ++x) lit = std::max<int>(lit, at(x, y));
        EXPECT_GE(lit, 100) << "row " << y;
    }
    // Every byte of light is kept: the means agree to rounding.
    double in = 0;
    for (int y = 0; y < Frame::kH; ++y)
        for (int x = 0; x < Frame::kW * 3; ++x) in += f.pixels[y * Frame::kStride + x];
    const double outMean = std::accumulate(out.begin(), out.end(), 0.0) / out.size();
    EXPECT_NEAR(outMean, in / (Frame::kW * Frame::kH * 3), 1.0);
}

TEST(ShrinkFrame, SizesOutsideTheFrameGiveNothing) {
    const Frame f(0, 0);
    std::vector<uint8_t> out(5, 1);
    for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}, std::pair{9, 4}, std::pair{4, 9}}) {
        ShrinkFrame(f.pixels.data(), Frame::kW, Frame::kH, Frame::kStride, w, h, out);
        EXPECT_TRUE(out.empty()) << w << "x" << h;
    }
    ShrinkFrame(nullptr, Frame::kW, Frame::kH, Frame::kStride, 4, 4, out);
    EXPECT_TRUE(out.empty());
}

}  // namespace

}  // namespace orven::testing
