/* Rules of file systems that this machine's may not have, for a program a
 * test starts (preloaded) or for a test program itself (linked), in force
 * as the words of ORVEN_TEST_FS_RULES name them at each call:
 *   nfs        flock is a byte-range lock beneath: an exclusive lock needs
 *              a descriptor open for writing, a shared one a descriptor
 *              open for reading, else EBADF. A directory removed while in
 *              use (no links left) is a stale handle: stat gives ESTALE.
 *   protected  an open with O_CREAT of an existing regular file in a
 *              sticky folder that every user may write is refused with
 *              EACCES when the file is neither the caller's nor the
 *              folder owner's, as fs.protected_regular = 1 has it.
 *   seconds    file times have a second's granularity, as on some NFS
 *              servers: a stat gives no nanoseconds.
 *   replaced:NAME  another program replaces the file at NAME (as the
 *              caller spells it) while the caller takes it: right after
 *              the caller's first open by that name that succeeds, and
 *              again right after its first lock of flock(2) on the file
 *              the name names, a fresh file is renamed over the name. The
 *              fresh file holds "replaced N", N counting the replacements.
 *   gated:NAME  the caller's first open by the name NAME (as the caller
 *              spells it) waits, before it is made, until a file NAME.go
 *              stands beside it: a test acts between the caller's steps.
 *   nopidfd    the system gives no process descriptor: pidfd_open fails
 *              with ENOSYS, as on kernels before 5.3 or under a filter of
 *              system calls.
 * Where ORVEN_TEST_FS_OPENS names a file, each open by path, whatever the
 * rules, first appends that path to it, a line each: a test sees a read
 * tried even where it fails.
 * Everything else goes to the C library unchanged. */
#define _GNU_SOURCE
#undef _FORTIFY_SOURCE
#undef _FILE_OFFSET_BITS
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

static int RuleOn(const char* rule) {
    const char* rules = getenv("ORVEN_TEST_FS_RULES");
    const size_t n = strlen(rule);
    for (const char* at = rules; at && (at = strstr(at, rule)); at += n) {
        const int starts = at == rules || at[-1] == ',';
        if (starts && (at[n] == '\0' || at[n] == ',')) return 1;
    }
    return 0;
}

static void* Next(const char* name) { return dlsym(RTLD_NEXT, name); }

/* The name that the rule `word` ("replaced:", say) names, into `name`; NULL
 * when no such rule is in force. */
static const char* RuleName(const char* word, char* name, size_t size) {
    const char* rules = getenv("ORVEN_TEST_FS_RULES");
    const size_t w = strlen(word);
    for (const char* at = rules; at && (at = strstr(at, word)); at += w) {
        if (at != rules && at[-1] != ',') continue;
        const char* from = at + w;
        const size_t n = strcspn(from, ",");
        if (n == 0 || n >= size) return NULL;
        memcpy(name, from, n);
        name[n] = '\0';
        return name;
    }
    return NULL;
}

static const char* ReplacedName(void) {
    static char name[4096];
    return RuleName("replaced:", name, sizeof name);
}

static int g_gatePassed;

/* Before an open: the first by the gated rule's name waits for its gate. */
static void Gate(int dirfd, const char* path) {
    char name[4096];
    if (g_gatePassed || !RuleName("gated:", name, sizeof name) || dirfd != AT_FDCWD || !path ||
        strcmp(path, name) != 0)
        return;
    g_gatePassed = 1;
    const int saved = errno;
    char gate[4200];
    snprintf(gate, sizeof gate, "%s.go", name);
    const struct timespec step = {0, 1000000};
    while (access(gate, F_OK) != 0) nanosleep(&step, NULL);
    errno = saved;
}

