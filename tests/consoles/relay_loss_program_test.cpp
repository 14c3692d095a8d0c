// A relay or the model link lost while a console is open: the real program
// under Xvfb with its real relays and the emulated model host. The status
// console names what went, once, and from then on a command from the F1
// command line fails at once with its own line and never reaches the host.
#include "ConsoleRunKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace consoletest;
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
};

void KillRelay(ConsoleRun& r, const char* relay) {
    const pid_t pid = r.run.RelayPid(relay);
    ASSERT_GT(pid, 0) << relay;
    ASSERT_EQ(kill(pid, SIGKILL), 0);
}

void PrintTo(const Loss& loss, std::ostream* os) { *os << loss.name; }

class LostPeer : public ::testing::TestWithParam<Loss> {};

TEST_P(LostPeer, IsNamedOnceAndACommandThenFailsAtOnce) {
    const Loss& loss = GetParam();
    ConsoleRun r(loss.address, 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    WindowGeometry t1;
    ASSERT_TRUE(r.Open(kTorq1, "TORQ 1 Subsystem", t1)) << r.run.Output();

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
    EXPECT_EQ(Occurrences(r.run.Output(), line), 1) << r.run.Output();

    // The trainer still closes normally, and takes the relay left with it.
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
    for (const char* relay : {"Noxel", "Pilvar"})
        EXPECT_TRUE(WaitForS([&] { return !orven::testing::Alive(r.run.RelayPid(relay)); }, 30s))
            << relay;
}

constexpr const char* kServerStopped = "THE MODEL SERVER HAS STOPPED (LINK TO THE MODEL HOST LOST)";

INSTANTIATE_TEST_SUITE_P(
    Peers, LostPeer,
    ::testing::Values(Loss{"Noxel", "127.0.6.11", "NOXEL HAS ENDED", kNothingLive,
                           [](ConsoleRun& r) { KillRelay(r, "Noxel"); }},
                      Loss{"Pilvar", "127.0.6.12", "PILVAR HAS ENDED",
                           "... COMMANDS CAN NO LONGER BE SENT: RESTART ORVEN",
                           [](ConsoleRun& r) { KillRelay(r, "Pilvar"); }},
                      Loss{"ModelLinks", "127.0.6.13", kServerStopped, kNothingLive,
                           [](ConsoleRun& r) {
                               ASSERT_EQ(r.Control("close-links").rfind("OK", 0), 0u);
                           }},
                      Loss{"ModelHost", "127.0.6.14", kServerStopped, kNothingLive,
                           [](ConsoleRun& r) { r.host.stop(); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
