// Small utilities: text conversions, sleep rounding, user name, log rotation,
// the floating-point trap handler, the model host token and byte order.
#include <fenv.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "Tamsel.h"
#include "TestLimit.h"

namespace orven::testing {

namespace fs = std::filesystem;

namespace {

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so the code under test can open it straight away. Binary mode and a std::string keep a NUL
// byte in the content as it is.
void WriteFile(const fs::path& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
}

// Returns nullopt when the file cannot be opened, so a missing file differs from an empty one,
// which gives "".
std::optional<std::string> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(TextConversion, UpperCaseAndColons) {
    struct Case {
        const char *in, *upper, *both;
    } cases[] = {
        {"abc:def_1", "ABC:DEF_1", "ABC_DEF_1"},
        {"", "", ""},
        {"a::b", "A::B", "A__B"},
        {"MiXeD 9\xe9", "MIXED 9\xe9", "MIXED 9\xe9"},  // bytes above 127 stay
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        // Both conversions work in place, and CToU runs on the result of SToU. So "a::b" first
        // becomes "A::B", then "A__B".
        SToU(s.data());
        EXPECT_EQ(s, c.upper) << c.in;
        CToU(s.data());
        EXPECT_EQ(s, c.both) << c.in;
    }
    // There is nothing to compare here: the test passes if both calls return when given a null
    // pointer.
    SToU(nullptr);
    CToU(nullptr);
}

TEST(Sleep, RoundsToTheNearestMillisecond) {
    // Lower bounds only: a loaded machine may always sleep longer.
    struct Case {
        // The argument is in nanoseconds and the bound in microseconds. 1499999 rounds down to 1
        // ms, so at least 1000 us must pass; 1500000 rounds up to 2 ms, so at least 2000.
        int ns;
        int min_us;
    } cases[] = {{1000000, 1000}, {1499999, 1000}, {1500000, 2000}, {20000000, 20000}};
    for (const Case& c : cases) {
        const auto t0 = std::chrono::steady_clock::now();
        nsec_sleep(c.ns);
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::steady_clock::now() - t0)
                            .count();
        EXPECT_GE(us, c.min_us) << c.ns;
    }
}

// RUSAGE_THREAD counts the calling thread alone, so other threads of the process do not disturb
// the difference between two readings.
long VoluntarySwitches() {
    struct rusage ru;
    getrusage(RUSAGE_THREAD, &ru);
    return ru.ru_nvcsw;
}

TEST(Sleep, BelowHalfAMillisecondOnlyYields) {
    // A sleep blocks the thread (a voluntary switch each time); giving up the
    // processor does not. Timing would not tell them apart on a loaded machine.
    const long before = VoluntarySwitches();
    // These are 300 calls, with fewer than 30 switches allowed for chance blocking. If just one of
    // the three arguments slept, it would add about 100 and fail the test.
    for (int i = 0; i < 100; ++i) {
        nsec_sleep(499999);
        nsec_sleep(0);
        nsec_sleep(-5);
    }
    EXPECT_LT(VoluntarySwitches() - before, 30);
    const long mid = VoluntarySwitches();
    // 500000 is the first value that rounds up to 1 ms, so each of the 20 calls has to block at
    // least once.
    for (int i = 0; i < 20; ++i) nsec_sleep(500000);
    EXPECT_GE(VoluntarySwitches() - mid, 20);
}

TEST(UserName, FromTheUserDataBaseCutToItsBuffer) {
    // The 16 extra bytes are a guard area. The whole buffer is filled with '#', so a write past
    // USER_NAME_SIZE shows up in the last loop.
    char buf[USER_NAME_SIZE + 16];
    std::memset(buf, '#', sizeof buf);
    ASSERT_EQ(GetEffectiveUserName(buf), buf);
    const struct passwd* pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    // One byte of USER_NAME_SIZE is kept for the terminator, so a longer name is cut to
    // USER_NAME_SIZE - 1 characters.
    EXPECT_EQ(std::string(buf), std::string(pw->pw_name).substr(0, USER_NAME_SIZE - 1));
    for (size_t i = USER_NAME_SIZE; i < sizeof buf; ++i) EXPECT_EQ(buf[i], '#');
}

// ---------------------------------------------------------------------------
// RotateLog

struct RotateCase {
    const char* name;
    std::vector<int> existing;  // -1 is the log itself, k is log.k
    // Highest suffix that a rotation may fill; with 0 no old log is kept.
    int max_ext;
    // Expected content of the log and of log.1 .. log.6 afterwards (nullopt:
    // absent). The old files hold their own name as content.
    std::vector<std::optional<std::string>> after;
};

class RotateLogTable : public ::testing::TestWithParam<RotateCase> {};

TEST_P(RotateLogTable, ShiftsTheChain) {
    const RotateCase& c = GetParam();
    const ScratchDir dir("tamsel_util");
    const std::string log = dir.file("run.log");
    auto name = [&](int k) { return k < 0 ? log : log + "." + std::to_string(k); };
    for (int k : c.existing) WriteFile(name(k), k < 0 ? "log" : std::to_string(k));

    FILE* f = RotateLog(log.c_str(), c.max_ext);
    ASSERT_NE(f, nullptr);
    // The returned stream is open for writing and belongs to the caller. It must be closed before
    // the file is read back, or "new" could still sit in the stdio buffer.
    std::fputs("new", f);
    std::fclose(f);

    EXPECT_EQ(ReadFile(log), std::optional<std::string>("new"));
    for (int k = 1; k <= 6; ++k) {
        // after[0] stands for log.1, and suffixes past the end of the vector must be absent. With
        // {"log"}, log.1 holds "log" and .2 to .6 must not exist.
        const auto want = k - 1 < static_cast<int>(c.after.size()) ? c.after[k - 1] : std::nullopt;
        EXPECT_EQ(ReadFile(name(k)), want) << "file ." << k;
    }
}

// Shifting runs up to the first free suffix. In GapStopsTheChain the log moves to .1 and .1 to .2,
// which was free, so .3 and .4 stay. In FullChainDropsOldest there is no gap up to 3, so the
// content of .3 is lost. Without a log there is nothing to shift, and .1 and .2 keep their
// content.
INSTANTIATE_TEST_SUITE_P(
    Cases, RotateLogTable,
    ::testing::Values(RotateCase{"NoLog", {}, 3, {}}, RotateCase{"MaxZeroTruncates", {-1}, 0, {}},
                      RotateCase{"FullChainDropsOldest", {-1, 1, 2, 3}, 3, {"log", "1", "2"}},
                      RotateCase{"GapStopsTheChain", {-1, 1, 3, 4}, 5, {"log", "1", "3", "4"}},
                      RotateCase{"LogOnly", {-1}, 2, {"log"}},
                      RotateCase{"OldWithoutLogUntouched", {1, 2}, 3, {"1", "2"}}),
    [](const ::testing::TestParamInfo<RotateCase>& i) { return std::string(i.param.name); });

TEST(RotateLog, RefusesBadArguments) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(RotateLog(nullptr, 3), nullptr);
    const ScratchDir dir("tamsel_util");
    const std::string log = dir.file("x.log");
    EXPECT_EQ(RotateLog(log.c_str(), -1), nullptr);
    // A refused max_ext must leave no trace, not even an empty log.
    EXPECT_FALSE(fs::exists(log));
    const std::string missing = dir.file("no/such/folder.log");
    EXPECT_EQ(RotateLog(missing.c_str(), 2), nullptr);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("RotateLog: ERROR: Called with NULL parameter\n"), std::string::npos);
    EXPECT_NE(out.find("RotateLog: ERROR: " + log + ": Invalid max_ext: -1\n"), std::string::npos);
    EXPECT_NE(out.find("RotateLog: ERROR: " + missing +
                       ": cannot create a file beside it: No such file or directory\n"),
              std::string::npos)
        << out;
}