/* Renames a fresh file over `name`, once for each `done` flag. */
static void Replace(const char* name, int* done) {
    static int (*realOpen)(const char*, int, ...);
    static int replacements;
    if (*done) return;
    *done = 1;
    if (!realOpen) realOpen = (int (*)(const char*, int, ...))Next("open");
    const int saved = errno;
    char fresh[4200];
    snprintf(fresh, sizeof fresh, "%s.fresh", name);
    const int fd = realOpen(fresh, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        char text[32];
        const int n = snprintf(text, sizeof text, "replaced %d\n", ++replacements);
        (void)!write(fd, text, (size_t)n);
        close(fd);
        rename(fresh, name);
    }
    errno = saved;
}

static int g_openReplaced, g_lockReplaced;

/* After an open that succeeded. */
static void Opened(int dirfd, const char* path) {
    const char* name = ReplacedName();
    if (name && dirfd == AT_FDCWD && strcmp(path, name) == 0) Replace(name, &g_openReplaced);
}

/* After a lock of flock(2) that was taken. */
static void Locked(int fd) {
    const char* name = ReplacedName();
    struct stat have, named;
    if (name && fstat(fd, &have) == 0 && stat(name, &named) == 0 && have.st_dev == named.st_dev &&
        have.st_ino == named.st_ino)
        Replace(name, &g_lockReplaced);
}

int flock(int fd, int op) {
    static int (*real)(int, int);
    if (!real) real = (int (*)(int, int))Next("flock");
    if (RuleOn("nfs") && (op & (LOCK_EX | LOCK_SH))) {
        const int flags = fcntl(fd, F_GETFL);
        const int mode = flags & O_ACCMODE;
        const int refused = (op & LOCK_EX) ? mode == O_RDONLY : mode == O_WRONLY;
        if (flags >= 0 && refused) {
            errno = EBADF;
            return -1;
        }
    }
    const int r = real(fd, op);
    if (r == 0 && (op & (LOCK_EX | LOCK_SH))) Locked(fd);
    return r;
}

