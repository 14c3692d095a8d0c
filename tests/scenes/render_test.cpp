// The scenes drawn by Mesa's software renderer under the panes' states.
#include <gtest/gtest.h>

#include "scenes/testing/headless_gl.h"

namespace orven::scenes {
namespace {

struct Census {
    int black = 0, magenta = 0, grey = 0, blue = 0, orange = 0, other = 0;
};

Census Count(const std::vector<std::uint8_t>& rgb) {
    Census c;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const int r = rgb[i], g = rgb[i + 1], b = rgb[i + 2];
        if (r + g + b < 6) {
            ++c.black;
        } else if (r > 2 * g && b > 2 * g) {
            ++c.magenta;
        } else if (b > 2 * r && b > 2 * g) {
            ++c.blue;
        } else if (std::abs(r - b) < 24 && std::abs(g - r) < 40) {
            ++c.grey;
        } else if (r > 3 * b && g > 3 * b && r > g) {
            ++c.orange;
        } else {
            ++c.other;
        }
    }
    return c;
}

class Render : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        gl_ = testing::HeadlessGl::Open(320, 320, &why);
        if (!gl_) GTEST_SKIP() << "no off-screen OpenGL: " << why;
    }
    std::unique_ptr<testing::HeadlessGl> gl_;
};

TEST_F(Render, EngineSceneShowsItsMeshesOnBlack) {
    testing::DrawModelPaneView(320, 320, 1, 20, 30, 0);
    const auto rgb = gl_->ReadRgb();
    const Census c = Count(rgb);
    EXPECT_GT(c.magenta, 20);
    EXPECT_GT(c.grey, 320 * 320 / 20);  // the bell
    EXPECT_GT(c.black, 320 * 320 / 2);
    // Corners stay background.
    for (size_t i : {size_t{0}, size_t{319 * 3}, rgb.size() - 3}) EXPECT_EQ(rgb[i], 0);
}

// The External Tank pane's 3D view: the orange centre tank between the two
// white side columns, seen from the front; from behind, the winged body's
// greys stand before the tank.
TEST_F(Render, TankSceneInTheAnimationPanesView) {
    testing::DrawAnimationPaneView(320, 320, 4, 0, 0, 0);
    const auto front = gl_->ReadRgb();
    const Census c = Count(front);
    EXPECT_GT(c.orange, 320 * 320 / 20);
    EXPECT_GT(c.grey, 320 * 320 / 40);
    EXPECT_GT(c.black, 320 * 320 / 2);
    // The middle row: orange left of the highlight down the tank's middle,
    // the left column's white further out.
    const size_t row = 160 * 320 * 3;
    EXPECT_GT(front[row + 135 * 3], 150);
    EXPECT_LT(front[row + 135 * 3 + 2], 60);
    EXPECT_GT(front[row + 113 * 3 + 2], 150);
    testing::DrawAnimationPaneView(320, 320, 4, 0, 180, 0);
    const auto back = gl_->ReadRgb();
    EXPECT_LT(Count(back).orange, c.orange);
    const int r = back[row + 160 * 3], g = back[row + 160 * 3 + 1], b = back[row + 160 * 3 + 2];
    EXPECT_LT(std::abs(r - b), 24) << "the winged body at the centre";
    EXPECT_GT(r + g + b, 150);
}

TEST_F(Render, SceneWithoutMeshesStaysBlack) {
    for (int type : {0, 5, 6}) {
        testing::DrawModelPaneView(320, 320, type, 0, 0, 0);
        const Census c = Count(gl_->ReadRgb());
        EXPECT_EQ(c.black, 320 * 320) << type;
    }
}

}  // namespace
}  // namespace orven::scenes
