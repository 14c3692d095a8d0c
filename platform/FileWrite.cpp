#include "FileWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>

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
std::atomic<BetweenLookAndOpen> g_betweenLookAndOpen{nullptr};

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
// or opens what is at a name); the failure when none can be made.
Result<int> CreateBeside(const std::string& path, std::string& temp) {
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
    return Failure::System(error, Failure::Step::kCreateBeside);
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

// What stands at `path`, to be replaced: the failure for another user's
// file (in a folder that every user may write and that is not sticky, a
// rename would replace it); else `mode` the permission bits of a regular
// file there, -1 for none kept.
Result<void> LookBeforeReplacing(const char* path, int& mode) {
    mode = -1;
    struct stat st {};
    if (lstat(path, &st) != 0) return {};  // nothing there, or the rename says why
    if (st.st_uid != geteuid()) return Failure::AnotherUsersFile(st.st_uid);
    if (S_ISREG(st.st_mode)) mode = static_cast<int>(st.st_mode & 0777);
    return {};
}

// The new file at `fd` made ready to replace `path`: the failure when the
// name may not be replaced or the file cannot take the mode kept.
Result<void> ReadyToReplace(int fd, const char* path) {
    int mode = -1;
    if (Result<void> looked = LookBeforeReplacing(path, mode); !looked) return looked;
    if (mode >= 0 && fchmod(fd, static_cast<mode_t>(mode)) != 0)
        return Failure::System(errno, Failure::Step::kKeepMode);
    return {};
}

// Renames `temp` over `path`; the failure when it cannot. In a sticky
// folder only the owner of a file may replace it.
Result<void> RenameOver(const std::string& temp, const char* path) {
    if (std::rename(temp.c_str(), path) == 0) return {};
    const int error = errno;
    struct stat st {};
    if ((error == EPERM || error == EACCES) && lstat(path, &st) == 0 && st.st_uid != geteuid())
        return Failure::AnotherUsersFile(st.st_uid);
    if (error == EISDIR) return Failure::Of(Failure::Kind::kFolder);
    return Failure::System(error, Failure::Step::kRename);
}

Result<void> WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Failure::System(errno, Failure::Step::kWrite);
        text.remove_prefix(static_cast<size_t>(n));
    }
    return {};
}

// Whether what was written at `fd` reached the file: a close reports what
// NFS could not write back. A copy is closed, so that `fd` and its lock
// stay until the rename.
Result<void> Flushed(int fd) {
    const int copy = dup(fd);
    if (copy >= 0 && close(copy) == 0) return {};
    return Failure::System(errno, Failure::Step::kWrite);
}

// Why the file at `st` is not appended to; none when it is.
std::optional<Failure> WhyNotAppended(const struct stat& st) {
    if (S_ISLNK(st.st_mode)) return Failure::Of(Failure::Kind::kSymbolicLink);
    if (!S_ISREG(st.st_mode)) return Failure::Of(Failure::Kind::kNotRegularFile);
    if (st.st_uid != geteuid()) return Failure::AnotherUsersFile(st.st_uid);
    if (st.st_nlink > 1) return Failure::Of(Failure::Kind::kHardLink);
    return std::nullopt;
}

// Why what is at `path` is not appended to; none when it is, or nothing is
// there.
std::optional<Failure> WhyNotAppendedAt(const char* path) {
    struct stat st {};
    return lstat(path, &st) == 0 ? WhyNotAppended(st) : std::nullopt;
}

}  // namespace

NewNameSource SetNewNameSource(NewNameSource source) {
    return g_newNames.exchange(source ? source : RandomBits);
}

BetweenLookAndOpen SetBetweenLookAndOpen(BetweenLookAndOpen hook) {
    return g_betweenLookAndOpen.exchange(hook);
}

Result<void> ReplaceFile(const char* path, std::string_view text) {
    std::string temp;
    const Result<int> fd = CreateBeside(path, temp);
    if (!fd) return fd.failure();
    Result<void> done = ReadyToReplace(*fd, path);
    if (done) done = WriteAll(*fd, text);
    if (done) done = Flushed(*fd);
    if (done) done = RenameOver(temp, path);
    if (!done) unlink(temp.c_str());
    close(*fd);
    if (done) RemoveLeftOvers(path);
    return done;
}

Result<int> CreateReplacing(const char* path) {
    std::string temp;
    const Result<int> fd = CreateBeside(path, temp);
    if (!fd) return fd;
    Result<void> done = ReadyToReplace(*fd, path);
    if (done) done = RenameOver(temp, path);
    if (!done) {
        unlink(temp.c_str());
        close(*fd);
        return done.failure();
    }
    flock(*fd, LOCK_UN);
    RemoveLeftOvers(path);
    return fd;
}

Result<int> OpenForAppend(const char* path) {
    // Looked at first, so that nothing but a regular file of ours is opened;
    // looked at again once open, for what may have been put at the name
    // meanwhile. Without waiting: a FIFO or device put there is not waited
    // on.
    if (std::optional<Failure> failed = WhyNotAppendedAt(path)) return *failed;
    if (const BetweenLookAndOpen hook = g_betweenLookAndOpen.load()) hook(path);
    const int fd =
        open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
             kCreateMode);
    if (fd < 0) {
        const int error = errno;
        const std::optional<Failure> failed = WhyNotAppendedAt(path);
        return failed ? *failed : Failure::System(error);
    }
    struct stat st {};
    const std::optional<Failure> failed =
        fstat(fd, &st) == 0 ? WhyNotAppended(st) : Failure::System(errno);
    if (failed) {
        close(fd);
        return *failed;
    }
    return fd;
}

}  // namespace orven
