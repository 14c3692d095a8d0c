// The console kit's WaitShown returns only once the window has drawn its
// picture, not once it is mapped and still: a program that maps its window
// and draws it seconds later has its picture on the screen when the wait
// returns, with and without a background colour for the X server to paint,
// and when it opens over a window already drawn; not while it shows one
// colour only (a first step that fills it) nor while the kit's mark is left
// anywhere (a first step that draws part of it); it gives up at once when
// the program has ended.
#include "ConsoleRunKit.h"

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <csignal>

namespace orven::testing::consoles {

namespace {

using namespace std::chrono_literals;

struct LateWindow {
    const char* address;
    const char* kind;
};
void PrintTo(const LateWindow& c, std::ostream* o) { *o << c.kind << " at " << c.address; }

const Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kYellow{255, 255, 0};

ChildProcess StartLate(ConsoleRun& r, const std::vector<std::string>& args) {
    Launch launch({BinPath("late_picture_window")}, {"DISPLAY=" + r.run.x.display()});
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.output = r.run.work.file("late.out");
    launch.append = true;
    return ChildProcess(launch);
}

// The picture is `fill` inside a black frame 20 pixels in.
void ExpectPicture(ConsoleRun& r, const WindowGeometry& g, const Rgb& fill) {
    EXPECT_EQ(r.ScreenPixel(g.x + 10, g.y + 10), fill) << r.Scene("not_drawn");
    EXPECT_EQ(r.ScreenPixel(g.x + 20, g.y + g.h / 2), kBlack);
    EXPECT_EQ(r.ScreenPixel(g.x + g.w / 2, g.y + g.h / 2), fill);
}

class DrawnWait : public ::testing::TestWithParam<LateWindow> {};

TEST_P(DrawnWait, ReturnsOnceTheWindowHasDrawn) {
    const LateWindow& c = GetParam();
    ConsoleRun r(c.address, 1280, 1024);
    const std::string title = std::string("Late ") + c.kind;
    ChildProcess program = StartLate(r, {title, "3000", c.kind});
    ASSERT_GT(program.pid(), 0);

    WindowGeometry g;
    ASSERT_TRUE(r.WaitShown(title, g, 30s));
    ExpectPicture(r, g, kWhite);
    r.Shot(std::string("late_") + c.kind);
    program.stop(1000);
}

// A double-buffered window cascaded over a drawn one shows that one's
// picture until it draws its own.
TEST(DrawnWaitOver, ReturnsOnceTheWindowOverADrawnOneHasDrawn) {
    ConsoleRun r("127.0.11.5", 1280, 1024);
    ChildProcess below = StartLate(r, {"Below", "0", "double"});
    ASSERT_GT(below.pid(), 0);
    WindowGeometry under;
    ASSERT_TRUE(r.WaitShown("Below", under, 30s));
    ExpectPicture(r, under, kWhite);

    ChildProcess over = StartLate(r, {"Over", "3000", "double", "cascaded"});
    ASSERT_GT(over.pid(), 0);
    WindowGeometry g;
    ASSERT_TRUE(r.WaitShown("Over", g, 30s));
    EXPECT_EQ(g.x, under.x + 30);
    ExpectPicture(r, g, kYellow);
    r.Shot("late_over_drawn");
    over.stop(1000);
    below.stop(1000);
}

// A wait on the window of a program that has ended gives up at once and
// says so: that window can never draw.
TEST(DrawnWaitEnded, FailsAtOnceWhenTheProgramHasEnded) {
    ConsoleRun r("127.0.11.6", 1280, 1024);
    r.run.program = StartLate(r, {"Never", "600000", "plain"});
    WindowGeometry g;
    ASSERT_TRUE(r.WaitWindow("Never", g, 30s));
    ASSERT_TRUE(r.run.program.Signal(SIGKILL));
    ASSERT_EQ(r.run.program.wait(30000), 128 + SIGKILL);

    constexpr auto kLimit = 60s;
    const auto start = std::chrono::steady_clock::now();
    const Outcome shown = r.WaitShown("Never", g, kLimit);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(shown);
    EXPECT_NE(std::string(shown.message()).find("the program, which has ended"), std::string::npos)
        << shown.message();
    EXPECT_LT(took, kLimit / 3);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DrawnWait,
    ::testing::Values(LateWindow{"127.0.11.1", "plain"}, LateWindow{"127.0.11.2", "double"},
                      LateWindow{"127.0.11.7", "filled"}, LateWindow{"127.0.11.8", "halved"}),
    [](const ::testing::TestParamInfo<LateWindow>& info) { return std::string(info.param.kind); });

}  // namespace

}  // namespace orven::testing::consoles
