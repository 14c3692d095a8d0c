#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orven {

int OpenRegularFile(const char* path, std::string* why, size_t* size) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return -1;
    }
    struct stat st {};
    const char* failed = nullptr;
    if (fstat(fd, &st) != 0)
        failed = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        failed = kNotRegularFile;
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        failed = std::strerror(errno);
    if (failed) {
        close(fd);
        if (why) *why = failed;
        return -1;
    }
    if (size) *size = static_cast<size_t>(st.st_size);
    return fd;
}

std::optional<std::string> ReadRegularFile(const char* path, size_t cap, bool* over,
                                           std::string* why) {
    if (over) *over = false;
    size_t size = 0;
    const int fd = OpenRegularFile(path, why, &size);
    if (fd < 0) return std::nullopt;
    std::string text;
    const char* failed = nullptr;
    // One byte past the cap tells a longer file; the buffer starts at the
    // file's size and grows only for a file that grows meanwhile.
    text.resize(std::min(size, cap) + 1);
    size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            if (text.size() > cap) break;
            text.resize(std::min(cap + 1, text.size() * 2));
        }
        const ssize_t n = read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = std::strerror(errno);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    close(fd);
    if (failed) {
        if (why) *why = failed;
        return std::nullopt;
    }
    if (text.size() > cap) {
        text.resize(cap);
        if (over) *over = true;
    }
    return text;
}

}  // namespace orven
