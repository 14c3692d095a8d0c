// A wait on a program that has ended gives up at once: nothing more comes
// from it, and its output is there to say why. A signal reaches only a
// program that still runs.
#include "ChildProcess.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <chrono>
#include <string>

namespace {

using orven::testing::ChildProcess;
using orven::testing::Launch;
using orven::testing::ScratchDir;

TEST(ChildProcessWait, FailsAtOnceWhenTheProgramHasEnded) {
    ScratchDir dir("child-process");
    Launch launch({"sh", "-c", "echo started"});
    launch.output = dir.file("output");
    ChildProcess child(launch);
    ASSERT_TRUE(child.started());

    constexpr int kLimitMs = 30000;
    const auto start = std::chrono::steady_clock::now();
    const bool found = child.waitForText("a line it never writes", kLimitMs);
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
    EXPECT_FALSE(found);
    EXPECT_LT(tookMs, kLimitMs / 3) << "the wait on an ended program took " << tookMs << " ms";
    EXPECT_EQ(child.output(), "started\n");
    EXPECT_EQ(child.wait(kLimitMs), 0);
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

}  // namespace
