// The lock that keeps two runs of the suite apart at one address holds for
// any user: also where the lock's file is another user's, from an earlier
// run, and may not be written.
#include "ModelHostProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

TEST(AddressLock, HeldThroughALockFileTheUserMayNotWrite) {
    const std::string name = "address-lock-test";
    const std::string path = orven::testing::AddressLock::FilePath(name);
    // Ours: made read-only. Another user's: as it is, which is the case.
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0444);
    ASSERT_GE(fd, 0) << path;
    struct stat st {};
    ASSERT_EQ(fstat(fd, &st), 0);
    if (st.st_uid == geteuid()) { ASSERT_EQ(fchmod(fd, 0444), 0); }

    int held[2], done[2];
    ASSERT_EQ(pipe2(held, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(done, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(held[0]);
        close(done[1]);
        // A user who may not write the file (root may write any).
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        orven::testing::AddressLock lock(name);
        (void)!write(held[1], "x", 1);
        char c;
        (void)!read(done[0], &c, 1);
        _exit(0);
    }
    close(held[1]);
    close(done[0]);
    char c;
    ASSERT_EQ(read(held[0], &c, 1), 1);
    // The other's lock stands: this one cannot be had now.
    const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    EXPECT_FALSE(free) << "no lock held through " << path;
    if (!free) { EXPECT_EQ(errno, EWOULDBLOCK); }
    close(done[1]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    close(held[0]);
    close(fd);
}

}  // namespace