// Whatever was planted at the log's name is replaced by the new log, never
// written through or waited on.
TEST(RotateLog, ReplacesWhatWasPlantedAtItsName) {
    for (const Planted& p : PlantedKinds()) {
        SCOPED_TRACE(p.what);
        const ScratchDir dir("tamsel_util");
        const ScratchDir away("tamsel_util_away");
        const std::string log = dir.file("run.log"), elsewhere = away.file("target");
        ASSERT_TRUE(p.plant(log, elsewhere));
        // Some kinds leave a file at the second path and some do not. The state is noted before
        // the rotation, which may neither create nor remove that file.
        const bool target = fs::exists(elsewhere);
        TestLimit bound("the rotation", 10000);
        Doing step(std::string("rotating a log that is a ") + p.what);
        FILE* f = RotateLog(log.c_str(), 0);
        ASSERT_NE(f, nullptr);
        std::fputs("new", f);
        std::fclose(f);
        EXPECT_TRUE(IsRegularFile(log));
        EXPECT_EQ(ReadFile(log), std::optional<std::string>("new"));
        EXPECT_EQ(fs::exists(elsewhere), target);
        if (target) { EXPECT_EQ(ReadFile(elsewhere), std::optional<std::string>("kept")); }
    }
}

// ---------------------------------------------------------------------------
// Floating-point traps

