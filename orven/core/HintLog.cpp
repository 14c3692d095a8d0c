/*
 * Formats each event in a stack buffer, then, under one mutex, appends it to a file opened and
 * closed for that line alone.
 */
#include "HintLog.h"

#include "FileWrite.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>

namespace orven::hintlog {
namespace {

std::mutex g_mutex;

// Reads the variable once, at the first call; unset and empty both give an empty path, which turns
// Line off.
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
    // vsnprintf returns the untruncated length: for 300 characters it stores 254, so len is capped
    // at 254 and the line end replaces the terminating null.
    const size_t len = std::min(static_cast<size_t>(n), sizeof text - 2);
    text[len] = '\n';
    // Also guards said below.
    std::lock_guard<std::mutex> lock(g_mutex);
    const Result<int> fd = OpenForAppend(path.c_str());
    if (!fd) {
        // Once: a log refused at one event is refused at each of them.
        static bool said = false;
        if (!said)
            std::fprintf(stderr, "%s %s: %s\n", kLogVariable, path.c_str(),
                         fd.failure().Words().c_str());
        said = true;
        return;
    }
    const ssize_t written = write(*fd, text, len + 1);
    (void)written;
    close(*fd);
}

}  // namespace orven::hintlog
