/*
 * Opens a file by path and checks the open descriptor, not the name, so the file checked is the
 * one read; the reader takes the reported size only as a first guess and stops at end of file or
 * just past the cap.
 */
#include "RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

namespace orven {

Result<int> OpenRegularFile(const char* path, size_t* size, struct stat* file) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would wait; the flag is cleared again
    // once the file proves regular.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Failure::System(errno);
    struct stat st {};
    std::optional<Failure> failed;
    if (fstat(fd, &st) != 0)
        failed = Failure::System(errno);
    else if (!S_ISREG(st.st_mode))
        failed = Failure::Of(Failure::Kind::kNotRegularFile);
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        failed = Failure::System(errno);
    if (failed) {
        close(fd);
        return *failed;
    }
    if (size) *size = static_cast<size_t>(st.st_size);
    if (file) *file = st;
    return fd;
}

Result<std::string> ReadRegularFile(const char* path, size_t cap, bool* over, struct stat* file) {
    if (over) *over = false;
    size_t size = 0;
    const Result<int> opened = OpenRegularFile(path, &size, file);
    if (!opened) return opened.failure();
    const int fd = *opened;
    std::string text;
    int failed = 0;
    // One byte past the cap tells a longer file; the buffer starts at the
    // file's size and grows only for a file that grows meanwhile.
    text.resize(std::min(size, cap) + 1);
    size_t got = 0;
    for (;;) {
        // With cap 10 and a reported size of 3, a growing file takes the buffer through 4, 8 and
        // 11 bytes; 11 full bytes end the loop.
        if (got == text.size()) {
            if (text.size() > cap) break;
            text.resize(std::min(cap + 1, text.size() * 2));
        }
        const ssize_t n = read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = errno;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    close(fd);
    // A failed read discards the bytes already gathered.
    if (failed) return Failure::System(failed);
    if (text.size() > cap) {
        text.resize(cap);
        if (over) *over = true;
    }
    return text;
}

}  // namespace orven
