#include "LockFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace process {

namespace {

std::string Why(int error) { return std::strerror(error); }

// A name made or removed by another process between the looks is looked at
// again; one that keeps changing is given up.
constexpr int kLooksAtAChangingName = 3;
// Locks taken on a file whose name was removed or replaced meanwhile,
// before the lock is given up.
constexpr int kTakesOfAChangingFile = 32;
constexpr const char* kKeepsChanging = "the lock file keeps being replaced";

// `path` names the file open at `fd` itself (a link to it does not count).
bool PathNamesFile(const char* path, int fd) {
    struct stat have {};
    struct stat named {};
    return fstat(fd, &have) == 0 && fstatat(AT_FDCWD, path, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           have.st_dev == named.st_dev && have.st_ino == named.st_ino;
}

// The file behind `node`, a descriptor of O_PATH that neither reads nor
// writes it (so no device acts and no FIFO waits), opened again for the
// lock once it is known to be a regular file of one name.
LockFile OpenForLock(int node) {
    struct stat st {};
    if (fstat(node, &st) != 0) return {-1, Why(errno)};
    if (!S_ISREG(st.st_mode)) return {-1, "not a regular file"};
    if (st.st_nlink > 1) return {-1, "a file with more than one name"};
    // The same file whatever has become of its name meanwhile.
    const std::string same = "/proc/self/fd/" + std::to_string(node);
    int fd = open(same.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = open(same.c_str(), O_RDONLY | O_CLOEXEC);
    // Without the system's process files the file is there but cannot be
    // reached again through its descriptor.
    if (fd < 0 && errno == ENOENT) return {-1, "the system's process files cannot be read"};
    if (fd < 0) return {-1, Why(errno)};
    return {fd, {}};
}

// Why a lock of flock(2) was refused, other than by another's lock.
std::string WhyNotLocked(int fd, int error) {
    // A file system that locks as NFS does takes a lock only through a
    // descriptor open for writing, which the file's owner alone may have.
    const int flags = fcntl(fd, F_GETFL);
    if (error == EBADF && flags >= 0 && (flags & O_ACCMODE) == O_RDONLY)
        return "the lock file is another user's, and this file system locks only for its "
               "writers";
    return Why(error);
}

// The lock taken, the directory's mark beside it: held by another, it keeps
// this process out whatever became of the lock file.
DirectoryHold MarkedToo(HeldLock lock) {
    HeldDescriptor mark;
    const MarkLook look = TakeSessionMark(".", mark);
    switch (look.result) {
        case MarkLook::kFree: return {DirectoryHold::kHeld, {}, std::move(lock), std::move(mark)};
        case MarkLook::kHeld: return {DirectoryHold::kHeldByAnother, {}, {}, {}, look.holder};
        case MarkLook::kCannotTell: break;
    }
    return {DirectoryHold::kCannotMark, look.why, {}, {}};
}

}  // namespace

LockFile OpenLockFile(const char* path) {
    int error = 0;
    for (int look = 0; look < kLooksAtAChangingName; ++look) {
        LockFile file{-1, {}};
        const int node = open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (node >= 0) {
            file = OpenForLock(node);
            close(node);
            if (file.fd < 0) return file;
        } else {
            if (errno != ENOENT) return {-1, Why(errno)};
            file.fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            if (file.fd < 0) {
                error = errno;
                if (error != EEXIST) break;
                continue;
            }
            // Should it fail, other users cannot open the file, and so stay out.
            (void)fchmod(file.fd, 0644);
        }
        if (PathNamesFile(path, file.fd)) return file;
        // Removed or replaced since it was opened.
        close(file.fd);
        error = 0;
    }
    return {-1, error ? Why(error) : kKeepsChanging};
}

DirectoryHold HoldWorkingDirectory(const char* lockFile) {
    // A live session's mark keeps this process out before it makes or
    // locks any file.
    if (const pid_t holder = SessionMarkHolder("."); holder > 0)
        return {DirectoryHold::kHeldByAnother, {}, {}, {}, holder};
    // The lock holds the directory only while the name still names the
    // locked file: one removed or replaced meanwhile locks nothing another
    // console would look at, so the name's file is taken again.
    for (int take = 0; take < kTakesOfAChangingFile; ++take) {
        const LockFile file = OpenLockFile(lockFile);
        if (file.fd < 0) return {DirectoryHold::kCannotLock, file.why, {}, {}};
        HeldLock lock(file.fd);
        if (flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            const std::string why = WhyNotLocked(file.fd, error);
            if (error != EWOULDBLOCK) return {DirectoryHold::kCannotLock, why, {}, {}};
            return {DirectoryHold::kHeldByAnother, why, {}, {}, SessionMarkHolder(".")};
        }
        if (PathNamesFile(lockFile, file.fd)) return MarkedToo(std::move(lock));
    }
    return {DirectoryHold::kCannotLock, kKeepsChanging, {}, {}};
}

}  // namespace process
