#include "FileWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "RegularFile.h"

namespace orven {

namespace {

constexpr mode_t kCreateMode = 0666;  // less the umask, as fopen creates
constexpr const char kNewMark[] = ".new";
constexpr size_t kNewDigits = 16;

uint64_t RandomBits() {
    std::random_device random;
    return (uint64_t{random()} << 32) | random();
}

std::atomic<NewNameSource> g_newNames{RandomBits};

std::string NewName(const std::string& path) {
    char digits[kNewDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx",
                  static_cast<unsigned long long>(g_newNames.load()()));
    return path + kNewMark + digits;
}

// Whether `name` names the file open at `fd`.
bool Names(int fd, const std::string& name) {
    struct stat held {};
    struct stat named {};
    return fstat(fd, &held) == 0 && lstat(name.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// A new file's lock, held until it is renamed over the name: a new file
// that can be locked is one a killed writer left. False when another holds
// it; a file system without locks leaves files unlocked, never removed.
bool LockNew(int fd) {
    int rc;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
    return rc == 0 || errno != EWOULDBLOCK;
}

// A new file beside `path`, locked, `temp` its name (O_EXCL never follows
// or opens what is at a name); -1 when none can be made, `why` then saying
// why.
int CreateBeside(const std::string& path, std::string& temp, std::string& why) {
    int error = EEXIST;
    for (int tries = 0; tries < 16; ++tries) {
        temp = NewName(path);
        const int fd =
            open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                 kCreateMode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            error = errno;
            break;
        }
        // Another writer of the name took it for a left-over before it was
        // locked here, and removes it or has: another name is tried.
        if (LockNew(fd) && Names(fd, temp)) return fd;
        close(fd);
    }
    why = std::string("cannot create a file beside it: ") + std::strerror(error);
    return -1;
}

// Removes what killed writers of `path` left: new files of this user that
// no live writer holds locked. What cannot be listed or locked stays.
void RemoveLeftOvers(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string prefix = path.substr(slash + 1) + kNewMark;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() != prefix.size() + kNewDigits || name.substr(0, prefix.size()) != prefix ||
            name.find_first_not_of("0123456789abcdef", prefix.size()) != std::string_view::npos)
            continue;
        const std::string left = path.substr(0, slash + 1) + std::string(name);
        struct stat st {};
        if (lstat(left.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid())
            continue;
        // Open for writing: NFS locks only such a descriptor.
        const int fd =
            open(left.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && Names(fd, left)) unlink(left.c_str());
        close(fd);
    }
    closedir(dir);
}

// What stands at `path`, to be replaced: false for another user's file,
// `why` then saying so (in a folder that every user may write and that is
// not sticky, a rename would replace it); else `mode` the permission bits
// of a regular file there, -1 for none kept.
bool LookBeforeReplacing(const char* path, int& mode, std::string& why) {
    mode = -1;
    struct stat st {};
    if (lstat(path, &st) != 0) return true;  // nothing there, or the rename says why
    if (st.st_uid != geteuid()) {
        why = AnotherUsersFile(st.st_uid);
        return false;
    }
    if (S_ISREG(st.st_mode)) mode = static_cast<int>(st.st_mode & 0777);
    return true;
}

// The new file at `fd` made ready to replace `path`: false
// when the name may not be replaced or the file cannot take the mode kept.
bool ReadyToReplace(int fd, const char* path, std::string& why) {
    int mode = -1;
    if (!LookBeforeReplacing(path, mode, why)) return false;
    if (mode >= 0 && fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        why = std::string("cannot keep its mode: ") + std::strerror(errno);
        return false;
    }
    return true;
}

// Renames `temp` over `path`; the reason when it cannot. In a sticky folder
// only the owner of a file may replace it.
bool RenameOver(const std::string& temp, const char* path, std::string& why) {
    if (std::rename(temp.c_str(), path) == 0) return true;
    const int error = errno;
    struct stat st {};
    if ((error == EPERM || error == EACCES) && lstat(path, &st) == 0 && st.st_uid != geteuid())
        why = AnotherUsersFile(st.st_uid);
    else if (error == EISDIR)
        why = kFolder;
    else
        why = std::string("cannot rename a new file over it: ") + std::strerror(error);
    return false;
}

bool WriteAll(int fd, std::string_view text, std::string& why) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::string("cannot write: ") + std::strerror(errno);
            return false;
        }
        text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Whether what was written at `fd` reached the file: a close reports what
// NFS could not write back. A copy is closed, so that `fd` and its lock
// stay until the rename.
bool Flushed(int fd, std::string& why) {
    const int copy = dup(fd);
    if (copy >= 0 && close(copy) == 0) return true;
    why = std::string("cannot write: ") + std::strerror(errno);
    return false;
}

// Why the file at `st` is not appended to; "" when it is.
std::string WhyNotAppended(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return kSymbolicLink;
    if (!S_ISREG(st.st_mode)) return kNotRegularFile;
    if (st.st_uid != geteuid()) return AnotherUsersFile(st.st_uid);
    if (st.st_nlink > 1) return kHardLink;
    return "";
}

// Why what is at `path` is not appended to; "" when it is, or nothing is
// there.
std::string WhyNotAppendedAt(const char* path) {
    struct stat st {};
    return lstat(path, &st) == 0 ? WhyNotAppended(st) : "";
}

}  // namespace

std::string AnotherUsersFile(unsigned uid) {
    return "another user's file (uid " + std::to_string(uid) + ") is at the name";
}

NewNameSource SetNewNameSource(NewNameSource source) {
    return g_newNames.exchange(source ? source : RandomBits);
}

bool ReplaceFile(const char* path, std::string_view text, std::string* why) {
    std::string temp, failed;
    const int fd = CreateBeside(path, temp, failed);
    const bool done = fd >= 0 && ReadyToReplace(fd, path, failed) && WriteAll(fd, text, failed) &&
                      Flushed(fd, failed) && RenameOver(temp, path, failed);
    if (fd >= 0 && !done) unlink(temp.c_str());
    if (fd >= 0) close(fd);
    if (done) RemoveLeftOvers(path);
    if (!done && why) *why = failed;
    return done;
}

int CreateReplacing(const char* path, std::string* why) {
    std::string temp, failed;
    int fd = CreateBeside(path, temp, failed);
    const bool done = fd >= 0 && ReadyToReplace(fd, path, failed) && RenameOver(temp, path, failed);
    if (fd >= 0 && !done) {
        unlink(temp.c_str());
        close(fd);
        fd = -1;
    }
    if (done) {
        flock(fd, LOCK_UN);
        RemoveLeftOvers(path);
    }
    if (!done && why) *why = failed;
    return fd;
}

int OpenForAppend(const char* path, std::string* why) {
    // Looked at first, so that nothing but a regular file of ours is opened;
    // looked at again once open, for what may have been put at the name
    // meanwhile. Without waiting: a FIFO or device put there is not waited
    // on.
    std::string failed = WhyNotAppendedAt(path);
    int fd = -1;
    if (failed.empty()) {
        fd = open(path,
                  O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                  kCreateMode);
        struct stat st {};
        if (fd >= 0) {
            failed = fstat(fd, &st) == 0 ? WhyNotAppended(st) : std::strerror(errno);
        } else {
            const int error = errno;
            failed = WhyNotAppendedAt(path);
            if (failed.empty()) failed = std::strerror(error);
        }
    }
    if (fd >= 0 && !failed.empty()) {
        close(fd);
        fd = -1;
    }
    if (fd < 0 && why) *why = failed;
    return fd;
}

}  // namespace orven
