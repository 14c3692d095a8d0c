// The test equipment's X server and model host end with the process that
// made them, however that process ends, so a crashed window test leaves no
// server running and no host holding its address for the next run.
#include "ChildProcess.h"
#include "HeldProcess.h"
#include "ModelHostProcess.h"
#include "ScratchDir.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

using orven::testing::Exists;

// What a test made: a process, and the folder it made for it ("" for none).
struct Made {
    pid_t pid = -1;
    std::string folder;
};

// Runs `make` in a test process of its own, which is then killed with no
// clean-up at all: what it made (its process id, running `program`) ends
// too, and its folder,
// made below one of this process and left there by the killed test, goes
// with that one.
void EndsWithItsTest(const char* what, const std::string& program,
                     const std::function<Made()>& make) {
    std::string folder;
    {
        const orven::testing::ScratchDir tmp("ends-with-its-test");
        ASSERT_TRUE(tmp.ok());
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        const pid_t test = fork();
        ASSERT_GE(test, 0);
        if (test == 0) {
            close(fds[0]);
            setenv("TMPDIR", tmp.path().c_str(), 1);
            const Made made = make();
            (void)!write(fds[1], &made.pid, sizeof made.pid);
            (void)!write(fds[1], made.folder.data(), made.folder.size());
            raise(SIGKILL);
        }
        close(fds[1]);
        pid_t made = -1;
        const bool told = read(fds[0], &made, sizeof made) == sizeof made;
        char c;
        while (read(fds[0], &c, 1) == 1) folder += c;
        close(fds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(test, &status, 0), test);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(told && made > 0) << what << " not made";
        // Held once read: one that has ended already holds nothing.
        const orven::testing::HeldProcess process(made, program);
        EXPECT_TRUE(process.waitEnded(10000)) << "the " << what << " outlived its test";
        process.stop(0);
        if (!folder.empty()) {
            EXPECT_EQ(folder.rfind(tmp.path() + "/", 0), 0u)
                << "the " << what << "'s folder " << folder << " is not below " << tmp.path();
            EXPECT_TRUE(Exists(folder)) << "the " << what << " made no folder " << folder;
        }
    }
    if (!folder.empty()) { EXPECT_FALSE(Exists(folder)) << "the " << what << " left " << folder; }
}

TEST(MadeByATest, EndsWithIt) {
    // Made to stay: the test process ends before any destructor runs.
    EndsWithItsTest("X server", "Xvfb", [] {
        const auto* x = new orven::testing::XServer(640, 480);
        return Made{x->ok() ? x->pid() : -1, ""};
    });
    constexpr const char* kAddress = "127.0.10.1";
    const orven::testing::AddressLock lock(kAddress);
    EndsWithItsTest("model host", "orven-modelhost", [&] {
        const auto* host = new orven::testing::ModelHostProcess(kAddress);
        return Made{host->ok() ? host->pid() : -1, host->dir()};
    });
}

}  // namespace
