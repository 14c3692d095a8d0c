// The real program under Xvfb with the real relays against the emulated
// model host: Model Connect MASTER and Display open the INTEGRATION console,
// its LCC read-outs follow the model (pixels of the screen), the engine tabs
// blink a failing value, a right click opens a variable's menu whose Apply
// reaches the model, Model Name Info opens, Speech on announces a violation
// at once and again after the alert period, and closing the console returns
// MASTER to idle and ends the console's three threads.
#include "ConsoleRunKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;

const Rgb kRed{255, 0, 0};
const Rgb kBlack{0, 0, 0};

// The console program with the data base connected through Model Connect
// MASTER.
class MasterRun : public ConsoleRun {
  public:
    MasterRun(const char* address, int w, int h) : ConsoleRun(address, w, h) {}
    void Start() { ConsoleRun::Start(kMaster); }
    void RightClickConsole(int x, int y) { Click(console, x, y, 3); }
    Outcome OpenConsole() {
        Display(kMaster);
        return WaitShown("INTEGRATION", console, 20s);
    }
    Outcome WaitPixel(int x, int y, const Rgb& want, std::chrono::seconds limit, Rgb* seen) {
        return ConsoleRun::WaitPixel(console, x, y, want, limit, seen);
    }
};

// LCC_T1_PC: its output at (210, 85, 60, 22) of the design, click point
// (240, 96). A pixel right of its text shows the background.
constexpr int kLccX = 210 + 50, kLccY = 85 + 11;

TEST(MasterConsoleProgram, OpensFollowsTheModelSendsCommandsSpeaksAndCloses) {
    MasterRun m("127.0.0.110", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(m.Start());
    int threadsBefore = Threads(m.run.program.pid());
    ASSERT_TRUE(m.OpenConsole()) << m.run.Output();
    EXPECT_EQ(m.console.w, 835);
    EXPECT_EQ(m.console.h, 670);
    EXPECT_EQ(m.console.x, 445);
    EXPECT_EQ(m.console.y, 285);
    // The LCC monitor, the engine tab loop and the clock.
    EXPECT_TRUE(WaitForS([&] { return Threads(m.run.program.pid()) == threadsBefore + 3; }, 10s))
        << Threads(m.run.program.pid()) << " " << threadsBefore;

    // The model's value drives the read-out: FAIL black on red, GOOD green
    // on black.
    ASSERT_EQ(m.host.control("set LCC_T1_PC 3500"), "OK");
    Rgb seen;
    EXPECT_TRUE(m.WaitPixel(kLccX, kLccY, kRed, 20s, &seen)) << seen;
    std::string shot = m.Shot("integration_fail");
    EXPECT_TRUE(RegionHas(shot, m.console.x + 210, m.console.y + 85, 60, 22, "#000000"));
    ASSERT_EQ(m.host.control("set LCC_T1_PC 3000"), "OK");
    EXPECT_TRUE(m.WaitPixel(kLccX, kLccY, kBlack, 20s, &seen)) << seen;
    shot = m.Shot("integration_1280x1024");
    EXPECT_TRUE(RegionHas(shot, m.console.x + 210, m.console.y + 85, 60, 22, "#00FF00"))
        << RegionColours(shot, m.console.x + 210, m.console.y + 85, 60, 22);

    // Right click on the LCC: its menu (a pop-up window at the click).
    // Apply (second item), 12.5, Return.
    ASSERT_TRUE(m.ThroughMenu([&] { m.RightClickConsole(240, 96); }, {"Down", "Down", "Return"}));
    WindowGeometry form;
    ASSERT_TRUE(WaitForS(
        [&] { return m.run.FindWindow("                               Analog Value Form", form); },
        10s));
    EXPECT_EQ(form.x, 600);
    EXPECT_EQ(form.y, 150);
    m.run.Click(form.x + 60, form.y + 17);  // into the value field
    m.Keys({"ctrl+a", "1", "2", "period", "5", "Return"});
    EXPECT_TRUE(m.host.waitForLog(" APPLY 12.5 TO LCC_T1_PC;", 15000)) << m.host.log();
    EXPECT_TRUE(m.WaitPixel(kLccX, kLccY, kRed, 20s, &seen)) << seen;

    // Model Name Info (the last item).
    ASSERT_TRUE(m.ThroughMenu([&] { m.RightClickConsole(240, 96); }, {"Up", "Return"}));
    WindowGeometry info;
    EXPECT_TRUE(WaitForS([&] { return m.run.FindWindow("Model Name Info", info); }, 10s));
    // Its design size at the least, grown to what its text needs.
    EXPECT_GE(info.w, 230);
    EXPECT_GE(info.h, 120);
    m.Shot("model_name_info");

    // Speech on for the Master: "&Accessibility", "Speech", "On". A failing
    // LCC is announced at once and again after the alert period (10 s).
    ASSERT_TRUE(m.ThroughMenu([&] { m.run.Key(m.console.x + 400, m.console.y + 600, "alt+a"); },
                              {"Down", "Down", "Right", "Return"}));
    auto on = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitForS([&] { return m.SpeechLines("2\tLCC Violation") >= 1; }, 5s)) << m.Speech();
    EXPECT_TRUE(WaitForS([&] { return m.SpeechLines("2\tLCC Violation") >= 2; }, 30s));
    auto again = std::chrono::steady_clock::now() - on;
    EXPECT_GE(again, 8s);
    EXPECT_LE(again, 25s);

    // An engine tab: a failing measurement blinks red on black and black on
    // red in turn. T1_MCC_PC stands at (137, 62, 92, 22); its text is
    // right-aligned, so its left edge shows the background.
    ASSERT_EQ(m.host.control("set T1_MCC_PC 5000"), "OK");
    m.ClickConsole(5 + 131, 40);  // the "TORQ 1" tab
    EXPECT_TRUE(m.WaitRedAndBlack(m.console.x + 137 + 6, m.console.y + 62 + 11, 20s));
    m.Shot("integration_torq1");

    // Closing the console: MASTER returns to idle (its buttons look like
    // ECLSS's) and the console's three threads end.
    EXPECT_TRUE(m.run.CloseBox(m.console));
    EXPECT_TRUE(WaitForS([&] { return Threads(m.run.program.pid()) == threadsBefore; }, 15s))
        << Threads(m.run.program.pid()) << " " << threadsBefore;
    auto button = [&](int x, int y) {
        return RegionColours(shot, m.main.x + x, m.main.y + y, 20, 20);
    };
    WaitForS(
        [&] {
            shot = m.Shot("closed");
            return button(20, 738) == button(20, 707) && button(177, 738) == button(177, 707);
        },
        15s);
    EXPECT_EQ(button(20, 738), button(20, 707)) << "Model Connect off";
    EXPECT_EQ(button(177, 738), button(177, 707)) << "Display inactive";
    // A Display press now opens nothing: ECLSS, opened after it, shows
    // once the program has taken the press.
    m.ClickMain(187, 748);
    WindowGeometry eclss;
    ASSERT_TRUE(m.Open(kEclss, "ECLSS", eclss)) << m.run.Output();
    EXPECT_FALSE(m.run.FindWindow("INTEGRATION", m.console));

    EXPECT_TRUE(m.run.CloseBox(m.main));
    EXPECT_EQ(m.run.WaitExit(30), 0) << m.run.Output();
}