volatile sig_atomic_t fpe_calls = 0;
// The handler touches only a volatile sig_atomic_t, a type that a signal handler may write.
void CountFpe(int) { fpe_calls = fpe_calls + 1; }

// Runs in the death-test child: a trap, the handler, and on.
[[noreturn]] void DivideByZeroWithHandler() {
    alarm(10);  // a handler that loops for ever ends by SIGALRM instead
    SetupSigHandler(SIGFPE, CountFpe);
    // volatile keeps the compiler from working out the quotient in advance, so the division really
    // runs and traps.
    volatile double zero = 0.0;
    volatile double r = 1.0 / zero;
    const bool flagged = fetestexcept(FE_DIVBYZERO) != 0;
    fedisableexcept(FE_ALL_EXCEPT);
    std::signal(SIGFPE, SIG_DFL);
    // Status 0 needs all three: the handler ran, the division still gave infinity, and its
    // exception flag was set. _Exit ends the child without running exit handlers or static
    // destructors.
    std::_Exit(fpe_calls >= 1 && std::isinf(r) && flagged ? 0 : 1);
}

TEST(SigHandlerDeathTest, FloatingPointTrapReturnsWithoutLooping) {
    // In this style the child runs the test binary afresh, so fpe_calls starts at 0 there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(DivideByZeroWithHandler(), ::testing::ExitedWithCode(0), "");
}

#if defined(__x86_64__)
[[noreturn]] void IntegerDivideByZeroWithHandler() {
    alarm(10);
    SetupSigHandler(SIGFPE, CountFpe);
    // With the floating-point traps off, the SIGFPE that follows can come only from the integer
    // division.
    fedisableexcept(FE_ALL_EXCEPT);
    int q = 1, rem = 0;
    const int d = 0;
    // Division by zero is undefined in C++, so the instruction is written out. cltd extends eax
    // into edx before idivl reads the divisor, and the early-clobber mark on edx keeps the divisor
    // out of that register.
    __asm__ volatile("cltd\n\tidivl %2" : "+a"(q), "=&d"(rem) : "r"(d));
    // Reached only if execution goes on past the fault; an ordinary exit then fails the test,
    // which expects death by SIGFPE. A handler that loops would end by SIGALRM and fail too.
    std::_Exit(3);
}

TEST(SigHandlerDeathTest, IntegerDivisionFaultEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(IntegerDivideByZeroWithHandler(), ::testing::KilledBySignal(SIGFPE), "");
}
#endif

TEST(SigHandlerDeathTest, OnlyTheFloatingPointSignal) {
    // The pattern is matched against the child's stderr, so the process must die with this very
    // condition in its message.
    EXPECT_DEATH(SetupSigHandler(SIGSEGV, CountFpe), "sig == SIGFPE");
}

// ---------------------------------------------------------------------------
// Model host token

struct TokenCase {
    const char* name;
    std::string content;
    // Expected result: 1 for a token found, 0 for content that is refused or blank. An unreadable
    // file gives -1 and has its own test below.
    int rc;
    const char* token;
};

class ModelHostTokenTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ModelHostTokenTable, ReadsOrRefuses) {
    const TokenCase& c = GetParam();
    const ScratchDir dir("tamsel_util");
    const fs::path file = dir.file("modelserveraddress");
    WriteFile(file, c.content);
    char host[MODEL_HOST_TOKEN_MAX + 1];
    // The fill makes sure that an expected "" was written by the call and was not there before.
    std::memset(host, 'Z', sizeof host);
    EXPECT_EQ(ReadModelHostToken(host, sizeof host, file.c_str()), c.rc);
    EXPECT_STREQ(host, c.token);
}

// A row stores only the pointer from c_str(), so this string must outlive the rows; a temporary
// would leave it dangling.
const std::string k63(63, 'h');

