// However the console program ends, its relays end with it, and the next
// program in that directory starts normally; a second program in a
// directory where one runs (whatever became of its lock file), a relay an
// earlier run left there, or one of a live program, is named on the status
// console, and only the left-over relay is stopped. The real program under
// Xvfb, the real relays and the emulated model host serving the generated
// model.
#include "FindProcess.h"
#include "ModelHostProcess.h"
#include "OrvenRun.h"
#include "ScreenPixels.h"
#include "StartupLines.h"
#include "SystemFacts.h"
#include "RelayTestKit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <linux/kcmp.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orven::testing {

namespace {

const std::string kSample = ORVEN_SAMPLE_DIR;
constexpr const char* kReady = "SELECT A MODEL CONNECT BUTTON";

// The program with its host and the sample working directory.
struct Trainer {
    explicit Trainer(const char* address, std::vector<std::string> hostArgs = {}, int w = 1280,
                     int h = 1024)
        : lock(address),
          host(address, std::move(hostArgs), kSample + "/SkyraneModel.def"),
          run(w, h, ORVEN_BIN_DIR),
          sx(w / 1280.0f),
          sy(h / 1024.0f) {
        std::filesystem::copy(kSample, run.work.path(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        run.work.writeAddress(address);
        this->address = address;
    }

    // Starts the program, waits until start-up is done and holds both relays.
    void StartUp(HeldProcess& noxel, HeldProcess& pilvar) {
        const size_t from = run.Output().size();
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.WaitForOutput(kReady, 120, from)) << run.Output();
        noxel = run.FindRelay("Noxel");
        pilvar = run.FindRelay("Pilvar");
        ASSERT_TRUE(noxel.running()) << noxel.why();
        ASSERT_TRUE(pilvar.running()) << pilvar.why();
    }

    // Model Connect of TORQ 1 attaches the segments of this run's relays.
    void Connect() {
        const size_t from = run.Output().size();
        WindowGeometry main;
        ASSERT_TRUE(run.FindWindow("", main));
        ModelConnectTorq1(main);
        ASSERT_TRUE(run.WaitForOutput("SERVER IP ADDRESS = " + address, 30, from)) << run.Output();
        ASSERT_TRUE(run.WaitForConnected(
            run.work.file(relays::SegmentFile(address, NAME_DIRECTORY_SEGMENT)), 60))
            << run.Output();
        EXPECT_EQ(run.Output().find("UNABLE TO CONNECT", from), std::string::npos) << run.Output();
    }

    int X(int design) const { return static_cast<int>(sx * design); }
    int Y(int design) const { return static_cast<int>(sy * design); }
    void ModelConnectTorq1(const WindowGeometry& main) {
        run.Click(main.x + X(30), main.y + Y(535));
    }

    int Quit() {
        WindowGeometry main;
        if (!run.FindWindow("", main)) return -1;
        if (!run.CloseBox(main)) return -1;
        return run.WaitExit(30);
    }

    AddressLock lock;
    ModelHostProcess host;
    OrvenRun run;
    float sx, sy;
    std::string address;
};

bool BothGone(const HeldProcess& noxel, const HeldProcess& pilvar, int seconds) {
    return WaitFor([&] { return !noxel.running() && !pilvar.running(); }, seconds * 1000, 20);
}

struct EndCase {
    const char* name;
    const char* address;
    int signal;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class OrvenEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(OrvenEnds, LeavesNoRelayAndTheNextProgramStartsNormally) {
    const EndCase& c = GetParam();
    Trainer t(c.address);
    ASSERT_TRUE(t.host.ok()) << t.host.error();
    HeldProcess noxel, pilvar;
    ASSERT_NO_FATAL_FAILURE(t.StartUp(noxel, pilvar));
    ASSERT_NO_FATAL_FAILURE(t.Connect());

    const size_t from = t.run.Output().size();
    ASSERT_TRUE(t.run.program.Signal(c.signal));
    const int status = t.run.WaitExit(30);
    EXPECT_TRUE(BothGone(noxel, pilvar, 30));
    if (c.signal == SIGKILL) {
        EXPECT_EQ(status, 128 + SIGKILL);
    } else {
        // The stop path of a closed main window: its lines, status 0.
        EXPECT_EQ(status, 0) << t.run.Output();
        std::string missing;
        EXPECT_TRUE(InOrder(t.run.Output().substr(from),
                            {" ", " ", "### SHUTTING DOWN ORVEN! ###", " ", " "}, &missing))
            << missing << "\n"
            << t.run.Output();
    }

    // The next program in the directory finds nothing left behind.
    const size_t second = t.run.Output().size();
    HeldProcess noxel2, pilvar2;
    ASSERT_NO_FATAL_FAILURE(t.StartUp(noxel2, pilvar2));
    EXPECT_EQ(t.run.Output().find("LEFT RUNNING", second), std::string::npos) << t.run.Output();
    EXPECT_EQ(t.run.Output().find("ANOTHER ORVEN", second), std::string::npos) << t.run.Output();
    ASSERT_NO_FATAL_FAILURE(t.Connect());
    EXPECT_EQ(t.Quit(), 0) << t.run.Output();
    EXPECT_TRUE(BothGone(noxel2, pilvar2, 30));
}

INSTANTIATE_TEST_SUITE_P(Signals, OrvenEnds,
                         ::testing::Values(EndCase{"Term", "127.0.6.1", SIGTERM},
                                           EndCase{"Int", "127.0.6.2", SIGINT},
                                           EndCase{"Kill", "127.0.6.3", SIGKILL}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OrvenEndsWithTheDisplay, StopsItsRelaysAndSaysSo) {
    Trainer t("127.0.6.6");
    ASSERT_TRUE(t.host.ok()) << t.host.error();
    HeldProcess noxel, pilvar;
    ASSERT_NO_FATAL_FAILURE(t.StartUp(noxel, pilvar));
    ASSERT_NO_FATAL_FAILURE(t.Connect());

    const size_t from = t.run.Output().size();
    t.run.x.Stop();
    // Not a stop the operator asked for: the toolkit's status for it.
    EXPECT_EQ(t.run.WaitExit(30), 1) << t.run.Output();
    EXPECT_TRUE(BothGone(noxel, pilvar, 30));
    std::string missing;
    EXPECT_TRUE(InOrder(t.run.Output().substr(from),
                        {"X I/O error", " ", " ", "### SHUTTING DOWN ORVEN! ###", " ", " "},
                        &missing))
        << missing << "\n"
        << t.run.Output();
}

// A second program started in the directory of the first refuses with
// `line`, its refusal up until a stop signal ends it; it started nothing and
// touched nothing of the first's, whose relays run on with the same PIDs.
void ExpectASecondRefused(Trainer& t, const std::string& line, const HeldProcess& noxel,
                          const HeldProcess& pilvar) {
    const std::string secondOutput = t.run.work.file("second.out");
    ChildProcess second = t.run.StartAnother(secondOutput);
    ASSERT_GT(second.pid(), 0);
    ASSERT_TRUE(second.waitForText(kPauseNotice, 60000)) << ReadFile(secondOutput);
    ASSERT_TRUE(second.Signal(SIGTERM));
    EXPECT_EQ(second.wait(20000), 0) << ReadFile(secondOutput);
    const std::string out = ReadFile(secondOutput);
    EXPECT_NE(out.find(line + "\n \n"), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("STARTING NOXEL"), std::string::npos) << out;
    EXPECT_EQ(out.find("LEFT RUNNING"), std::string::npos) << out;
    EXPECT_TRUE(std::filesystem::exists(t.run.work.file("NoxelState.dat")));
    EXPECT_TRUE(std::filesystem::exists(t.run.work.file("PilvarState.dat")));
    EXPECT_TRUE(t.run.program.running());
    EXPECT_TRUE(noxel.running());
    EXPECT_TRUE(pilvar.running());
    EXPECT_EQ(FindProcess("Noxel", t.run.work.path()), noxel.pid());
    EXPECT_EQ(FindProcess("Pilvar", t.run.work.path()), pilvar.pid());
}

std::string AnotherOrven(pid_t pid) {
    return " ANOTHER ORVEN (PID " + std::to_string(pid) +
           ") IS RUNNING IN THIS DIRECTORY... ABORTING ORVEN STARTUP!";
}

TEST(OrvenInOneDirectory, ASecondProgramSaysWhyItEndsAndLeavesTheFirstAlone) {
    Trainer t("127.0.6.4");
    ASSERT_TRUE(t.host.ok()) << t.host.error();
    HeldProcess noxel, pilvar;
    ASSERT_NO_FATAL_FAILURE(t.StartUp(noxel, pilvar));
    ASSERT_NO_FATAL_FAILURE(
        ExpectASecondRefused(t, AnotherOrven(t.run.program.pid()), noxel, pilvar));

    ASSERT_NO_FATAL_FAILURE(t.Connect());
    EXPECT_EQ(t.Quit(), 0) << t.run.Output();
    EXPECT_TRUE(BothGone(noxel, pilvar, 30));
}

struct LockChange {
    const char* name;
    const char* address;
    // Done to the lock file's name while the first program holds its lock.
    bool (*change)(const std::string& lockFile);
};

void PrintTo(const LockChange& c, std::ostream* os) { *os << c.name; }

class OrvenWithItsLockFileChanged : public ::testing::TestWithParam<LockChange> {};

// Whatever its owner did to the lock file's name, a second program in the
// directory of a running first one is refused, and the first's session
// (TORQ 1 connected) runs on with its relays.
TEST_P(OrvenWithItsLockFileChanged, RefusesASecondAndTheFirstRunsOn) {
    const LockChange& c = GetParam();
    Trainer t(c.address);
    ASSERT_TRUE(t.host.ok()) << t.host.error();
    HeldProcess noxel, pilvar;
    ASSERT_NO_FATAL_FAILURE(t.StartUp(noxel, pilvar));
    ASSERT_NO_FATAL_FAILURE(t.Connect());
    ASSERT_TRUE(c.change(t.run.work.file(CONSOLE_LOCK_FILE))) << std::strerror(errno);
    ASSERT_NO_FATAL_FAILURE(
        ExpectASecondRefused(t, AnotherOrven(t.run.program.pid()), noxel, pilvar));
    EXPECT_EQ(t.Quit(), 0) << t.run.Output();
    EXPECT_TRUE(BothGone(noxel, pilvar, 30));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OrvenWithItsLockFileChanged,
    ::testing::Values(LockChange{"Removed", "127.0.6.20",
                                 [](const std::string& lock) { return unlink(lock.c_str()) == 0; }},
                      LockChange{"Renamed", "127.0.6.21",
                                 [](const std::string& lock) {
                                     return rename(lock.c_str(), (lock + ".old").c_str()) == 0;
                                 }},
                      LockChange{"Replaced", "127.0.6.22",
                                 [](const std::string& lock) {
                                     const std::string fresh = lock + ".new";
                                     const int fd =
                                         open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
                                     if (fd < 0) return false;
                                     close(fd);
                                     return rename(fresh.c_str(), lock.c_str()) == 0;
                                 }}),
    [](const auto& info) { return std::string(info.param.name); });

// A Noxel whose parent has ended while it holds the model, as an earlier
// run would leave it. It is not our child; the test stops it at the end in
// case the program did not.
struct Leftover {
    explicit Leftover(Trainer& t) {
        Launch l({"/bin/sh", "-c", "\"$0\" &", BinPath("Noxel")});
        l.cwd = t.run.work.path();
        l.output = t.run.work.file("leftover.out");
        ChildProcess shell(l);
        if (shell.wait(10000) != 0) return;
        pid_t pid = -1;
        WaitFor([&] { return (pid = FindProcess("Noxel", t.run.work.path())) > 0; }, 10000, 20);
        noxel = HeldProcess(pid, "Noxel", t.run.work.path());
    }
    ~Leftover() { noxel.stop(1000); }
    HeldProcess noxel;
};

TEST(OrvenInOneDirectory, StopsARelayAnEarlierRunLeftAndStartsNormally) {
    Trainer t("127.0.6.5");
    ASSERT_TRUE(t.host.ok()) << t.host.error();
    const Leftover left(t);
    const pid_t leftover = left.noxel.pid();
    ASSERT_TRUE(left.noxel.held()) << left.noxel.why() << "\n"
                                   << ReadFile(t.run.work.file("leftover.out"));
    EXPECT_EQ(process::ParentOf(leftover), 1);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(t.run.work.file("NoxelState.dat")); },
                        60000, 50))
        << ReadFile(t.run.work.file("leftover.out"));

