// The relays' refusals end with status 1, so that a script, and the
// console's report of the end, tell a refusal from a clean end: beside a
// console that did not start it, and with a state file that cannot be put
// in place.
#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "RelayTestKit.h"
#include "SessionMark.h"

namespace orven::testing {

using namespace relays;

namespace {

struct Relay {
    const char* program;
    const char* state;
};
constexpr Relay kRelays[] = {{"Noxel", NOXEL_STATE_FILE}, {"Pilvar", PILVAR_STATE_FILE}};

// Another process of the test that holds the mark at `mark`, as a console
// that is not the relay's parent, once it answers.
ChildProcess HoldTheMark(const std::string& mark) {
    ChildProcess console = ChildProcess::Fork([&] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        process::HeldMark held;
        if (process::TakeSessionMark(mark.c_str(), held).result != process::MarkLook::kTaken)
            _exit(1);
        for (;;) pause();
    });
    EXPECT_TRUE(WaitFor(
        [&] { return process::LookAtSessionMark(mark.c_str()).holder == console.pid(); }, 5000));
    return console;
}

TEST(RelayRefusals, BesideAConsoleThatDidNotStartIt) {
    ScratchDir dir("relays", ScratchDir::kEnter);
    const std::string mark = dir.file(CONSOLE_MARK_FILE);
    const ChildProcess console = HoldTheMark(mark);
    for (const Relay& r : kRelays) {
        SCOPED_TRACE(r.program);
        RelayProcess relay(r.program, dir.path());
        EXPECT_EQ(relay.wait(12000), 1) << relay.output();
        const std::string out = relay.output(), name = r.program;
        EXPECT_TRUE(out.starts_with(name + ": a console (pid " + std::to_string(console.pid()) +
                                    ") that did not start this program"))
            << out;
        EXPECT_TRUE(out.ends_with("; " + name + " ends\n")) << out;
        EXPECT_FALSE(Exists(dir.file(r.state)));
    }
}

// The console is named as far as the relay can see it: a uid its user
// namespace does not map names no number, and a console in a pid
// namespace it cannot see into is a session, not a mark that does not
// answer.
TEST(RelayRefusals, NameTheConsoleAsFarAsTheyCanSeeIt) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run the relays as another user";
    constexpr int kOtherUser = 65534;
    struct Case {
        const char* name;
        int user;  // the relay's
        std::vector<std::string> wrapper;
        std::string refusal;  // after the relay's name; % for the console's pid
    };
    const Case cases[] = {
        {"from a user namespace",
         kOtherUser,
         {"unshare", "-r"},
         ": a console (pid %) of another user that did not start this program runs in this "
         "directory; "},
        {"from a pid namespace",
         -1,
         {"unshare", "-p", "-f", "--mount-proc", "--kill-child"},
         ": a session of user 0 (in a process this program cannot see) runs in this directory; "},
    };
    ScratchDir dir("relays", ScratchDir::kStay, ScratchDir::kEveryUser);
    // Every user may write it, and so connect to the mark.
    ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0);
    const ChildProcess console = HoldTheMark(dir.file(CONSOLE_MARK_FILE));
    for (const Case& c : cases) {
        for (const Relay& r : kRelays) {
            SCOPED_TRACE(std::string(c.name) + ", " + r.program);
            std::string refusal = r.program + c.refusal + r.program + " ends\n";
            if (const size_t at = refusal.find('%'); at != std::string::npos)
                refusal.replace(at, 1, std::to_string(console.pid()));
            RelayProcess relay(r.program, dir.path(), {}, {}, c.user, -1, c.wrapper);
            EXPECT_EQ(relay.wait(12000), 1) << relay.output();
            EXPECT_EQ(relay.output(), refusal);
            EXPECT_FALSE(Exists(dir.file(r.state)));
        }
    }
}

// A folder at the state file's name: the relay says that the file cannot
// be written and ends.
TEST(RelayRefusals, AStateFileThatCannotBePutInPlace) {
    const char* const addresses[] = {"127.0.9.47", "127.0.9.48"};
    for (size_t i = 0; i < std::size(kRelays); ++i) {
        const Relay& r = kRelays[i];
        SCOPED_TRACE(r.program);
        HostAndDir hd(addresses[i]);
        ASSERT_TRUE(hd.host.ok()) << hd.host.error();
        ASSERT_TRUE(hd.dir.write("ModelVariablesDataBase.dat", "001 A A HOLD_FLAG\n"));
        ASSERT_TRUE(hd.dir.write(std::string(r.state) + "/kept", "kept"));
        // Pilvar takes the tracker that Noxel would have made.
        std::optional<TestTracker> tracker;
        if (r.program == std::string("Pilvar")) tracker.emplace(addresses[i]);
        RelayProcess relay(r.program, hd.dir.path());
        EXPECT_EQ(relay.wait(15000), 1) << relay.output();
        EXPECT_TRUE(
            relay.output().starts_with(std::string("Error opening ") + r.state + " OUTPUT file!\n"))
            << relay.output();
        EXPECT_EQ(ReadFile(hd.dir.file(std::string(r.state) + "/kept")), "kept");
    }
}

}  // namespace

}  // namespace orven::testing
