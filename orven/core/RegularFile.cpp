/*
 * Reads a regular file into a string of at most cap bytes; a failure gives nullopt, with its
 * reason in words.
 */
#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::optional<std::string> ReadRegularFile(const char* path, size_t cap, bool* over,
                                           std::string* why) {
    if (over) *over = false;
    // Without O_NONBLOCK, opening a FIFO that has no writer would block here, before fstat can
    // turn it down.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = std::strerror(errno);
        return std::nullopt;
    }
    std::string text;
    struct stat st {};
    const char* failed = nullptr;
    if (fstat(fd, &st) != 0) {
        failed = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        failed = kNotRegularFile;
    } else {
        // One byte past the cap tells a longer file.
        text.resize(cap + 1);
        size_t got = 0;
        while (got < text.size()) {
            const ssize_t n = read(fd, text.data() + got, text.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = std::strerror(errno);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        text.resize(got);
    }
    close(fd);
    if (failed) {
        if (why) *why = failed;
        return std::nullopt;
    }
    // With a cap of 10, a 10-byte file comes back whole; a longer one fills all 11 bytes, is cut
    // to 10 and sets over.
    if (text.size() > cap) {
        text.resize(cap);
        if (over) *over = true;
    }
    return text;
}