// The console at the smaller screens, scaled.
struct Screen {
    const char* address;
    int w, h;
    WindowGeometry want;
};
class MasterConsoleScaled : public ::testing::TestWithParam<Screen> {};

TEST_P(MasterConsoleScaled, OpensScaledAndShowsTheLccs) {
    const Screen& s = GetParam();
    MasterRun m(s.address, s.w, s.h);
    ASSERT_NO_FATAL_FAILURE(m.Start());
    ASSERT_TRUE(m.OpenConsole()) << m.run.Output();
    EXPECT_EQ(m.console.w, s.want.w);
    EXPECT_EQ(m.console.h, s.want.h);
    EXPECT_EQ(m.console.x, s.want.x);
    EXPECT_EQ(m.console.y, s.want.y);
    ASSERT_EQ(m.host.control("set LCC_T1_PC 3500"), "OK");
    Rgb seen;
    EXPECT_TRUE(m.WaitPixel(kLccX, kLccY, kRed, 20s, &seen)) << seen;
    ASSERT_EQ(m.host.control("set LCC_T1_PC 3000"), "OK");
    EXPECT_TRUE(m.WaitPixel(kLccX, kLccY, kBlack, 20s, &seen)) << seen;
    m.Shot("integration_" + std::to_string(s.w) + "x" + std::to_string(s.h));
    EXPECT_TRUE(m.run.CloseBox(m.main));
    EXPECT_EQ(m.run.WaitExit(30), 0) << m.run.Output();
}

INSTANTIATE_TEST_SUITE_P(Screens, MasterConsoleScaled,
                         ::testing::Values(Screen{"127.0.0.111", 800, 600, {521, 392, 278, 166}},
                                           Screen{"127.0.0.112", 1024, 768, {668, 502, 356, 213}}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

}  // namespace

}  // namespace orven::testing
