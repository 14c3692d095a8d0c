// The test equipment's X server and model host end with the process that
// made them, however that process ends, so a crashed window test leaves no
// server running and no host holding its address for the next run.
#include "ChildProcess.h"
#include "ModelHostProcess.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace {

using orven::testing::Alive;
using orven::testing::WaitFor;

// Runs `make` in a test process of its own, which is then killed with no
// clean-up at all: what it made (its process id) ends too.
void EndsWithItsTest(const char* what, const std::function<pid_t()>& make) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        close(fds[0]);
        const pid_t made = make();
        (void)!write(fds[1], &made, sizeof made);
        raise(SIGKILL);
    }
    close(fds[1]);
    pid_t made = -1;
    const bool told = read(fds[0], &made, sizeof made) == sizeof made;
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(test, &status, 0), test);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(told && made > 0) << what << " not made";
    const bool ended = WaitFor([&] { return !Alive(made); }, 10000);
    EXPECT_TRUE(ended) << "the " << what << " outlived its test";
    if (!ended) kill(made, SIGKILL);
}

TEST(MadeByATest, EndsWithIt) {
    // Made to stay: the test process ends before any destructor runs.
    EndsWithItsTest("X server", [] {
        const auto* x = new orven::testing::XServer(640, 480);
        return x->ok() ? x->pid() : -1;
    });
    EndsWithItsTest("model host", [] {
        const auto* host = new orven::testing::ModelHostProcess("127.0.10.1");
        return host->ok() ? host->pid() : -1;
    });
}

}  // namespace
