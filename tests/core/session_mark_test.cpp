// The session mark of a directory: one process at a time holds it, every
// user sees who, it goes with its holder, and it keeps a second console
// out whatever became of the lock file.
#include "ChildProcess.h"
#include "LockFile.h"
#include "Process.h"
#include "ScratchDir.h"
#include "SessionMark.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace orven::testing {

namespace {

using process::HeldDescriptor;
using process::MarkLook;

constexpr int kOtherUser = 65534;

// The users the mark is looked up as: ours, and another user when this
// process may switch to it (root).
std::vector<int> Users() {
    if (geteuid() == 0) return {-1, kOtherUser};
    return {-1};
}

// Runs `check` in a child process as `user` (-1 for ours): its exit status,
// 0 when every check held, else the number of the first that failed.
int InChild(int user, const std::function<int()>& check) {
    ChildProcess child = ChildProcess::Fork([&] {
        if (user >= 0 && (setgid(user) != 0 || setuid(user) != 0)) _exit(99);
        _exit(check());
    });
    return child.wait(20000);
}

TEST(SessionMark, IsHeldByOneProcessAndEveryUserSeesWhich) {
    const ScratchDir here("orven", ScratchDir::kStay, ScratchDir::kEveryUser);
    const ScratchDir elsewhere("orven", ScratchDir::kStay, ScratchDir::kEveryUser);
    const std::string dir = here.path();
    HeldDescriptor mark;
    ASSERT_EQ(process::TakeSessionMark(dir.c_str(), mark).result, MarkLook::kFree);
    ASSERT_TRUE(mark.Held());
    const pid_t self = getpid();
    for (const int user : Users()) {
        SCOPED_TRACE(user < 0 ? "our user" : "another user");
        EXPECT_EQ(InChild(user,
                          [&]() -> int {
                              const MarkLook look = process::LookAtSessionMark(dir.c_str());
                              if (look.result != MarkLook::kHeld || look.holder != self) return 1;
                              HeldDescriptor second;
                              const MarkLook take = process::TakeSessionMark(dir.c_str(), second);
                              if (take.result != MarkLook::kHeld || second.Held()) return 2;
                              if (take.holder != self) return 3;
                              if (process::SessionMarkHolder(dir.c_str()) != self) return 4;
                              // Another directory's mark is its own.
                              HeldDescriptor other;
                              const std::string there = elsewhere.path();
                              if (process::TakeSessionMark(there.c_str(), other).result !=
                                  MarkLook::kFree)
                                  return 5;
                              return 0;
                          }),
                  0);
    }
    mark.Release();
    EXPECT_EQ(process::LookAtSessionMark(dir.c_str()).result, MarkLook::kFree);
    EXPECT_EQ(process::SessionMarkHolder(dir.c_str()), 0);
}

TEST(SessionMark, GoesWithItsHolderHoweverItEnds) {
    const ScratchDir here;
    const std::string dir = here.path();
    ChildProcess holder = ChildProcess::Fork([&] {
        HeldDescriptor mark;
        if (process::TakeSessionMark(dir.c_str(), mark).result != MarkLook::kFree) _exit(1);
        for (;;) pause();
    });
    ASSERT_TRUE(holder.waitWhileRunning(
        [&] { return process::SessionMarkHolder(dir.c_str()) == holder.pid(); }, 10000));
    ASSERT_TRUE(holder.Signal(SIGKILL));
    EXPECT_EQ(holder.wait(10000), 128 + SIGKILL);
    EXPECT_EQ(process::LookAtSessionMark(dir.c_str()).result, MarkLook::kFree);
}

// More lookups than the mark's connection backlog holds: each still names
// the holder, as long as the holder keeps accepting and closing them.
TEST(SessionMark, NamesItsHolderAfterMoreLooksThanItsQueueHolds) {
    const ScratchDir here;
    const std::string dir = here.path();
    HeldDescriptor mark;
    ASSERT_EQ(process::TakeSessionMark(dir.c_str(), mark).result, MarkLook::kFree);
    int queue = 4096;
    std::ifstream("/proc/sys/net/core/somaxconn") >> queue;
    for (int look = 0; look < queue + 64; ++look) {
        if (look % 32 == 0) process::TurnAwayLooks(mark);
        const MarkLook seen = process::LookAtSessionMark(dir.c_str());
        ASSERT_EQ(seen.result, MarkLook::kHeld) << "look " << look;
        ASSERT_EQ(seen.holder, getpid()) << "look " << look;
    }
}

// A relay may start beside no console, or beside the console that is its
// parent; beside any other it says why not, naming the console.
TEST(SessionMark, ARelayMayStartOnlyBesideTheConsoleThatStartedIt) {
    ScratchDir here("orven", ScratchDir::kStay, ScratchDir::kEveryUser);
    here.enter();
    EXPECT_EQ(process::WhyNotARelayHere("Noxel"), "");
    HeldDescriptor mark;
    ASSERT_EQ(process::TakeSessionMark(".", mark).result, MarkLook::kFree);
    const std::string refusal = "Noxel: a console (pid " + std::to_string(getpid()) +
                                ") that did not start this program runs in this directory; "
                                "Noxel ends";
    for (const int user : Users()) {
        SCOPED_TRACE(user < 0 ? "our user" : "another user");
        EXPECT_EQ(InChild(user,
                          [&]() -> int {
                              if (!process::WhyNotARelayHere("Noxel").empty()) return 1;
                              // Its own child did not start the relay.
                              ChildProcess grandchild = ChildProcess::Fork([&] {
                                  _exit(process::WhyNotARelayHere("Noxel") == refusal ? 0 : 1);
                              });
                              return grandchild.wait(10000) == 0 ? 0 : 2;
                          }),
                  0);
    }
}

// The console's hold on its directory: once its lock file is removed (as
// another user may do in a directory it may write), a second hold takes a
// fresh lock file and is still kept out, by the mark, naming the holder.
TEST(SessionMark, KeepsASecondHoldOutWhateverBecameOfTheLockFile) {
    using process::DirectoryHold;
    ScratchDir here;
    here.enter();
    DirectoryHold first = process::HoldWorkingDirectory("ORVEN.lock");
    ASSERT_EQ(first.result, DirectoryHold::kHeld);
    EXPECT_TRUE(first.mark.Held());
    for (const char* change : {"", "rm ORVEN.lock", "touch ORVEN.new && mv ORVEN.new ORVEN.lock"}) {
        SCOPED_TRACE(*change ? change : "the lock file there");
        if (*change) { ASSERT_EQ(std::system(change), 0); }
        EXPECT_EQ(InChild(-1,
                          [&]() -> int {
                              const DirectoryHold second =
                                  process::HoldWorkingDirectory("ORVEN.lock");
                              if (second.result != DirectoryHold::kHeldByAnother) return 1;
                              if (second.lock.Held() || second.mark.Held()) return 2;
                              return second.holder == getppid() ? 0 : 3;
                          }),
                  0);
    }
}

}  // namespace

}  // namespace orven::testing
