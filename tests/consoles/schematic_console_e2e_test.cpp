// The schematic consoles in the real program under Xvfb, with the real
// relays against the emulated model host: TORQ 1-3, ECLSS and BioSys open
// at their places; a right click on a TORQ schematic item sets it ON; the
// F1 command line applies a value, keeps to one dialog per console and
// refuses an index of another engine's block; F2 and F6 speak only with
// Speech on; BioSys toggles its hold, fills its read-outs and sweeps its
// heart traces in 2-4 s, and a trace survives being covered; closing a
// console ends its threads and returns its Display button to idle, also
// with all eight consoles open together. The model panes show the schematic
// and turn in 3D; F6 on the Weather and External Tank consoles speaks their
// read-outs.
#include "ConsoleRunKit.h"
#include "ModelIndexes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;

constexpr const char* kDialog = "Enter a Command";

// The colours of a strip of a screenshot where a right click at the
// console's point (x, y) shows its pop-up menu.
std::string WherePopupShows(ConsoleRun& r, const WindowGeometry& g, int x, int y,
                            const std::string& shot) {
    return RegionColours(shot, g.x + r.X(x + 61), g.y + r.Y(y + 7), r.X(10), r.Y(80));
}

// Right click on a schematic point in a console's model pane, then walk its
// pop-up menu with the keys.
void ChooseFromPopup(ConsoleRun& r, const WindowGeometry& g, int x, int y,
                     const std::vector<std::string>& keys) {
    EXPECT_TRUE(r.ThroughMenu([&] { r.Click(g, x, y, 3); }, {}));
    r.PointerOffPopup();
    EXPECT_TRUE(r.MenuKeys(keys));
}

// The speech log's lines of a mode.
std::vector<std::string> Spoken(const ConsoleRun& r, const std::string& mode) {
    std::vector<std::string> lines;
    std::istringstream in(r.Speech());
    for (std::string l; std::getline(in, l);)
        if (l.rfind(mode + "\t", 0) == 0) lines.push_back(l.substr(mode.size() + 1));
    return lines;
}

// "&Accessibility" > "Speech" > "On" of a schematic console's menu; false
// when the menu did not pick it. BioSys greys "Data Indexes" and "Blink
// Data", which the keys pass over.
bool SpeechOn(ConsoleRun& r, const WindowGeometry& g, bool bioSys = false) {
    r.Focus(g);
    std::vector<std::string> keys(bioSys ? 2 : 4, "Down");
    keys.insert(keys.end(), {"Right", "Return"});
    return r.ThroughMenu([&] { r.KeyAt(g, 400, 600, "alt+a"); }, keys);
}

// Switches Speech on, presses the key (F6 or left Ctrl) and waits until the
// speech log holds `lines` lines of mode 1. The Weather console has no names
// list: a click on its panel's pressure read-out gives it the keyboard.
::testing::AssertionResult SpeechOnThenKey(ConsoleRun& r, const WindowGeometry& g, const char* key,
                                           bool greyed, size_t lines, bool weather = false) {
    if (!SpeechOn(r, g, greyed)) return ::testing::AssertionFailure() << "Speech not picked";
    if (weather) r.Click(g, 15 + 61 + 50, 190 + 108 + 12);
    r.KeyAt(g, 400, 600, key);
    if (WaitForS([&] { return Spoken(r, "1").size() >= lines; }, 8s))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Spoken(r, "1").size() << " lines of mode 1";
}

// Types into the open command dialog and presses Return.
void TypeCommand(ConsoleRun& r, const std::string& text) {
    WindowGeometry d;
    ASSERT_TRUE(WaitForS([&] { return r.run.FindWindow(kDialog, d); }, 10s));
    r.run.Click(d.x + 150, d.y + 22);
    r.Xdo({"type", "--delay", "30", text});
    r.Keys({"Return"});
}

