#include "LockFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orven::process {

namespace {

std::string Why(int error) { return std::strerror(error); }

// OpenLockFile's attempts: it opens again when another process makes,
// removes or replaces the name between the open and the check that the
// name still refers to the opened file.
constexpr int kOpenAttempts = 3;
// HoldWorkingDirectory's attempts: it locks again when the locked file's
// name was removed or replaced before the check after flock.
constexpr int kLockAttempts = 32;
constexpr const char* kKeepsChanging = "the lock file keeps being replaced";

// `path` refers to the file open at `fd` (not through a symbolic link).
bool PathNamesFile(const char* path, int fd) {
    struct stat have {};
    struct stat named {};
    return fstat(fd, &have) == 0 && fstatat(AT_FDCWD, path, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           have.st_dev == named.st_dev && have.st_ino == named.st_ino;
}

// Opens for locking the file behind `node`, an O_PATH descriptor (which
// neither reads nor writes, so no device acts and no FIFO blocks), once
// fstat shows a regular file with a single hard link.
LockFile OpenForLock(int node) {
    struct stat st {};
    if (fstat(node, &st) != 0) return {-1, Why(errno)};
    if (!S_ISREG(st.st_mode)) return {-1, "not a regular file"};
    if (st.st_nlink > 1) return {-1, "a file with more than one name"};
    // Reopening through /proc/self/fd reaches this very file even if its
    // name was removed or replaced meanwhile.
    const std::string same = "/proc/self/fd/" + std::to_string(node);
    int fd = open(same.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = open(same.c_str(), O_RDONLY | O_CLOEXEC);
    // Without /proc mounted the file cannot be reopened through its
    // descriptor.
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

// A file of this user's gets `mode` (the umask took bits from a new one;
// an older one may be open to users who could not run a console here).
// Where the group may write the folder, the file takes the folder's group
// when this user may give it that.
void KeepMode(const char* path, int fd, mode_t mode) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_uid != geteuid()) return;
    // If this fails, the users it leaves out cannot open the file and so
    // are kept out.
    if ((st.st_mode & 07777) != mode) (void)fchmod(fd, mode);
    struct stat folder {};
    if ((mode & S_IRGRP) && stat(FolderOf(path).c_str(), &folder) == 0 &&
        folder.st_gid != st.st_gid)
        (void)fchown(fd, static_cast<uid_t>(-1), folder.st_gid);
}

DirectoryHold HeldByAnother(const MarkLook& look, const std::string& why = {}) {
    DirectoryHold hold{DirectoryHold::kHeldByAnother, why, {}, {}};
    if (look.result == MarkLook::kHeld) {
        hold.holder = look.holder;
        hold.user = look.user;
        hold.marked = true;
    }
    return hold;
}

// The first of `files` that is another user's, as a refusal; one with no
// `why` when there is none.
DirectoryHold AnotherUsersFile(std::initializer_list<const char*> files) {
    for (const char* file : files) {
        struct stat st {};
        if (lstat(file, &st) == 0 && st.st_uid != geteuid()) {
            DirectoryHold hold{DirectoryHold::kAnotherUsersFile, file, {}, {}};
            hold.user = st.st_uid;
            return hold;
        }
    }
    return {DirectoryHold::kHeld, {}, {}, {}};
}

}  // namespace

LockFile OpenLockFile(const char* path) {
    const mode_t mode = ForTheFoldersWriters(path, S_IRUSR | S_IWUSR, S_IROTH);
    int error = 0;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        LockFile file{-1, {}};
        const int node = open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (node >= 0) {
            file = OpenForLock(node);
            close(node);
            if (file.fd < 0) return file;
        } else {
            if (errno != ENOENT) return {-1, Why(errno)};
            file.fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (file.fd < 0) {
                error = errno;
                if (error != EEXIST) break;
                continue;
            }
        }
        if (PathNamesFile(path, file.fd)) {
            KeepMode(path, file.fd, mode);
            return file;
        }
        // The name was removed or replaced since the open: try again.
        close(file.fd);
        error = 0;
    }
    return {-1, error ? Why(error) : kKeepsChanging};
}

DirectoryHold HoldWorkingDirectory(const char* lockFile, const char* markFile,
                                   std::initializer_list<const char*> sessionFiles) {
    // A held session mark keeps this process out before it creates or
    // locks any file.
    if (const MarkLook look = LookAtSessionMark(markFile); look.result == MarkLook::kHeld)
        return HeldByAnother(look);
    if (DirectoryHold others = AnotherUsersFile(sessionFiles); !others.why.empty()) return others;
    // The lock guards the directory only while the name still refers to
    // the locked file: if the name was removed or replaced after the open,
    // other consoles would lock a different file, so the file now at the
    // name is opened and locked again.
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        const LockFile file = OpenLockFile(lockFile);
        if (file.fd < 0) return {DirectoryHold::kCannotLock, file.why, {}, {}};
        HeldLock lock(file.fd);
        if (flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            const std::string why = WhyNotLocked(file.fd, error);
            if (error != EWOULDBLOCK) return {DirectoryHold::kCannotLock, why, {}, {}};
            return HeldByAnother(LookAtSessionMark(markFile), why);
        }
        if (!PathNamesFile(lockFile, file.fd)) continue;
        HeldMark mark;
        const MarkLook look = TakeSessionMark(markFile, mark);
        if (look.result == MarkLook::kHeld) return HeldByAnother(look);
        if (look.result == MarkLook::kCannotTell)
            return {DirectoryHold::kCannotMark, look.why, {}, {}};
        // Another hold that took a lock file made after this one's was
        // removed may have taken its mark meanwhile: checked again, this
        // hold's lock file still at the name means that one found this
        // mark live and stayed out.
        if (!PathNamesFile(lockFile, file.fd)) continue;
        if (DirectoryHold others = AnotherUsersFile(sessionFiles); !others.why.empty())
            return others;
        return {DirectoryHold::kHeld, {}, std::move(lock), std::move(mark)};
    }
    return {DirectoryHold::kCannotLock, kKeepsChanging, {}, {}};
}

}  // namespace orven::process
