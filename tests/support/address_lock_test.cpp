// The lock that keeps two runs of the suite apart at one address holds for
// any user: also where the lock's file is another user's, from an earlier
// run, in the sticky /tmp, and may not be written. Runs that wait for it
// have it in turn.
#include "ModelHostProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr uid_t kFileOwner = 65534;  // the user whose run left the file
constexpr uid_t kTestUser = 65533;  // the user of this run, neither root nor the owner

// The lock's files, gone with the test.
struct LockFiles {
    explicit LockFiles(const std::string& name)
        : path(orven::testing::AddressLock::FilePath(name)),
          queue(orven::testing::AddressLock::QueuePath(name)) {
        Remove();
    }
    ~LockFiles() { Remove(); }
    void Remove() const {
        unlink(path.c_str());
        unlink(queue.c_str());
    }
    std::string path, queue;
};

TEST(AddressLock, HeldThroughAnotherUsersLockFile) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root, to leave a file of one user and take its lock as another";
    const std::string name = "address-lock-test-" + std::to_string(getpid());
    const LockFiles file(name);
    const std::string folder = file.path.substr(0, file.path.rfind('/'));
    struct stat dir {};
    ASSERT_EQ(stat(folder.c_str(), &dir), 0) << folder;
    ASSERT_TRUE(dir.st_mode & S_ISVTX) << folder << " is not sticky";

    // As the owner's run leaves it. Where regular files in sticky folders
    // are protected, an open with O_CREAT is refused on it too.
    const int fd = open(file.path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << file.path;
    ASSERT_EQ(fchown(fd, kFileOwner, kFileOwner), 0);
    ASSERT_EQ(fchmod(fd, 0644), 0);

    int held[2], done[2];
    ASSERT_EQ(pipe2(held, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(done, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(held[0]);
        close(done[1]);
        if (setgroups(0, nullptr) != 0 || setresgid(kTestUser, kTestUser, kTestUser) != 0 ||
            setresuid(kTestUser, kTestUser, kTestUser) != 0)
            _exit(2);
        orven::testing::AddressLock lock(name);
        (void)!write(held[1], "x", 1);
        char c;
        (void)!read(done[0], &c, 1);
        _exit(0);
    }
    close(held[1]);
    close(done[0]);
    char c;
    const bool told = read(held[0], &c, 1) == 1;
    // The other's lock stands: this one cannot be had now.
    const bool free = told && flock(fd, LOCK_EX | LOCK_NB) == 0;
    const int error = errno;
    close(done[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(told) << "the other user's test ended early: " << status;
    EXPECT_FALSE(free) << "no lock held through " << file.path;
    if (!free) { EXPECT_EQ(error, EWOULDBLOCK); }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(held[0]);
    close(fd);
}

// A run whose tests follow each other at one address takes its lock again
// the moment it lets it go: a run that waits for the lock has it first.
TEST(AddressLock, HadByTheRunThatWaitsBeforeTheHolderTakesItAgain) {
    using orven::testing::AddressLock;
    const std::string name = "address-lock-turns-" + std::to_string(getpid());
    const LockFiles files(name);
    auto first = std::make_unique<AddressLock>(name);  // the other run's test
    ASSERT_TRUE(first->held());
    std::atomic<int> turns{0};
    std::atomic<int> waiterTurn{0};
    std::thread waiter([&] {
        const AddressLock lock(name, 20000);
        if (lock.held()) waiterTurn = ++turns;
    });
    // The waiter has its turn once it holds the queue's lock.
    const int queue = open(files.queue.c_str(), O_RDONLY | O_CLOEXEC);
    const bool queued = orven::testing::WaitFor(
        [&] {
            if (flock(queue, LOCK_EX | LOCK_NB) != 0) return true;
            flock(queue, LOCK_UN);
            return false;
        },
        10000);
    close(queue);
    first.reset();
    {
        const AddressLock next(name, 20000);  // the other run's next test
        if (next.held()) ++turns;
    }
    waiter.join();
    EXPECT_TRUE(queued) << "the waiter took no turn in the queue";
    EXPECT_EQ(waiterTurn, 1) << "the holder took the lock again first";
    EXPECT_EQ(turns, 2);
}

}  // namespace
