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
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <thread>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// Another user's file at its name that is no mark is never removed: the
// directory counts as that user's. Another user's dead mark keeps no one
// out for good: it is moved aside and removed where the folder lets this
// user move it (the hold names whose it was), and named as dead where not.
TEST(SessionMark, AnotherUsersFileAtItsNameIsRemovedOnlyWhenItIsADeadMark) {
    using process::DirectoryHold;
    if (geteuid() != 0) GTEST_SKIP() << "only root can become another user";
    constexpr int kThirdUser = 65533;
    struct Case {
        const char* name;
        bool socketFile;  // a dead mark, else a plain file
        int taker;  // -1 for our user; in a sticky folder of our user's
        DirectoryHold::Result result;
        bool removed;
    };
    const Case cases[] = {
        {"a plain file", false, -1, DirectoryHold::kHeldByAnother, false},
        {"a dead mark this user may move", true, -1, DirectoryHold::kHeld, true},
        {"a dead mark in a sticky folder of another's", true, kThirdUser, DirectoryHold::kDeadMark,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScratchDir here("orven", ScratchDir::kStay, ScratchDir::kEveryUser);
        OpenToEveryUser(here);
        const std::string mark = MarkIn(here);
        const std::string lock = here.file("ORVEN.lock");
        ASSERT_EQ(
            InChild(kOtherUser,
                    [&]() -> int {
                        if (!c.socketFile) return std::ofstream(mark) << "x" ? 0 : 1;
                        HeldMark left;
                        if (process::TakeSessionMark(mark.c_str(), left).result != MarkLook::kTaken)
                            return 1;
                        _exit(0);  // leaves the file, as a killed holder does
                    }),
            0);
        struct stat before {};
        ASSERT_EQ(lstat(mark.c_str(), &before), 0);
        EXPECT_EQ(InChild(c.taker,
                          [&]() -> int {
                              const DirectoryHold hold =
                                  process::HoldWorkingDirectory(lock.c_str(), mark.c_str());
                              if (hold.result != c.result) return 1;
                              if (hold.user != static_cast<uid_t>(kOtherUser)) return 2;
                              if (hold.mark.Held() != (c.result == DirectoryHold::kHeld)) return 3;
                              if (hold.deadMarkMoved != (c.result == DirectoryHold::kHeld))
                                  return 4;
                              return 0;
                          }),
                  0);
        struct stat after {};
        const bool there = lstat(mark.c_str(), &after) == 0 && after.st_ino == before.st_ino;
        EXPECT_EQ(there, !c.removed);
    }
}

// A mark that nothing listens at, as a killed holder leaves.
void LeaveADeadMark(const std::string& mark) { ASSERT_TRUE(LeaveADeadUnixSocket(mark)); }

ino_t InodeAt(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// What a hook does at one step of a take: once, at the first time the take
// reaches `g_at`.
process::HoldStep g_at{};
std::function<void()> g_there;
void AtOnce(process::HoldStep step) {
    if (step != g_at || !g_there) return;
    const std::function<void()> there = std::move(g_there);
    g_there = nullptr;
    there();
}

// A take that moves a dead mark aside removes it only once it is found
// dead there: a live mark put at the name between the look and the move
// goes back, and so does one that cannot be told (no descriptor for the
// look's socket).
TEST(SessionMark, WhatIsMovedAsideIsRemovedOnlyWhenFoundDead) {
    const ScratchDir here;
    const std::string mark = MarkIn(here);
    LeaveADeadMark(mark);
    HeldMark live;
    g_at = process::HoldStep::kMoveAside;
    g_there = [&] {
        ASSERT_EQ(unlink(mark.c_str()), 0);
        ASSERT_EQ(process::TakeSessionMark(mark.c_str(), live).result, MarkLook::kTaken);
    };
    process::SetHoldHook(AtOnce);
    HeldMark mine;
    const MarkLook take = process::TakeSessionMark(mark.c_str(), mine);
    EXPECT_EQ(take.result, MarkLook::kHeld);
    EXPECT_EQ(take.holder, getpid());
    EXPECT_FALSE(mine.Held());
    EXPECT_TRUE(live.AtItsName()) << "the live mark moved aside was not put back";
    live.Release();

    LeaveADeadMark(mark);
    const ino_t dead = InodeAt(mark);
    EXPECT_EQ(InChild(-1,
                      [&]() -> int {
                          std::vector<int> filled;
                          g_at = process::HoldStep::kLookAside;
                          g_there = [&] {
                              for (int fd; (fd = dup(0)) >= 0;) filled.push_back(fd);
                          };
                          rlimit few{64, 64};
                          if (setrlimit(RLIMIT_NOFILE, &few) != 0) return 1;
                          process::SetHoldHook(AtOnce);
                          HeldMark held;
                          const MarkLook look = process::TakeSessionMark(mark.c_str(), held);
                          for (int fd : filled) close(fd);
                          if (look.result != MarkLook::kCannotTell || held.Held()) return 2;
                          return look.failure->error() == EMFILE ? 0 : 3;
                      }),
              0);
    EXPECT_EQ(InodeAt(mark), dead) << "what could not be told was removed";
    process::SetHoldHook(nullptr);
}

// In a folder its group may write, the mark takes the folder's group, as
// the lock file does: the users of that group may connect and learn the
// holder, and no others.
TEST(SessionMark, TakesTheGroupOfAFolderItsGroupMayWrite) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder another group";
    constexpr gid_t kFoldersGroup = 65533;
    const ScratchDir here("orven", ScratchDir::kStay, ScratchDir::kEveryUser);
    ASSERT_EQ(chown(here.path().c_str(), static_cast<uid_t>(-1), kFoldersGroup), 0);
    ASSERT_EQ(chmod(here.path().c_str(), 0775), 0);
    const std::string mark = MarkIn(here);
    HeldMark held;
    ASSERT_EQ(process::TakeSessionMark(mark.c_str(), held).result, MarkLook::kTaken);
    struct stat st {};
    ASSERT_EQ(lstat(mark.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, kFoldersGroup);
    EXPECT_EQ(st.st_mode & 0777, 0620u);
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

// A hold refused by another's flock is told who holds the mark as it is
// at the refusal: another process that holds the lock file takes its mark
// between this hold's first look (no mark yet) and its flock.
TEST(SessionMark, AHoldRefusedByTheFlockIsToldTheMarksHolder) {
    using process::DirectoryHold;
    const ScratchDir here;
    const std::string lock = here.path() + "/ORVEN.lock";
    const std::string mark = MarkIn(here);
    int down[2];
    int up[2];
    ASSERT_EQ(pipe2(down, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(up, O_CLOEXEC), 0);
    // Locks, says so, takes the mark when told, says so, and keeps both
    // until its input closes.
    ChildProcess holder = ChildProcess::Fork([&] {
        close(down[1]);
        close(up[0]);
        const process::LockFile file = process::OpenLockFile(lock.c_str());
        process::HeldLock locked(file.fd);
        if (!locked.Held() || flock(locked.Fd(), LOCK_EX | LOCK_NB) != 0) _exit(1);
        char go = 0;
        HeldMark held;
        if (write(up[1], "l", 1) != 1 || read(down[0], &go, 1) != 1) _exit(2);
        if (process::TakeSessionMark(mark.c_str(), held).result != MarkLook::kTaken) _exit(3);
        if (write(up[1], "m", 1) != 1) _exit(4);
        (void)read(down[0], &go, 1);
    });
    close(down[0]);
    close(up[1]);
    char said = 0;
    ASSERT_EQ(read(up[0], &said, 1), 1);
    ASSERT_EQ(said, 'l');
    g_at = process::HoldStep::kFlock;
    g_there = [&] {
        ASSERT_EQ(write(down[1], "t", 1), 1);
        ASSERT_EQ(read(up[0], &said, 1), 1);
        ASSERT_EQ(said, 'm');
    };
    process::SetHoldHook(AtOnce);
    const DirectoryHold hold = process::HoldWorkingDirectory(lock.c_str(), mark.c_str());
    process::SetHoldHook(nullptr);
    EXPECT_EQ(g_there, nullptr) << "the hold never reached its flock";
    EXPECT_EQ(hold.result, DirectoryHold::kHeldByAnother);
    EXPECT_TRUE(hold.marked);
    EXPECT_EQ(hold.holder, holder.pid());
    EXPECT_EQ(hold.user, geteuid());
    EXPECT_FALSE(hold.lock.Held() || hold.mark.Held());
    close(down[1]);
    close(up[0]);
    EXPECT_EQ(holder.wait(10000), 0);
}

}  // namespace

}  // namespace orven::testing
