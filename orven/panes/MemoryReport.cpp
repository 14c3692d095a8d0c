#include "MemoryReport.h"

#include "ModelGlWindow.h"
#include "ModelPane.h"

#include <FL/Fl.H>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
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
int g_pipe[2] = {-1, -1};

void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    (void)!write(g_pipe[1], &byte, 1);
    errno = saved;
}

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
    if (!path || !*path || g_pipe[0] >= 0) return;
    if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_path = path;
    Fl::add_fd(g_pipe[0], FL_READ, Report_cb);
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &sa, nullptr);
}

}  // namespace memreport
