// The test equipment's X server ends with the process that made it, however
// that process ends, so a crashed window test leaves no server running.
#include "ChildProcess.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

TEST(XServer, EndsWhenTheProcessThatMadeItIsKilled) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    const pid_t test = fork();
    ASSERT_GE(test, 0);
    if (test == 0) {
        // A test process: its server up, then killed with no clean-up at all.
        close(fds[0]);
        orven::testing::XServer x(640, 480);
        const std::string told = x.ok() ? x.display() + " " + std::to_string(x.pid()) : "none";
        (void)!write(fds[1], told.data(), told.size());
        raise(SIGKILL);
    }
    close(fds[1]);
    std::string told;
    for (char c; read(fds[0], &c, 1) == 1;) told += c;
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(test, &status, 0), test);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string display = told.substr(0, told.find(' '));
    const pid_t server = static_cast<pid_t>(std::atol(told.c_str() + display.size()));
    ASSERT_GT(server, 0) << told;
    const bool ended =
        orven::testing::WaitFor([&] { return !orven::testing::Alive(server); }, 10000);
    EXPECT_TRUE(ended) << "the server of " << display << " outlived its test";
    if (!ended) kill(server, SIGKILL);
}

}  // namespace
