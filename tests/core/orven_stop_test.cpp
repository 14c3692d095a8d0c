// The real console program under Xvfb with stand-in relays: the pause
// after a relay ends in start-up keeps the status console live, and stop
// signals the program starts with ignored or blocked reach it and its
// relays as they should.
#include "OrvenRun.h"
#include "ScreenPixels.h"
#include "StartupLines.h"
#include "StatusRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <vector>

namespace orven::testing {

namespace {

// The pause shows the list from the heading that names Pilvar: more than
// three times as wide as each of the rows below it, Pilvar's lines.
void ExpectHeadingOnTop(const std::vector<Row>& start) {
    ASSERT_GT(start.size(), 1u);
    for (size_t r = 1; r < start.size(); ++r)
        EXPECT_LT(start[r].right * 3, start.front().right)
            << "the top row is not the heading, or row " << r << " not Pilvar's:" << start;
}

// Checks that start-up has paused after a relay ended: the lines appear in
// the output in the given order, Noxel was stopped before the pause (so the
// pause does not keep a later console out of the directory), and the status
// console has stopped redrawing with the heading that names Pilvar as its
// top row.
struct Paused {
    HeldProcess noxel;
    WindowGeometry list;
    std::vector<Row> start;
};

void ExpectPausedOnTheReason(const OrvenRun& run, ScreenReader& screen,
                             const std::vector<std::string>& lines, Paused& p) {
    std::string missing;
    ASSERT_TRUE(InOrder(run.Output(), lines, &missing)) << missing << "\n" << run.Output();
    ASSERT_GT(run.RelayPid("Noxel"), 0);
    // If Noxel has already ended, nothing is held, which also counts as not
    // running.
    p.noxel = run.Relay("Noxel");
    ASSERT_TRUE(p.noxel.waitEnded(10000));
    ASSERT_TRUE(StillStatusRows(run, screen, p.list, p.start));
    ExpectHeadingOnTop(p.start);
}

struct EndCase {
    const char* name;
    const char* mode;  // Pilvar's
    const char* heading;  // the first line that says how it ended
    std::vector<int> ignored = {};  // by the program at its start
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class OrvenStartUpPause : public ::testing::TestWithParam<EndCase> {};

// Pilvar writes six short lines and ends while Noxel runs: start-up ends
// with the lines that say how, by exit status or signal, and they stay up
// under a line saying how the pause ends. Meanwhile the status console is
// live. The pause begins with the heading naming Pilvar as its top row and
// Pilvar's lines below it; the wheel scrolls the list; and the close box
// ends the program with status 0 as a stop signal does, stopping Noxel,
// well before the pause would have.
TEST_P(OrvenStartUpPause, ShowsTheHeadingScrollsAndEndsByTheCloseBox) {
    const EndCase& c = GetParam();
    ScratchDir bin;
    OrvenRun run(1280, 1024, StandInBin(bin), {std::string("STAND_IN_MODE_Pilvar=") + c.mode});
    run.ignoredSignals = c.ignored;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForOutput(c.heading, 60)) << run.Output();
    ASSERT_TRUE(run.WaitForOutput(kPauseNotice, 30)) << run.Output();
    const auto paused = std::chrono::steady_clock::now();
    ScreenReader screen(run.x.display());
    Paused p;
    ASSERT_NO_FATAL_FAILURE(ExpectPausedOnTheReason(
        run, screen,
        {c.heading, "    line 1", "    line 6", " ABORTING ORVEN STARTUP!", " ", kPauseNotice, " "},
        p));
    run.Screenshot(std::string("pause_start_") + c.name);

    EXPECT_TRUE(ScrollDrawn(run, screen, p.list, p.start, 10))
        << "the scroll was not drawn:" << p.start;
    run.Screenshot(std::string("pause_scrolled_") + c.name);

