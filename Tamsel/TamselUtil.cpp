// Small utilities (see TamselUtil.h).
#include "TamselUtil.h"

#include "FileWrite.h"
#include "RegularFile.h"

#include <fenv.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "win.h"

void SToU(char* s) {
    if (!s) return;
    for (; *s; ++s) *s = static_cast<char>(std::toupper(static_cast<unsigned char>(*s)));
}

void CToU(char* s) {
    if (!s) return;
    for (; *s; ++s)
        if (*s == ':') *s = '_';
}

void nsec_sleep(int nanoseconds) {
    const long long ms = (static_cast<long long>(nanoseconds) + 500000) / 1000000;
    if (ms <= 0) {
        sched_yield();
        return;
    }
    struct timespec req;
    req.tv_sec = static_cast<time_t>(ms / 1000);
    req.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    while (nanosleep(&req, &req) == -1 && errno == EINTR) {}
}

void SleepSeconds(int seconds) {
    for (int i = 0; i < seconds; ++i) nsec_sleep(1000000000);
}

char* GetEffectiveUserName(char* s) {
    if (!s) return s;
    // From the user data base, not the terminal: the relays run without one.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (size <= 0) size = 16384;
    std::vector<char> buf(static_cast<size_t>(size));
    struct passwd pw, *result = nullptr;
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
        result->pw_name) {
        std::strncpy(s, result->pw_name, USER_NAME_SIZE - 1);
        s[USER_NAME_SIZE - 1] = '\0';
    }
    return s;
}

// ---------------------------------------------------------------------------
// Floating-point traps

namespace {

std::atomic<void (*)(int)> fpe_handler{nullptr};

// Calls the installed handler. When it returns from a floating-point trap, the
// traps are masked in the interrupted context, so the faulting instruction
// runs once more and gives its masked result instead of trapping for ever.
// An integer division fault cannot be completed that way: the default action
// is restored and ends the process when the instruction runs again.
void FpeWrapper(int sig, siginfo_t* info, void* context) {
    void (*h)(int) = fpe_handler.load();
    if (h) h(sig);
    if (!info || info->si_code <= 0) return;  // sent by a process: nothing re-runs
    if (info->si_code != FPE_INTDIV && info->si_code != FPE_INTOVF) {
#if defined(__x86_64__)
        ucontext_t* uc = static_cast<ucontext_t*>(context);
        if (uc && uc->uc_mcontext.fpregs) {
            uc->uc_mcontext.fpregs->mxcsr |= 0x1f80;  // SSE: every exception masked
            uc->uc_mcontext.fpregs->cwd |= 0x3f;  // x87: every exception masked
            uc->uc_mcontext.fpregs->swd &= ~0x80ff;  // x87: nothing pending
            return;
        }
#else
        (void)context;
#endif
    }
    signal(SIGFPE, SIG_DFL);
}

void UnmaskTraps() {
    fedisableexcept(FE_INVALID);
    feenableexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INEXACT);
#if defined(__x86_64__) || defined(__i386__)
    // The denormal-operand trap has no <fenv.h> name: bit 8 of MXCSR and bit 1
    // of the x87 control word.
    _mm_setcsr(_mm_getcsr() & ~0x100u);
    unsigned short cw;
    __asm__ volatile("fnstcw %0" : "=m"(cw));
    cw = static_cast<unsigned short>(cw & ~0x2u);
    __asm__ volatile("fldcw %0" : : "m"(cw));
#endif
}

}  // namespace

int SetupSigHandler(int sig, void (*handler)(int)) {
    TAMSEL_ASSERT(sig == SIGFPE);
    feclearexcept(FE_ALL_EXCEPT);
    fpe_handler.store(handler);
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = FpeWrapper;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGFPE, &sa, nullptr);
    UnmaskTraps();
    return 0;
}

// ---------------------------------------------------------------------------
// Model host token

namespace {
bool HostChar(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}
bool Space(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
}  // namespace

void WriteRelayState(const char* file, const char* token) {
    if (const orven::Result<void> written = orven::ReplaceFile(file, token); !written) {
        tamsel::SayEnd<tamsel::RelayEnd::kStateFileUnwritable>(file, file,
                                                               written.failure().Words());
        (void)std::getchar();
        std::exit(tamsel::EndStatus(tamsel::RelayEnd::kStateFileUnwritable));
    }
}

int ReadModelHostToken(char* host, size_t hostsize, const char* path,
                       std::optional<orven::Failure>* why) {
    if (host && hostsize > 0) host[0] = '\0';
    if (!path) return -1;
    const orven::Result<int> fd = orven::OpenRegularFile(path);
    FILE* f = fd ? fdopen(*fd, "r") : nullptr;
    if (!f) {
        if (why) *why = fd ? orven::Failure::System(errno) : fd.failure();
        if (fd) close(*fd);
        return -1;
    }
    if (!host || hostsize == 0) {
        std::fclose(f);
        return 0;
    }
    size_t limit = static_cast<size_t>(MODEL_HOST_TOKEN_MAX);
    if (hostsize - 1 < limit) limit = hostsize - 1;
    int c;
    while ((c = std::fgetc(f)) != EOF && Space(c)) {}
    size_t n = 0;
    bool valid = c != EOF;
    // Read the token to its end, but store no more than the limit.
    for (; c != EOF && !Space(c); c = std::fgetc(f)) {
        if (!HostChar(c) || n >= limit) {
            valid = false;
            break;
        }
        host[n++] = static_cast<char>(c);
    }
    std::fclose(f);
    host[valid ? n : 0] = '\0';
    return valid ? 1 : 0;
}

std::optional<HostTokenEnd> ModelHostTokenEnd(int result,
                                              const std::optional<orven::Failure>& why) {
    using tamsel::RelayEnd;
    if (result < 0)
        return HostTokenEnd{RelayEnd::kNoAddressFile,
                            tamsel::EndLine<RelayEnd::kNoAddressFile>(
                                MODEL_SERVER_ADDRESS_FILE, why ? why->Words() : std::string())};
    if (result == 0)
        return HostTokenEnd{RelayEnd::kNoHostToken, tamsel::EndLine<RelayEnd::kNoHostToken>()};
    return std::nullopt;
}
