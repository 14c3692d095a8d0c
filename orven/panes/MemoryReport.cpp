#include "MemoryReport.h"

#include "ModelGlWindow.h"
#include "ModelPane.h"
#include "SignalInLoop.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <string>
#include <unistd.h>

#ifdef __SANITIZE_ADDRESS__
// The sanitizer's runtime gives this; the compiler here ships no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace memreport {
namespace {

std::string g_path;
bool g_installed = false;

long long BytesInUse() {
#ifdef __SANITIZE_ADDRESS__
    // The sanitizer's allocator serves every block; the C library's holds none.
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = mallinfo2();
    return static_cast<long long>(m.uordblks + m.hblkhd);
#endif
}

void Report_cb(int fd, void*) {
    char buf[16];
    int asked = 0;
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) asked += static_cast<int>(n);
    FILE* f = std::fopen(g_path.c_str(), "a");
    if (!f) return;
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
    g_installed = HandleSignalsInLoop({SIGUSR1}, Report_cb) >= 0;
}

}  // namespace memreport
