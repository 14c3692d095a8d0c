// The real console program under Xvfb with stand-in relays: the pause
// after a relay ends in start-up keeps the status console live, and stop
// signals the program starts with ignored or blocked reach it and its
// relays as they should.
#include "OrvenRun.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <vector>

namespace {

using orven::testing::Alive;
using orven::testing::ProcSignals;
using orven::testing::ScratchDir;
using orven::testing::ScreenReader;
using orven::testing::WaitFor;

// A text row of the list as it shows: its pixel rows, and how far right its
// text reaches.
struct Row {
    int top, bottom, right;
};

// The text rows the list shows, top down: runs of pixel rows holding a
// colour other than the list's own (its most frequent one).
std::vector<Row> ShownRows(ScreenReader& screen, const WindowGeometry& list) {
    const int w = list.w - 2 * kStatusListFrame - kStatusListScrollBar,
              h = list.h - 2 * kStatusListFrame;
    const std::vector<unsigned char> rgb =
        screen.Region(list.x + kStatusListFrame, list.y + kStatusListFrame, w, h);
    if (rgb.size() != static_cast<size_t>(w) * h * 3) return {};
    auto at = [&](int x, int y) {
        const size_t i = (static_cast<size_t>(y) * w + x) * 3;
        return (rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2];
    };
    std::map<int, int> counts;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ++counts[at(x, y)];
    const int ground =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    std::vector<Row> rows;
    bool inRow = false;
    for (int y = 0; y < h; ++y) {
        int right = -1;
        for (int x = 0; x < w; ++x)
            if (at(x, y) != ground) right = x;
        if (right < 0) {
            inRow = false;
            continue;
        }
        if (!inRow) rows.push_back({y, y, right});
        inRow = true;
        rows.back().bottom = y;
        rows.back().right = std::max(rows.back().right, right);
    }
    return rows;
}

std::ostream& operator<<(std::ostream& o, const std::vector<Row>& rows) {
    for (const Row& r : rows) o << " [" << r.top << "-" << r.bottom << " to " << r.right << "]";
    return o;
}

bool SameRows(const std::vector<Row>& a, const std::vector<Row>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const Row& p, const Row& q) {
        return p.top == q.top && p.bottom == q.bottom && p.right == q.right;
    });
}

// The rows holding still: the same in two looks a moment apart.
bool StillRows(ScreenReader& screen, const WindowGeometry& list, std::vector<Row>& rows) {
    std::vector<Row> first = ShownRows(screen, list);
    bool still = false;
    WaitFor(
        [&] {
            rows = ShownRows(screen, list);
            still = !rows.empty() && SameRows(rows, first);
            if (!still) first = rows;
            return still;
        },
        10000, 200);
    return still;
}

// Pilvar writes six short lines and ends while Noxel runs: start-up ends
// with the lines that say how, and they stay up. Meanwhile the status
// console is live. The pause begins with the heading naming Pilvar as its
// top row and Pilvar's lines below it; the wheel scrolls the list (to its
// last rows, the abort line); and the close box ends the program with
// status 0 as a stop signal does, stopping Noxel, well before the pause
// would have.
TEST(OrvenStartUpPause, ShowsTheHeadingScrollsAndEndsByTheCloseBox) {
    ScratchDir bin;
    OrvenRun run(1280, 1024, StandInBin(bin), {"STAND_IN_MODE_Pilvar=say-and-end"});
    ASSERT_TRUE(run.Start());
    const std::string heading = " PILVAR ENDED WITH EXIT STATUS 3, ITS LAST LINES:";
    ASSERT_TRUE(run.WaitForOutput(heading, 60)) << run.Output();
    ASSERT_TRUE(run.WaitForOutput("\n ABORTING ORVEN STARTUP!\n \n", 30)) << run.Output();
    const auto paused = std::chrono::steady_clock::now();
    std::string missing;
    ASSERT_TRUE(InOrder(
        run.Output(), {heading, "    line 1", "    line 6", " ABORTING ORVEN STARTUP!"}, &missing))
        << missing << "\n"
        << run.Output();
    const pid_t noxel = run.RelayPid("Noxel");
    ASSERT_TRUE(Alive(noxel));

    WindowGeometry list;
    ASSERT_TRUE(run.FindWindow(kStatusTitle, list));
    ScreenReader screen(run.x.display());
    ASSERT_TRUE(screen.ok());
    std::vector<Row> start;
    ASSERT_TRUE(StillRows(screen, list, start));
    run.Screenshot("pause_start");

    // Down to the last rows: the abort line is the last one with text.
    run.Wheel(list.x + list.w / 2, list.y + list.h / 2, 10);
    std::vector<Row> bottom;
    EXPECT_TRUE(WaitFor([&] { return StillRows(screen, list, bottom) && !SameRows(bottom, start); },
                        20000, 100))
        << "the scroll was not drawn:" << start;
    run.Screenshot("pause_scrolled");
    ASSERT_FALSE(bottom.empty());
    ASSERT_FALSE(start.empty());
    // The heading holds twice the characters of the abort line, Pilvar's
    // lines fewer than half of them.
    const int abort = bottom.back().right;
    EXPECT_GT(start.front().right, abort * 3 / 2)
        << "the top row is not the heading:" << start << "; at the bottom" << bottom;
    for (size_t r = 1; r < start.size(); ++r)
        EXPECT_LT(start[r].right, abort) << "row " << r << " is not one of Pilvar's lines";

    ASSERT_TRUE(run.Close(kStatusTitle));
    EXPECT_EQ(run.WaitExit(20), 0) << run.Output();
    // The fault ended it at the end of the 50 s pause.
    EXPECT_LT(std::chrono::steady_clock::now() - paused, std::chrono::seconds(40));
    EXPECT_FALSE(Alive(noxel));
}

