// Printing of the segment code, kept in one file so that it can move onto the
// library's shared message mechanism without touching its callers.
#include "ShmPrint.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace tamsel::shmprint {
namespace {
int  g_level = 6;
bool g_master = false;
bool g_quiet = false;

void Print(FILE* out, const char* fmt, va_list ap) {
    vfprintf(out, fmt, ap);
    fflush(out);
}
}  // namespace

int  Level() { return g_level; }
bool Master() { return g_master; }
bool Quiet() { return g_quiet; }
void SetQuiet(bool quiet) { g_quiet = quiet; }

void Line(const char* fmt, ...) {
    if (g_quiet) return;
    va_list ap;
    va_start(ap, fmt);
    Print(stdout, fmt, ap);
    va_end(ap);
}

void ErrLine(const char* fmt, ...) {
    if (g_quiet) return;
    va_list ap;
    va_start(ap, fmt);
    Print(stderr, fmt, ap);
    va_end(ap);
}

void Trace(int above, bool needMaster, const char* fmt, ...) {
    if (g_quiet || g_level <= above || (needMaster && !g_master)) return;
    va_list ap;
    va_start(ap, fmt);
    Print(stdout, fmt, ap);
    va_end(ap);
}

void SysErr(int above, const char* prefix) {
    if (g_level > above) perror(prefix);
}

void ShowLastError() {
    int err = errno;
    if (g_quiet || !g_master) return;
    printf("%s\n", strerror(err));
    fflush(stdout);
}

}  // namespace tamsel::shmprint
