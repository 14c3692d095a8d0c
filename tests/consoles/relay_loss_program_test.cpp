// A relay or the model link lost while a console is open: the real program
// under Xvfb with its real relays and the emulated model host. The status
// console names what went, once, and from then on a command from the F1
// command line fails at once with its own line and never reaches the host.
// The line of the loss is the status console's last row, readable in the
// smallest screen, and the status console and the main window come to the
// front.
#include "ConsoleRunKit.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <chrono>
#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;
using Clock = std::chrono::steady_clock;

constexpr const char* kDialog = "Enter a Command";
// A refusal takes well under a second; the bound leaves room for a loaded
// machine and the sanitizer build, and stays far below the reply's 10 s wait.
constexpr std::chrono::duration<double> kAtOnce = 5s;
constexpr const char* kNothingLive = "... VALUES AND COMMANDS ARE NO LONGER LIVE: RESTART ORVEN";

// F1 on the console and the text typed into its command dialog; the
// caller presses Return.
void TypeCommand(ConsoleRun& r, const WindowGeometry& g, const std::string& text) {
    // A busy console (several drawing in software under the sanitizers) can
    // miss the focus click; F1 again only raises a dialog already open.
    WindowGeometry d;
    bool shown = false;
    for (int attempt = 0; attempt < 4 && !shown; ++attempt) {
        r.Focus(g);
        r.KeyAt(g, 400, 600, "F1");
        shown = r.WaitShown(kDialog, d, 15s);
    }
    ASSERT_TRUE(shown);
    r.run.Click(d.x + 150, d.y + 22);
    r.Xdo({"type", "--delay", "30", text});
}

