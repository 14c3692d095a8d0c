/*
 * Turns signals into lines of memory figures: InstallIfAsked stores the path and registers
 * Report_cb, which drains the descriptor it is handed and appends to that file.
 */
#include "MemoryReport.h"

#include "FileWrite.h"
#include "ModelGlWindow.h"
#include "ModelPane.h"
#include "SignalInLoop.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's runtime gives this; the compiler here ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace orven::memreport {
namespace {

std::string g_path;
bool g_installed = false;

long long BytesInUse() {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's allocator serves every block; the C library's holds none.
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = mallinfo2();
    // Large blocks that malloc maps on their own are missing from uordblks, so hblkhd adds them.
    return static_cast<long long>(m.uordblks + m.hblkhd);
#endif
}

void Report_cb(int signals, void*) {
    char buf[16];
    int asked = 0;
    // Each byte read counts as one request: 20 waiting bytes come as 16 and 4 and give 20 lines.
    for (ssize_t n; (n = read(signals, buf, sizeof buf)) > 0;) asked += static_cast<int>(n);
    const Result<int> log = OpenForAppend(g_path.c_str());
    FILE* f = log ? fdopen(*log, "a") : nullptr;
    if (!f) {
        // The reason is taken before close(), which may overwrite errno.
        const Failure why = log ? Failure::System(errno) : log.failure();
        // A failed fdopen leaves the descriptor with the caller; after success fclose closes it.
        if (log) close(*log);
        std::fprintf(stderr, "%s %s: %s\n", kLogVariable, g_path.c_str(), why.Words().c_str());
        return;
    }
    for (int i = 0; i < asked; ++i)
        std::fprintf(f, "in use %lld pictures %lld textures %d\n", BytesInUse(),
                     ModelGlWindow::KeptPictureBytes(), ModelPane::CockpitTextures());
    std::fclose(f);
}

}  // namespace

void InstallIfAsked() {
    const char* path = std::getenv(kLogVariable);
    if (!path || !*path || g_installed) return;
    g_path = path;
    // Stays false when registration fails, so a later call tries again.
    g_installed = HandleSignalsInLoop({SIGUSR1}, Report_cb) >= 0;
}

}  // namespace orven::memreport
