// The console kit's wait for a Model Connect's attach says false when the
// connect fails: the relay's ready flag held down, the program maps the
// tracker and waits for the flag, then gives up with UNABLE TO CONNECT, or
// it ends while it waits.
#include "ConsoleRunKit.h"

#include "RelayTestKit.h"
#include "SystemFacts.h"
#include "Tamsel.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace orven::testing::consoles {

namespace {

using namespace std::chrono_literals;

// Lowers the ready flag of the tracker file a relay made; false when the
// file cannot be mapped.
bool LowerReadyFlag(const std::string& file) {
    const int fd = open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    void* view = mmap(nullptr, sizeof(ShmTrackerEntry), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (view == MAP_FAILED) return false;
    tamsel::SharedStore(static_cast<ShmTrackerEntry*>(view)->ServerReady, 0u);
    munmap(view, sizeof(ShmTrackerEntry));
    return true;
}

struct FailedConnect {
    const char* address;
    const char* name;
    bool stopWhileWaiting;  // SIGTERM to the program during its wait
};
void PrintTo(const FailedConnect& c, std::ostream* o) { *o << c.name; }

class ConnectWait : public ::testing::TestWithParam<FailedConnect> {};

TEST_P(ConnectWait, IsFalseWhenTheConnectFails) {
    const FailedConnect& c = GetParam();
    ConsoleRun r(c.address, 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.StartUp());
    ASSERT_TRUE(LowerReadyFlag(r.run.work.file(relays::SegmentFile(c.address, TRACKER_SEGMENT))));
    r.ModelConnect(kTorq1);
    ASSERT_TRUE(r.run.WaitForOutput(std::string("SERVER IP ADDRESS = ") + c.address, 30))
        << r.run.Output();
    if (c.stopWhileWaiting) { ASSERT_TRUE(r.run.program.Signal(SIGTERM)); }
    EXPECT_FALSE(r.WaitAttached());
    if (c.stopWhileWaiting) {
        EXPECT_EQ(r.run.WaitExit(30), 0) << r.run.Output();
    } else {
        EXPECT_NE(r.run.Output().find("UNABLE TO CONNECT"), std::string::npos) << r.run.Output();
    }
}

INSTANTIATE_TEST_SUITE_P(Connects, ConnectWait,
                         ::testing::Values(FailedConnect{"127.0.11.3", "NeverReady", false},
                                           FailedConnect{"127.0.11.4", "EndsWhileWaiting", true}),
                         [](const ::testing::TestParamInfo<FailedConnect>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

}  // namespace orven::testing::consoles
