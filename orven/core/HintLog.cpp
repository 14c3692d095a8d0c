#include "HintLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace hintlog {
namespace {

std::mutex g_mutex;

const std::string& Path() {
    static const std::string path = [] {
        const char* p = std::getenv(kLogVariable);
        return std::string(p ? p : "");
    }();
    return path;
}

}  // namespace

void Line(const char* format, ...) {
    const std::string& path = Path();
    if (path.empty()) return;
    char text[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text - 1, format, args);
    va_end(args);
    if (n < 0) return;
    const size_t len = std::min(static_cast<size_t>(n), sizeof text - 2);
    text[len] = '\n';
    std::lock_guard<std::mutex> lock(g_mutex);
    // Appends to a regular file only: a link, FIFO or device planted at the
    // name is never written through or waited on.
    const int fd = open(path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        const ssize_t written = write(fd, text, len + 1);
        (void)written;
    }
    close(fd);
}

}  // namespace hintlog
