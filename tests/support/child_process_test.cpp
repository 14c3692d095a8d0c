// A wait on a program that has ended gives up at once: nothing more comes
// from it, and its output is there to say why. A signal reaches only a
// program that still runs: a child of the test's, the test's X server and
// model host, and a process the test holds that it did not start.
#include "ChildProcess.h"
#include "HeldProcess.h"
#include "ModelHostProcess.h"
#include "ScratchDir.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

bool Says(const ::testing::AssertionResult& result, const std::string& part) {
    return std::string(result.message()).find(part) != std::string::npos;
}

// A shell script started with its output into a file of `dir`.
ChildProcess StartScript(const ScratchDir& dir, const std::string& script) {
    Launch launch({"sh", "-c", script});
    launch.output = dir.file("output");
    return ChildProcess(launch);
}

// How long `wait` took, in ms.
long long MsTaken(const std::function<void()>& wait) {
    const auto start = std::chrono::steady_clock::now();
    wait();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

constexpr int kLimitMs = 30000;

TEST(ChildProcessWait, FailsAtOnceWhenTheProgramHasEnded) {
    ScratchDir dir("child-process");
    ChildProcess child = StartScript(dir, "echo started");
    ASSERT_TRUE(child.started());

    const long long tookMs =
        MsTaken([&] { EXPECT_FALSE(child.waitForText("a line it never writes", kLimitMs)); });
    EXPECT_LT(tookMs, kLimitMs / 3) << "the wait on an ended program took " << tookMs << " ms";
    EXPECT_EQ(child.output(), "started\n");
    EXPECT_EQ(child.wait(kLimitMs), 0);
}

// A line that says the awaited one will not come ends the wait at once,
// while the program runs on; the awaited line found wins over it.
TEST(ChildProcessWait, FailsAtOnceOnAWrongLine) {
    ScratchDir dir("child-process-wrong");
    ChildProcess child = StartScript(dir, "echo refused; echo ready; exec sleep 60");
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(child.waitForText("ready", kLimitMs, 0, {"refused"}));

    const long long tookMs =
        MsTaken([&] { EXPECT_FALSE(child.waitForText("connected", kLimitMs, 0, {"refused"})); });
    EXPECT_LT(tookMs, kLimitMs / 3) << "the wait past a wrong line took " << tookMs << " ms";
    EXPECT_TRUE(child.running());
    ASSERT_TRUE(child.Signal(SIGTERM));
    EXPECT_EQ(child.wait(kLimitMs), 128 + SIGTERM);
}

// Ended and collected (pid -1), ended and not collected, never started: no
// signal is sent, so none can reach pid -1 (every process) or a reused pid.
TEST(ChildProcessSignal, ReachesOnlyAProgramThatRuns) {
    ChildProcess running(Launch({"sleep", "60"}));
    ASSERT_TRUE(running.Signal(SIGTERM));
    EXPECT_EQ(running.wait(30000), 128 + SIGTERM);
    const auto collected = running.Signal(SIGTERM);
    EXPECT_FALSE(collected);
    EXPECT_NE(std::string(collected.message()).find("has ended (status 143)"), std::string::npos)
        << collected.message();

    ChildProcess uncollected(Launch({"true"}));
    // Returns once it has ended, without collecting it.
    EXPECT_FALSE(uncollected.waitWhileRunning([] { return false; }, 30000));
    EXPECT_FALSE(uncollected.Signal(SIGKILL));
    EXPECT_EQ(uncollected.wait(0), 0) << "the refused signal reached the ended program";

    ChildProcess none;
    EXPECT_NE(std::string(none.Signal(SIGTERM).message()).find("never started"), std::string::npos);
}

TEST(ChildProcessSignal, ReachesAForkedHelperOnlyWhileItRuns) {
    ChildProcess helper = ChildProcess::Fork([] { pause(); });
    ASSERT_TRUE(helper.started());
    ASSERT_TRUE(helper.Signal(SIGKILL));
    EXPECT_EQ(helper.wait(30000), 128 + SIGKILL);
    EXPECT_TRUE(Says(helper.Signal(SIGKILL), "has ended (status 137)"));
    ChildProcess done = ChildProcess::Fork([] {});
    EXPECT_EQ(done.wait(30000), 0);
}

// The test's X server and model host refuse a signal once they have ended,
// as its other children do.
TEST(TestHelpersSignal, ReachOnlyAServerThatRuns) {
    XServer x(640, 480);
    ASSERT_TRUE(x.ok());
    ASSERT_TRUE(x.Signal(SIGCONT));
    x.Stop();
    EXPECT_TRUE(Says(x.Signal(SIGTERM), "has ended"));

    constexpr const char* kAddress = "127.0.10.2";
    const AddressLock lock(kAddress);
    ModelHostProcess host(kAddress);
    ASSERT_TRUE(host.ok()) << host.error();
    ASSERT_TRUE(host.Signal(SIGCONT));
    host.stop();
    EXPECT_TRUE(Says(host.Signal(SIGTERM), "has ended"));
}

// A child's children are listed, one ended and not yet collected too,
// until it collects it.
TEST(ChildProcessChildren, ListsAnEndedOneUntilItIsCollected) {
    ScratchDir dir("children");
    const std::string made = dir.file("made"), collect = dir.file("collect"),
                      collected = dir.file("collected");
    ChildProcess parent = ChildProcess::Fork([&] {
        const pid_t child = fork();
        if (child == 0) _exit(0);
        // Ended, left uncollected.
        siginfo_t info{};
        waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
        dir.write("made", std::to_string(child));
        while (!std::filesystem::exists(collect)) usleep(10000);
        waitpid(child, nullptr, 0);
        dir.write("collected", "");
        pause();
    });
    ASSERT_TRUE(parent.waitWhileRunning([&] { return !ReadFile(made).empty(); }, 30000));
    const pid_t child = std::stoi(ReadFile(made));
    EXPECT_EQ(parent.children(), std::vector<pid_t>{child});
    dir.write("collect", "");
    ASSERT_TRUE(parent.waitWhileRunning([&] { return std::filesystem::exists(collected); }, 30000));
    EXPECT_TRUE(parent.children().empty());
    parent.stop();
    EXPECT_TRUE(parent.children().empty());
}

// A process held by its pid is the one named: its program and folder, and
// it runs. One refused is never stopped, and no pid of -1 is ever
// signalled; one that has ended, collected or not, is left alone, so a pid
// taken again by another process is safe.
TEST(HeldProcess, IsOnlyTheProcessNamedAndOnlyWhileItRuns) {
    ScratchDir dir("held-process");
    Launch launch({"sleep", "60"});
    launch.cwd = dir.path();
    ChildProcess child(launch);
    ASSERT_TRUE(child.started());

    const HeldProcess held(child.pid(), "sleep", dir.path());
    ASSERT_TRUE(held.held()) << held.why();
    EXPECT_EQ(held.pid(), child.pid());
    EXPECT_TRUE(held.running());

    struct Wrong {
        pid_t pid;
        const char* program;
        std::string dir, says;
    };
    const std::string other = dir.file("other");
    ASSERT_TRUE(std::filesystem::create_directory(other));
    for (const Wrong& w :
         {Wrong{child.pid(), "Noxel", "", "is sleep, not Noxel"},
          Wrong{child.pid(), "sleep", other, "works in " + dir.path()},
          Wrong{-1, "sleep", "", "no process"}, Wrong{0, "sleep", "", "no process"}}) {
        SCOPED_TRACE(w.says);
        const HeldProcess wrong(w.pid, w.program, w.dir);
        EXPECT_FALSE(wrong.held());
        EXPECT_EQ(wrong.pid(), -1);
        EXPECT_NE(wrong.why().find(w.says), std::string::npos) << wrong.why();
        EXPECT_FALSE(wrong.running());
        EXPECT_FALSE(wrong.stop(0));
    }
    EXPECT_TRUE(child.running()) << "a refused stop reached the program";

    // Its folder removed: still the one that worked there.
    ASSERT_TRUE(std::filesystem::remove(other));
    const std::string gone = dir.file("gone");
    ASSERT_TRUE(std::filesystem::create_directory(gone));
    Launch inGone({"sleep", "60"});
    inGone.cwd = gone;
    ChildProcess there(inGone);
    ASSERT_TRUE(there.started());
    ASSERT_TRUE(std::filesystem::remove(gone));
    EXPECT_TRUE(HeldProcess(there.pid(), "sleep", gone).held());

    // Stopped with SIGTERM; ended, not yet collected, and then collected, it
    // is not signalled again and counts as ended.
    EXPECT_TRUE(held.stop(30000));
    EXPECT_FALSE(held.running());
    EXPECT_TRUE(held.stop(0));
    EXPECT_FALSE(HeldProcess(child.pid(), "sleep").held()) << "an ended process held";
    EXPECT_EQ(child.wait(30000), 128 + SIGTERM);
    EXPECT_TRUE(held.stop(0));
    EXPECT_TRUE(held.waitEnded(0));
    const HeldProcess late(child.pid(), "sleep");
    EXPECT_FALSE(late.held());
}

// Stop ends a process that ignores SIGTERM with SIGKILL after the grace.
TEST(HeldProcess, StopEndsOneThatStaysAfterSigterm) {
    ChildProcess child(Launch({"sh", "-c", "trap '' TERM; while :; do sleep 1; done"}));
    ASSERT_TRUE(child.started());
    // Once the trap is set: the shell is waiting for its sleep.
    ASSERT_TRUE(WaitFor([&] { return ProcSignals(child.pid(), "SigIgn").has(SIGTERM); }, 30000));
    const HeldProcess held(child.pid(), "sh");
    ASSERT_TRUE(held.held()) << held.why();
    EXPECT_TRUE(held.stop(200));
    EXPECT_EQ(child.wait(30000), 128 + SIGKILL);
}

}  // namespace

}  // namespace orven::testing
