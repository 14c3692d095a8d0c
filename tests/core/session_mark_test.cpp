// The session mark of a directory: one process at a time holds it, the
// users who may write the directory see who, no other user can take it
// first or flood it, it is seen from another network namespace, it goes
// with its holder, and it keeps a second console out whatever became of
// the lock file.
#include "ChildProcess.h"
#include "TestSocket.h"
#include "LockFile.h"
#include "Process.h"
#include "ScratchDir.h"
#include "SessionMark.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <sched.h>
#include <string>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orven::testing {

namespace {

using process::HeldMark;
using process::MarkLook;

constexpr int kOtherUser = 65534;

// Runs `check` in a child process as `user` (-1 for ours): its exit status,
// 0 when every check held, else the number of the first that failed.
int InChild(int user, const std::function<int()>& check) {
    ChildProcess child = ChildProcess::Fork([&] {
        if (user >= 0 && (setgid(user) != 0 || setuid(user) != 0)) _exit(99);
        _exit(check());
    });
    return child.wait(20000);
}

std::string MarkIn(const ScratchDir& dir) { return dir.path() + "/ORVEN.mark"; }

// A folder every user may write (and so run a console in), as a shared
// folder is.
void OpenToEveryUser(const ScratchDir& dir) { ASSERT_EQ(chmod(dir.path().c_str(), 01777), 0); }

TEST(SessionMark, IsHeldByOneProcessAndItsDirectorysWritersSeeWhich) {
    const ScratchDir here("orven", ScratchDir::kStay, ScratchDir::kEveryUser);
    const ScratchDir elsewhere("orven", ScratchDir::kStay, ScratchDir::kEveryUser);
    OpenToEveryUser(here);
    OpenToEveryUser(elsewhere);
    const std::string mark = MarkIn(here);
    HeldMark held;
    ASSERT_EQ(process::TakeSessionMark(mark.c_str(), held).result, MarkLook::kTaken);
    ASSERT_TRUE(held.Held());
    const pid_t self = getpid();
    std::vector<int> users = {-1};
    if (geteuid() == 0) users.push_back(kOtherUser);
    for (const int user : users) {
        SCOPED_TRACE(user < 0 ? "our user" : "another user");
        EXPECT_EQ(InChild(user,
                          [&]() -> int {
                              const MarkLook look = process::LookAtSessionMark(mark.c_str());
                              if (look.result != MarkLook::kHeld || look.holder != self) return 1;
                              if (look.user != geteuid() && user < 0) return 2;
                              HeldMark second;
                              const MarkLook take = process::TakeSessionMark(mark.c_str(), second);
                              if (take.result != MarkLook::kHeld || second.Held()) return 3;
                              if (take.holder != self) return 4;
                              // Another directory's mark is its own.
                              HeldMark other;
                              const std::string there = MarkIn(elsewhere);
                              if (process::TakeSessionMark(there.c_str(), other).result !=
                                  MarkLook::kTaken)
                                  return 5;
                              return 0;
                          }),
                  0);
    }
    held.Release();
    EXPECT_EQ(process::LookAtSessionMark(mark.c_str()).result, MarkLook::kFree);
    // A released mark leaves no file behind.
    EXPECT_NE(access(mark.c_str(), F_OK), 0);
}

// A user who may not write the directory cannot make its mark, nor
// connect to the mark of one who may, so it can neither keep a console
// out nor flood the mark; the console sees its own mark's holder.
TEST(SessionMark, AUserWhoCannotWriteTheDirectoryCannotTakeOrReachIt) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can become another user";
    const ScratchDir here("orven", ScratchDir::kStay, ScratchDir::kEveryUser);
    const std::string mark = MarkIn(here);
    EXPECT_EQ(InChild(kOtherUser,
                      [&]() -> int {
                          HeldMark first;
                          if (process::TakeSessionMark(mark.c_str(), first).result !=
                              MarkLook::kCannotTell)
                              return 1;
                          return first.Held() ? 2 : 0;
                      }),
              0);
    HeldMark held;
    ASSERT_EQ(process::TakeSessionMark(mark.c_str(), held).result, MarkLook::kTaken);
    EXPECT_EQ(InChild(kOtherUser,
                      [&]() -> int {
                          const MarkLook look = process::LookAtSessionMark(mark.c_str());
                          // Seen as root's, with no pid: it cannot connect.
                          if (look.result != MarkLook::kHeld || look.holder != 0) return 1;
                          return look.user == 0 ? 0 : 2;
                      }),
              0);
}

