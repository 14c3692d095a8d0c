// The word "Display" beside each row of the main window presses the row's
// Display button, in the real program against the emulated model host, at
// the largest and the smallest screen: a click on the word of the connected
// row opens its console, and one on the word of a row whose button is
// inactive opens nothing, whether the row was never connected or was
// connected before another row took over.
#include "ConsoleRunKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;

struct Screen {
    const char* name;
    const char* address;
    int w, h;
};

// The design x of a point on the word, which ends a few pixels left of the
// button at x 177.
constexpr int kOnWord = 160;

class DisplayLabel : public ::testing::TestWithParam<Screen> {};

TEST_P(DisplayLabel, TheWordPressesItsButtonWhileTheButtonIsActive) {
    const Screen& s = GetParam();
    ConsoleRun r(s.address, s.w, s.h);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    // TORQ 2's Model Connect leaves TORQ 1 connected, its button inactive:
    // a press that reached that button would open TORQ 1. TORQ 3 was never
    // connected. The toolkit takes the clicks in order: once TORQ 2 opens,
    // the clicks on the other words have been taken.
    r.ModelConnect(kTorq2);
    r.ClickMain(kOnWord, RowY(kTorq3) + 10);
    r.ClickMain(kOnWord, RowY(kTorq1) + 10);
    r.ClickMain(kOnWord, RowY(kTorq2) + 10);
    WindowGeometry console;
    EXPECT_TRUE(r.WaitShown("TORQ 2 Subsystem", console, kSlowBuild ? 120s : 60s));
    EXPECT_EQ(r.CountWindows("TORQ 1 Subsystem"), 0) << r.Scene("torq1");
    EXPECT_EQ(r.CountWindows("TORQ 3 Subsystem"), 0) << r.Scene("torq3");
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

INSTANTIATE_TEST_SUITE_P(Screens, DisplayLabel,
                         ::testing::Values(Screen{"1280x1024", "127.0.0.129", 1280, 1024},
                                           Screen{"800x600", "127.0.0.130", 800, 600}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

}  // namespace orven::testing
