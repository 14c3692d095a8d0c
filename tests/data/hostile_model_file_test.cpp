// Model definition files made to break their readers: the emulated host and
// the validator each answer every one with one short line, never a crash or
// a traceback, and they agree on what they accept and what they refuse.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "Peer.h"

namespace orven::testing {

namespace fs = std::filesystem;

namespace {

const char* kAddress = "127.0.0.86";
#define NUMBER_FORM " (a decimal number up to 1e+300 in size)"
#define TOO_SHORT " is too short for model times up to 1e+12 s"
#define TOO_FAST " is above the largest rate 1e+288, which reaches 1e+300 by model time 1e+12 s"
#define BEYOND ", beyond the largest allowed value 1e+300"
const std::string kSample = ORVEN_SAMPLE_DIR;

// What a message line may be at most: a hostile line is quoted, not copied.
constexpr std::size_t kShortLine = 200;
constexpr int kRunMs = 120000;

// A reversed chain: each variable depends on the next through `link`
// ("follow", or a timer's "timer 1" held by it), the last stands at 7; with
// `loop` the last depends on the first instead.
std::string Chain(int n, bool loop = false, const std::string& link = "follow") {
    std::ostringstream out;
    for (int i = 0; i + 1 < n; ++i)
        out << "var " << i << " V" << i << " 1 0 " << link << " V" << i + 1 << "\n";
    out << "var " << n - 1 << " V" << n - 1;
    if (loop)
        out << " 1 0 " << link << " V0\n";
    else
        out << " 1 7 const\n";
    return out.str();
}

struct Case {
    const char* name;
    std::function<std::string()> text;
    // Refused: the line named (0: none) and the reason both give; accepted
    // (reason nullptr): the names the host serves and one of them, with its value.
    int line;
    const char* reason;
    int names = 0;
    const char* probe = nullptr;
    double value = 0;
};

std::function<std::string()> Text(const char* t) {
    return [t] { return std::string(t); };
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> table = {
        {"TogglePeriodZero", Text("var 0 A 1 0 toggle 0\n"), 1, "period must be above 0"},
        {"SinePeriodZero", Text("var 0 A 1 0 sine 1 0\n"), 1, "period must be above 0"},
        {"TogglePeriodNan", Text("var 0 A 1 0 toggle nan\n"), 1, "bad argument nan" NUMBER_FORM},
        {"TogglePeriodSubnormal", Text("var 0 A 1 0 toggle 1e-320\n"), 1,
         "period 1e-320" TOO_SHORT},
        {"SinePeriodSmallest", Text("var 0 A 1 0 sine 1 5e-324\n"), 1, "period 5e-324" TOO_SHORT},
        // the count of periods gone no longer fits its integer by 1e12 s
        {"TogglePeriodJustTooShort", Text("var 0 A 1 0 toggle 2.1e-7\n"), 1,
         "period 2.1e-07" TOO_SHORT},
        {"TogglePeriodLongEnough", Text("var 0 A 1 0 toggle 2.2e-7\n"), 0, nullptr, 1},
        {"InitialInfinite", Text("var 0 A 1 inf const\n"), 1, "bad initial value inf" NUMBER_FORM},
        {"InitialHexadecimal", Text("var 0 A 1 0x10 const\n"), 1,
         "bad initial value 0x10" NUMBER_FORM},
        {"ScaleTooLarge", Text("var 0 A 1 5 const\nvar 1 B 1 0 follow A 1e308 0\n"), 2,
         "bad argument 1e308" NUMBER_FORM},
        // 5e250 by its motion, but a command may set A to 1e100
        {"FollowOfACommandOverflows", Text("var 0 A 1 5 const\nvar 1 B 1 0 follow A 1e250 0\n"), 2,
         "B can reach inf" BEYOND},
        {"ChainOfScalesOverflows",
         Text("var 0 A 1 5 const\nvar 1 B 1 0 follow A 1e150 0\nvar 2 C 1 0 follow B 1e150 0\n"), 3,
         "C can reach inf" BEYOND},
        {"RampTooFast", Text("var 0 A 1 0 ramp 1e289 0 1\n"), 1, "rate 1e+289" TOO_FAST},
        {"NoiseNegative", Text("var 0 A 1 0 noise -1\n"), 1, "noise amplitude must be 0 or above"},
        {"UpsetTargetAtTheLimit",
         Text("var 0 T 0 0 const\nvar 1 A 1 1e300 const upset T 1 -1e300\n"), 0, nullptr, 2, "A",
         1e300},
        {"NameOf10MB", [] { return "var 0 " + std::string(10000000, 'A') + " 1 0 const\n"; }, 1,
         "bad name AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA... (10000000 characters)"},
        {"StatementOf16MB", [] { return "model M\n" + std::string(16777216, 'x') + "\n"; }, 2,
         "unknown statement xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... (16777216 characters)"},
        // a line is bounded before it is read whole
        {"LineOf100MB", [] { return "model M\n" + std::string(100000000, 'x') + "\n"; }, 2,
         "longer than 16777216 characters"},
        {"ControlCharacters", Text("frob\x1b[2J\x07\n"), 1, "unknown statement frob\\x1b[2J\\x07"},
        // names compared upper case with ':' read as '_'
        {"FollowNamedOtherwise", Text("var 0 A_B 1 3 const\nvar 1 C 1 0 follow a:b\n"), 0, nullptr,
         2, "C", 3},
        {"UpsetNamedOtherwise", Text("var 0 T:X 0 1 const\nvar 1 A 1 0 const upset t_x 1 5\n"), 0,
         nullptr, 2, "T_X", 1},
        {"NameTwiceOtherwise", Text("var 0 A:B 1 0 const\nvar 1 A_B 1 0 const\n"), 2,
         "name A_B defined twice"},
        {"ReversedChainOf30000", [] { return Chain(30000); }, 0, nullptr, 30000, "V0", 7},
        {"ReversedChainOf60000", [] { return Chain(60000); }, 0, nullptr, 60000, "V0", 7},
        {"ChainOf60000InALoop", [] { return Chain(60000, true); }, 1, "V0 depends on itself"},
        // the gated motions: their numbers read as every number is, their
        // gates ordered before them as what they follow is
        {"TimerRateHexadecimal", Text("var 0 H 0 0 const\nvar 1 A 1 0 timer 0x10 H\n"), 2,
         "bad argument 0x10" NUMBER_FORM},
        {"TankMaximumInfinite", Text("var 0 A 1 0 tank 1 0 inf D F\n"), 1,
         "bad argument inf" NUMBER_FORM},
        {"TimerWithoutHold", Text("var 0 A 1 0 timer 1\n"), 1,
         "timer takes a rate and at least one hold"},
        {"TankWithOneValve", Text("var 0 D 0 0 const\nvar 1 A 1 0 tank 1 0 1 D\n"), 2,
         "tank takes a rate, a minimum, a maximum, a drain and a fill valve"},
        {"TankRateZero", Text("var 0 A 1 0 tank 0 0 1 D F\n"), 1,
         "tank needs a rate above 0 and MIN < MAX"},
        {"TankRangeEmpty", Text("var 0 A 1 5 tank 1 5 5 D F\n"), 1,
         "tank needs a rate above 0 and MIN < MAX"},
        {"TimerTooFast", Text("var 0 H 0 0 const\nvar 1 A 1 0 timer -1e289 H\n"), 2,
         "rate -1e+289" TOO_FAST},
        {"TankTooFast", Text("var 0 A 1 0 tank 1e289 0 1 D F\n"), 1, "rate 1e+289" TOO_FAST},
        // a timer runs for up to 1e12 s from its initial value, one way
        {"TimerRunsPastTheLimit", Text("var 0 H 0 0 const\nvar 1 A 1 1e300 timer 1e287 H\n"), 2,
         "A can reach 1.1e+300" BEYOND},
        {"TimerRunsDownFromTheLimit", Text("var 0 H 0 1 const\nvar 1 A 1 1e300 timer -1e287 H\n"),
         0, nullptr, 2, "A", 1e300},
        {"TankValveUnknown", Text("var 0 D 0 0 const\nvar 1 A 1 0 tank 1 0 1 D F\n"), 2,
         "no variable F"},
        {"TimerHoldNamedOtherwise", Text("var 0 H:X 0 1 const\nvar 1 A 1 4 timer 1 h_x\n"), 0,
         nullptr, 2, "A", 4},
        {"TankStartsAboveItsRange",
         Text("var 0 D 0 0 const\nvar 1 F 0 0 const\nvar 2 L 1 50 tank 1 0 10 D F\n"), 0, nullptr,
         3, "L", 10},
        {"GateOfWhatFollowsIt",
         Text("var 0 A 1 0 follow B\nvar 1 B 1 0 timer 1 C A\n"
              "var 2 C 0 0 const\n"),
         1, "A depends on itself"},
        {"ReversedGateChainOf60000", [] { return Chain(60000, false, "timer 1"); }, 0, nullptr,
         60000, "V59998", 0},
        // a timer held by every other variable, each hold on
        {"TimerOf100000Holds",
         [] {
             std::ostringstream out;
             out << "var 0 T 1 0 timer 1";
             for (int i = 1; i <= 100000; ++i) out << " H" << i;
             out << "\n";
             for (int i = 1; i <= 100000; ++i) out << "var " << i << " H" << i << " 0 1 const\n";
             return out.str();
         },
         0, nullptr, 100001, "T", 0},
        // both readers read a comment as bytes, whatever its text
        {"CommentInUtf8", Text("# Mod\xc3\xa9l\nvar 0 A 1 3 const\n"), 0, nullptr, 1, "A", 3},
        // a limit and a value beyond it print apart, and say which is which
        {"RateOfTheLargestValue", Text("var 0 A 1 0 ramp 1e300 0 1\n"), 1, "rate 1e+300" TOO_FAST},
        {"ReachJustBeyondTheLimit", Text("var 0 H 0 0 const\nvar 1 A 1 1e300 timer 1e276 H\n"), 2,
         "A can reach 1.000000000001e+300" BEYOND},
        {"UpsetTargetBeyondTheLimit",
         Text("var 0 T 0 0 const\nvar 1 A 1 0 const upset T 1 1e301\n"), 2,
         "bad upset target 1e301" NUMBER_FORM},
        {"UpsetRateZero", Text("var 0 T 0 0 const\nvar 1 A 1 0 const upset T 0 1\n"), 2,
         "upset rate must be above 0"},
        {"GateChainOf60000InALoop", [] { return Chain(60000, true, "timer 1"); }, 1,
         "V0 depends on itself"},
    };
    return table;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The reason as the host gives it, after the file's name.
std::string HostReason(const Case& c) {
    return (c.line > 0 ? "line " + std::to_string(c.line) + ": " : std::string()) + c.reason;
}

TEST(HostileModelFile, TheHostRefusesOrServesEachWithOneShortLine) {
    const AddressLock lock(kAddress);
    const ScratchDir dir("hostile-model");
    ASSERT_TRUE(dir.ok());
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string file = dir.file(std::string(c.name) + ".def");
        ASSERT_TRUE(dir.write(std::string(c.name) + ".def", c.text()));
        ModelHostProcess host(kAddress, {}, file, kAnyPort);
        std::vector<std::string> lines;
        if (c.reason) {
            if (host.ok()) {
                ADD_FAILURE() << "the host serves it";
                continue;
            }
            lines = Lines(host.output());
            ASSERT_EQ(lines.size(), 1u) << host.output().substr(0, 4 * kShortLine);
            EXPECT_EQ(lines[0], "orven-modelhost: " + file + ": " + HostReason(c));
        } else {
            ASSERT_TRUE(host.ok()) << host.error().substr(0, kShortLine);
            // the summary line follows the ready file
            EXPECT_TRUE(
                WaitFor([&] { return host.output().find('\n') != std::string::npos; }, 10000));
            lines = Lines(host.output());
            ASSERT_EQ(lines.size(), 1u) << host.output().substr(0, 4 * kShortLine);
            EXPECT_NE(lines[0].find(", " + std::to_string(c.names) + " names, "), std::string::npos)
                << lines[0];
            if (c.probe) { EXPECT_EQ(Value(host, c.probe), c.value); }
            EXPECT_EQ(host.stop(), 0);
        }
        EXPECT_LE(lines[0].size(), kShortLine);
    }
}

TEST(HostileModelFile, TheValidatorNamesEachInOneShortLine) {
    const ScratchDir dir("hostile-model");
    ASSERT_TRUE(dir.ok());
    fs::copy(kSample, dir.path(), fs::copy_options::recursive);
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(dir.write("SkyraneModel.def", c.text()));
        RunResult r =
            RunToEnd(Launch({ORVEN_PYTHON, std::string(ORVEN_DATAGEN_DIR) + "/validate.py",
                             dir.path(), "--host", ModelHostProcess::binary(), "--no-decode"}),
                     kRunMs);
        EXPECT_EQ(r.status, 1);
        // the breach, and the count on standard error, in either order
        std::vector<std::string> lines = Lines(r.output);
        ASSERT_EQ(lines.size(), 2u) << r.output.substr(0, 4 * kShortLine);
        const std::string count = "validate.py: 1 breaches in " + dir.path();
        ASSERT_TRUE(lines[0] == count || lines[1] == count) << r.output;
        const std::string& breach = lines[0] == count ? lines[1] : lines[0];
        // a file the host reads is still no model of the sample data base
        const std::string want =
            c.reason
                ? "SkyraneModel.def" + (c.line > 0 ? ":" + std::to_string(c.line) : std::string()) +
                      ": " + c.reason
                : "SkyraneModel.def: needs \"model NAME\" and \"indexes 419\"";
        EXPECT_EQ(breach, want);
        EXPECT_LE(breach.size(), kShortLine);
    }
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer reserves terabytes of address space for its shadow memory:
// there the time bound alone stops a reader that grows without end.
const char* const kBoundedShell = "exec \"$0\" \"$@\"";
#else
const char* const kBoundedShell = "ulimit -v 614400 && exec \"$0\" \"$@\"";
#endif

// A program run to its end with 600 MB of address space. The time bound
// only keeps a reader that waits on what it opened from hanging the test
// (it then fails); how fast a refusal comes is no business of a test.
RunResult RunBounded(std::vector<std::string> argv) {
    argv.insert(argv.begin(), {"/bin/sh", "-c", kBoundedShell});
    return RunToEnd(Launch(argv), kRunMs);
}

// Model files that are no regular file, made in `dir`: a FIFO with no
// writer, an endless device and a directory.
std::vector<std::string> Unreadable(const ScratchDir& dir, const std::string& name) {
    const fs::path at = dir.file(name);
    fs::remove_all(at);
    fs::create_directories(at);
    EXPECT_EQ(mkfifo((at / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", at / "zero");
    fs::create_directory(at / "folder");
    return {(at / "fifo").string(), (at / "zero").string(), (at / "folder").string()};
}

TEST(HostileModelFile, TheHostRefusesWhatIsNoRegularFileAtOnce) {
    const AddressLock lock(kAddress);
    const ScratchDir dir("hostile-model");
    ASSERT_TRUE(dir.ok());
    for (const std::string& file : Unreadable(dir, "unreadable")) {
        SCOPED_TRACE(file);
        // The reason the programs' one opener gives, whatever the kind.
        const std::string reason = "not a regular file";
        // served, and checked for the validator
        RunResult serve = RunBounded(
            {ModelHostProcess::binary(), "--address", kAddress, "--port", "0", "--model", file});
        EXPECT_EQ(serve.status, 2);
        EXPECT_EQ(Lines(serve.output),
                  std::vector<std::string>{"orven-modelhost: " + file + ": " + reason});
        RunResult check = RunBounded({ModelHostProcess::binary(), "--check", file});
        EXPECT_EQ(check.status, 1);
        EXPECT_EQ(Lines(check.output), std::vector<std::string>{reason});
    }
}

TEST(HostileModelFile, TheValidatorRefusesWhatIsNoRegularFileAtOnce) {
    const ScratchDir dir("hostile-model");
    ASSERT_TRUE(dir.ok());
    const std::string sample = dir.file("sample");
    fs::copy(kSample, sample, fs::copy_options::recursive);
    const std::string model = sample + "/SkyraneModel.def";
    for (const std::string& file : Unreadable(dir, "unreadable")) {
        SCOPED_TRACE(file);
        fs::remove_all(model);
        fs::rename(file, model);
        RunResult r = RunBounded({ORVEN_PYTHON, std::string(ORVEN_DATAGEN_DIR) + "/validate.py",
                                  sample, "--host", ModelHostProcess::binary(), "--no-decode"});
        EXPECT_EQ(r.status, 1);
        const std::string count = "validate.py: 1 breaches in " + sample;
        // The host's reason, passed on.
        const std::string breach = "SkyraneModel.def: not a regular file";
        const std::vector<std::string> lines = Lines(r.output);
        EXPECT_TRUE(lines == std::vector<std::string>({breach, count}) ||
                    lines == std::vector<std::string>({count, breach}))
            << r.output.substr(0, 4 * kShortLine);
    }
}

}  // namespace

namespace {

// The validator on `sample` with `host` as its model host.
RunResult ValidateWith(const std::string& sample, const std::string& host,
                       const std::vector<std::string>& more = {},
                       const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv = {ORVEN_PYTHON, std::string(ORVEN_DATAGEN_DIR) + "/validate.py",
                                     sample,       "--host",
                                     host,         "--no-decode"};
    argv.insert(argv.end(), more.begin(), more.end());
    return RunToEnd(Launch(argv, env), kRunMs);
}

// A host that answers the model's verdict, then each run with a series whose
// model clock jumps a second at sample 500: a fault of the host's timing.
const char* const kClockJumps = R"sh(#!/bin/sh
"$HOST" --check "$2" && echo ready && exec "$PY" -c '
import struct, sys
watch = end = 0
for line in sys.stdin:
    w = line.split() or [""]
    if w[0] == "watch":
        watch = len(w) - 1
    elif w[0] == "band":
        watch += 1
    elif w[0] == "times":
        end = int(float(w[2])) + 1
    elif w[0] == "run":
        sys.stdout.buffer.write(b"series %d %d\n" % (end, watch))
        for k in range(end):
            sys.stdout.buffer.write(struct.pack("<d", k + (k >= 500)) + bytes(8 * watch))
        sys.stdout.flush()
'
)sh";

TEST(HostileModelFile, TheValidatorNamesAHostThatCannotAnswer) {
    const ScratchDir dir("hostile-host");
    ASSERT_TRUE(dir.ok());
    const struct {
        const char* name;
        const char* script;  // nullptr: no file at all
        mode_t mode;
        const char* reason;
        const char* seconds = "1";
        // run with 600 MB of address space: the host is a script, never the
        // sanitizer build's program
        bool bounded = false;
    } cases[] = {
        {"Missing", nullptr, 0, "cannot be run (No such file or directory)"},
        {"NotExecutable", "#!/bin/sh\nexit 0\n", 0644, "cannot be run (Permission denied)"},
        {"Killed", "#!/bin/sh\nkill -9 $$\n", 0755, "was ended by signal 9"},
        // a status without a verdict line is no refusal of the model file
        {"StatusAlone", "#!/bin/sh\necho \"cannot map\" >&2\nexit 1\n", 0755,
         "ended with status 1 and no verdict: cannot map"},
        // a refusal's one line comes with status 1: with any other it is
        // no verdict on the file
        {"OneLineWithStatus2", "#!/bin/sh\necho 'line 3: unknown motion wobble'\nexit 2\n", 0755,
         "ended with status 2 and no verdict"},
        {"Silent", "#!/bin/sh\nexec sleep 600\n", 0755,
         "gave no answer within 1 s, so it was stopped"},
        // the real host's verdict, then an end at the first request
        {"EndsBeforeASeries", "#!/bin/sh\n\"$HOST\" --check \"$2\" && echo ready && read line\n",
         0755, "ended with status 0 and no series"},
        {"GarbageVerdict",
         "#!/bin/sh\nprintf 'indexes 419\\nmodel SKYRANE\\n7 0 CLOCK 1 0 clock ; x\\nready\\n'\n"
         "exec sleep 600\n",
         0755, "gives a verdict line no model file gives: 7 0 CLOCK 1 0 clock ; x"},
        {"VerdictNumberGarbage",
         "#!/bin/sh\nprintf 'indexes 419\\nmodel SKYRANE\\n7 0 A 1 0 sine one 2 ; - ; - ;  ; "
         "-\\nready\\n'\nexec sleep 600\n",
         0755, "gives a verdict line no model file gives: 7 0 A 1 0 sine one 2 ; - ; - ;  ; -"},
        // every field of a whole line is read, one without upsets or scale too
        {"VerdictArgumentGarbage",
         "#!/bin/sh\nprintf 'indexes 419\\nmodel SKYRANE\\n7 0 A 1 0 sine one 2 ; - ; - ;  ; - ; "
         "0 1\\nready\\n'\nexec sleep 600\n",
         0755,
         "gives a verdict line no model file gives: 7 0 A 1 0 sine one 2 ; - ; - ;  ; - ; 0 1"},
        {"VerdictReachGarbage",
         "#!/bin/sh\nprintf 'indexes 419\\nmodel SKYRANE\\n7 0 A 1 0 const ; - ; - ;  ; - ; "
         "0 x\\nready\\n'\nexec sleep 600\n",
         0755, "gives a verdict line no model file gives: 7 0 A 1 0 const ; - ; - ;  ; - ; 0 x"},
        {"VerdictNegativeIndex",
         "#!/bin/sh\nprintf 'indexes 419\\nmodel SKYRANE\\n7 -1 A 1 0 const ; - ; - ;  ; - ; "
         "0 0\\nready\\n'\nexec sleep 600\n",
         0755, "gives a verdict line no model file gives: 7 -1 A 1 0 const ; - ; - ;  ; - ; 0 0"},
        // output that never ends is cut off, not kept
        {"EndlessVerdict",
         "#!/bin/sh\nprintf 'indexes 419\\nmodel SKYRANE\\n'\n"
         "exec yes '1 0 A 1 0 const ; - ; - ;  ; -'\n",
         0755, "writes more than the 268435456 bytes its answer can hold, so it was stopped", "60",
         true},
        // its series stand at other model times than asked: the host's fault,
        // not a countdown or any other rule of the model
        {"ClockJumps", kClockJumps, 0755,
         "answers a series whose sample 500 stands at model time 501 s, not 500 s", "60"},
    };
    const std::string host = dir.file("host");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(host);
        if (c.script) {
            ASSERT_TRUE(dir.write("host", c.script));
            fs::permissions(host, static_cast<fs::perms>(c.mode));
        }
        const std::vector<std::string> env = {"HOST=" + ModelHostProcess::binary(),
                                              "PY=" + std::string(ORVEN_PYTHON)};
        const RunResult r =
            c.bounded
                ? RunToEnd(
                      Launch({"/bin/sh", "-c", "ulimit -v 614400 && exec \"$0\" \"$@\"",
                              ORVEN_PYTHON, std::string(ORVEN_DATAGEN_DIR) + "/validate.py",
                              kSample, "--host", host, "--no-decode", "--host-seconds", c.seconds},
                             env),
                      kRunMs)
                : ValidateWith(kSample, host, {"--host-seconds", c.seconds}, env);
        EXPECT_EQ(r.status, 1);
        const std::string breach = "model host " + host + ": " + c.reason;
        const std::string count = "validate.py: 1 breaches in " + kSample;
        const std::vector<std::string> lines = Lines(r.output);
        EXPECT_TRUE(lines == std::vector<std::string>({breach, count}) ||
                    lines == std::vector<std::string>({count, breach}))
            << r.output.substr(0, 4 * kShortLine);
    }
}

// A host started through a wrapper: stopping it ends what the wrapper
// started too, here a lock holder that would otherwise outlive the validator.
TEST(HostileModelFile, TheValidatorEndsAllItsHostStarted) {
    const ScratchDir dir("hostile-host");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.write("host",
                          "#!/bin/sh\nflock \"$LOCK\" sh -c ': >\"$LOCK.held\"; exec sleep 120' &\n"
                          "wait\n"));
    fs::permissions(dir.file("host"), static_cast<fs::perms>(0755));
    ASSERT_TRUE(dir.write("lock", ""));
    const RunResult r = ValidateWith(kSample, dir.file("host"), {"--host-seconds", "1"},
                                     {"LOCK=" + dir.file("lock")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(": gave no answer within 1 s, so it was stopped\n"), std::string::npos)
        << r.output.substr(0, 4 * kShortLine);
    ASSERT_TRUE(fs::exists(dir.file("lock.held"))) << "the wrapper's child never took the lock";
    const int fd = open(dir.file("lock").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(WaitFor([&] { return flock(fd, LOCK_EX | LOCK_NB) == 0; }, 5000))
        << "the wrapper's child still holds the lock";
    close(fd);
}

TEST(HostileModelFile, TheValidatorRefusesAFifoAtAnySampleFile) {
    const ScratchDir dir("hostile-model");
    ASSERT_TRUE(dir.ok());
    const std::string sample = dir.file("sample");
    fs::copy(kSample, sample, fs::copy_options::recursive);
    for (const char* rel :
         {"Data/ModelVariablesAll/ModelVariablesDataBase.dat",
          "Data/TORQ/TorqModelLabelingData.dat", "Data/OrvenMain/SKR_112_Launcher800x600.jpg",
          "Data/Eclss/SKR-Cockpit_1024x1280.bmp",
          "Data/Weather/weather-dialog-2_CINEPAK44-30fps.avi",
          "Data/ExternalTank/ET_DRAINING_1040x749_composite.avi"}) {
        SCOPED_TRACE(rel);
        const std::string file = sample + "/" + rel, aside = file + ".aside";
        fs::rename(file, aside);
        ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        const RunResult r = ValidateWith(sample, ModelHostProcess::binary());
        fs::remove(file);
        fs::rename(aside, file);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(("\n" + r.output).find(std::string("\n") + rel + ": not a regular file\n"),
                  std::string::npos)
            << r.output.substr(0, 4 * kShortLine);
    }
}

}  // namespace

namespace {

// The host is the model file's one reader: with the file gone from the
// directory and the host reading it elsewhere, the directory meets every rule.
TEST(HostileModelFile, TheValidatorReadsTheModelOnlyThroughTheHost) {
    const ScratchDir dir("hostile-model");
    ASSERT_TRUE(dir.ok());
    const std::string sample = dir.file("sample");
    fs::copy(kSample, sample, fs::copy_options::recursive);
    fs::rename(sample + "/SkyraneModel.def", dir.file("elsewhere.def"));
    ASSERT_TRUE(dir.write("host", "#!/bin/sh\nexec \"$HOST\" --series \"$MODEL\"\n"));
    fs::permissions(dir.file("host"), static_cast<fs::perms>(0755));
    const RunResult r =
        ValidateWith(sample, dir.file("host"), {},
                     {"HOST=" + ModelHostProcess::binary(), "MODEL=" + dir.file("elsewhere.def")});
    EXPECT_EQ(r.status, 0) << r.output.substr(0, 4 * kShortLine);
    EXPECT_EQ(Lines(r.output),
              std::vector<std::string>{"validate.py: " + sample + " meets every rule"});
}

}  // namespace

}  // namespace orven::testing
