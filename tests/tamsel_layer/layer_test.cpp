// POSIX-style layer: threads, semaphores, time of day, option scanner, flag
// translation and the library's message switches.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "Tamsel.h"

namespace orven::testing {

using namespace std::chrono_literals;

namespace {

// ---------------------------------------------------------------------------
// Threads

struct ThreadProbe {
    // The probe thread fills these and the test reads them after its wait on done. The -1 in
    // detached differs from the 0 and 1 that Probe stores, so an unset field cannot pass as an
    // answer.
    std::atomic<int> ran{0};
    std::atomic<int> detached{-1};
    std::atomic<int> tid{0};
    tamsel::xsem_t* done = nullptr;
};

// Runs on the new thread and asks the system for its own attributes, since the creating test
// passes none and cannot see what the thread was given. If the query fails, state stays -1 and
// detached becomes 0, which fails the test.
void* Probe(void* arg) {
    auto* p = static_cast<ThreadProbe*>(arg);
    pthread_attr_t attr;
    int state = -1;
    if (pthread_getattr_np(::pthread_self(), &attr) == 0) {
        pthread_attr_getdetachstate(&attr, &state);
        pthread_attr_destroy(&attr);
    }
    p->detached = state == PTHREAD_CREATE_DETACHED;
    p->tid = tamsel::pthread_self();
    p->ran = 1;
    // The post comes last: the probe lives on the test's stack, and the test reads the fields as
    // soon as its wait returns.
    tamsel::xsem_post(&p->done);
    return nullptr;
}

TEST(Threads, CreatedDetachedWithOrWithoutHandle) {
    for (bool with_handle : {true, false}) {
        ThreadProbe probe;
        tamsel::xsem_init(&probe.done, 0, 0);
        ::pthread_t handle = 12345;
        // The second round passes a null handle, which the layer has to accept. Probe gets a fresh
        // ThreadProbe each round, so results of the first round cannot satisfy the second.
        ASSERT_EQ(tamsel::pthread_create(with_handle ? &handle : nullptr, nullptr, Probe, &probe),
                  0);
        tamsel::xsem_wait(&probe.done);
        EXPECT_EQ(probe.ran, 1);
        EXPECT_EQ(probe.detached, 1);
        // 12345 is only a mark put there beforehand; the call must overwrite it when it was given
        // the handle's address.
        if (with_handle) { EXPECT_NE(handle, static_cast<::pthread_t>(12345)); }
        // The thread's id is its kernel id, positive and not the caller's.
        EXPECT_GT(probe.tid, 0);
        EXPECT_NE(probe.tid, tamsel::pthread_self());
        tamsel::xsem_destroy(&probe.done);
    }
}

TEST(Threads, SelfIsTheKernelThreadId) {
    EXPECT_EQ(tamsel::pthread_self(), static_cast<int>(syscall(SYS_gettid)));
    EXPECT_GT(tamsel::pthread_self(), 0);
}

// The post has to precede the exit, because pthread_exit does not return and the test would
// otherwise wait for good.
void* ExitEarly(void* arg) {
    tamsel::xsem_post(static_cast<tamsel::xsem_t**>(arg));
    tamsel::pthread_exit(nullptr);
}

// Has no check of its own for the exit: a pthread_exit that ended the process would take the whole
// test run with it.
TEST(Threads, ExitEndsOnlyTheThread) {
    tamsel::xsem_t* s = nullptr;
    tamsel::xsem_init(&s, 0, 0);
    ASSERT_EQ(tamsel::pthread_create(nullptr, nullptr, ExitEarly, &s), 0);
    tamsel::xsem_wait(&s);
    tamsel::xsem_destroy(&s);
}

// ---------------------------------------------------------------------------
// Semaphores

TEST(Semaphore, SecondWaitBlocksUntilPosted) {
    tamsel::xsem_t* s = nullptr;
    // Starts at 1, so the first wait below takes the count at once and the second finds 0 and
    // needs the post.
    ASSERT_EQ(tamsel::xsem_init(&s, 0, 1), 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(tamsel::xsem_wait(&s), 0);
    std::atomic<bool> posted{false};
    std::thread poster([&] {
        std::this_thread::sleep_for(100ms);
        // Set before the post, so that a wait released by that post must see true. The other way
        // round, the waiter could read the flag too early.
        posted = true;
        tamsel::xsem_post(&s);
    });
    EXPECT_EQ(tamsel::xsem_wait(&s), 0);
    EXPECT_TRUE(posted);
    poster.join();
    EXPECT_EQ(tamsel::xsem_destroy(&s), 0);
}

// Two posts may be outstanding at once and each pays for one wait. The death test below shows the
// limit from the other side, with a third post.
TEST(Semaphore, CountsUpToTheMaximum) {
    tamsel::xsem_t* s = nullptr;
    tamsel::xsem_init(&s, 0, 0);
    EXPECT_EQ(tamsel::xsem_post(&s), 0);
    EXPECT_EQ(tamsel::xsem_post(&s), 0);
    EXPECT_EQ(tamsel::xsem_wait(&s), 0);
    EXPECT_EQ(tamsel::xsem_wait(&s), 0);
    tamsel::xsem_destroy(&s);
}

// Both forms of nothing count as success: no address at all, and the address of a null semaphore
// pointer.
TEST(Semaphore, DestroyIgnoresNull) {
    tamsel::xsem_t* none = nullptr;
    EXPECT_EQ(tamsel::xsem_destroy(nullptr), 0);
    EXPECT_EQ(tamsel::xsem_destroy(&none), 0);
}

// Each statement runs in a child process, so the abort does not end the test run; the text is
// matched as a regular expression against the child's standard error, hence the escaped brackets
// and star.
TEST(SemaphoreDeathTest, BrokenInvariantsEndTheProcess) {
    EXPECT_DEATH(
        {
            tamsel::xsem_t* s = nullptr;
            tamsel::xsem_init(&s, 0, 0);
            tamsel::xsem_post(&s);
            tamsel::xsem_post(&s);
            tamsel::xsem_post(&s);  // a third outstanding post
        },
        "Assertion failed: p->count < XSEM_MAX");
    EXPECT_DEATH(
        {
            tamsel::xsem_t* s = nullptr;
            tamsel::xsem_init(&s, 0, tamsel::XSEM_MAX + 1);
        },
        "Assertion failed: val <= XSEM_MAX");
    EXPECT_DEATH(
        {
            tamsel::xsem_t* s = nullptr;
            tamsel::xsem_post(&s);
        },
        "Assertion failed: \\(s != NULL\\) && \\(\\*s != NULL\\)");
    EXPECT_DEATH(tamsel::xsem_wait(nullptr), "Assertion failed");
}

// ---------------------------------------------------------------------------
// Time

TEST(TimeOfDay, SecondsSinceMidnightUtc) {
    // Repeat until the wall-clock second did not change around the call. The
    // precise clock brackets it: time() reads a coarse clock that can lag the
    // precise one across a second boundary.
    auto now = [] {
        struct timespec ts;
        clock_gettime(CLOCK_REALTIME, &ts);
        return ts.tv_sec;
    };
    // The layer's answer can only be compared with a second known for certain, so an attempt
    // counts only when both readings agree. 50 tries make a run of second changes as good as
    // impossible, and FAIL reports it instead of passing unchecked.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const time_t before = now();
        // Starts at -1, a value that the checks below refuse in both fields, so a call that stores
        // nothing is noticed.
        struct timeval tv = {-1, -1};
        ASSERT_EQ(tamsel::gettimeofday(&tv, nullptr), 0);
        const time_t after = now();
        if (before != after) continue;
        struct tm utc;
        gmtime_r(&before, &utc);
        // The seconds count from midnight UTC, not from 1970: at 01:02:03 the expected value is
        // 3600 + 120 + 3 = 3723.
        EXPECT_EQ(tv.tv_sec, utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec);
        EXPECT_GE(tv.tv_usec, 0);
        EXPECT_LT(tv.tv_usec, 1000000);
        EXPECT_EQ(tv.tv_usec % 1000, 0);  // millisecond resolution
        return;
    }
    FAIL() << "the clock never held still for one call";
}

// In a TZ string a positive offset lies west of UTC: XST5 gives 5 * 60 = 300, and XST-5:30 gives
// -330. XST5XDT names a daylight zone, which sets the dst field but leaves the offset at 300.
TEST(TimeOfDay, ZoneOffsetInMinutes) {
    struct Case {
        const char* tz;
        int minuteswest;
        int dst;
    } cases[] = {{"UTC0", 0, 0}, {"XST5", 300, 0}, {"XST-5:30", -330, 0}, {"XST5XDT", 300, 1}};
    const char* old = getenv("TZ");
    // Copied at once, because the setenv calls below may invalidate the pointer from getenv. The
    // pointer itself still tells an unset TZ from an empty one at the end.
    const std::string saved = old ? old : "";
    for (const Case& c : cases) {
        setenv("TZ", c.tz, 1);
        struct timeval tv;
        struct timezone tz = {-1, -1};
        // No tzset comes between setenv and this call, so the layer must pick up the changed TZ by
        // itself.
        tamsel::gettimeofday(&tv, &tz);
        EXPECT_EQ(tz.tz_minuteswest, c.minuteswest) << c.tz;
        EXPECT_EQ(tz.tz_dsttime, c.dst) << c.tz;
    }
    if (old)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // Makes the C library read the restored zone, so that later tests in this process do not run
    // under the last case's.
    tzset();
}

TEST(TimeOfDayDeathTest, NullTimeIsFatal) {
    EXPECT_DEATH(tamsel::gettimeofday(nullptr, nullptr), "Assertion failed: t != NULL");
}

TEST(HighResolutionTime, NanosecondsNeverDecrease) {
    tamsel::hrtime_t prev = tamsel::gethrtime();
    for (int i = 0; i < 10000; ++i) {
        const tamsel::hrtime_t now = tamsel::gethrtime();
        // Equal readings are allowed; only a step backwards fails.
        ASSERT_GE(now, prev);
        prev = now;
    }
    const tamsel::hrtime_t t0 = tamsel::gethrtime();
    std::this_thread::sleep_for(20ms);
    // 20 ms is 20,000,000 ns, and sleep_for sleeps at least that long, so this also checks the
    // unit.
    EXPECT_GE(tamsel::gethrtime() - t0, 20000000u);
}

TEST(PageSize, TheSystemsPageSize) {
    EXPECT_EQ(tamsel::getpagesize(), static_cast<int>(sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(tamsel::getpagesize(), tamsel::getpagesize());
}

// ---------------------------------------------------------------------------
// Option scanner

// Brings the scanner back to the start of a pass.
void ResetScanner() {
    char prog[] = "p", dash[] = "-";
    char* argv[] = {prog, dash, nullptr};
    // The scanner keeps its position between calls and starts over only after it has returned -1.
    // A lone dash matches no letter, so this finishes whatever pass an earlier test left open.
    while (tamsel::getopt(2, argv, "a") != -1) {}
}

// The outcome of one getopt call. A letter of -1 marks the end of a pass, and arg is then not
// compared.
struct Expect {
    int letter;
    const char* arg = nullptr;  // no value
};

struct GetoptCase {
    const char* name;
    const char* selectors;
    std::vector<std::string> args;  // without the program name
    // One entry per call, in order; entries after a -1 belong to the next pass over the same
    // arguments.
    std::vector<Expect> results;
};

class GetoptTable : public ::testing::TestWithParam<GetoptCase> {};

// The order of the letters in the option string decides, not that of the arguments: with
// "mrs:p:t:h", the arguments -t 5 -m give m first, then t with "5", then -1, and the next call
// starts again at m.
TEST_P(GetoptTable, LettersInOptionStringOrder) {
    const GetoptCase& c = GetParam();
    // Needed because a case may stop inside a pass: SelectorOrderThenRestart ends on a letter, and
    // the next case would go on from there.
    ResetScanner();
    std::vector<std::string> storage = {"prog"};
    storage.insert(storage.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    // These pointers lead into the strings of storage, so storage must not grow or change from
    // here on.
    for (auto& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(storage.size());
    for (size_t i = 0; i < c.results.size(); ++i) {
        // A non-null address that is never read through: a letter without a value has to set
        // optarg to null, not just leave it.
        tamsel::optarg = reinterpret_cast<char*>(1);  // must be rewritten on a letter
        const int r = tamsel::getopt(argc, argv.data(), c.selectors);
        EXPECT_EQ(r, c.results[i].letter) << "call " << i;
        if (r == -1) continue;
        if (c.results[i].arg)
            EXPECT_STREQ(tamsel::optarg, c.results[i].arg) << "call " << i;
        else
            EXPECT_EQ(tamsel::optarg, nullptr) << "call " << i;
    }
}

// An argument that starts with a dash is not taken as a value, so "-s -p" gives s with null. Of
// two -v options the first wins in each pass, which is why "1" comes back both times and "2" never
// does.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetoptTable,
    ::testing::Values(
        GetoptCase{"SelectorOrderThenRestart",
                   "mrs:p:t:h",
                   {"-t", "5", "-m"},
                   {{'m', nullptr}, {'t', "5"}, {-1, nullptr}, {'m', nullptr}}},
        GetoptCase{"ValueMissingBeforeOption", "s:", {"-s", "-p"}, {{'s', nullptr}, {-1, nullptr}}},
        GetoptCase{
            "ValueMissingAtEnd", "ab:", {"-a", "-b"}, {{'a', nullptr}, {'b', nullptr}, {-1}}},
        GetoptCase{"OnlySecondCharacterCounts", "m", {"-mx"}, {{'m', nullptr}, {-1}}},
        GetoptCase{"UnknownOptionsIgnored", "q", {"-z", "plain", "-q"}, {{'q', nullptr}, {-1}}},
        GetoptCase{
            "TwiceSeenOncePerPass", "v:", {"-v", "1", "-v", "2"}, {{'v', "1"}, {-1}, {'v', "1"}}},
        GetoptCase{"NoneGiven", "abc", {"file"}, {{-1}, {-1}}},
        GetoptCase{"LoneDashIgnored", "a", {"-"}, {{-1}}}),
    [](const ::testing::TestParamInfo<GetoptCase>& i) { return std::string(i.param.name); });

TEST(Getopt, FewArgumentsLeaveThePositionAlone) {
    ResetScanner();
    char prog[] = "p", a[] = "-a", b[] = "-b";
    char* argv[] = {prog, a, b, nullptr};
    EXPECT_EQ(tamsel::getopt(3, argv, "ab"), 'a');
    // Too few arguments or a null option string gives -1 without ending the pass, unlike the -1 at
    // the end of the letters; so 'b' and not 'a' follows.
    EXPECT_EQ(tamsel::getopt(1, argv, "ab"), -1);
    EXPECT_EQ(tamsel::getopt(3, argv, nullptr), -1);
    EXPECT_EQ(tamsel::getopt(3, argv, "ab"), 'b');  // the pass goes on
    EXPECT_EQ(tamsel::getopt(3, argv, "ab"), -1);
}

// ---------------------------------------------------------------------------
// Flags and messages

TEST(Flags, LibraryValuesTranslated) {
    struct Case {
        int lib, sys;
    } open_cases[] = {
        {tamsel::LIB_O_RDONLY, O_RDONLY},
        {tamsel::LIB_O_RDWR, O_RDWR},
        {tamsel::LIB_O_WRONLY, O_WRONLY},
        {tamsel::LIB_O_RDWR | tamsel::LIB_O_CREAT | tamsel::LIB_O_EXCL, O_RDWR | O_CREAT | O_EXCL},
        {tamsel::LIB_O_RDWR | tamsel::LIB_O_CREAT | tamsel::LIB_O_TRUNC,
         O_RDWR | O_CREAT | O_TRUNC},
    };
    // Close-on-exec is added to each translation, even to plain read-only, where the library's
    // value asks for nothing more.
    for (const Case& c : open_cases)
        EXPECT_EQ(tamsel::SystemOpenFlags(c.lib), c.sys | O_CLOEXEC) << c.lib;
    EXPECT_EQ(tamsel::LIB_O_CREAT, 0x100);
    EXPECT_EQ(tamsel::SystemProt(0x18), PROT_READ | PROT_WRITE);
    EXPECT_EQ(tamsel::SystemProt(8), PROT_READ);
    // The same 8 that means reading for SystemProt means a shared mapping here; 1 has no
    // translation and gives -1.
    EXPECT_EQ(tamsel::SystemMapFlags(8), MAP_SHARED);
    EXPECT_EQ(tamsel::SystemMapFlags(1), -1);
}

TEST(Messages, QuietFormKeepsOnlySystemErrors) {
    // DisplayError prints only with this flag on, so without it the silence after SetQuiet would
    // prove nothing.
    tamsel::masterdebugflag = 1;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    tamsel::Message("line %d\n", 1);
    // Set directly before the call that reports it, since the output before may change errno.
    errno = ENOENT;
    tamsel::DisplayError();
    tamsel::SetQuiet(true);
    tamsel::Message("line %d\n", 2);
    tamsel::ErrorMessage("err %d\n", 2);
    errno = ENOENT;
    tamsel::DisplayError();
    errno = EACCES;
    tamsel::SysError("Probe: open");
    // Quiet mode and the master flag hold for the whole process, so both are put back for the
    // tests that follow.
    tamsel::SetQuiet(false);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    tamsel::masterdebugflag = 0;
    EXPECT_EQ(out, "line 1\nNo such file or directory\n");
    EXPECT_EQ(err, "Probe: open: Permission denied\n");
}

TEST(Messages, DisplayErrorNeedsTheMasterFlag) {
    tamsel::masterdebugflag = 0;
    ::testing::internal::CaptureStdout();
    errno = ENOENT;
    tamsel::DisplayError();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // Holds only while nothing in this process has written DEBUG yet; a test in this file that
    // changes it must run later or restore it.
    EXPECT_EQ(tamsel::DEBUG, 6);  // the library's starting level
}

}  // namespace

}  // namespace orven::testing
