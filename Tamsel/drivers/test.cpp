// TamselTest: the library's self-check. Calls functions of each library file
// in a fixed order and prints, per file, a banner and one line per check: 1
// where the call behaved as expected, 0 where it did not. With any argument it
// instead creates segment "6666" and holds it for 60 s, for the cross-process
// open of a later run.
#include <fenv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Tamsel.h"

namespace {

// Written by the signal handler and read back by SignalTools. sig_atomic_t makes the store
// indivisible, and volatile forces a real read after the division.
volatile sig_atomic_t fpe = 0;

// Resets the floating-point unit to its default state (every trap masked);
// the library's wrapper masks the traps of the interrupted code as well.
void fpehandler(int) {
    fpe = 1;
    // Floating-point status and masks return to the default here. With the trap still unmasked in
    // the interrupted code, returning would run the same division again and raise the signal
    // again.
    fesetenv(FE_DFL_ENV);
}

void Banner(const char* section) { std::printf("---------------------------%s\n", section); }

// The deliberate fault: 1.0 / 0.0 traps, and the (infinite) quotient's
// truncation to int is the point of the check, not an accident, so the
// sanitizer build's float-cast check is switched off for this one function.
__attribute__((no_sanitize("float-cast-overflow"))) int DivideByZero(volatile float& fi) {
    // With fi = 1.0 this is 3 - 1 - 2 = 0. Each read of the volatile fi happens at run time, so
    // the compiler cannot fold the division away.
    const double zero = fi * 3.0 - fi - (fi + fi);
    return static_cast<int>(fi / zero);
}

// A segment name the segment layer may overwrite (its first character
// becomes the file mark).
struct SegmentName {
    // Copies at most 15 characters and a zero byte, giving the segment layer a writable array
    // instead of a string literal.
    explicit SegmentName(const char* text) { std::snprintf(name, sizeof name, "%s", text); }
    char name[16];
};

void Bswap() {
    Banner("bswap");
    double d = 255.5;
    std::printf("%lf byte-reversed ", d);
    bswap_double(&d);
    std::printf("%le\n", d);
    // 255.5 is stored as 0x406FF00000000000. Reversed, that is 0x0000000000F06F40, a denormal of
    // about 7.785e-317, hence the narrow upper bound.
    std::printf("bswap_double %d\n", d > 0 && d < 7.786e-317);
    int i = 0x12345678;
    bswap_int(&i);
    std::printf("bswap_int %d\n", i == 0x78563412);
}

// Both strings are changed in place, so the caller must pass writable arrays. The null calls only
// have to return; a crash there would end the whole run.
void StringTools(char* s, char* t) {
    Banner("StringTools");
    SToU(nullptr);
    CToU(nullptr);
    SToU(s);
    std::printf("SToU %d\n", std::strcmp(s, "HAPPY") == 0);
    CToU(t);
    std::printf("CToU %d\n", std::strcmp(t, "__gh_ijk_") == 0);
}

void TimingTools() {
    Banner("TimingTools");
    timeval before{}, after{};
    tamsel::gettimeofday(&before, nullptr);
    nsec_sleep(10000000);
    tamsel::gettimeofday(&after, nullptr);
    // Seconds are compared first because the microseconds restart: from 10.995 s to 11.005 s
    // tv_usec falls although time has advanced. The check shows only that the clock moved on, not
    // that the full 10 ms passed.
    const bool later = after.tv_sec > before.tv_sec ||
                       (after.tv_sec == before.tv_sec && after.tv_usec > before.tv_usec);
    std::printf("nsec_sleep 10ms=%d\n", later);
}

void UseridTools(char* name) {
    Banner("UseridTools");
    std::printf("GetEffectiveUserName=%s\n", GetEffectiveUserName(name));
}

// The live file and its five numbered predecessors. Names that do not exist make remove fail,
// which is ignored.
void RemoveLogFamily() {
    for (const char* f : {"foo", "foo.1", "foo.2", "foo.3", "foo.4", "foo.5"}) std::remove(f);
}

void RotateLogs(char* s) {
    Banner("RotateLog");
    std::printf("null test %d\n", RotateLog(nullptr, 0) == nullptr);
    std::printf("minus one test %d\n", RotateLog("foo", -1) == nullptr);
    FILE* f = RotateLog("foo", 0);
    std::printf("zero test %d ", f != nullptr);
    if (f != nullptr) {
        // StringTools has already run, so s holds "HAPPY" and the file receives "HAP". The file
        // must be closed before it is reopened, or the three bytes could still sit in the stdio
        // buffer and the size would read 0.
        std::printf("%d ", std::fwrite(s, 1, 3, f) == 3);
        std::fclose(f);
        f = std::fopen("foo", "r");
        std::printf("%d ", f != nullptr);
        if (f != nullptr) {
            struct stat st {};
            const bool three = fstat(fileno(f), &st) == 0 && st.st_size == 3;
            std::fclose(f);
            std::printf("%d", three);
        }
    }
    std::printf("\n");

    std::printf("rotate five files test ");
    // Clears what the zero test and earlier runs left, so that a numbered file found below was
    // made by this loop.
    RemoveLogFamily();
    // Ten rotations are twice the limit of five, so the rotation is also exercised after all the
    // numbered names are in use.
    for (int i = 0; i < 10; ++i) {
        f = RotateLog("foo", 5);
        std::printf("%d ", f != nullptr);
        if (f != nullptr) std::fclose(f);
    }
    // Reuses the caller's buffer as a file name: "foo.1" and its zero byte take exactly the six
    // bytes of s. Index 4 is the digit, stepped from '1' to '5'. The text "HAPPY" is lost from
    // here on.
    std::strcpy(s, "foo.1");
    for (char n = '1'; n <= '5'; ++n) {
        s[4] = n;
        f = std::fopen(s, "r");
        std::printf("r%d ", f != nullptr);
        if (f != nullptr) std::fclose(f);
    }
    std::printf("\n");
    RemoveLogFamily();
}

void SignalTools(volatile float& fi) {
    Banner("SignalTools");
    // The flag is cleared and the handler installed before the division. The default environment
    // masks division by zero, so printing 1 also depends on that trap being enabled when the
    // division runs.
    fpe = 0;
    SetupSigHandler(SIGFPE, fpehandler);
    volatile int quotient = DivideByZero(fi);  // kept, so the division runs
    (void)quotient;
    // Whether or not the trap fired, later arithmetic runs with the traps
    // masked.
    fesetenv(FE_DFL_ENV);
    std::printf("SetupSigHandler = %d\n", fpe == 1);
}

void QrxifTools() {
    Banner("QRXIFTools");
    static QRXIF_Msg msg;
    QRXIFSwap(nullptr, QRXIF_SWAP_SEND);
    // Zero reads the same in either byte order, so the check shows that a message of type 0 passes
    // through with its type unchanged, not that bytes are swapped.
    std::memset(&msg.header.type, 0, sizeof msg.header.type);
    QRXIFSwap(&msg, QRXIF_SWAP_SENT);
    std::printf("QRXIFSwap %d\n", msg.header.type == 0);
}

// Prints three cases for the reader to compare: no entry, an all-zero entry, and one with its
// tables, counts and server fields filled. There is no 1 or 0 here.
void ModelInfo() {
    Banner("PrintModelInfo");
    static ShmTrackerEntry tracker;
    std::printf("Model Info=");
    PrintModelInfo(nullptr);
    std::memset(&tracker, 0, sizeof tracker);
    std::printf("Model Info=");
    PrintModelInfo(&tracker);
    std::strcpy(tracker.RealIndexTable, "test");
    std::strcpy(tracker.DVSIndexTable, "test");
    std::strcpy(tracker.ProcedureTable, "test");
    tracker.RITCount = tracker.DITCount = tracker.PTCount = 1;
    tracker.ServerPID = tracker.ServerPort = 999;
    tracker.InUse = 1;
    PrintModelInfo(&tracker);
}

void SockTools(char* name) {
    Banner("SockTools");
    std::printf("socket initialization = %d\n", tamsel::SocketsInit() == 0);
    const char* address = GetAddressByName("localhost", name);
    // Prints two results: whether an address came back, and whether it is the IPv4 loopback. The
    // && keeps strcmp from being given a null pointer.
    std::printf("GetAddressByName %d %d\n", address != nullptr,
                address != nullptr && std::strcmp(address, "127.0.0.1") == 0);
}

// Each call gets null or invalid arguments and must refuse them with -1.
void NullArguments() {
    // Lambdas without captures convert to plain function pointers, so functions with different
    // parameter lists fit one table. A new check needs only a new row, provided its function
    // reports refusal as -1.
    const struct {
        const char* name;
        int (*call)();
    } checks[] = {
        {"LoadModel", [] { return LoadModel(0, nullptr, nullptr, nullptr, nullptr, nullptr); }},
        {"KillModel", [] { return KillModel(-1, -1, nullptr); }},
        {"GetRunningModels", [] { return GetRunningModels(nullptr, 0, 0, nullptr, nullptr); }},
        {"GetProcedureTable", [] { return GetProcedureTable(0, 0, nullptr, nullptr); }},
        {"GetNameTable", [] { return GetNameTable(0, 0, nullptr, nullptr, nullptr); }},
        {"GetAvailableTargets", [] { return GetAvailableTargets(0, nullptr, nullptr); }},
        {"FindRealIndexByName", [] { return FindRealIndexByName(nullptr, nullptr, 0); }},
        {"FindDVSIndexByName", [] { return FindDVSIndexByName(nullptr, nullptr, 0); }},
        {"AuthenticateUser", [] { return AuthenticateUser(0, nullptr, nullptr); }},
        {"WaitForChanges", [] { return WaitForChanges(-1, nullptr, nullptr, 0); }},
        {"RegisterName", [] { return RegisterName(nullptr, 0, nullptr, 0); }},
        {"SendCommand", [] { return SendCommand(0, nullptr, 0.0, nullptr, 0); }},
        {"ConnectToHubrin", [] { return ConnectToHubrin(nullptr, 0, nullptr); }},
    };
    for (const auto& c : checks) {
        Banner(c.name);
        // The call runs while printf's arguments are evaluated, so anything the function prints
        // itself appears between the banner and the result line.
        std::printf("%s %d\n", c.name, c.call() == -1);
    }
}

void ConnectCheck() {
    Banner("QRXIFTools");
    Banner("ConnectToQRX");
    // Kept out of the table above because refusal is reported here as QRXIF_ERROR.
    std::printf("ConnectToQRX %d\n", ConnectToQRX(nullptr, nullptr) == QRXIF_ERROR);
}

// Functions that return a pointer must refuse with null, the others with a negative number.
void ShmNullArguments() {
    Banner("ShmToolsPOSIX--NULL arg tests & gethrtime");
    std::printf("ShmAttachEnv %d\n", ShmAttachEnv(0, nullptr, 0, 0) == nullptr);
    std::printf("ShmFileGen %d\n", ShmFileGen(nullptr, 0, nullptr, 0, 0, nullptr) < 0);
    std::printf("ShmRemoveP %d\n", ShmRemoveP(nullptr) < 0);
    std::printf("ShmZeroP %d\n", ShmZeroP(nullptr) < 0);
    std::printf("ShmDetachP %d\n", ShmDetachP(nullptr) < 0);
    std::printf("ShmAttachP %d\n", ShmAttachP(nullptr, 0, 0) == nullptr);

    const tamsel::hrtime_t t1 = tamsel::gethrtime();
    std::printf("gethrtime %lldns\n", static_cast<long long>(t1));
    nsec_sleep(1000000);
    const tamsel::hrtime_t t2 = tamsel::gethrtime();
    // Subtracts modulo 2^32 and reads the result as signed, which holds for gaps below about 2.1
    // s.
    const long difference = static_cast<int32_t>(static_cast<uint32_t>(t2 - t1));
    std::printf("gethrtime 1ms later=%lldns, difference=%ldns\n", static_cast<long long>(t2),
                difference);
    const long off = difference - 1000000;
    // Accepts an error under 80000 ns either way: a measured 1060000 ns gives 1, while 1100000 ns
    // gives 0. A late wake-up on a busy machine is enough to print 0.
    std::printf("gethrtime: %ld\n", static_cast<long>(off > -80000 && off < 80000));
}

// Segment "5555": create, size, map, fill, unmap twice, close, remove, and
// the refusals that follow its removal.
void OneSegment() {
    using namespace tamsel;
    SegmentName s("5555");
    // Removes a segment left by an interrupted run. Usually there is none, so the result is
    // ignored.
    shm_unlink2(s.name);
    const int size = 2 * tamsel::getpagesize();
    const int h = shm_open2(s.name, LIB_O_CREAT | LIB_O_RDWR, 0666, size);
    if (h < 0) {
        std::perror("shm_open2");
    } else {
        std::printf("shm_open2 creat 1\n");
        struct stat st {};
        const int rc = shm_fstat(h, &st);
        std::printf("fstat: %d\n", rc == 0 && st.st_size == size);
        void* view = shm_mmap(nullptr, size, LIB_PROT_READ | LIB_PROT_WRITE, LIB_MAP_SHARED, h, 0);
        if (view == nullptr) {
            std::perror("shm_mmap");
        } else {
            auto* words = static_cast<int32_t*>(view);
            // Writes every word from the last to the first; with 4096-byte pages that is index
            // 2047 down to 0. A mapping shorter than requested would fault at once.
            for (int i = size / 4 - 1; i >= 0; --i) words[i] = 99999;
            std::printf("shm_mmap 1 shm_munmap %d\n", shm_munmap(view, size) == 0);
            // POSIX munmap accepts a range that is no longer mapped, so a refusal here has to come
            // from the library's own layer.
            std::printf("shm_munmap twice %d\n", shm_munmap(view, size) < 0);
        }
    }
    shm_close(h);
    if (shm_unlink2(s.name) < 0)
        std::perror("shm_unlink2");
    else
        std::printf("shm_unlink2 1\n");
    struct stat st {};
    // The sense is reversed from here: the handle is closed and the segment removed, so the perror
    // line on stderr is the expected outcome and the printed 0 means the call wrongly succeeded.
    if (shm_fstat(h, &st) < 0)
        std::perror("shm_fstat after delete-->errmsg ok");
    else
        std::printf("shm_fstat: 0\n");
    if (shm_unlink2(s.name) < 0)
        std::perror("shm_unlink2 2nd time-->errmsg ok");
    else
        std::printf("shm_unlink2: 0\n");
    // Opened without LIB_O_CREAT, since creating would bring the removed segment back and hide the
    // result.
    std::printf("shm_open2 after delete %d\n", shm_open2(s.name, LIB_O_RDWR, 0666, 8192) < 0);
}

void ShmInterface() {
    using namespace tamsel;
    Banner("shm system interface");
    std::printf("shm_open2 NULL check %d\n", shm_open2(nullptr, 0, 0, 0) < 0);
    std::printf("shm_unlink2 NULL check %d\n", shm_unlink2(nullptr) < 0);
    std::printf("shm_munmap NULL check %d\n", shm_munmap(nullptr, 0) < 0);
    // Handle 0 must be refused, unlike a POSIX descriptor 0. The creation loop below likewise
    // counts 0 as a failure.
    std::printf("shm_close NULL check %d\n", shm_close(0) < 0);
    std::printf("shm_mmap NULL check %d\n",
                shm_mmap(nullptr, 0, 0, LIB_MAP_SHARED, 0, 0) == nullptr);
    std::printf("shm_fstat NULL check %d\n", shm_fstat(0, nullptr) < 0);

    OneSegment();

    SegmentName other("6666");
    // Succeeds only if a run with an argument has created the segment, so its absence prints a
    // note instead of a failed check. Success prints nothing.
    const int cross = shm_open2(other.name, LIB_O_RDWR, 0666, 8192);
    if (cross < 0)
        std::printf("shm_open2 cross-process, may need to recreate after reboot\n");
    else
        shm_close(cross);

    constexpr int kSegments = 30;
    int handles[kSegments];
    int created = 0;
    // After a break, created is the index of the failed open, so handles 0 to created - 1 are the
    // valid ones and the deletion loop touches no others.
    for (; created < kSegments; ++created) {
        char name[16];
        std::snprintf(name, sizeof name, "%d", 5000 + created);
        handles[created] = shm_open2(name, LIB_O_CREAT | LIB_O_RDWR, 0666, 8192);
        if (handles[created] <= 0) {
            std::perror("shm_open2: multiple err");
            break;
        }
    }
    std::printf("shm_open2: creating %d segments %d\n", kSegments, created == kSegments);
    int lowest = kSegments;
    for (int i = created - 1; i >= 0; --i) {
        char name[16];
        // The name is built afresh because the segment layer may have overwritten the one used for
        // opening.
        std::snprintf(name, sizeof name, "%d", 5000 + i);
        shm_close(handles[i]);
        if (shm_unlink2(name) < 0) std::perror("shm_unlink2: err");
        lowest = i;
    }
    std::printf("shm_unlink2: deleting %d segments %d\n", kSegments,
                created == kSegments && lowest == 0);
}

void SegmentNames() {
    Banner("ShmToolsPOSIX");
    char buf[kShmNameMax];
    const int rc = ShmFileGen(buf, sizeof buf, "123.456.234.210", 45678, 999999, "DIT");
    // The part 456 is not valid in an IPv4 address, so the expected name relies on the address
    // being used as plain text.
    std::printf("ShmFileGen: %d\n",
                rc == 0 && std::strcmp(buf, "/_123.456.234.210_45678_999999_DIT") == 0);
}

// With an argument: segment "6666" for another process's run, held 60 s.
[[noreturn]] void HoldSegment() {
    std::printf("Creating shared memory segment after reboot\n");
    SegmentName s("6666");
    if (tamsel::shm_open2(s.name, tamsel::LIB_O_CREAT | tamsel::LIB_O_RDWR, 0666, 8192) < 0)
        std::perror("shm_open2");
    else
        std::printf("shm_open2 creat 1\n");
    // Without the flush, a reader on a pipe would see the message only after the 60 s have passed.
    std::fflush(stdout);
    SleepSeconds(60);
    std::exit(0);
}

}  // namespace

[[noreturn]] void main_t2(int argc, char** argv) {
    (void)argv;
    tamsel::DEBUG = 6;
    if (argc > 1) HoldSegment();

    // These buffers are shared between checks, so the order of the calls matters: StringTools must
    // see "happy" before RotateLogs overwrites s, and name serves both UseridTools and SockTools.
    char s[6] = "happy";
    char t[10] = "::gh:ijk:";
    volatile float fi = 1.0f;
    char name[256] = "";

    Bswap();
    StringTools(s, t);
    TimingTools();
    UseridTools(name);
    RotateLogs(s);
    SignalTools(fi);
    QrxifTools();
    ModelInfo();
    SockTools(name);
    NullArguments();
    ConnectCheck();
    ShmNullArguments();
    ShmInterface();
    SegmentNames();
    std::fflush(stdout);
    // The status is 0 whatever the checks printed, so a script must read the output to find a
    // failure.
    std::exit(0);
}

int main(int argc, char** argv) { main_t2(argc, argv); }
