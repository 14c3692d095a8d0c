#include "LockFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orven::process {

namespace {

Failure Why(int error) { return Failure::System(error); }
Failure Why(Failure::Kind kind) { return Failure::Of(kind); }

// OpenLockFile's attempts: it opens again when another process makes,
// removes or replaces the name between the open and the check that the
// name still refers to the opened file.
constexpr int kOpenAttempts = 3;
// HoldWorkingDirectory's attempts: it locks again when the locked file's
// name was removed or replaced before the check after flock.
constexpr int kLockAttempts = 32;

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
    if (!S_ISREG(st.st_mode)) return {-1, Why(Failure::Kind::kNotRegularFile)};
    if (st.st_nlink > 1) return {-1, Why(Failure::Kind::kHardLink)};
    // Reopening through /proc/self/fd reaches this very file even if its
    // name was removed or replaced meanwhile.
    const std::string same = "/proc/self/fd/" + std::to_string(node);
    int fd = open(same.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS))
        fd = open(same.c_str(), O_RDONLY | O_CLOEXEC);
    // Without /proc mounted the file cannot be reopened through its
    // descriptor.
    if (fd < 0 && errno == ENOENT) return {-1, Why(Failure::Kind::kNoProcessFiles)};
    if (fd < 0) return {-1, Why(errno)};
    return {fd, std::nullopt};
}

// Why a lock of flock(2) was refused, other than by another's lock.
Failure WhyNotLocked(int fd, int error) {
    // A file system that locks as NFS does takes a lock only through a
    // descriptor open for writing, which the file's owner alone may have.
    const int flags = fcntl(fd, F_GETFL);
    if (error == EBADF && flags >= 0 && (flags & O_ACCMODE) == O_RDONLY)
        return Why(Failure::Kind::kLocksOnlyForWriters);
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
    if (const std::optional<gid_t> group = TheFoldersGroup(path, mode, st.st_gid))
        (void)fchown(fd, static_cast<uid_t>(-1), *group);
}

DirectoryHold Refused(DirectoryHold::Result result) { return {result, std::nullopt, {}, {}, {}}; }

DirectoryHold Refused(DirectoryHold::Result result, Failure failure) {
    return {result, failure, {}, {}, {}};
}

DirectoryHold HeldByAnother(const MarkLook& look) {
    DirectoryHold hold = Refused(DirectoryHold::kHeldByAnother);
    if (look.result == MarkLook::kHeld) {
        hold.holder = look.holder;
        hold.user = look.user;
        hold.marked = true;
        hold.answered = look.answered;
    }
    return hold;
}

// Why what the mark's taking saw keeps this process out.
DirectoryHold NotTaken(const MarkLook& look) {
    if (look.result == MarkLook::kCannotTell)
        return Refused(DirectoryHold::kCannotMark, *look.failure);
    if (look.result != MarkLook::kDead) return HeldByAnother(look);
    DirectoryHold hold = Refused(DirectoryHold::kDeadMark);
    hold.user = look.user;
    return hold;
}

// The first of `files` that is another user's, as a refusal; kHeld when
// there is none.
DirectoryHold AnotherUsersFile(std::initializer_list<const char*> files) {
    for (const char* file : files) {
        struct stat st {};
        if (lstat(file, &st) == 0 && st.st_uid != geteuid()) {
            DirectoryHold hold = Refused(DirectoryHold::kAnotherUsersFile);
            hold.file = file;
            hold.user = st.st_uid;
            return hold;
        }
    }
    return Refused(DirectoryHold::kHeld);
}

// A lock taken in a hold: let go of (and announced) when the hold does
// not keep it.
struct Locking {
    HeldLock lock;
    ~Locking() {
        if (lock.Held()) AtHoldStep(HoldStep::kLetGoOfLock);
    }
};

// The one way a hold is made: with its lock and its mark, both held.
DirectoryHold Holding(Locking& locking, HeldMark& mark, const MarkLook& taken) {
    if (!locking.lock.Held() || !mark.Held() || taken.result != MarkLook::kTaken) {
        std::fputs("a hold without its lock or its mark\n", stderr);
        std::abort();
    }
    DirectoryHold hold{
        DirectoryHold::kHeld, std::nullopt, {}, std::move(locking.lock), std::move(mark)};
    hold.deadMarkMoved = taken.movedAside;
    if (taken.movedAside) hold.user = taken.user;
    return hold;
}

}  // namespace

LockFile OpenLockFile(const char* path) {
    const mode_t mode = ForTheFoldersWriters(path, S_IRUSR | S_IWUSR, S_IROTH);
    int error = 0;
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        LockFile file{-1, std::nullopt};
        AtHoldStep(HoldStep::kOpenLock);
        const int node = open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (node >= 0) {
            file = OpenForLock(node);
            close(node);
            if (file.fd < 0) return file;
        } else {
            if (errno != ENOENT) return {-1, Why(errno)};
            AtHoldStep(HoldStep::kCreateLock);
            file.fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
            if (file.fd < 0) {
                error = errno;
                if (error != EEXIST) break;
                continue;
            }
        }
        AtHoldStep(HoldStep::kCheckOpenedLock);
        if (PathNamesFile(path, file.fd)) {
            KeepMode(path, file.fd, mode);
            return file;
        }
        // The name was removed or replaced since the open: try again.
        close(file.fd);
        error = 0;
    }
    return {-1, error ? Why(error) : Why(Failure::Kind::kKeepsBeingReplaced)};
}

DirectoryHold HoldWorkingDirectory(const char* lockFile, const char* markFile,
                                   std::initializer_list<const char*> sessionFiles) {
    AtHoldStep(HoldStep::kLookAtMark);
    if (const MarkLook look = LookAtSessionMark(markFile); look.result == MarkLook::kHeld)
        return HeldByAnother(look);
    AtHoldStep(HoldStep::kLookAtSessionFiles);
    if (DirectoryHold others = AnotherUsersFile(sessionFiles);
        others.result != DirectoryHold::kHeld)
        return others;
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        const LockFile file = OpenLockFile(lockFile);
        if (file.fd < 0) return Refused(DirectoryHold::kCannotLock, *file.failure);
        Locking locking{HeldLock(file.fd)};
        AtHoldStep(HoldStep::kFlock);
        if (flock(file.fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error != EWOULDBLOCK)
                return Refused(DirectoryHold::kCannotLock, WhyNotLocked(file.fd, error));
            AtHoldStep(HoldStep::kLookAtMark);
            return HeldByAnother(LookAtSessionMark(markFile));
        }
        AtHoldStep(HoldStep::kCheckLockName);
        if (!PathNamesFile(lockFile, file.fd)) continue;
        HeldMark mark;
        const MarkLook taken = TakeSessionMark(markFile, mark);
        if (taken.result == MarkLook::kFree) continue;  // let go of meanwhile
        if (taken.result != MarkLook::kTaken) return NotTaken(taken);
        AtHoldStep(HoldStep::kCheckLockNameAgain);
        if (!PathNamesFile(lockFile, file.fd)) continue;
        AtHoldStep(HoldStep::kLookAtSessionFilesAgain);
        if (DirectoryHold others = AnotherUsersFile(sessionFiles);
            others.result != DirectoryHold::kHeld)
            return others;
        return Holding(locking, mark, taken);
    }
    return Refused(DirectoryHold::kCannotLock, Why(Failure::Kind::kKeepsBeingReplaced));
}

}  // namespace orven::process
