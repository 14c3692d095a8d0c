/*
 * Shrinks a 24-bit frame by averaging the source pixels each shown pixel covers, weighted by the
 * covered part. Shares works out the weights for one side, and ShrinkFrame applies them across the
 * rows and then down the columns.
 */
#include "FrameShrink.h"

#include <algorithm>

namespace orven {

namespace {

// For each shown place along one side, the frame's places it covers and
// how much of each.
struct Share {
    int from = 0, to = 0;  // covered frame places, to exclusive
    std::vector<float> weight;
};

// From 5 places to 2 the step is 2.5: the first takes places 0 to 2 with weights 0.4, 0.4 and 0.2,
// the second 2 to 4 with 0.2, 0.4 and 0.4. Each set sums to 1, which keeps the brightness.
std::vector<Share> Shares(int srcN, int n) {
    std::vector<Share> shares(static_cast<size_t>(n));
    const double step = static_cast<double>(srcN) / n;
    for (int i = 0; i < n; ++i) {
        const double a = i * step, b = (i + 1) * step;
        Share& s = shares[static_cast<size_t>(i)];
        s.from = static_cast<int>(a);
        s.to = std::min(srcN, static_cast<int>(b) + (b > static_cast<int>(b) ? 1 : 0));
        for (int k = s.from; k < s.to; ++k)
            s.weight.push_back(
                static_cast<float>((std::min<double>(b, k + 1) - std::max<double>(a, k)) / step));
    }
    return shares;
}

}  // namespace

void ShrinkFrame(const uint8_t* src, int srcW, int srcH, int stride, int w, int h,
                 std::vector<uint8_t>& out) {
    out.clear();
    // Leaves out empty, which DrawVideoPixels takes as a sign to draw the unshrunk frame.
    if (!src || w < 1 || h < 1 || w > srcW || h > srcH || stride < srcW * 3) return;
    const std::vector<Share> across = Shares(srcW, w), down = Shares(srcH, h);
    // Rows first: each frame row shrunk to w pixels.
    std::vector<float> rows(static_cast<size_t>(w) * srcH * 3);
    for (int y = 0; y < srcH; ++y) {
        const uint8_t* row = src + static_cast<size_t>(y) * stride;
        for (int x = 0; x < w; ++x) {
            const Share& s = across[static_cast<size_t>(x)];
            float sum[3] = {0, 0, 0};
            for (int k = s.from; k < s.to; ++k)
                for (int c = 0; c < 3; ++c) sum[c] += s.weight[k - s.from] * row[k * 3 + c];
            for (int c = 0; c < 3; ++c) rows[(static_cast<size_t>(y) * w + x) * 3 + c] = sum[c];
        }
    }
    // Rows are packed without padding, so the drawing code sets the unpack alignment to 1.
    out.resize(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const Share& s = down[static_cast<size_t>(y)];
        for (int i = 0; i < w * 3; ++i) {
            float sum = 0;
            for (int k = s.from; k < s.to; ++k)
                sum += s.weight[k - s.from] * rows[static_cast<size_t>(k) * w * 3 + i];
            // Rounding happens only here; the first pass keeps fractions.
            out[static_cast<size_t>(y) * w * 3 + i] =
                static_cast<uint8_t>(std::clamp(sum + 0.5f, 0.0f, 255.0f));
        }
    }
}

}  // namespace orven