TEST(SessionMark, GoesWithItsHolderHoweverItEnds) {
    const ScratchDir here;
    const std::string mark = MarkIn(here);
    ChildProcess holder = ChildProcess::Fork([&] {
        HeldMark held;
        if (process::TakeSessionMark(mark.c_str(), held).result != MarkLook::kTaken) _exit(1);
        for (;;) pause();
    });
    ASSERT_TRUE(holder.waitWhileRunning(
        [&] { return process::LookAtSessionMark(mark.c_str()).holder == holder.pid(); }, 10000));
    ASSERT_TRUE(holder.Signal(SIGKILL));
    EXPECT_EQ(holder.wait(10000), 128 + SIGKILL);
    // Its file is left, with no listener: a left-over this user takes over.
    EXPECT_EQ(access(mark.c_str(), F_OK), 0);
    EXPECT_EQ(process::LookAtSessionMark(mark.c_str()).result, MarkLook::kFree);
    HeldMark held;
    EXPECT_EQ(process::TakeSessionMark(mark.c_str(), held).result, MarkLook::kTaken);
    EXPECT_EQ(process::LookAtSessionMark(mark.c_str()).holder, getpid());
}

// Another user's left-over mark, or any other file of another user's at
// its name, is never removed: the directory counts as that user's.
TEST(SessionMark, AnotherUsersFileAtItsNameIsNeverRemoved) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can become another user";
    const ScratchDir here("orven", ScratchDir::kStay, ScratchDir::kEveryUser);
    OpenToEveryUser(here);
    const std::string mark = MarkIn(here);
    for (const bool socketFile : {true, false}) {
        SCOPED_TRACE(socketFile ? "a left-over mark" : "a plain file");
        ASSERT_EQ(
            InChild(kOtherUser,
                    [&]() -> int {
                        if (!socketFile) return std::ofstream(mark) << "x" ? 0 : 1;
                        HeldMark left;
                        if (process::TakeSessionMark(mark.c_str(), left).result != MarkLook::kTaken)
                            return 1;
                        _exit(0);  // leaves the file, as a killed holder does
                    }),
            0);
        struct stat before {};
        ASSERT_EQ(lstat(mark.c_str(), &before), 0);
        HeldMark held;
        const MarkLook take = process::TakeSessionMark(mark.c_str(), held);
        EXPECT_EQ(take.result, MarkLook::kHeld);
        EXPECT_EQ(take.holder, 0);
        EXPECT_EQ(take.user, static_cast<uid_t>(kOtherUser));
        EXPECT_FALSE(held.Held());
        struct stat after {};
        ASSERT_EQ(lstat(mark.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        ASSERT_EQ(unlink(mark.c_str()), 0);
    }
}

// A process in a network namespace of its own sees the mark and its
// holder as every other process does.
TEST(SessionMark, IsSeenFromAnotherNetworkNamespace) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make a network namespace here";
    const ScratchDir here;
    const std::string mark = MarkIn(here);
    HeldMark held;
    ASSERT_EQ(process::TakeSessionMark(mark.c_str(), held).result, MarkLook::kTaken);
    const pid_t self = getpid();
    EXPECT_EQ(InChild(-1,
                      [&]() -> int {
                          if (unshare(CLONE_NEWNET) != 0) return 1;
                          HeldMark second;
                          const MarkLook take = process::TakeSessionMark(mark.c_str(), second);
                          if (take.result != MarkLook::kHeld || second.Held()) return 2;
                          return take.holder == self ? 0 : 3;
                      }),
              0);
}

// More lookups than the mark's connection backlog holds: each still names
// the holder, as long as the holder keeps turning them away.
TEST(SessionMark, NamesItsHolderAfterMoreLooksThanItsQueueHolds) {
    const ScratchDir here;
    const std::string mark = MarkIn(here);
    HeldMark held;
    ASSERT_EQ(process::TakeSessionMark(mark.c_str(), held).result, MarkLook::kTaken);
    int queue = 4096;
    std::ifstream("/proc/sys/net/core/somaxconn") >> queue;
    for (int look = 0; look < queue + 64; ++look) {
        if (look % 32 == 0) process::TurnAwayLooks(held);
        const MarkLook seen = process::LookAtSessionMark(mark.c_str());
        ASSERT_EQ(seen.result, MarkLook::kHeld) << "look " << look;
        ASSERT_EQ(seen.holder, getpid()) << "look " << look;
    }
}

