// POSIX-style layer of the library: threads, counting semaphores, time of
// day, a high-resolution clock, the page size, the option scanner, the
// system-error printer, the library's diagnostics switches and its flag
// constants.
//
// Everything lives in the namespace tamsel so that these functions never
// replace the C library's functions of the same name for other code in the
// process. Their meanings are the library's own (seconds since midnight UTC,
// option-string order, -1 on failure).
#pragma once

#include <pthread.h>
#include <sys/time.h>

#include <atomic>
#include <cstdint>

// A broken internal invariant ends the process, in every build type: no
// outside input reaches one, so continuing would only hide the fault.
#define TAMSEL_ASSERT(cond) ((cond) ? (void)0 : ::tamsel::AssertFailed(#cond, __FILE__, __LINE__))

namespace tamsel {

[[noreturn]] void AssertFailed(const char* cond, const char* file, int line);

// ---------------------------------------------------------------------------
// Diagnostics shared by every file of the library.

// Library debug level; the relays set it to 0 at their start and the local
// data server raises it to the level that a client asks for.
extern std::atomic<int> DEBUG;
// Set by the relays when they get any command-line argument.
extern std::atomic<int> masterdebugflag;

// The quiet form (the console program): the library prints none of its own
// lines; only system-error reports through perror remain.
void SetQuiet(bool quiet);
bool Quiet();

// One library line on standard output (flushed), suppressed in the quiet form.
void Message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The same on standard error.
void ErrorMessage(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A failed system call: the prefix and the reason of errno through perror.
// Printed in the quiet form too.
void SysError(const char* prefix);

// ---------------------------------------------------------------------------
// Threads. Threads are created detached; the stored handle is the system's.

int pthread_create(::pthread_t* thread, const ::pthread_attr_t* attr, void* (*start_routine)(void*),
                   void* arg);
[[noreturn]] void pthread_exit(void* value);
// Kernel thread id of the caller (positive), or -1.
int pthread_self();

// ---------------------------------------------------------------------------
// Counting semaphores with a maximum count: a post past the maximum is a
// broken invariant and ends the process.

constexpr unsigned XSEM_MAX = 2;
struct xsem_t;

int xsem_init(xsem_t** s, int zero, unsigned val);
int xsem_destroy(xsem_t** s);
int xsem_post(xsem_t** s);
int xsem_wait(xsem_t** s);

// ---------------------------------------------------------------------------
// Time and system facts.

typedef uint64_t hrtime_t;

// Time of the current day in UTC: tv_sec is seconds since midnight, tv_usec
// milliseconds x 1000. tz, when given, gets the local zone's offset.
int gettimeofday(struct ::timeval* t, struct ::timezone* tz);
// Nanoseconds of a monotonic clock.
hrtime_t gethrtime();
int getpagesize();

// ---------------------------------------------------------------------------
// Option scanner: returns the letters of selectors in their order there, each
// one that stands anywhere among the arguments, then -1 (and starts again).

extern char* optarg;
int getopt(int argc, char* const argv[], const char* selectors);

// Prints the text of the last system error when masterdebugflag is set.
void DisplayError();

// ---------------------------------------------------------------------------
// The library's own flag constants; the layer translates them to the
// system's values.

constexpr int LIB_O_RDONLY = 0;
constexpr int LIB_O_WRONLY = 1;
constexpr int LIB_O_RDWR = 2;
constexpr int LIB_O_CREAT = 0x100;
constexpr int LIB_O_TRUNC = 0x200;
constexpr int LIB_O_EXCL = 0x400;
constexpr int LIB_PROT_READ = 8;
constexpr int LIB_PROT_WRITE = 0x10;
constexpr int LIB_MAP_SHARED = 8;

int SystemOpenFlags(int libflags);  // O_* of <fcntl.h>, with O_CLOEXEC
int SystemProt(int libprot);  // PROT_* of <sys/mman.h>
int SystemMapFlags(int libshared);  // MAP_SHARED, or -1 for another value

}  // namespace tamsel