    ASSERT_TRUE(run.Close(kStatusTitle));
    EXPECT_EQ(run.WaitExit(20), 0) << run.Output();
    // The fault ended it at the end of the 50 s pause.
    EXPECT_LT(std::chrono::steady_clock::now() - paused, std::chrono::seconds(40));
    EXPECT_FALSE(p.noxel.running());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, OrvenStartUpPause,
    ::testing::Values(
        EndCase{"Exit", "say-and-end", " PILVAR ENDED WITH EXIT STATUS 3, ITS LAST LINES:"},
        EndCase{"Killed", "say-and-be-killed",
                " PILVAR ENDED BY SIGNAL 9 (KILLED), ITS LAST LINES:"},
        // Its parent's SIGCHLD ignored would have the system
        // collect it, its end unknown.
        EndCase{"KilledWithSigchldIgnored",
                "say-and-be-killed",
                " PILVAR ENDED BY SIGNAL 9 (KILLED), ITS LAST LINES:",
                {SIGCHLD}},
        EndCase{"Segfault", "say-and-segfault",
                " PILVAR ENDED BY SIGNAL 11 (SEGMENTATION FAULT), ITS LAST LINES:"},
        EndCase{"Abort", "say-and-abort", " PILVAR ENDED BY SIGNAL 6 (ABORTED), ITS LAST LINES:"}),
    [](const auto& info) { return std::string(info.param.name); });

// Closing the main window ends the program at any time: in the pause of a
// relay that ends after the main window is up, too. Pilvar ends on the
// test's cue once the main window is being built, a second before start-up
// would be done.
TEST(OrvenStartUpPause, EndsWhenTheMainWindowIsClosed) {
    ScratchDir bin;
    OrvenRun run(1280, 1024, StandInBin(bin),
                 {"STAND_IN_MODE_Pilvar=end-on-cue", kRealStartupPace});
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForOutput(" STARTING ORVEN MAIN INTERFACE...", 90)) << run.Output();
    ASSERT_TRUE(run.work.write("Pilvar.end", ""));
    ASSERT_TRUE(run.WaitForOutput(kPauseNotice, 30)) << run.Output();
    const auto paused = std::chrono::steady_clock::now();
    ASSERT_EQ(run.Output().find("SELECT A MODEL CONNECT BUTTON"), std::string::npos)
        << "start-up was done before Pilvar ended:\n"
        << run.Output();
    // Lines the main window added as it was built stand above the heading.
    ScreenReader screen(run.x.display());
    Paused p;
    ASSERT_NO_FATAL_FAILURE(ExpectPausedOnTheReason(run, screen,
                                                    {" STARTING ORVEN MAIN INTERFACE...",
                                                     " PILVAR ENDED WITH EXIT STATUS 5, ITS LAST "
                                                     "LINES:",
                                                     "    line 6", " ABORTING ORVEN STARTUP!"},
                                                    p));

    WindowGeometry main;
    ASSERT_TRUE(WaitFor([&] { return run.FindWindow("", main); }, 20000, 50));
    run.Screenshot("pause_with_the_main_window");
    ASSERT_TRUE(run.CloseBox(main));
    // The fault kept the pause to its end, 50 s.
    EXPECT_EQ(run.WaitExit(20), 0) << run.Output();
    EXPECT_LT(std::chrono::steady_clock::now() - paused, std::chrono::seconds(40));
    EXPECT_FALSE(p.noxel.running());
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
    const pid_t orven = run.program.pid();
    ASSERT_GT(orven, 0);
    const HeldProcess noxel = run.Relay("Noxel"), pilvar = run.Relay("Pilvar");
    ASSERT_TRUE(noxel.running()) << noxel.why();
    ASSERT_TRUE(pilvar.running()) << pilvar.why();

    const ProcSignals ignored(orven, "SigIgn");
    ASSERT_TRUE(ignored.read);
    // Ready, the program idles in its event loop: the mask asserted is the
    // one its main thread holds there, not one of the moments a thread
    // being created blocks every signal in it.
    const ProcSignals blocked = IdleBlockedSignals(orven, 10000);
    ASSERT_TRUE(blocked.read) << "ORVEN's main thread was not seen idle in its event loop";
    for (int s : {SIGHUP, SIGINT, SIGTERM}) {
        EXPECT_EQ(ignored.has(s), Holds(c.ignored, s)) << "ORVEN, signal " << s;
        EXPECT_FALSE(blocked.has(s)) << "ORVEN, signal " << s;
    }
    for (pid_t relay : {noxel.pid(), pilvar.pid()}) {
        const ProcSignals relayIgnored(relay, "SigIgn"), relayBlocked(relay, "SigBlk");
        ASSERT_TRUE(relayIgnored.read && relayBlocked.read);
        EXPECT_FALSE(relayIgnored.has(SIGTERM)) << "relay " << relay;
        for (int s : {SIGHUP, SIGINT})
            EXPECT_EQ(relayIgnored.has(s), Holds(c.ignored, s)) << "relay " << relay << ", " << s;
        EXPECT_EQ(relayBlocked.bits, 0u) << "relay " << relay;
    }

    ASSERT_TRUE(run.program.Signal(c.stop));
    EXPECT_EQ(run.WaitExit(30), 0) << run.Output();
    EXPECT_FALSE(noxel.running());
    EXPECT_FALSE(pilvar.running());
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

}  // namespace orven::testing