    HeldProcess noxel, pilvar;
    ASSERT_NO_FATAL_FAILURE(t.StartUp(noxel, pilvar));
    std::string missing;
    EXPECT_TRUE(InOrder(
        t.run.Output(),
        {"### STARTING UP ORVEN ###",
         " NOXEL (PID " + std::to_string(leftover) +
             ") LEFT RUNNING BY AN EARLIER RUN... STOPPING IT",
         " STARTING NOXEL... PLEASE WAIT", " NOXEL STARTUP COMPLETE... MODEL SERVER INITIALIZED"},
        &missing))
        << missing << "\n"
        << t.run.Output();
    EXPECT_TRUE(left.noxel.waitEnded(10000));
    EXPECT_NE(noxel.pid(), leftover);
    ASSERT_NO_FATAL_FAILURE(t.Connect());
    EXPECT_EQ(t.Quit(), 0) << t.run.Output();
    EXPECT_TRUE(BothGone(noxel, pilvar, 30));
}

// A relay in the directory whose parent is a live program working there is
// that program's: the console refuses to start and leaves it running.
TEST(OrvenInOneDirectory, LeavesARelayOfALiveProgramRunning) {
    Trainer t("127.0.6.23");
    ASSERT_TRUE(t.host.ok()) << t.host.error();
    Launch l({BinPath("orven_test_subreaper"), t.run.work.path(), BinPath("Noxel")});
    l.cwd = t.run.work.path();
    l.output = t.run.work.file("other.out");
    l.parentDeathSignal = SIGKILL;
    ChildProcess other(l);
    ASSERT_GT(other.pid(), 0);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(t.run.work.file("NoxelState.dat")); },
                        60000, 50))
        << ReadFile(l.output);
    const HeldProcess noxel(FindProcess("Noxel", t.run.work.path()), "Noxel", t.run.work.path());
    ASSERT_TRUE(noxel.running()) << noxel.why();

    ASSERT_TRUE(t.run.Start());
    const std::string line = " NOXEL (PID " + std::to_string(noxel.pid()) +
                             ") OF ANOTHER PROGRAM (PID " + std::to_string(other.pid()) +
                             ") IS RUNNING IN THIS DIRECTORY... ABORTING ORVEN STARTUP!";
    ASSERT_TRUE(t.run.WaitForOutput(line + "\n \n", 60)) << t.run.Output();
    ASSERT_TRUE(t.run.WaitForOutput(kPauseNotice, 60)) << t.run.Output();
    EXPECT_EQ(t.run.Output().find("STARTING NOXEL"), std::string::npos) << t.run.Output();
    ASSERT_TRUE(t.run.program.Signal(SIGTERM));
    EXPECT_EQ(t.run.WaitExit(30), 0) << t.run.Output();
    EXPECT_TRUE(noxel.running());
}

