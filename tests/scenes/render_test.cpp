// The scenes drawn by Mesa's software renderer under the model pane's state.
#include <gtest/gtest.h>

#include "scenes/testing/headless_gl.h"

namespace orven::scenes {
namespace {

struct Census {
    int black = 0, magenta = 0, grey = 0, blue = 0, other = 0;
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

TEST_F(Render, SceneWithoutMeshesStaysBlack) {
    for (int type : {0, 5, 6}) {
        testing::DrawModelPaneView(320, 320, type, 0, 0, 0);
        const Census c = Count(gl_->ReadRgb());
        EXPECT_EQ(c.black, 320 * 320) << type;
    }
}

}  // namespace
}  // namespace orven::scenes
