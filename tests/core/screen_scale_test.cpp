// The screen-mode table and the layout rule, for every supported mode and
// the pairs that are not one.
#include "ScreenScale.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>

namespace orven::testing {

namespace {

int g_width = 0;
int g_height = 0;
void FakeScreen(int& w, int& h) {
    w = g_width;
    h = g_height;
}

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
};

Rect Scaled(Rect design) {
    ScreenScale* s = ScreenScale::Instance();
    return {s->X(design.x), s->Y(design.y), s->X(design.w), s->Y(design.h)};
}

TEST(ScreenScale, SupportedModesGiveTheirNumberFactorsAndRectangles) {
    struct Case {
        int w, h, mode;
        float sx, sy;
        Rect console;  // design (270, 110, 835, 670)
        int mainHeight;  // design 785
    };
    const Case cases[] = {
        {1280, 1024, 0, 1.0f, 1.0f, {270, 110, 835, 670}, 785},
        {1024, 768, 1, 0.8f, 0.75f, {216, 82, 668, 502}, 588},
        {800, 600, 2, 0.625f, 0.5859375f, {168, 64, 521, 392}, 459},
    };
    ScreenScale::SetSizeSource(FakeScreen);
    for (const Case& c : cases) {
        g_width = c.w;
        g_height = c.h;
        ScreenScale* s = ScreenScale::Instance();
        EXPECT_EQ(ScreenScale::ModeOf(c.w, c.h), c.mode);
        EXPECT_EQ(s->CheckScreenMode(), c.mode);
        EXPECT_EQ(s->ScaleX(), c.sx);
        EXPECT_EQ(s->ScaleY(), c.sy);
        EXPECT_EQ(Scaled({270, 110, 835, 670}), c.console) << c.w << "x" << c.h;
        EXPECT_EQ(s->Y(785), c.mainHeight);
    }
    ScreenScale::SetSizeSource(nullptr);
}

TEST(ScreenScale, FactorsComeFromEachSideAlone) {
    struct Case {
        int w, h;
        float sx, sy;
    };
    const Case cases[] = {
        {1280, 768, 1.0f, 0.75f},
        {1600, 1200, 0.0f, 0.0f},
        {800, 1024, 0.625f, 1.0f},
        {0, 0, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenScale::FactorX(c.w), c.sx) << c.w;
        EXPECT_EQ(ScreenScale::FactorY(c.h), c.sy) << c.h;
        EXPECT_EQ(ScreenScale::ModeOf(c.w, c.h), -1) << c.w << "x" << c.h;
    }
    // 0.8 is the float nearest to it, not the double.
    EXPECT_EQ(static_cast<double>(ScreenScale::FactorX(1024)), static_cast<double>(0.8f));
    EXPECT_EQ(ScaleBy(0.0f, 835), 0);
}

TEST(ScreenScale, ScalingTruncatesTowardZero) {
    EXPECT_EQ(ScaleBy(0.5859375f, 785), 459);  // 459.96
    EXPECT_EQ(ScaleBy(0.8f, 13), 10);  // 10.4
    EXPECT_EQ(ScaleBy(0.625f, 13), 8);  // 8.125
    EXPECT_EQ(ScaleBy(0.8f, -7), -5);  // -5.6
}

// Positions from the data base file pass through the same rule: a value no
// screen holds is clamped to the screen's limit instead of overflowing the
// conversion, in every mode; values a screen holds keep the rule.
TEST(ScreenScale, ValuesBeyondTheScreenAreClamped) {
    const struct {
        float factor;
        int design, scaled;
    } cases[] = {
        {1.0f, INT_MAX, kScreenLimit},
        {1.0f, INT_MIN, -kScreenLimit},
        {0.8f, INT_MAX, kScreenLimit},
        {0.5859375f, INT_MIN, -kScreenLimit},
        {0.625f, 16777217, kScreenLimit},
        {1.0f, kScreenLimit + 1, kScreenLimit},
        {1.0f, -kScreenLimit - 1, -kScreenLimit},
        {1.0f, kScreenLimit, kScreenLimit},
        {0.75f, 43690, 32767},
        {0.75f, 43689, 32766},
        {0.0f, INT_MAX, 0},
        {0.625f, 835, 521},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleBy(c.factor, c.design), c.scaled) << c.factor << " x " << c.design;
    ScreenScale::SetSizeSource(FakeScreen);
    for (auto [w, h] : {std::pair{1280, 1024}, std::pair{1024, 768}, std::pair{800, 600}}) {
        g_width = w;
        g_height = h;
        EXPECT_EQ(ScreenScale::Instance()->X(INT_MAX), kScreenLimit) << w;
        EXPECT_EQ(ScreenScale::Instance()->Y(INT_MIN), -kScreenLimit) << h;
    }
    ScreenScale::SetSizeSource(nullptr);
}

}  // namespace

}  // namespace orven::testing
