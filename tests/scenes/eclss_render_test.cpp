// The life-support scene as the ECLSS console's model pane draws it (560 x
// 440 design pixels, opening view, the scene moved down by 6): the cyan
// bracket of bars and boxes on the left, the magenta box and the white pipe
// frames on the right; turned half round, the sides swap.
#include <gtest/gtest.h>

#include <cstdio>

#include "scenes/testing/headless_gl.h"

namespace orven::scenes {
namespace {

struct Side {
    int cyan = 0, magenta = 0, white = 0, black = 0;
};

// Pixel classes of the left and right halves of the pane.
std::array<Side, 2> Census(const std::vector<std::uint8_t>& rgb, int w, int h) {
    std::array<Side, 2> s;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = &rgb[3 * (y * w + x)];
            const int r = p[0], g = p[1], b = p[2];
            Side& side = s[x < w / 2 ? 0 : 1];
            side.black += r + g + b < 6;
            side.cyan += r > 100 && r < 150 && g > 230 && b > 230;
            side.magenta += r > g + 60 && b > g + 60;
            side.white += r > 200 && g > 200 && b > 200;
        }
    }
    return s;
}

TEST(EclssRender, ModelPaneOpeningViewAndTurnedHalfRound) {
    constexpr int kW = 560, kH = 440;
    std::string why;
    auto gl = testing::HeadlessGl::Open(kW, kH, &why);
    if (!gl) GTEST_SKIP() << "no off-screen OpenGL: " << why;
    testing::DrawModelPaneView(kW, kH, 7, 0, 0, 0);
    const auto rgb = gl->ReadRgb();
    const auto front = Census(rgb, kW, kH);
    std::printf("front: left %d cyan, right %d magenta %d white\n", front[0].cyan, front[1].magenta,
                front[1].white);
    EXPECT_GT(front[0].cyan, 4000);
    EXPECT_GT(front[1].magenta, 2000);
    EXPECT_GT(front[1].white, 2000);
    EXPECT_EQ(front[0].magenta, 0);
    // The scene stands on black; the pane's corners stay background.
    for (size_t i : {size_t{0}, size_t{(kW - 1) * 3}, rgb.size() - 3}) EXPECT_EQ(rgb[i], 0);
    EXPECT_GT(front[0].black + front[1].black, kW * kH / 3);

    testing::DrawModelPaneView(kW, kH, 7, 0, 180, 0);
    const auto back = Census(gl->ReadRgb(), kW, kH);
    EXPECT_GT(back[0].magenta, front[1].magenta / 2);
    EXPECT_EQ(back[1].magenta, 0);
    EXPECT_GT(back[1].cyan, front[0].cyan / 2);
}

}  // namespace
}  // namespace orven::scenes