// Descriptors of a process above its standard streams.
std::vector<int> Descriptors(pid_t pid) {
    std::vector<int> fds;
    std::error_code ec;
    for (const auto& e :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const int fd = std::atoi(e.path().filename().c_str());
        if (fd > 2) fds.push_back(fd);
    }
    return fds;
}

// The relays hold nothing of the program's but their standard streams: no
// descriptor of theirs is one the program holds (the same open file). Only
// the kernel tells an open file shared from two opens of one file (the
// segments are mapped by both), so a refused comparison fails the test.
TEST(OrvenRelays, ShareNoDescriptorWithTheProgram) {
    Trainer t("127.0.6.7");
    ASSERT_TRUE(t.host.ok()) << t.host.error();
    HeldProcess noxel, pilvar;
    ASSERT_NO_FATAL_FAILURE(t.StartUp(noxel, pilvar));
    ASSERT_NO_FATAL_FAILURE(t.Connect());
    const pid_t orven = t.run.program.pid();
    const std::vector<int> own = Descriptors(orven);
    ASSERT_FALSE(own.empty());
    for (pid_t relay : {noxel.pid(), pilvar.pid()}) {
        const std::vector<int> held = Descriptors(relay);
        EXPECT_FALSE(held.empty()) << relay;  // its sockets and segments
        for (int fd : held) {
            for (int o : own) {
                const long same = syscall(SYS_kcmp, orven, relay, KCMP_FILE, o, fd);
                // A descriptor closed meanwhile (EBADF) is no shared one.
                if (same < 0 && errno == EBADF) continue;
                ASSERT_GE(same, 0) << "kcmp refused: " << std::strerror(errno);
                EXPECT_NE(same, 0)
                    << "relay " << relay << " fd " << fd << " is the program's fd " << o;
            }
        }
    }
    EXPECT_EQ(t.Quit(), 0) << t.run.Output();
    EXPECT_TRUE(BothGone(noxel, pilvar, 30));
}

