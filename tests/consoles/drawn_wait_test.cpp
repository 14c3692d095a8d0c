// The console kit's WaitShown returns only once the window has drawn its
// picture, not once it is mapped and still: a program that maps its window
// and draws it seconds later has its picture on the screen when the wait
// returns, with and without a background colour for the X server to paint.
#include "ConsoleRunKit.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

namespace consoletest {
namespace {

using namespace std::chrono_literals;

struct LateWindow {
    const char* address;
    const char* kind;
};
void PrintTo(const LateWindow& c, std::ostream* o) { *o << c.kind << " at " << c.address; }

class DrawnWait : public ::testing::TestWithParam<LateWindow> {};

TEST_P(DrawnWait, ReturnsOnceTheWindowHasDrawn) {
    const LateWindow& c = GetParam();
    ConsoleRun r(c.address, 1280, 1024);
    const std::string title = std::string("Late ") + c.kind;
    orven::testing::Launch launch(
        {orven::testing::BinPath("late_picture_window"), title, "3000", c.kind},
        {"DISPLAY=" + r.run.x.display()});
    launch.output = r.run.work.file("late.out");
    orven::testing::ChildProcess program(launch);
    ASSERT_GT(program.pid(), 0);

    WindowGeometry g;
    ASSERT_TRUE(r.WaitShown(title, g, 30s));
    // The picture is white inside a black frame 20 pixels in.
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    EXPECT_EQ(r.ScreenPixel(g.x + 10, g.y + 10), white) << r.Scene("not_drawn");
    EXPECT_EQ(r.ScreenPixel(g.x + 20, g.y + g.h / 2), black);
    EXPECT_EQ(r.ScreenPixel(g.x + g.w / 2, g.y + g.h / 2), white);
    r.Shot(std::string("late_") + c.kind);
    program.stop(1000);
}

INSTANTIATE_TEST_SUITE_P(Windows, DrawnWait,
                         ::testing::Values(LateWindow{"127.0.11.1", "plain"},
                                           LateWindow{"127.0.11.2", "double"}),
                         [](const ::testing::TestParamInfo<LateWindow>& info) {
                             return std::string(info.param.kind);
                         });

}  // namespace
}  // namespace consoletest