struct SignalCase {
    const char* name;
    std::vector<int> ignored;  // at the start
    std::vector<int> blocked;  // at the start
    int stop;  // then sent to end the program
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

bool Holds(const std::vector<int>& signals, int signal) {
    return std::find(signals.begin(), signals.end(), signal) != signals.end();
}

class OrvenStartedWithSignals : public ::testing::TestWithParam<SignalCase> {};

// Started as nohup (or a shell's background job) starts it, the program
// keeps a stop signal ignored, and one blocked is unblocked. Its relays
// start with nothing blocked and SIGTERM, by which they are stopped, at
// its default; SIGHUP and SIGINT ignored at the start stay ignored there
// too. A stop signal not ignored ends them all, status 0.
TEST_P(OrvenStartedWithSignals, KeepsIgnoredOnesUnblocksAndStartsTheRelaysWithSigtermLive) {
    const SignalCase& c = GetParam();
    ScratchDir bin;
    OrvenRun run(1280, 1024, StandInBin(bin));
    run.ignoredSignals = c.ignored;
    run.blockedSignals = c.blocked;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << run.Output();
    const pid_t orven = run.program.pid(), noxel = run.RelayPid("Noxel"),
                pilvar = run.RelayPid("Pilvar");
    ASSERT_GT(orven, 0);
    ASSERT_TRUE(Alive(noxel));
    ASSERT_TRUE(Alive(pilvar));

    const ProcSignals ignored(orven, "SigIgn"), blocked(orven, "SigBlk");
    ASSERT_TRUE(ignored.read && blocked.read);
    for (int s : {SIGHUP, SIGINT, SIGTERM}) {
        EXPECT_EQ(ignored.has(s), Holds(c.ignored, s)) << "ORVEN, signal " << s;
        EXPECT_FALSE(blocked.has(s)) << "ORVEN, signal " << s;
    }
    for (pid_t relay : {noxel, pilvar}) {
        const ProcSignals relayIgnored(relay, "SigIgn"), relayBlocked(relay, "SigBlk");
        ASSERT_TRUE(relayIgnored.read && relayBlocked.read);
        EXPECT_FALSE(relayIgnored.has(SIGTERM)) << "relay " << relay;
        for (int s : {SIGHUP, SIGINT})
            EXPECT_EQ(relayIgnored.has(s), Holds(c.ignored, s)) << "relay " << relay << ", " << s;
        EXPECT_EQ(relayBlocked.bits, 0u) << "relay " << relay;
    }

    ASSERT_EQ(kill(orven, c.stop), 0);
    EXPECT_EQ(run.WaitExit(30), 0) << run.Output();
    EXPECT_FALSE(Alive(noxel));
    EXPECT_FALSE(Alive(pilvar));
}

INSTANTIATE_TEST_SUITE_P(
    Signals, OrvenStartedWithSignals,
    ::testing::Values(SignalCase{"HupIgnored", {SIGHUP}, {}, SIGTERM},
                      SignalCase{"IntIgnored", {SIGINT}, {}, SIGTERM},
                      SignalCase{"TermIgnored", {SIGTERM}, {}, SIGHUP},
                      SignalCase{
                          "TermIgnoredAllBlocked", {SIGTERM}, {SIGHUP, SIGINT, SIGTERM}, SIGINT}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
