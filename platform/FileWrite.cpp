#include "FileWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "RegularFile.h"

namespace orven {

namespace {

constexpr mode_t kCreateMode = 0666;  // less the umask, as fopen creates

// A name in the folder of `path` that nothing holds yet, with the file made
// there (O_EXCL never follows or opens what is at a name); -1 when none can
// be made, `why` then saying why.
int CreateBeside(const std::string& path, std::string& temp, std::string& why) {
    std::random_device random;
    for (int tries = 0; tries < 16; ++tries) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".new%08x%08x", random(), random());
        temp = path + suffix;
        const int fd =
            open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                 kCreateMode);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    why = std::string("cannot create a file beside it: ") + std::strerror(errno);
    return -1;
}

// Renames `temp` over `path`; the reason when it cannot. In a sticky folder
// only the owner of a file may replace it.
bool RenameOver(const std::string& temp, const char* path, std::string& why) {
    if (std::rename(temp.c_str(), path) == 0) return true;
    const int error = errno;
    struct stat st {};
    if ((error == EPERM || error == EACCES) && lstat(path, &st) == 0 && st.st_uid != geteuid())
        why = "another user's file (uid " + std::to_string(st.st_uid) +
              ") is at the name and this folder lets only its owner replace it";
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

// What is wrong with the name at `path`, an open of it having failed with
// `error`: a link or other file kept from being followed or opened, or the
// open's own failure.
std::string WhyNotOpened(const char* path, int error) {
    struct stat st {};
    if (lstat(path, &st) != 0 || S_ISREG(st.st_mode)) return std::strerror(error);
    return S_ISLNK(st.st_mode) ? kSymbolicLink : kNotRegularFile;
}

}  // namespace

bool ReplaceFile(const char* path, std::string_view text, std::string* why) {
    std::string temp, failed;
    const int fd = CreateBeside(path, temp, failed);
    bool done = fd >= 0 && WriteAll(fd, text, failed);
    if (fd >= 0 && close(fd) != 0 && done) {
        failed = std::string("cannot write: ") + std::strerror(errno);
        done = false;
    }
    done = done && RenameOver(temp, path, failed);
    if (fd >= 0 && !done) unlink(temp.c_str());
    if (!done && why) *why = failed;
    return done;
}

int CreateReplacing(const char* path, std::string* why) {
    std::string temp, failed;
    int fd = CreateBeside(path, temp, failed);
    if (fd >= 0 && !RenameOver(temp, path, failed)) {
        unlink(temp.c_str());
        close(fd);
        fd = -1;
    }
    if (fd < 0 && why) *why = failed;
    return fd;
}

int OpenForAppend(const char* path, std::string* why) {
    // Without waiting: a FIFO or device at the name is refused below, never
    // waited on.
    int fd =
        open(path, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
             kCreateMode);
    std::string failed;
    struct stat st {};
    if (fd < 0)
        failed = WhyNotOpened(path, errno);
    else if (fstat(fd, &st) != 0)
        failed = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        failed = kNotRegularFile;
    if (fd >= 0 && !failed.empty()) {
        close(fd);
        fd = -1;
    }
    if (fd < 0 && why) *why = failed;
    return fd;
}

}  // namespace orven
