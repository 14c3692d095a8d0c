// The engine scene's left-hand group as the model pane draws it: seen from
// the front, its cut-away side shows cyan walls, white plates and linings and
// the dark-blue shell, left of the bell.
#include <gtest/gtest.h>

#include <cstdio>

#include "scenes/testing/headless_gl.h"

namespace orven::scenes {
namespace {

TEST(LeftGroupRender, FrontViewShowsTheCutAwayGroup) {
    constexpr int kSize = 320;
    std::string why;
    auto gl = testing::HeadlessGl::Open(kSize, kSize, &why);
    if (!gl) GTEST_SKIP() << "no off-screen OpenGL: " << why;
    testing::DrawModelPaneView(kSize, kSize, 1, 0, 0, 0);
    const auto rgb = gl->ReadRgb();
    // The group stands between x -6.6 and -4.1, in the left 30 percent of the
    // pane, where nothing else of the scene stands in front of it.
    int cyan = 0, white = 0, blue = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize * 3 / 10; ++x) {
            const std::uint8_t* p = &rgb[3 * (y * kSize + x)];
            const int r = p[0], g = p[1], b = p[2];
            cyan += r < 100 && g > 150 && b > 150;
            white += r > 200 && g > 200 && b > 200;
            blue += b > 2 * r + 20 && b > 2 * g + 20;
        }
    }
    std::printf("left of the bell: %d cyan, %d white, %d blue pixels\n", cyan, white, blue);
    EXPECT_GT(cyan, 200);
    EXPECT_GT(white, 150);
    EXPECT_GT(blue, 500);
}

}  // namespace
}  // namespace orven::scenes