// Leading blanks and line ends are skipped, and the token ends at the next one. A bad character
// refuses the whole token instead of cutting it: "host:2525" gives 0 and "", not "host". NulByte
// passes its length, 6, because the constructor would otherwise stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, ModelHostTokenTable,
    ::testing::Values(
        TokenCase{"Dotted", "127.0.0.5\n", 1, "127.0.0.5"},
        TokenCase{"FirstOfSeveral", "  \t model-host.lab_2 more words\n", 1, "model-host.lab_2"},
        TokenCase{"NoLineEnd", "hostA", 1, "hostA"},
        TokenCase{"SecondLine", "\n\nhost9\n", 1, "host9"}, TokenCase{"Empty", "", 0, ""},
        TokenCase{"BlanksOnly", " \n\t\r\n", 0, ""},
        TokenCase{"LongestAllowed", k63 + "\n", 1, k63.c_str()},
        TokenCase{"OneTooLong", k63 + "x\n", 0, ""}, TokenCase{"Slash", "host/../x\n", 0, ""},
        TokenCase{"Semicolon", "host;ls\n", 0, ""}, TokenCase{"Colon", "host:2525\n", 0, ""},
        TokenCase{"NonAscii", "h\xc3\xa9te\n", 0, ""},
        TokenCase{"NulByte", std::string("ho\0st\n", 6), 0, ""}),
    [](const ::testing::TestParamInfo<TokenCase>& i) { return std::string(i.param.name); });

TEST(ModelHostToken, UnreadableFileAndSmallBuffer) {
    const ScratchDir dir("tamsel_util");
    // Starts non-empty, so the first refusal also shows that the buffer is cleared on -1.
    char host[MODEL_HOST_TOKEN_MAX + 1] = "stale";
    // Missing, or a FIFO or folder at the name: refused at once.
    for (const Unreadable& u : UnreadableKinds()) {
        const std::string path = dir.file(u.what);
        ASSERT_TRUE(u.make(path)) << u.what;
        TestLimit bound("the address file reads", 10000);
        Doing step(std::string("reading an address file that is ") + u.what);
        EXPECT_EQ(ReadModelHostToken(host, sizeof host, path.c_str()), -1) << u.what;
        EXPECT_STREQ(host, "") << u.what;
    }

    // A buffer smaller than the limit refuses a token it cannot hold.
    WriteFile(dir.file("m"), "abcdefgh\n");
    // "abcdefgh" needs 9 bytes with its terminator. With 8 it is refused and the buffer emptied,
    // not filled with a shortened name; with 9 it just fits.
    char small[8];
    EXPECT_EQ(ReadModelHostToken(small, sizeof small, dir.file("m").c_str()), 0);
    EXPECT_STREQ(small, "");
    char fits[9];
    EXPECT_EQ(ReadModelHostToken(fits, sizeof fits, dir.file("m").c_str()), 1);
    EXPECT_STREQ(fits, "abcdefgh");
}

TEST(ModelHostToken, DefaultFileOfTheWorkingDirectory) {
    const ScratchDir dir("tamsel_util");
    const fs::path old = fs::current_path();
    // The working directory belongs to the whole process, so it is put back before the checks and
    // later tests do not inherit it.
    fs::current_path(dir.path());
    WriteFile("modelserveraddress", "127.0.0.7 2525\n");
    char host[MODEL_HOST_TOKEN_MAX + 1];
    // Without a path the call reads modelserveraddress in the working directory. The "2525" after
    // the blank is not part of the token.
    const int rc = ReadModelHostToken(host, sizeof host);
    fs::current_path(old);
    EXPECT_EQ(rc, 1);
    EXPECT_STREQ(host, "127.0.0.7");
}

// ---------------------------------------------------------------------------
// Byte order

TEST(ByteOrder, SwapsReverseBytes) {
    int x = 0x01020304;
    bswap_int(&x);
    EXPECT_EQ(x, 0x04030201);
    double d = -1234.5678e-9, orig = d;
    bswap_double(&d);
    // Compared as bytes, because a swapped double may be any bit pattern, even a NaN, which never
    // equals itself. The second swap must restore the exact value.
    EXPECT_NE(std::memcmp(&d, &orig, sizeof d), 0);
    bswap_double(&d);
    EXPECT_EQ(d, orig);
    char a = 'a', b = 'b';
    bswap_char(&a, &b);
    EXPECT_EQ(a, 'b');
    EXPECT_EQ(b, 'a');
    // Holds only on a little-endian machine, so the test fails on any other.
    EXPECT_TRUE(TAMSEL_LITTLE_ENDIAN);
}

}  // namespace

}  // namespace orven::testing
