// Escape backs out of menus, dialogs and message boxes only: over a console,
// the status console or the main window it leaves the window open, with the trainer and its
// relays running. The close boxes close them, the main window's ending the
// trainer.
#include "ConsoleRunKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;

struct Console {
    MainRow row;
    const char* title;
};

struct Case {
    const char* name;
    const char* address;
    std::vector<Console> consoles;  // opened in this order, each over the last
};

// A point of a console below its menu bar, clear of its pane and lists.
constexpr int kKeyX = 100, kKeyY = 600;

// The console's Accessibility menu opened and closed with Escape. A
// console with a names list takes the keyboard with a click on it.
bool MenuOpensAndEscapes(ConsoleRun& r, const Console& k, const WindowGeometry& g) {
    if (k.row != kMaster) r.Focus(g);
    return r.ThroughMenu([&] { r.KeyAt(g, kKeyX, kKeyY, "alt+a"); }, {}) && r.CloseMenu();
}

void PrintTo(const Case& c, std::ostream* o) { *o << c.name; }

class EscapeKeepsWindows : public ::testing::TestWithParam<Case> {};

TEST_P(EscapeKeepsWindows, OverEachConsoleAndTheMainWindowUntilTheirCloseBoxes) {
    const Case& c = GetParam();
    ConsoleRun r(c.address, 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(c.consoles.front().row));
    const HeldProcess noxel = r.run.Relay("Noxel"), pilvar = r.run.Relay("Pilvar");
    ASSERT_TRUE(noxel.held()) << noxel.why();
    ASSERT_TRUE(pilvar.held()) << pilvar.why();
    std::vector<WindowGeometry> g(c.consoles.size());
    for (size_t i = 0; i < c.consoles.size(); ++i) {
        const Console& k = c.consoles[i];
        SCOPED_TRACE(k.title);
        ASSERT_TRUE(r.Open(k.row, k.title, g[i])) << r.run.Output();
        if (k.row != kMaster) { ASSERT_TRUE(r.WaitDrawn(g[i], 60s)); }
        // A trainee backing out of a menu presses Escape once more than the
        // menu needs; the console takes it and stays, so its menu opens
        // again after it (keys are taken in order).
        ASSERT_TRUE(MenuOpensAndEscapes(r, k, g[i]));
        r.KeyAt(g[i], kKeyX, kKeyY, "Escape");
        ASSERT_TRUE(MenuOpensAndEscapes(r, k, g[i])) << "the console left with Escape";
    }
    // The status console takes it with a click on its list.
    WindowGeometry status;
    ASSERT_TRUE(r.run.FindWindow(kStatusTitle, status));
    r.run.Click(status.x + status.w / 2, status.y + status.h / 2);
    r.run.Key(status.x + status.w / 2, status.y + status.h / 2, "Escape");
    // The main window takes the keyboard with a click on its picture.
    r.ClickMain(120, 60);
    r.run.Key(r.main.x + r.main.w / 2, r.main.y + 50, "Escape");
    // The top console's menu once more: the Escape has been taken by then.
    ASSERT_TRUE(MenuOpensAndEscapes(r, c.consoles.back(), g.back()))
        << "the trainer runs: " << r.run.program.running() << "\n"
        << r.run.Output();
    r.Shot("after_escapes");
    for (const Console& k : c.consoles) EXPECT_EQ(r.CountWindows(k.title), 1) << k.title;
    EXPECT_EQ(r.CountWindows(kStatusTitle), 1) << "the status console left with Escape";
    EXPECT_GE(StackedAt(r.ShownWindows(), r.main), 0) << "the main window left with Escape";
    EXPECT_TRUE(r.run.program.running());
    EXPECT_TRUE(noxel.running());
    EXPECT_TRUE(pilvar.running());

    // Each close box closes its console, from the top down; the trainer and
    // its relays run on.
    for (size_t i = c.consoles.size(); i-- > 0;) {
        const Console& k = c.consoles[i];
        SCOPED_TRACE(k.title);
        ASSERT_TRUE(r.run.CloseBox(g[i]));
        EXPECT_TRUE(WaitForS([&] { return r.CountWindows(k.title) == 0; }, 30s));
    }
    EXPECT_TRUE(r.run.program.running());
    EXPECT_TRUE(noxel.running());
    EXPECT_TRUE(pilvar.running());
    // The main window's close box ends the trainer and its relays.
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
    EXPECT_TRUE(WaitForS([&] { return !noxel.running() && !pilvar.running(); }, 10s));
}

INSTANTIATE_TEST_SUITE_P(
    Consoles, EscapeKeepsWindows,
    ::testing::Values(Case{"Torq1", "127.0.0.120", {{kTorq1, "TORQ 1 Subsystem"}}},
                      Case{"SideBySide",
                           "127.0.0.121",
                           {{kTorq1, "TORQ 1 Subsystem"},
                            {kWeather, "WEATHER"},
                            {kBioSys, "OP BIOINSTRUMENTATION SYSTEM"},
                            {kMaster, "INTEGRATION"}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace orven::testing