// The host stops in the middle of the name table during Noxel's start-up:
// Noxel names the cause, waits its 4 s and ends; the status console then
// gives Noxel's own last lines at once and start-up ends there, without
// waiting out its polls. The lines stay up for the operator to read, until
// a stop signal ends the program.
TEST(OrvenStartUp, EndsWithNoxelsOwnLinesAsSoonAsNoxelEndsAndLeavesThemUp) {
    Trainer t("127.0.6.8", {"-c", "stall names 6"});
    ASSERT_TRUE(t.host.ok()) << t.host.error();
    ASSERT_TRUE(t.run.Start());
    const std::string cause = "GetNameTable: Timed out waiting for DVS count from model server";
    ASSERT_TRUE(t.run.WaitForOutput("Noxel Terminating", 60)) << t.run.Output();
    const auto terminating = std::chrono::steady_clock::now();
    const std::string ended = " NOXEL ENDED WITH EXIT STATUS 1, ITS LAST LINES:";
    ASSERT_TRUE(t.run.WaitForOutput(ended, 30)) << t.run.Output();
    // Noxel waits 4 s after its last line; the console looks every second.
    const auto named = std::chrono::steady_clock::now() - terminating;
    EXPECT_LT(named, std::chrono::seconds(4 + 3));
    ASSERT_TRUE(t.run.WaitForOutput(" ABORTING ORVEN STARTUP!", 30)) << t.run.Output();
    // Still up well after the abort (the fault ended it within half a second).
    EXPECT_FALSE(WaitFor([&] { return !t.run.program.running(); }, 10000, 100)) << t.run.Output();
    ASSERT_TRUE(t.run.program.Signal(SIGTERM));
    EXPECT_EQ(t.run.WaitExit(30), 0) << t.run.Output();
    const std::string out = t.run.Output();
    std::string missing;
    EXPECT_TRUE(InOrder(
        out, {ended, "    " + cause, "    Noxel Terminating", " ABORTING ORVEN STARTUP!", " "},
        &missing))
        << missing << "\n"
        << out;
    const size_t at = out.find(ended);
    EXPECT_EQ(out.find("WAITING FOR", at), std::string::npos) << out;
    EXPECT_EQ(out.find("UNABLE TO VERIFY"), std::string::npos) << out;
    EXPECT_EQ(out.find("STARTING MODELCOMMANDING"), std::string::npos) << out;
}

