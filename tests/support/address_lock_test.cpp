// The lock that keeps two runs of the suite apart at one address holds for
// any user: also where the lock's file is another user's, from an earlier
// run, in the sticky /tmp, and may not be written, with regular files
// there protected (emulated where the machine does not protect them). Runs
// that wait for it have it in turn.
#include "FsRules.h"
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
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace orven::testing {

namespace {

constexpr uid_t kFileOwner = 65534;  // the user whose run left the file
constexpr uid_t kTestUser = 65533;  // the user of this run, neither root nor the owner

// The lock's files, gone with the test.
struct LockFiles {
    explicit LockFiles(const std::string& name)
        : path(AddressLock::FilePath(name)), queue(AddressLock::QueuePath(name)) {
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

    // As the owner's run leaves it.
    const int fd = open(file.path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << file.path;
    ASSERT_EQ(fchown(fd, kFileOwner, kFileOwner), 0);
    ASSERT_EQ(fchmod(fd, 0644), 0);

    // What the other user's test tells: 'h' held, 'n' not held, 'p' regular
    // files are not protected.
    int told[2], done[2];
    ASSERT_EQ(pipe2(told, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(done, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(told[0]);
        close(done[1]);
        if (setgroups(0, nullptr) != 0 || setresgid(kTestUser, kTestUser, kTestUser) != 0 ||
            setresuid(kTestUser, kTestUser, kTestUser) != 0)
            _exit(2);
        // Protected, an open with O_CREAT is refused on the other user's
        // file, however it is asked for.
        setenv(kFsRulesVariable, "protected", 1);
        const int created = open(file.path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        char c = created < 0 && errno == EACCES ? 'h' : 'p';
        if (c == 'h') {
            const AddressLock lock(name);
            c = lock.held() ? 'h' : 'n';
            (void)!write(told[1], &c, 1);
            (void)!read(done[0], &c, 1);
        } else {
            (void)!write(told[1], &c, 1);
        }
        _exit(0);
    }
    close(told[1]);
    close(done[0]);
    char c = 0;
    (void)!read(told[0], &c, 1);
    // The other's lock stands: this one cannot be had now.
    const int taken = flock(fd, LOCK_EX | LOCK_NB);
    const int error = errno;
    close(done[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_NE(c, 'p') << "regular files in " << folder << " are not protected from O_CREAT";
    ASSERT_NE(c, 0) << "the other user's test ended early: " << status;
    EXPECT_EQ(c, 'h') << "the other user's test had no lock through " << file.path;
    EXPECT_EQ(taken, -1) << "no lock held through " << file.path;
    if (taken != 0) { EXPECT_EQ(error, EWOULDBLOCK); }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(told[0]);
    close(fd);
}

// A run whose tests follow each other at one address takes its lock again
// the moment it lets it go: a run that waits for the lock has it first.
TEST(AddressLock, HadByTheRunThatWaitsBeforeTheHolderTakesItAgain) {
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
    // The waiter has its turn once it holds the queue's lock: only a lock
    // that stands keeps this one from it.
    const int queue = open(files.queue.c_str(), O_RDONLY | O_CLOEXEC);
    int error = queue < 0 ? errno : 0;
    const bool queued = queue >= 0 &&
                        WaitFor(
                            [&] {
                                if (flock(queue, LOCK_EX | LOCK_NB) != 0) {
                                    error = errno;
                                    return true;
                                }
                                flock(queue, LOCK_UN);
                                return false;
                            },
                            10000) &&
                        error == EWOULDBLOCK;
    if (queue >= 0) close(queue);
    first.reset();
    {
        const AddressLock next(name, 20000);  // the other run's next test
        if (next.held()) ++turns;
    }
    waiter.join();
    EXPECT_TRUE(queued) << "the waiter took no turn in the queue"
                        << (error ? ": " + files.queue + ": " + std::strerror(error) : "");
    EXPECT_EQ(waiterTurn, 1) << "the holder took the lock again first";
    EXPECT_EQ(turns, 2);
}

}  // namespace

}  // namespace orven::testing