// Connections made as fast as two processes can make them never keep the
// holder's turning away from returning, and a look still names the holder.
TEST(SessionMark, AFloodOfConnectionsNeverHoldsItsHolderUp) {
    const ScratchDir here;
    const std::string mark = MarkIn(here);
    HeldMark held;
    ASSERT_EQ(process::TakeSessionMark(mark.c_str(), held).result, MarkLook::kTaken);
    std::vector<ChildProcess> flood = FloodUnixSocket(mark, 2);
    for (ChildProcess& child : flood) ASSERT_TRUE(child.started());
    for (int turn = 0; turn < 200; ++turn) {
        std::future<void> turned =
            std::async(std::launch::async, [&] { process::TurnAwayLooks(held); });
        ASSERT_EQ(turned.wait_for(std::chrono::seconds(5)), std::future_status::ready)
            << "turn " << turn;
    }
    // While the holder keeps turning looks away, as its event loop does, a
    // look gets through the flood.
    std::atomic<bool> looked{false};
    std::thread turning([&] {
        while (!looked) process::TurnAwayLooks(held);
    });
    EXPECT_EQ(process::LookAtSessionMark(mark.c_str()).holder, getpid());
    looked = true;
    turning.join();
    for (ChildProcess& child : flood) EXPECT_TRUE(child.Signal(SIGKILL));
}

// A relay may start beside no console, or beside the console that is its
// parent; beside any other it says why not, naming the console.
TEST(SessionMark, ARelayMayStartOnlyBesideTheConsoleThatStartedIt) {
    ScratchDir here("orven", ScratchDir::kStay, ScratchDir::kEveryUser);
    OpenToEveryUser(here);
    here.enter();
    EXPECT_EQ(process::WhyNotARelayHere("Noxel", "ORVEN.mark"), "");
    HeldMark held;
    ASSERT_EQ(process::TakeSessionMark("ORVEN.mark", held).result, MarkLook::kTaken);
    const std::string pid = "(pid " + std::to_string(getpid()) + ")";
    const std::string rest = " that did not start this program runs in this directory; Noxel ends";
    std::vector<std::pair<int, std::string>> users = {{-1, "Noxel: a console " + pid + rest}};
    if (geteuid() == 0)
        users.push_back({kOtherUser, "Noxel: a console " + pid + " of user 0" + rest});
    for (const auto& [user, refusal] : users) {
        SCOPED_TRACE(user < 0 ? "our user" : "another user");
        EXPECT_EQ(InChild(user,
                          [&]() -> int {
                              if (!process::WhyNotARelayHere("Noxel", "ORVEN.mark").empty())
                                  return 1;
                              // Its own child did not start the relay.
                              ChildProcess grandchild = ChildProcess::Fork([&] {
                                  _exit(process::WhyNotARelayHere("Noxel", "ORVEN.mark") == refusal
                                            ? 0
                                            : 1);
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
    DirectoryHold first = process::HoldWorkingDirectory("ORVEN.lock", "ORVEN.mark");
    ASSERT_EQ(first.result, DirectoryHold::kHeld);
    EXPECT_TRUE(first.mark.Held());
    for (const char* change : {"", "rm ORVEN.lock", "touch ORVEN.new && mv ORVEN.new ORVEN.lock"}) {
        SCOPED_TRACE(*change ? change : "the lock file there");
        if (*change) { ASSERT_EQ(std::system(change), 0); }
        EXPECT_EQ(InChild(-1,
                          [&]() -> int {
                              const DirectoryHold second =
                                  process::HoldWorkingDirectory("ORVEN.lock", "ORVEN.mark");
                              if (second.result != DirectoryHold::kHeldByAnother) return 1;
                              if (second.lock.Held() || second.mark.Held()) return 2;
                              if (!second.marked) return 3;
                              return second.holder == getppid() ? 0 : 4;
                          }),
                  0);
    }
}

}  // namespace

}  // namespace orven::testing
