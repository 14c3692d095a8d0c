// POSIX-style layer of the library on Linux (see win.h).
#include "win.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

namespace tamsel {

void AssertFailed(const char* cond, const char* file, int line) {
    // Printed straight to stderr rather than through ErrorMessage, so the reason for the abort
    // also appears in the quiet form.
    std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", cond, file, line);
    std::fflush(stderr);
    std::abort();
}

// ---------------------------------------------------------------------------
// Diagnostics

std::atomic<int> DEBUG{6};
std::atomic<int> masterdebugflag{0};

namespace {
std::atomic<bool> quiet{false};

void VPrint(FILE* to, const char* fmt, va_list ap) {
    // The quiet switch is tested here alone, for Message and ErrorMessage both.
    if (quiet.load(std::memory_order_relaxed)) return;
    std::vfprintf(to, fmt, ap);
    std::fflush(to);
}
}  // namespace

void SetQuiet(bool q) { quiet.store(q); }
bool Quiet() { return quiet.load(); }

void Message(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    VPrint(stdout, fmt, ap);
    va_end(ap);
}

void ErrorMessage(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    VPrint(stderr, fmt, ap);
    va_end(ap);
}

void SysError(const char* prefix) {
    std::fflush(stdout);  // keep the order of the two streams on one terminal
    std::perror(prefix);
}

// ---------------------------------------------------------------------------
// Threads

int pthread_create(::pthread_t* thread, const ::pthread_attr_t*, void* (*start_routine)(void*),
                   void* arg) {
    // Cleared first, so that after any failure the caller finds 0 in the handle.
    if (thread) *thread = 0;
    ::pthread_attr_t attr;
    if (::pthread_attr_init(&attr) != 0) return -1;
    ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    ::pthread_t h = 0;
    const int rc = ::pthread_create(&h, &attr, start_routine, arg);
    ::pthread_attr_destroy(&attr);
    if (rc != 0) {
        // The system's pthread_create returns its error number; copying it to errno lets SysError
        // report the reason.
        errno = rc;
        return -1;
    }
    // The new thread may already be running, or finished, before this store, so start_routine must
    // not count on finding its own handle here.
    if (thread) *thread = h;
    return 0;
}

void pthread_exit(void* value) { ::pthread_exit(value); }

int pthread_self() {
    const long id = ::syscall(SYS_gettid);
    return id > 0 ? static_cast<int>(id) : -1;
}

// ---------------------------------------------------------------------------
// Semaphores

struct xsem_t {
    std::mutex m;
    std::condition_variable cv;
    unsigned count = 0;
};

// The semaphore lives on the heap and belongs to the caller until xsem_destroy; the second
// argument is ignored.
int xsem_init(xsem_t** s, int, unsigned val) {
    TAMSEL_ASSERT(s != NULL);
    TAMSEL_ASSERT(val <= XSEM_MAX);
    xsem_t* p = new (std::nothrow) xsem_t;
    TAMSEL_ASSERT(p != NULL);
    p->count = val;
    *s = p;
    return 0;
}

// A null handle is accepted. *s keeps its old value, so the caller must not use or destroy it
// again.
int xsem_destroy(xsem_t** s) {
    if (s && *s) delete *s;
    return 0;
}

int xsem_post(xsem_t** s) {
    TAMSEL_ASSERT((s != NULL) && (*s != NULL));
    xsem_t* p = *s;
    {
        std::lock_guard<std::mutex> lock(p->m);
        // With a maximum of 2, two posts on a fresh zero count pass, and a third without a wait
        // between ends the process.
        TAMSEL_ASSERT(p->count < XSEM_MAX);
        ++p->count;
    }
    p->cv.notify_one();
    return 0;
}

int xsem_wait(xsem_t** s) {
    TAMSEL_ASSERT((s != NULL) && (*s != NULL));
    xsem_t* p = *s;
    std::unique_lock<std::mutex> lock(p->m);
    // The predicate covers both spurious wake-ups and a post that came before the wait: a positive
    // count returns without sleeping.
    p->cv.wait(lock, [p] { return p->count > 0; });
    --p->count;
    return 0;
}

// ---------------------------------------------------------------------------
// Time and system facts

int gettimeofday(struct ::timeval* t, struct ::timezone* tz) {
    TAMSEL_ASSERT(t != NULL);
    struct timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    // 90061 s becomes 3661, that is 01:01:01. The value drops to 0 at midnight, so a difference
    // taken across it is negative.
    t->tv_sec = ts.tv_sec % 86400;
    t->tv_usec = (ts.tv_nsec / 1000000) * 1000;
    if (tz) {
        ::tzset();
        // Rounded to the nearest minute on both sides of UTC (adding 30 s before
        // a division that truncates toward zero would be a minute off east of it).
        const long west = ::timezone;
        tz->tz_minuteswest = static_cast<int>(west >= 0 ? (west + 30) / 60 : (west - 30) / 60);
        // Nonzero means that the zone has daylight saving rules, not that they apply now.
        tz->tz_dsttime = ::daylight;
    }
    return 0;
}

hrtime_t gethrtime() {
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened before the multiplication, so the product is computed in 64 bits.
    return static_cast<hrtime_t>(ts.tv_sec) * 1000000000u + static_cast<hrtime_t>(ts.tv_nsec);
}

int getpagesize() {
    static unsigned g_pagesize = 0;
    if (g_pagesize == 0) g_pagesize = static_cast<unsigned>(::sysconf(_SC_PAGESIZE));
    return static_cast<int>(g_pagesize);
}

// ---------------------------------------------------------------------------
// Option scanner

char* optarg = NULL;

// The position j persists between calls, so one scan must keep the same selectors until -1. With
// "p:v" and the arguments -v -p 80, the calls return 'p' with optarg "80", then 'v' with optarg
// NULL, then -1.
int getopt(int argc, char* const argv[], const char* selectors) {
    static int j = -1;
    if (argc < 2 || selectors == NULL || argv == NULL) return -1;
    if (j < 0) j = 0;
    for (;;) {
        const char letter = selectors[j];
        if (letter == '\0') {
            j = -1;
            return -1;
        }
        int found = 0;
        for (int a = 1; a < argc; ++a) {
            const char* arg = argv[a];
            // Only the first letter after the dash counts, so -port matches 'p'; of repeated
            // options the first wins.
            if (arg && arg[0] == '-' && arg[1] == letter) {
                found = a;
                break;
            }
        }
        const bool takes_value = selectors[j + 1] == ':';
        // Advanced before the test of found; otherwise an absent option would loop forever.
        j += takes_value ? 2 : 1;
        if (!found) continue;
        optarg = NULL;
        // A following argument that starts with '-' is taken as another option, so -p -5 leaves
        // optarg NULL.
        if (takes_value && found + 1 < argc && argv[found + 1] && argv[found + 1][0] != '-')
            optarg = argv[found + 1];
        return static_cast<unsigned char>(letter);
    }
}

void DisplayError() {
    char buf[256];
    // The GNU strerror_r may return a fixed string and leave buf untouched, so only the returned
    // pointer is used.
    const char* text = ::strerror_r(errno, buf, sizeof buf);
    if (masterdebugflag) Message("%s\n", text);
}

// ---------------------------------------------------------------------------
// Flag translation

int SystemOpenFlags(int libflags) {
    int f = O_CLOEXEC;
    // The access mode is a number in the low two bits, not separate flags: 0x302 gives 2,
    // read-write, plus create and truncate.
    switch (libflags & 3) {
        case LIB_O_WRONLY: f |= O_WRONLY; break;
        case LIB_O_RDWR: f |= O_RDWR; break;
        default: f |= O_RDONLY; break;
    }
    if (libflags & LIB_O_CREAT) f |= O_CREAT;
    if (libflags & LIB_O_TRUNC) f |= O_TRUNC;
    if (libflags & LIB_O_EXCL) f |= O_EXCL;
    return f;
}

// Read access is granted whatever libprot holds; only the write bit is examined.
int SystemProt(int libprot) { return PROT_READ | ((libprot & LIB_PROT_WRITE) ? PROT_WRITE : 0); }

int SystemMapFlags(int libshared) { return libshared == LIB_MAP_SHARED ? MAP_SHARED : -1; }

}  // namespace tamsel
