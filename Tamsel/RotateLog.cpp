// Numbered log-file rotation (see TamselUtil.h).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "FileWrite.h"
#include "TamselUtil.h"
#include "win.h"

namespace {

// The suffix is appended to the whole name: "a.log" with 2 gives "a.log.2".
std::string Numbered(const char* filename, int k) {
    return std::string(filename) + "." + std::to_string(k);
}

// Anything at the name counts, a dangling link too; lstat checks it without
// opening it.
bool Exists(const std::string& name) {
    struct stat st {};
    return lstat(name.c_str(), &st) == 0;
}

// The target is removed first; it is often absent, so that result is not checked and success rests
// on the rename alone.
bool Move(const std::string& from, const std::string& to) {
    std::remove(to.c_str());
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    tamsel::Message("RotateLog: ERROR: rename(%s %s): %s\n", from.c_str(), to.c_str(),
                    std::strerror(errno));
    return false;
}

}  // namespace

FILE* RotateLog(const char* filename, int max_ext) {
    if (!filename) {
        tamsel::Message("RotateLog: ERROR: Called with NULL parameter\n");
        return nullptr;
    }
    if (max_ext < 0) {
        tamsel::Message("RotateLog: ERROR: %s: Invalid max_ext: %d\n", filename, max_ext);
        return nullptr;
    }
    // The existing chain: the log itself, then .1, .2, ... up to the first gap.
    int n = 0;
    while (n <= max_ext && Exists(n == 0 ? std::string(filename) : Numbered(filename, n))) ++n;
    // With max_ext 3 and the log, .1, .2 and .3 all present, n reaches 4 and is cut to 3, so the
    // old .3 is replaced. With max_ext 0 nothing is moved.
    if (n > max_ext) n = max_ext;

    // Going from the highest number down frees each target before it is needed; upwards, .1 would
    // overwrite .2 before .2 had moved.
    for (int k = n; k >= 2; --k)
        if (!Move(Numbered(filename, k - 1), Numbered(filename, k))) return nullptr;
    if (n >= 1 && !Move(filename, Numbered(filename, 1))) return nullptr;

    const orven::Result<int> fd = orven::CreateReplacing(filename);
    FILE* f = fd ? fdopen(*fd, "w") : nullptr;
    if (f == nullptr) {
        // errno is saved before close, which could change it. After a successful fdopen the stream
        // owns the descriptor, and the caller's fclose releases both.
        const orven::Failure why = fd ? orven::Failure::System(errno) : fd.failure();
        if (fd) close(*fd);
        tamsel::Message("RotateLog: ERROR: %s: %s\n", filename, why.Words().c_str());
    }
    return f;
}