TEST(SchematicConsoles, TorqOneSetsApplySpeaksAndTorqThreeRefusesItsIndexes) {
    ConsoleRun r("127.0.0.160", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    const pid_t pid = r.run.program.pid();
    const int threadsBefore = Threads(pid);
    WindowGeometry t1;
    ASSERT_TRUE(r.Open(kTorq1, "TORQ 1 Subsystem", t1)) << r.run.Output();
    EXPECT_EQ(t1.x, 270);
    EXPECT_EQ(t1.y, 110);
    EXPECT_EQ(t1.w, 835);
    EXPECT_EQ(t1.h, 670);
    // The model, clock and hint threads.
    EXPECT_TRUE(WaitForS([&] { return Threads(pid) == threadsBefore + 3; }, 10s))
        << Threads(pid) << " " << threadsBefore;
    r.Shot("torq1_1280x1024");

    // Right click on T1_IGN_CMD's schematic point (in the model pane), "Set"
    // > "ON", once the menu shows beside the pane.
    ChooseFromPopup(r, t1, 759, 183, {"Down", "Down", "Right", "Return"});
    EXPECT_TRUE(r.host.waitForLog("SET T1_IGN_CMD ON;", 15000)) << r.host.log();

    // With Speech off, F2 and F6 say nothing: by the time F1's dialog
    // shows, the keys before it have been taken (speech is logged as it is
    // asked for).
    r.Focus(t1);
    r.KeyAt(t1, 400, 600, "F2");
    r.KeyAt(t1, 400, 600, "F6");
    // F1 twice: one dialog. "007 a 12.5" and Return apply and close it.
    r.KeyAt(t1, 400, 600, "F1");
    ASSERT_TRUE(WaitForS([&] { return r.CountWindows(kDialog) == 1; }, 10s));
    EXPECT_EQ(r.Speech(), "");
    r.KeyAt(t1, 400, 600, "F1");
    ASSERT_TRUE(r.Settle(t1));
    EXPECT_EQ(r.CountWindows(kDialog), 1);
    r.Shot("torq1_command_dialog");
    ASSERT_NO_FATAL_FAILURE(TypeCommand(r, "007 a 12.5"));
    EXPECT_TRUE(r.host.waitForLog(" APPLY 12.5 TO T1_HPOT_DT;", 15000)) << r.host.log();
    EXPECT_TRUE(WaitForS([&] { return r.CountWindows(kDialog) == 0; }, 10s));

    // Speech on: F6 speaks the two clocks only, F2 the description.
    ASSERT_TRUE(SpeechOnThenKey(r, t1, "F6", false, 2)) << r.Speech();
    r.KeyAt(t1, 400, 600, "F2");
    // T1_HPOT_DT at 12.5 is beyond its limits: the pane's overlay also
    // speaks the LCC alert, in the same mode as the description.
    auto description = [&] {
        std::vector<std::string> lines = Spoken(r, "2");
        std::erase(lines, "LCC Violation");
        return lines;
    };
    ASSERT_TRUE(WaitForS([&] { return !description().empty(); }, 10s)) << r.Speech();
    EXPECT_TRUE(WaitForS([&] { return r.SpeechLines("2\tLCC Violation") > 0; }, 15s)) << r.Speech();
    std::vector<std::string> mode2 = description();
    ASSERT_EQ(mode2.size(), 1u) << r.Speech();
    EXPECT_EQ(mode2[0].rfind("This is a description of the Skyrane Main Engine, known as the "
                             "T O R Q.  It lasts approximately one minute.",
                             0),
              0u);
    std::vector<std::string> mode1 = Spoken(r, "1");
    ASSERT_EQ(mode1.size(), 2u) << r.Speech();
    EXPECT_EQ(mode1[0].rfind("Elapsed Time. ", 0), 0u);
    EXPECT_EQ(mode1[1].rfind("Countdown Clock. ", 0), 0u);

    // TORQ 3 after TORQ 1: "022M" is a TORQ 1 row, not in TORQ 3's block.
    WindowGeometry t3;
    ASSERT_TRUE(r.Open(kTorq3, "TORQ 3 Subsystem", t3)) << r.run.Output();
    EXPECT_EQ(t3.x, 320);
    EXPECT_EQ(t3.y, 160);
    r.Focus(t3);
    r.Shot("torq3_before_f1");
    r.KeyAt(t3, 400, 600, "F1");
    WindowGeometry dialog;
    ASSERT_TRUE(r.WaitShown(kDialog, dialog, 10s));
    r.Shot("torq3_after_f1");
    ASSERT_NO_FATAL_FAILURE(TypeCommand(r, "022M"));
    WindowGeometry box;
    const std::string indexBox = "Invalid Model Name Index - Please Try Again";
    EXPECT_TRUE(r.WaitShown(indexBox, box, 10s));
    r.Shot("torq3_index_box");
    // The box's OK; the dialog stays open for a correction.
    EXPECT_TRUE(r.Answer(indexBox, 30s));
    EXPECT_TRUE(WaitForS([&] { return r.CountWindows(kDialog) == 1; }, 5s));

    // Closing TORQ 1: its threads end, its Display is idle again.
    const int threadsOpen = Threads(pid);
    EXPECT_TRUE(r.run.CloseBox(t1));
    EXPECT_TRUE(WaitForS([&] { return Threads(pid) == threadsOpen - 3; }, 15s))
        << Threads(pid) << " " << threadsOpen;
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

constexpr int kTraceW = 390, kTraceH = 90;

// A heart trace's region as RGB rows: whether each pixel is light (the
// line is drawn white), row by row; empty on failure.
using Lit = std::vector<bool>;
Lit TraceLit(const std::vector<unsigned char>& rgb) {
    if (rgb.size() != size_t(kTraceW) * kTraceH * 3) return {};
    Lit lit(size_t(kTraceW) * kTraceH);
    for (size_t i = 0; i < lit.size(); ++i)
        lit[i] = (rgb[3 * i] + rgb[3 * i + 1] + rgb[3 * i + 2]) / 3 > 200;
    return lit;
}

// The rightmost column of a trace region that holds a light pixel of the
// line, -1 when none; whether the columns from `from` to `to` hold any.
int RightmostTrace(const Lit& lit) {
    if (lit.empty()) return -1;
    for (int col = kTraceW - 1; col >= 0; --col)
        for (int row = 0; row < kTraceH; ++row)
            if (lit[row * kTraceW + col]) return col;
    return -1;
}

bool LineBetween(const Lit& lit, int from, int to) {
    for (int col = from; col < to && !lit.empty(); ++col)
        for (int row = 0; row < kTraceH; ++row)
            if (lit[row * kTraceW + col]) return true;
    return false;
}

TEST(SchematicConsoles, BioSysHoldReadoutsSpeechAndHeartTraces) {
    ConsoleRun r("127.0.0.161", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kBioSys));
    const pid_t pid = r.run.program.pid();
    const int threadsBefore = Threads(pid);
    WindowGeometry b;
    ASSERT_TRUE(r.Open(kBioSys, "OP BIOINSTRUMENTATION SYSTEM", b)) << r.run.Output();
    EXPECT_EQ(b.x, 395);
    EXPECT_EQ(b.y, 235);
    // The bio thread, the clock and two heart traces.
    // (The GL library may add a thread of its own.)
    EXPECT_TRUE(WaitForS([&] { return Threads(pid) >= threadsBefore + 4; }, 10s))
        << Threads(pid) << " " << threadsBefore;

    r.Focus(b);
    // LAUNCH HOLD: ON, then OFF.
    r.Click(b, 275 + 45, 55 + 10);
    EXPECT_TRUE(r.host.waitForLog(std::string("SET ") + kBioHoldCmdName + " ON;", 15000))
        << r.host.log();
    EXPECT_TRUE(WaitForS(
        [&] {
            return RegionHas(r.Shot("biosys_hold_on"), b.x + r.X(275), b.y + r.Y(55), r.X(90),
                             r.Y(20), "#FF0000");
        },
        15s))
        << "LAUNCH HOLD red";
    r.Click(b, 275 + 45, 55 + 10);
    EXPECT_TRUE(r.host.waitForLog(std::string("SET ") + kBioHoldCmdName + " OFF;", 15000))
        << r.host.log();

    // A sweep of trace 1 takes between 2 and 4 s, and it restarts. The
    // trace is read from the X server every few ms, so the moment a draw
    // moved it is known within a read; a draw shows the sweep where the
    // clock has it, however late the draw comes, so two such moments within
    // one sweep give its speed.
    const int tx = b.x + 255 + 163, ty = b.y + 80 + 5;
    ScreenReader screen(r.run.x.display());
    ASSERT_TRUE(screen.ok());
    using Clock = std::chrono::steady_clock;
    struct Seen {
        Clock::time_point at;
        int right;
    };
    std::optional<Seen> anchor;  // a move of this sweep, first seen
    int last = -1;
    std::vector<double> sweepSeconds;
    int restarts = 0;
    const auto deadline = Clock::now() + 40s;
    while ((sweepSeconds.size() < 3 || restarts < 2) && Clock::now() < deadline) {
        const int right = RightmostTrace(TraceLit(screen.Region(tx, ty, kTraceW, kTraceH)));
        const Seen now{Clock::now(), right};
        if (right >= 0 && right != last) {
            if (right < last) {
                ++restarts;
                anchor = now;
            } else if (!anchor) {
                anchor = now;
            } else if (right >= anchor->right + 100) {
                const double s = std::chrono::duration<double>(now.at - anchor->at).count();
                sweepSeconds.push_back(kTraceW * s / (right - anchor->right));
                anchor = now;
            }
            last = right;
        }
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_GE(restarts, 2);
    ASSERT_GE(sweepSeconds.size(), 3u);
    std::sort(sweepSeconds.begin(), sweepSeconds.end());
    const double median = sweepSeconds[sweepSeconds.size() / 2];
    std::ostringstream speeds;
    for (double s : sweepSeconds) speeds << s << " s ";
    EXPECT_GE(median, 2.0) << speeds.str();
    EXPECT_LE(median, 4.0) << speeds.str();
    r.Shot("biosys_1280x1024");

    // Covered by a window and uncovered: the sweep drawn so far is all
    // there (the trace draws its stored points every time).
    r.KeyAt(b, 400, 600, "F1");
    WindowGeometry d;
    ASSERT_TRUE(WaitForS([&] { return r.run.FindWindow(kDialog, d); }, 10s));
    // Read from the X server as the speed was: a screenshot by another
    // program can take longer than a sweep on the sanitizer build.
    auto trace = [&] { return TraceLit(screen.Region(tx, ty, kTraceW, kTraceH)); };
    // The dialog moved to (x, y) and shown there.
    auto moveDialog = [&](int x, int y) {
        r.Xdo({"search", "--name", kDialog, "windowmove", std::to_string(x), std::to_string(y)});
        return WaitForS([&] { return r.run.FindWindow(kDialog, d) && d.x == x && d.y == y; }, 10s);
    };
    bool kept = false;
    for (int attempt = 0; attempt < 10 && !kept; ++attempt) {
        // The sweep past the part about to be covered...
        int before = -1;
        WaitForS(
            [&] {
                before = RightmostTrace(trace());
                return before > 130 && before < 250;
            },
            6s);
        ASSERT_TRUE(moveDialog(tx - 130, ty));
        ASSERT_TRUE(moveDialog(0, 0));
        // ... and still in the same sweep once uncovered, drawn on past the
        // cover: the part drawn before the cover is there. A new sweep
        // ends the attempt.
        WaitForS(
            [&] {
                const Lit lit = trace();
                const int right = RightmostTrace(lit);
                if (right > before) kept = LineBetween(lit, 0, 120);
                return kept || (right >= 0 && right < before);
            },
            6s);
    }
    EXPECT_TRUE(kept) << r.Scene("trace drawn before the cover kept");
    // Cancel (the dialog stands at the screen's corner now) closes it.
    r.run.Click(170 + 30, 70 + 12);
    EXPECT_TRUE(WaitForS([&] { return r.CountWindows(kDialog) == 0; }, 10s));

    // Read-outs, then F6 speaks the clocks and the twelve read-outs.
    ASSERT_TRUE(SpeechOnThenKey(r, b, "Control_L", true, 14)) << r.Speech();
    std::vector<std::string> said = Spoken(r, "1");
    EXPECT_EQ(said[0].rfind("Elapsed Time. ", 0), 0u);
    EXPECT_EQ(said[1].rfind("Countdown Clock. ", 0), 0u);
    EXPECT_EQ(said[2].rfind("Astronaut 1 Pulse ", 0), 0u) << said[2];
    EXPECT_NE(said[2].find(" beats per minute"), std::string::npos);
    EXPECT_EQ(said[13].rfind("Astronaut 2 Temperature 3", 0), 0u) << said[13];

    // Closing the console ends all four of its threads.
    const int threadsOpen = Threads(pid);
    EXPECT_TRUE(r.run.CloseBox(b));
    EXPECT_TRUE(WaitForS([&] { return Threads(pid) == threadsOpen - 4; }, 15s))
        << Threads(pid) << " " << threadsOpen;
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

TEST(SchematicConsoles, EclssOpensAtItsPlace) {
    ConsoleRun r("127.0.0.162", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kEclss));
    WindowGeometry e;
    ASSERT_TRUE(r.Open(kEclss, "ECLSS", e)) << r.run.Output();
    EXPECT_EQ(e.x, 420);
    EXPECT_EQ(e.y, 260);
    r.Shot("eclss_1280x1024");
    // Its right click reaches its own schematic items: CAB_FAN_B_ON.
    ChooseFromPopup(r, e, 759, 107, {"Down", "Down", "Right", "Down", "Return"});
    EXPECT_TRUE(r.host.waitForLog("SET CAB_FAN_B_ON OFF;", 15000)) << r.host.log();
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

// All eight consoles open at once, on the largest and the smallest screen
// (the External Tank's warning answered): each at its scaled place; then
// closing each returns its Display button to idle and ends its threads.
struct Screen {
    const char* address;
    int w, h;
};
class AllConsoles : public ::testing::TestWithParam<Screen> {};

struct Opened {
    MainRow row;
    const char* title;
    int threads;
};
const Opened kOpened[] = {
    {kTorq1, "TORQ 1 Subsystem", 3},
    {kTorq2, "TORQ 2 Subsystem", 3},
    {kTorq3, "TORQ 3 Subsystem", 3},
    {kExtTank, "EXTERNAL TANK Subsystem", 3},
    {kWeather, "WEATHER", 3},
    {kBioSys, "OP BIOINSTRUMENTATION SYSTEM", 4},
    {kEclss, "ECLSS", 3},
    {kMaster, "INTEGRATION", 3},
};

TEST_P(AllConsoles, OpenTogetherAndCloseOneByOne) {
    const Screen& s = GetParam();
    ConsoleRun r(s.address, s.w, s.h);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    const std::string idle = r.Shot("idle_" + size);
    auto display = [&](const std::string& shot, MainRow row) {
        return RegionColours(shot, r.main.x + r.X(177), r.main.y + r.Y(RowY(row)), r.X(20),
                             r.Y(20));
    };
    const pid_t pid = r.run.program.pid();
    WindowGeometry g[std::size(kOpened)];
    for (size_t i = 0; i < std::size(kOpened); ++i) {
        ASSERT_TRUE(r.Open(kOpened[i].row, kOpened[i].title, g[i])) << kOpened[i].title;
        const int index = kOpened[i].row;
        EXPECT_EQ(g[i].x, r.X(270 + 25 * index)) << kOpened[i].title;
        EXPECT_EQ(g[i].y, r.Y(110 + 25 * index)) << kOpened[i].title;
        EXPECT_EQ(g[i].w, r.X(835)) << kOpened[i].title;
        EXPECT_EQ(g[i].h, r.Y(670)) << kOpened[i].title;
    }
    r.Shot("all_consoles_" + size);

    // From the top down: the console's threads end, its Display is idle.
    for (int i = static_cast<int>(std::size(kOpened)) - 1; i >= 0; --i) {
        const int before = Threads(pid);
        EXPECT_TRUE(r.run.CloseBox(g[i])) << kOpened[i].title;
        EXPECT_TRUE(WaitForS([&] { return Threads(pid) == before - kOpened[i].threads; }, 15s))
            << kOpened[i].title << " " << Threads(pid) << " " << before;
    }
    // Each Display button as it was idle (TORQ 1's, active in the first
    // shot, as TORQ 2's was).
    std::vector<std::string> want;
    for (const Opened& o : kOpened) want.push_back(display(idle, o.row == kTorq1 ? kTorq2 : o.row));
    std::string closed;
    WaitForS(
        [&] {
            closed = r.Shot("closed_" + size);
            for (size_t i = 0; i < want.size(); ++i)
                if (display(closed, kOpened[i].row) != want[i]) return false;
            return true;
        },
        15s);
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_EQ(display(closed, kOpened[i].row), want[i]) << kOpened[i].title;
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

INSTANTIATE_TEST_SUITE_P(Screens, AllConsoles,
                         ::testing::Values(Screen{"127.0.0.163", 1280, 1024},
                                           Screen{"127.0.0.164", 800, 600}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

// The keys on the INTEGRATION console: F2 speaks its description, F4 asks
// the LCC monitor for the next failing criterion, and F4 again for the one
// after it.
TEST(ConsoleKeys, IntegrationSpeaksItsDescriptionAndCyclesFailingLccs) {
    ConsoleRun r("127.0.0.165", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kMaster));
    WindowGeometry m;
    ASSERT_TRUE(r.Open(kMaster, "INTEGRATION", m)) << r.run.Output();
    for (const char* lcc : {"LCC_T1_PC 3500", "LCC_T2_PC 3500", "LCC_T3_PC 3500"})
        ASSERT_EQ(r.host.control(std::string("set ") + lcc), "OK");
    // "&Accessibility" > "Speech" > "On" of the Master's menu.
    ASSERT_TRUE(
        r.ThroughMenu([&] { r.KeyAt(m, 400, 600, "alt+a"); }, {"Down", "Down", "Right", "Return"}));
    // A click on an LCC read-out gives the console the keyboard (the key
    // after it comes after it).
    r.Click(m, 240, 96);
    r.KeyAt(m, 400, 600, "F2");
    ASSERT_TRUE(WaitForS(
        [&] {
            for (const std::string& l : Spoken(r, "2"))
                if (l.rfind("This is a description of the Orven Master Console.  ", 0) == 0)
                    return true;
            return false;
        },
        10s))
        << r.Speech();
    auto identifiers = [&] {
        std::vector<int> ids;
        for (const std::string& l : Spoken(r, "1")) {
            size_t at = l.find("Identifier = ");
            if (at != std::string::npos && l.find("Value = Fail") != std::string::npos)
                ids.push_back(std::stoi(l.substr(at + 13, 3)));
        }
        return ids;
    };
    r.KeyAt(m, 400, 600, "F4");
    ASSERT_TRUE(WaitForS([&] { return identifiers().size() == 1; }, 10s)) << r.Speech();
    r.KeyAt(m, 400, 600, "F4");
    ASSERT_TRUE(WaitForS([&] { return identifiers().size() == 2; }, 10s)) << r.Speech();
    std::vector<int> ids = identifiers();
    // The monitor goes down its list: the next failing one, or the first
    // again after the last.
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_EQ(ids[0], 183) << r.Speech();
    EXPECT_EQ(ids[1] > ids[0] || ids[1] == 183, true) << r.Speech();
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

// --- the model pane of the engine and life-support consoles

// Distinct colours of a region's histogram.
int Shades(const std::string& colours) {
    return static_cast<int>(std::count(colours.begin(), colours.end(), '\n'));
}

// The 2D view draws the schematic's labels, outline and measurements (green
// while within limits); "3D System Display" hides the overlay, a left drag
// turns the model and a right click opens no menu; "2D System Display"
// brings the fixed view back. TORQ 2, TORQ 3 and ECLSS show their panes.
TEST(SchematicConsoles, ModelPanesShowTheSchematicAndTurnIn3D) {
    ConsoleRun r("127.0.0.166", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    WindowGeometry t1;
    ASSERT_TRUE(r.Open(kTorq1, "TORQ 1 Subsystem", t1)) << r.run.Output();
    auto pane = [&](const std::string& shot, const WindowGeometry& g) {
        return RegionColours(shot, g.x + r.X(255), g.y + r.Y(50), r.X(560), r.Y(440));
    };
    auto shows = [&](const WindowGeometry& g, const std::string& name, bool overlay) {
        return WaitForS(
            [&] {
                std::string colours = pane(r.Shot(name), g);
                return Shades(colours) > 50 &&
                       (colours.find("#00FF00") != std::string::npos) == overlay;
            },
            30s);
    };
    EXPECT_TRUE(shows(t1, "torq1_pane", true)) << pane(r.Shot("torq1_pane"), t1);
    EXPECT_NE(pane(r.Shot("torq1_pane"), t1).find("#C0C0C0"), std::string::npos);

    // "&Window" > "3D System Display" (four items down) or "2D System
    // Display" (three).
    auto view = [&](const WindowGeometry& g, int downs) {
        r.Focus(g);
        std::vector<std::string> keys(downs, "Down");
        keys.push_back("Return");
        EXPECT_TRUE(r.ThroughMenu([&] { r.KeyAt(g, 400, 600, "alt+w"); }, keys));
    };
    view(t1, 4);
    ASSERT_TRUE(shows(t1, "torq1_3d", false)) << pane(r.Shot("torq1_3d"), t1);
    const std::string before = pane(r.Shot("torq1_3d"), t1);
    const int cx = t1.x + r.X(255 + 280), cy = t1.y + r.Y(50 + 220);
    r.Mouse(cx, cy,
            {"mousedown", "1", "sleep", "0.5", "mousemove", std::to_string(cx + 60),
             std::to_string(cy + 40), "sleep", "0.5", "mousemove", std::to_string(cx + 120),
             std::to_string(cy + 80), "sleep", "0.5", "mouseup", "1"});
    EXPECT_TRUE(WaitForS([&] { return pane(r.Shot("torq1_turned"), t1) != before; }, 15s));
    // A right click on T1_IGN_CMD's point: no menu beside the pane.
    auto beside = [&](const std::string& shot) { return WherePopupShows(r, t1, 759, 183, shot); };
    const std::string plain = beside(r.Shot("torq1_turned"));
    const size_t windows = r.ShownWindows().size();
    r.Click(t1, 759, 183, 3);
    ASSERT_TRUE(r.Settle(t1));
    EXPECT_EQ(r.ShownWindows().size(), windows);
    EXPECT_EQ(beside(r.Shot("torq1_3d_right_click")), plain);

    view(t1, 3);
    EXPECT_TRUE(shows(t1, "torq1_2d_again", true));

    // Each of the others alone on the screen (the one before closed).
    auto close = [&](const WindowGeometry& g) {
        EXPECT_TRUE(r.run.CloseBox(g));
        EXPECT_TRUE(WaitForS([&] { return StackedAt(r.ShownWindows(), g) < 0; }, 15s));
    };
    close(t1);
    struct More {
        MainRow row;
        const char* title;
        const char* shot;
    };
    WindowGeometry g;
    for (const More& m :
         {More{kTorq2, "TORQ 2 Subsystem", "torq2_pane"},
          More{kTorq3, "TORQ 3 Subsystem", "torq3_pane"}, More{kEclss, "ECLSS", "eclss_pane"}}) {
        ASSERT_TRUE(r.Open(m.row, m.title, g)) << m.title;
        EXPECT_TRUE(shows(g, m.shot, true)) << m.title << pane(r.Shot(m.shot), g);
        if (m.row != kEclss) close(g);
    }
    // The life-support model turned.
    const std::string flat = pane(r.Shot("eclss_pane"), g);
    view(g, 4);
    EXPECT_TRUE(WaitForS(
        [&] {
            std::string colours = pane(r.Shot("eclss_3d"), g);
            return colours != flat && Shades(colours) > 50;
        },
        30s));
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

// --- the video consoles' keys

// F6 on the Weather and the External Tank consoles speaks the two clocks,
// then the read-outs as shown.
TEST(ConsoleKeys, WeatherAndTankSpeakTheClocksThenTheirReadouts) {
    ConsoleRun r("127.0.0.167", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kWeather));
    ASSERT_EQ(r.Control("set WX_WIND_DIR 11.25"), "OK");
    WindowGeometry w;
    ASSERT_TRUE(r.Open(kWeather, "WEATHER", w)) << r.run.Output();
    ASSERT_TRUE(r.WaitDrawn(w, 60s));
    // F6 speaks the read-outs as shown: the wind's once its text (dark
    // blue) shows.
    ScreenReader screen(r.run.x.display());
    ASSERT_TRUE(screen.ok());
    auto windShown = [&] {
        const std::vector<unsigned char> rgb =
            screen.Region(w.x + r.X(15 + 115), w.y + r.Y(190 + 154), r.X(105), r.Y(25));
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            if (rgb[i] == 0 && rgb[i + 1] == 25 && rgb[i + 2] == 117) return true;
        return false;
    };
    ASSERT_TRUE(WaitForS(windShown, 30s));
    // The menu greys "Data Indexes" and "Blink Data".
    ASSERT_TRUE(SpeechOnThenKey(r, w, "F6", true, 9, true)) << r.Speech();
    std::vector<std::string> weather = Spoken(r, "1");
    ASSERT_EQ(weather.size(), 9u) << r.Speech();
    EXPECT_EQ(weather[0].rfind("Elapsed Time. ", 0), 0u);
    EXPECT_EQ(weather[1].rfind("Countdown Clock. ", 0), 0u);
    const std::pair<const char*, const char*> words[] = {
        {"Temperature ", " degrees Farenheit"},
        {"Humidity % ", ""},
        {"Pressure ", " inches Mercury"},
        {"Wind Speed ", " knots"},
        {"Wind Direction North Northeast", ""},
        {"Sky Condition ", ""},
        {"Weather ", ""},
    };
    for (size_t i = 0; i < std::size(words); ++i) {
        const std::string& line = weather[2 + i];
        EXPECT_EQ(line.rfind(words[i].first, 0), 0u) << line;
        EXPECT_TRUE(line.ends_with(words[i].second)) << line;
    }

    WindowGeometry t;
    ASSERT_TRUE(r.Open(kExtTank, "EXTERNAL TANK Subsystem", t)) << r.run.Output();
    ASSERT_TRUE(r.WaitDrawn(t, 60s));
    ASSERT_TRUE(SpeechOnThenKey(r, t, "F6", false, 9 + 7)) << r.Speech();
    std::vector<std::string> tank = Spoken(r, "1");
    ASSERT_EQ(tank.size(), 16u) << r.Speech();
    EXPECT_EQ(tank[9].rfind("Elapsed Time. ", 0), 0u);
    EXPECT_EQ(tank[10].rfind("Countdown Clock. ", 0), 0u);
    const char* const starts[] = {"Arm Orientation ", "Bean E Cap Orientation ", "Arm Extend is ",
                                  "Arm Retract is ", "GOX Pressure "};
    for (size_t i = 0; i < std::size(starts); ++i)
        EXPECT_EQ(tank[11 + i].rfind(starts[i], 0), 0u) << tank[11 + i];
    EXPECT_NE(tank[15].find(" P S I"), std::string::npos) << tank[15];
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

}  // namespace

}  // namespace orven::testing