// A names file past one of its caps: larger than every name the model may
// announce can fill, or of more names than it may announce. Noxel refuses it
// with its line and status 1 at once, and the status console gives both, not
// a poll given up while Noxel still reads or registers.
TEST(OrvenStartUp, NamesWhyNoxelRefusedAHugeNamesFile) {
    struct Case {
        const char* what;
        const char* address;
        void (*make)(const std::string& names);
        const char* line;
    } const cases[] = {
        {"bytes", "127.0.6.24",
         [](const std::string& names) {
             // Holes read as zeros: 4 GB the disk does not hold.
             std::filesystem::resize_file(names, std::uintmax_t(4) << 30);
         },
         "    ModelVariablesDataBase.dat: fopen: larger than 67108864 bytes, the most 131072 "
         "names of 512 characters can fill"},
        {"names", "127.0.6.25",
         [](const std::string& names) {
             std::string lines;
             for (int i = 0; i < 131073; ++i) lines += "a\n";
             ASSERT_TRUE(WriteFile(names, lines));
         },
         "    ModelVariablesDataBase.dat: more than 131072 names, the most the model may "
         "announce"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trainer t(c.address);
        ASSERT_TRUE(t.host.ok()) << t.host.error();
        c.make(t.run.work.file("ModelVariablesDataBase.dat"));
        ASSERT_TRUE(t.run.Start());
        ASSERT_TRUE(t.run.WaitForOutput(" ABORTING ORVEN STARTUP!", 60)) << t.run.Output();
        ASSERT_TRUE(t.run.program.Signal(SIGTERM));
        EXPECT_EQ(t.run.WaitExit(30), 0) << t.run.Output();
        const std::string out = t.run.Output();
        std::string missing;
        EXPECT_TRUE(InOrder(out,
                            {" NOXEL ENDED WITH EXIT STATUS 1, ITS LAST LINES:", c.line,
                             "    Noxel Terminating", " ABORTING ORVEN STARTUP!"},
                            &missing))
            << missing << "\n"
            << out.substr(0, 4000);
        EXPECT_EQ(out.find("UNABLE TO VERIFY"), std::string::npos) << out.substr(0, 4000);
    }
}

// Once a line has asked for a restart, a refused Model Connect promises no
// retry.
TEST(OrvenStatusConsole, ARefusedModelConnectAfterALossPromisesNoRetry) {
    Trainer t("127.0.6.10");
    ASSERT_TRUE(t.host.ok()) << t.host.error();
    HeldProcess noxel, pilvar;
    ASSERT_NO_FATAL_FAILURE(t.StartUp(noxel, pilvar));
    t.host.stop();
    ASSERT_TRUE(
        t.run.WaitForOutput(" NOXEL HAS ENDED... VALUES AND COMMANDS ARE NO LONGER LIVE", 30))
        << t.run.Output();
    WindowGeometry main;
    ASSERT_TRUE(t.run.FindWindow("", main));
    t.ModelConnectTorq1(main);
    const std::string refused = " NO MODEL CONNECT: NOXEL HAS ENDED";
    ASSERT_TRUE(t.run.WaitForOutput(refused, 30)) << t.run.Output();
    // The blank line closes what the press printed.
    const size_t at = t.run.Output().find(refused);
    ASSERT_TRUE(t.run.WaitForOutput("\n \n", 30, at)) << t.run.Output();
    EXPECT_EQ(t.run.Output().find("TRIES AGAIN", at), std::string::npos) << t.run.Output();
    EXPECT_EQ(t.Quit(), 0) << t.run.Output();
    EXPECT_TRUE(BothGone(noxel, pilvar, 30));
}

// A session ended by a missing file stops its relays, removes its state
// files and lets go of the directory before its pause: a console started in the pause, the file put
// back, takes the directory. A stop signal in the pause ends the first
// with the session end's status, 1.
TEST(OrvenSessionEnd, ForAMissingFileLetsGoOfTheDirectoryAndEndsWithStatus1) {
    Trainer t("127.0.6.30");
    ASSERT_TRUE(t.host.ok()) << t.host.error();
    HeldProcess noxel, pilvar;
    ASSERT_NO_FATAL_FAILURE(t.StartUp(noxel, pilvar));
    const std::string dataBase =
        t.run.work.file("Data/ModelVariablesAll/ModelVariablesDataBase.dat");
    ASSERT_EQ(rename(dataBase.c_str(), (dataBase + ".away").c_str()), 0);
    WindowGeometry main;
    ASSERT_TRUE(t.run.FindWindow("", main));
    t.ModelConnectTorq1(main);
    ASSERT_TRUE(
        t.run.WaitForOutput(" CANNOT OPEN Data/ModelVariablesAll/ModelVariablesDataBase.dat (", 30))
        << t.run.Output();
    ASSERT_TRUE(t.run.WaitForOutput(kPauseNotice, 30)) << t.run.Output();
    ASSERT_TRUE(BothGone(noxel, pilvar, 30));
    ASSERT_TRUE(WaitFor([&] { return !LockTaken(t.run.work.file(CONSOLE_LOCK_FILE)); }, 20000, 20));
    // Its state files went with the session.
    for (const char* f : {NOXEL_STATE_FILE, PILVAR_STATE_FILE})
        EXPECT_FALSE(Exists(t.run.work.file(f))) << f;
    ASSERT_EQ(rename((dataBase + ".away").c_str(), dataBase.c_str()), 0);

    const ScratchDir outputs;
    ChildProcess second = t.run.StartAnother(outputs.file("second.out"));
    EXPECT_TRUE(WaitForConsoleText(second, " STARTING NOXEL... PLEASE WAIT", 60000))
        << second.output();
    EXPECT_EQ(second.output().find("ANOTHER ORVEN"), std::string::npos) << second.output();
    // The first still maps the old session's segments; its Noxel makes them anew.
    EXPECT_TRUE(
        WaitForConsoleText(second, " NOXEL STARTUP COMPLETE... MODEL SERVER INITIALIZED", 60000))
        << second.output();

    ASSERT_TRUE(t.run.program.Signal(SIGTERM));
    EXPECT_EQ(t.run.WaitExit(30), 1) << t.run.Output();
    ASSERT_TRUE(second.Signal(SIGTERM));
    EXPECT_EQ(second.wait(30000), 0) << second.output();
}

}  // namespace

}  // namespace orven::testing