double SecondsSince(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

struct Loss {
    const char* name;
    const char* address;
    const char* gone;  // what the status line names
    const char* tail;  // what it says of the values and commands
    std::function<void(ConsoleRun&)> cause;
    // Noxel ends after the lost link: named in its turn, and then the
    // cause again, so that it stays the last row.
    bool noxelFollows = false;
};

// The relay ended from outside (it keeps SIGTERM's default action).
void EndRelay(ConsoleRun& r, const char* relay) {
    const HeldProcess held = r.run.Relay(relay);
    ASSERT_TRUE(held.held()) << held.why();
    ASSERT_TRUE(held.stop()) << relay;
}

void PrintTo(const Loss& loss, std::ostream* os) { *os << loss.name; }

class LostPeer : public ::testing::TestWithParam<Loss> {};

TEST_P(LostPeer, IsNamedOnceAndACommandThenFailsAtOnce) {
    const Loss& loss = GetParam();
    ConsoleRun r(loss.address, 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    WindowGeometry t1;
    ASSERT_TRUE(r.Open(kTorq1, "TORQ 1 Subsystem", t1)) << r.run.Output();
    const HeldProcess noxel = r.run.Relay("Noxel"), pilvar = r.run.Relay("Pilvar");
    ASSERT_TRUE(noxel.held()) << noxel.why();
    ASSERT_TRUE(pilvar.held()) << pilvar.why();

    // While everything lives a command reaches the model.
    ASSERT_NO_FATAL_FAILURE(TypeCommand(r, t1, "007 a 12.5"));
    r.Keys({"Return"});
    EXPECT_TRUE(r.WaitLog(" APPLY 12.5 TO T1_HPOT_DT;", 20s)) << r.host.log();
    // The dialog closes once the reply has been taken.
    ASSERT_TRUE(WaitForS([&] { return r.CountWindows(kDialog) == 0; }, 30s));

    const std::string line = std::string(" ") + loss.gone + loss.tail;
    ASSERT_NO_FATAL_FAILURE(loss.cause(r));
    ASSERT_TRUE(r.run.WaitForOutput(line, 60)) << r.run.Output();
    r.Shot("status_after_loss");

    const std::string refused =
        std::string(" COMMAND \"APPLY 13.5 TO T1_HPOT_DT;\" NOT SENT: ") + loss.gone;
    ASSERT_NO_FATAL_FAILURE(TypeCommand(r, t1, "007 a 13.5"));
    const auto typed = Clock::now();
    r.Keys({"Return"});
    // Waited for long, so that a late refusal is told apart from none (one
    // that waited for the reply came 10 s late).
    ASSERT_TRUE(r.run.WaitForOutput(refused, 60)) << r.run.Output();
    const double answered = SecondsSince(typed);
    EXPECT_LT(answered, kAtOnce.count()) << "refused " << answered << " s after its Return";
    // Refused before it was posted: no reply was waited for, nothing went out.
    EXPECT_EQ(r.run.Output().find("NO REPLY FROM THE MODEL"), std::string::npos) << r.run.Output();
    EXPECT_EQ(r.host.log().find("APPLY 13.5"), std::string::npos) << r.host.log();
    if (loss.noxelFollows) {
        const std::string noxel = std::string(" NOXEL HAS ENDED") + kNothingLive;
        ASSERT_TRUE(r.run.WaitForOutput(noxel, 60)) << r.run.Output();
        ASSERT_TRUE(WaitForS([&] { return Occurrences(r.run.Output(), line) == 2; }, 10s))
            << r.run.Output();
        EXPECT_GT(r.run.Output().rfind(line), r.run.Output().find(noxel)) << r.run.Output();
    }
    EXPECT_EQ(Occurrences(r.run.Output(), line), loss.noxelFollows ? 2 : 1) << r.run.Output();

    // The trainer still closes normally, and takes the relay left with it.
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
    EXPECT_TRUE(noxel.waitEnded(30000)) << "Noxel";
    EXPECT_TRUE(pilvar.waitEnded(30000)) << "Pilvar";
}

constexpr const char* kServerStopped = "THE MODEL SERVER HAS STOPPED (LINK TO THE MODEL HOST LOST)";

INSTANTIATE_TEST_SUITE_P(
    Peers, LostPeer,
    ::testing::Values(
        Loss{"Noxel", "127.0.6.11", "NOXEL HAS ENDED", kNothingLive,
             [](ConsoleRun& r) { EndRelay(r, "Noxel"); }},
        Loss{"Pilvar", "127.0.6.12", "PILVAR HAS ENDED",
             "... COMMANDS CAN NO LONGER BE SENT: RESTART ORVEN",
             [](ConsoleRun& r) { EndRelay(r, "Pilvar"); }},
        Loss{"ModelLinks", "127.0.6.13", kServerStopped, kNothingLive,
             [](ConsoleRun& r) { ASSERT_EQ(r.Control("close-links").rfind("OK", 0), 0u); }, true},
        Loss{"ModelHost", "127.0.6.14", kServerStopped, kNothingLive,
             [](ConsoleRun& r) { r.host.stop(); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The status console's list fills its window's width inside its frame,
// and as many whole rows of its height as fit there, over the frame's
// ground. Its scroll bars' arrows and sliders are boxes of the toolkit's
// grey, a colour the list's text never takes.
Rgb Grey() {
    const unsigned v = Fl::get_color(FL_GRAY);
    return Rgb{static_cast<int>(v >> 24), static_cast<int>((v >> 16) & 255),
               static_cast<int>((v >> 8) & 255)};
}

// The screen row below the list's last: up the middle of its vertical
// scroll bar from the frame's bottom, the first pixel other than the
// frame's ground is the lower arrow's. 0 when it cannot be read.
int ListEnd(ScreenReader& screen, const WindowGeometry& s) {
    const int x = s.x + s.w - kStatusListFrame - kStatusListScrollBar / 2;
    const int top = s.y + kStatusListFrame, h = s.h - 2 * kStatusListFrame;
    const std::vector<unsigned char> rgb = screen.Region(x, top, 1, h);
    if (rgb.size() != static_cast<size_t>(h) * 3) return 0;
    auto at = [&](int y) { return Rgb{rgb[3 * y], rgb[3 * y + 1], rgb[3 * y + 2]}; };
    int y = h - 1;
    while (y > 0 && at(y) == at(h - 1)) --y;
    return top + y + 1;
}

// Where a horizontal scroll bar would run, halfway up its height and left
// of the vertical one, the list holds no grey.
bool NoHorizontalScrollBar(ScreenReader& screen, const WindowGeometry& s) {
    const int w = s.w - 2 * kStatusListFrame - kStatusListScrollBar;
    const int end = ListEnd(screen, s);
    if (end == 0) return false;
    const std::vector<unsigned char> rgb =
        screen.Region(s.x + kStatusListFrame, end - kStatusListScrollBar / 2, w, 1);
    if (rgb.size() != static_cast<size_t>(w) * 3) return false;
    for (size_t i = 0; i < rgb.size(); i += 3)
        if (Rgb{rgb[i], rgb[i + 1], rgb[i + 2]} == Grey()) return false;
    return true;
}

// The vertical scroll bar's slider stands at the bottom of its trough:
// grey just above the lower arrow, not just below the upper one.
bool ListAtItsBottom(ScreenReader& screen, const WindowGeometry& s) {
    const int x = s.x + s.w - kStatusListFrame - kStatusListScrollBar / 2;
    const int end = ListEnd(screen, s);
    if (end == 0) return false;
    const std::vector<unsigned char> top =
        screen.Region(x, s.y + kStatusListFrame + kStatusListScrollBar + 3, 1, 1);
    const std::vector<unsigned char> bottom =
        screen.Region(x, end - kStatusListScrollBar - 5, 1, 1);
    if (top.size() != 3 || bottom.size() != 3) return false;
    return Rgb{bottom[0], bottom[1], bottom[2]} == Grey() &&
           !(Rgb{top[0], top[1], top[2]} == Grey());
}

// A lost model host at the smallest screen with TORQ 1 open: Noxel's own
// lines come first, the line naming the lost host is the last row of the
// status console, shown whole (every row fits the list; the list stands at
// its bottom), and the status console and then the main window come to the
// front. The screenshot is kept with ORVEN_SCREENSHOT_DIR set.
TEST(LostHost, IsTheStatusConsolesLastRowInFrontAtTheSmallestScreen) {
    ConsoleRun r("127.0.0.247", 800, 600);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    WindowGeometry t1;
    ASSERT_TRUE(r.Open(kTorq1, "TORQ 1 Subsystem", t1)) << r.run.Output();
    const HeldProcess noxel = r.run.Relay("Noxel");
    ASSERT_TRUE(noxel.held()) << noxel.why();
    WindowGeometry status;
    ASSERT_TRUE(r.run.FindWindow(kStatusTitle, status));

    r.host.stop();
    const std::string loss = std::string(" ") + kServerStopped + kNothingLive;
    ASSERT_TRUE(r.run.WaitForOutput(" NOXEL ENDED WITH EXIT STATUS 1, ITS LAST LINES:", 60))
        << r.run.Output();
    // Once its loss is named, Noxel has been reaped: no zombie remains
    // under the program.
    EXPECT_FALSE(noxel.running());
    const std::vector<pid_t> children = r.run.program.children();
    EXPECT_EQ(std::find(children.begin(), children.end(), noxel.pid()), children.end())
        << "Noxel, pid " << noxel.pid() << ", not collected";
    // Noxel's lines, its own loss line, then the cause again as the last row.
    auto lastLine = [&] {
        std::string out = r.run.Output();
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out.substr(out.rfind('\n') + 1);
    };
    EXPECT_TRUE(WaitForS([&] { return lastLine() == loss; }, 10s)) << r.run.Output();
    std::string missing;
    EXPECT_TRUE(InOrder(r.run.Output(),
                        {loss, " NOXEL ENDED WITH EXIT STATUS 1, ITS LAST LINES:",
                         " NOXEL HAS ENDED" + std::string(kNothingLive), loss},
                        &missing))
        << missing << "\n"
        << r.run.Output();

    // Bottom first: TORQ 1, the status console, then the main window on top.
    auto stacked = [&] {
        const std::vector<ScreenReader::Window> shown = r.ShownWindows();
        auto at = [&](const WindowGeometry& g) { return StackedAt(shown, g); };
        const int torq = at(t1), list = at(status), main = at(r.main);
        return torq >= 0 && torq < list && list < main &&
               main == static_cast<int>(shown.size()) - 1;
    };
    EXPECT_TRUE(WaitForS(stacked, 10s)) << "not in front";

    ScreenReader screen(r.run.x.display());
    EXPECT_TRUE(WaitForS([&] { return ListAtItsBottom(screen, status); }, 10s))
        << "the list does not show its last row";
    EXPECT_TRUE(NoHorizontalScrollBar(screen, status)) << "a row is wider than the list";
    r.Shot("status_console_after_lost_host_800x600");
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

// A relay lost while a box waits for the operator, over an open console
// (a command too long for its slot, typed on its command line): the status
// console and the main window come in front of the console, and the box
// stays over them.
TEST(LostRelay, LeavesTheOpenBoxOnTop) {
    ConsoleRun r("127.0.0.248", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    WindowGeometry t1;
    ASSERT_TRUE(r.Open(kTorq1, "TORQ 1 Subsystem", t1)) << r.run.Output();
    WindowGeometry status;
    ASSERT_TRUE(r.run.FindWindow(kStatusTitle, status));
    const std::string title = "Invalid Command - Please Try Again";
    ASSERT_NO_FATAL_FAILURE(TypeCommand(r, t1, "007 a 123456789.123"));
    r.Keys({"Return"});
    WindowGeometry box;
    ASSERT_TRUE(r.WaitShown(title, box, 60s)) << r.run.Output();

    EndRelay(r, "Pilvar");
    ASSERT_TRUE(r.run.WaitForOutput(" PILVAR HAS ENDED...", 60)) << r.run.Output();
    // Bottom first: TORQ 1, the status console, the main window, the box.
    std::vector<ScreenReader::Window> shown;
    auto stacked = [&] {
        shown = r.ShownWindows();
        const int torq = StackedAt(shown, t1), list = StackedAt(shown, status),
                  main = StackedAt(shown, r.main), top = StackedAt(shown, box);
        return torq >= 0 && torq < list && list < main && main < top &&
               top == static_cast<int>(shown.size()) - 1;
    };
    EXPECT_TRUE(WaitForS(stacked, 10s)) << [&] {
        std::string order = "bottom first:";
        for (const ScreenReader::Window& w : shown)
            order += " " + std::to_string(w.w) + "x" + std::to_string(w.h) + "+" +
                     std::to_string(w.x) + "+" + std::to_string(w.y);
        return order + "; the box " + std::to_string(box.w) + "x" + std::to_string(box.h);
    }();
    r.Shot("box_over_the_raised_windows");
    EXPECT_TRUE(r.Answer(title, 60s));
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

}  // namespace

}  // namespace orven::testing
