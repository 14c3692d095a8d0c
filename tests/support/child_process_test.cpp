// A wait on a program that has ended gives up at once: nothing more comes
// from it, and its output is there to say why.
#include "ChildProcess.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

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

}  // namespace
