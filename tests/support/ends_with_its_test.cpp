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

namespace orven::testing {

namespace {

// What a test made: a process, and the folder it made for it ("" for none).
struct Made {
    pid_t pid = -1;
    std::string folder;
};

// Runs `make` in a test process of its own, which is then killed with no
// clean-up at all: the process it made (its pid, running `program`) must
// end too, and the folder it made, below a scratch folder of this process,
// must go when that scratch folder goes. The made process is held by pidfd
// before the test is killed, while its pid cannot have been reused: after
// its end the pid could be another test's X server or model host.
void EndsWithItsTest(const char* what, const std::string& program,
                     const std::function<Made()>& make) {
    std::string folder;
    {
        const ScratchDir tmp("ends-with-its-test");
        ASSERT_TRUE(tmp.ok());
        // `told` carries what was made; closing `hold`'s write end lets the
        // test end.
        int told[2], hold[2];
        ASSERT_EQ(pipe2(told, O_CLOEXEC), 0);
        ASSERT_EQ(pipe2(hold, O_CLOEXEC), 0);
        const pid_t test = fork();
        ASSERT_GE(test, 0);
        if (test == 0) {
            close(told[0]);
            close(hold[1]);
            setenv("TMPDIR", tmp.path().c_str(), 1);
            const Made made = make();
            const size_t size = made.folder.size();
            (void)!write(told[1], &made.pid, sizeof made.pid);
            (void)!write(told[1], &size, sizeof size);
            (void)!write(told[1], made.folder.data(), size);
            char c;
            (void)!read(hold[0], &c, 1);
            raise(SIGKILL);
        }
        close(told[1]);
        close(hold[0]);
        pid_t made = -1;
        size_t size = 0;
        bool read_all = read(told[0], &made, sizeof made) == sizeof made &&
                        read(told[0], &size, sizeof size) == sizeof size;
        folder.resize(read_all ? size : 0);
        read_all = read_all && read(told[0], folder.data(), size) == ssize_t(size);
        close(told[0]);
        const HeldProcess process(read_all ? made : -1, program);
        close(hold[1]);
        int status = 0;
        ASSERT_EQ(waitpid(test, &status, 0), test);
        ASSERT_TRUE(WIFSIGNALED(status));
        ASSERT_TRUE(read_all && made > 0) << what << " not made";
        ASSERT_TRUE(process.held()) << "the " << what << ": " << process.why();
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
        const auto* x = new XServer(640, 480);
        return Made{x->ok() ? x->pid() : -1, ""};
    });
    constexpr const char* kAddress = "127.0.10.1";
    const AddressLock lock(kAddress);
    EndsWithItsTest("model host", "orven-modelhost", [&] {
        const auto* host = new ModelHostProcess(kAddress);
        return Made{host->ok() ? host->pid() : -1, host->dir()};
    });
}

}  // namespace

}  // namespace orven::testing