long syscall(long number, ...) {
    static long (*real)(long, ...);
    if (!real) real = (long (*)(long, ...))Next("syscall");
    if (number == SYS_pidfd_open && RuleOn("nopidfd")) {
        errno = ENOSYS;
        return -1;
    }
    /* Every system call takes at most six arguments, each a register. */
    va_list args;
    va_start(args, number);
    long a[6];
    for (int i = 0; i < 6; ++i) a[i] = va_arg(args, long);
    va_end(args);
    return real(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

/* A stat's result as the nfs and seconds rules have it. */
#define STALE_OR(result, st)                                                            \
    do {                                                                                \
        const int r = (result);                                                         \
        if (r == 0 && RuleOn("nfs") && S_ISDIR((st)->st_mode) && (st)->st_nlink == 0) { \
            errno = ESTALE;                                                             \
            return -1;                                                                  \
        }                                                                               \
        if (r == 0 && RuleOn("seconds"))                                                \
            (st)->st_atim.tv_nsec = (st)->st_mtim.tv_nsec = (st)->st_ctim.tv_nsec = 0;  \
        return r;                                                                       \
    } while (0)

int stat(const char* path, struct stat* st) {
    static int (*real)(const char*, struct stat*);
    if (!real) real = (int (*)(const char*, struct stat*))Next("stat");
    STALE_OR(real(path, st), st);
}

int stat64(const char* path, struct stat64* st) {
    static int (*real)(const char*, struct stat64*);
    if (!real) real = (int (*)(const char*, struct stat64*))Next("stat64");
    STALE_OR(real(path, st), st);
}

int fstatat(int dirfd, const char* path, struct stat* st, int flags) {
    static int (*real)(int, const char*, struct stat*, int);
    if (!real) real = (int (*)(int, const char*, struct stat*, int))Next("fstatat");
    STALE_OR(real(dirfd, path, st, flags), st);
}

int fstatat64(int dirfd, const char* path, struct stat64* st, int flags) {
    static int (*real)(int, const char*, struct stat64*, int);
    if (!real) real = (int (*)(int, const char*, struct stat64*, int))Next("fstatat64");
    STALE_OR(real(dirfd, path, st, flags), st);
}

/* Whether the protected rule refuses this open. */
static int Refused(int dirfd, const char* path, int flags) {
    if (!(flags & O_CREAT) || (flags & O_EXCL) || !RuleOn("protected")) return 0;
    struct stat file, folder;
    if (fstatat(dirfd, path, &file, 0) != 0 || !S_ISREG(file.st_mode)) return 0;
    const char* slash = strrchr(path, '/');
    char parent[4096] = ".";
    if (slash) {
        const size_t n = slash == path ? 1 : (size_t)(slash - path);
        if (n >= sizeof parent) return 0;
        memcpy(parent, path, n);
        parent[n] = '\0';
    }
    if (fstatat(dirfd, parent, &folder, 0) != 0) return 0;
    return (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH) &&
           file.st_uid != folder.st_uid && file.st_uid != geteuid();
}

static mode_t ModeOf(int flags, va_list args) {
    const int made = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
    return made ? (mode_t)va_arg(args, int) : 0;
}

/* The log is opened by the system call itself, not through these opens. */
static void NoteOpen(const char* path) {
    const char* log = getenv("ORVEN_TEST_FS_OPENS");
    if (!log || !*log || !path) return;
    const int saved = errno;
    const int fd =
        (int)syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        char line[4096];
        const size_t n = strlen(path);
        if (n < sizeof line) {
            memcpy(line, path, n);
            line[n] = '\n';
            const ssize_t written = write(fd, line, n + 1);
            (void)written; /* a line lost fails the test that counts it */
        }
        close(fd);
    }
    errno = saved;
}

#define REFUSE_OR(dirfd, path, flags, call)   \
    do {                                      \
        NoteOpen(path);                       \
        Gate(dirfd, path);                    \
        if (Refused(dirfd, path, flags)) {    \
            errno = EACCES;                   \
            return -1;                        \
        }                                     \
        const int opened = call;              \
        if (opened >= 0) Opened(dirfd, path); \
        return opened;                        \
    } while (0)

#define OPEN_AT(name)                                                       \
    int name(int dirfd, const char* path, int flags, ...) {                 \
        static int (*real)(int, const char*, int, ...);                     \
        if (!real) real = (int (*)(int, const char*, int, ...))Next(#name); \
        va_list args;                                                       \
        va_start(args, flags);                                              \
        const mode_t mode = ModeOf(flags, args);                            \
        va_end(args);                                                       \
        REFUSE_OR(dirfd, path, flags, real(dirfd, path, flags, mode));      \
    }

#define OPEN(name)                                                     \
    int name(const char* path, int flags, ...) {                       \
        static int (*real)(const char*, int, ...);                     \
        if (!real) real = (int (*)(const char*, int, ...))Next(#name); \
        va_list args;                                                  \
        va_start(args, flags);                                         \
        const mode_t mode = ModeOf(flags, args);                       \
        va_end(args);                                                  \
        REFUSE_OR(AT_FDCWD, path, flags, real(path, flags, mode));     \
    }

/* The checked forms that fortified callers use take no mode. */
#define OPEN_AT_2(name)                                                \
    int name(int dirfd, const char* path, int flags) {                 \
        static int (*real)(int, const char*, int);                     \
        if (!real) real = (int (*)(int, const char*, int))Next(#name); \
        REFUSE_OR(dirfd, path, flags, real(dirfd, path, flags));       \
    }

#define OPEN_2(name)                                              \
    int name(const char* path, int flags) {                       \
        static int (*real)(const char*, int);                     \
        if (!real) real = (int (*)(const char*, int))Next(#name); \
        REFUSE_OR(AT_FDCWD, path, flags, real(path, flags));      \
    }

OPEN(open)
OPEN(open64)
OPEN_AT(openat)
OPEN_AT(openat64)
OPEN_2(__open_2)
OPEN_2(__open64_2)
OPEN_AT_2(__openat_2)
OPEN_AT_2(__openat64_2)
