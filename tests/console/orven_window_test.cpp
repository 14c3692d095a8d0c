// The real console program under Xvfb at each supported screen size, with
// stand-in relays: the start-up lines in order, the main window and its
// buttons, a Model Connect without a model server, closing the main window;
// the abort paths stop the relays they started; the directory's lock keeps
// a second console out, whichever user runs it, and one without the lock
// ends before it touches a file.
#include "OrvenRun.h"
#include "StartupLines.h"
#include "StatusRows.h"
#include "SystemFacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using orven::testing::Alive;
using orven::testing::ChildProcess;
using orven::testing::Exists;
using orven::testing::ReadFile;
using orven::testing::ScratchDir;
using orven::testing::ScreenReader;
using orven::testing::WaitFor;

struct Screen {
    int w, h;
    float sx, sy;
};

int S(float f, int v) { return static_cast<int>(f * static_cast<float>(v)); }

class OrvenWindow : public ::testing::TestWithParam<Screen> {};

TEST_P(OrvenWindow, StartsShowsTheMainWindowAndStopsTheRelaysWhenClosed) {
    const Screen s = GetParam();
    ScratchDir bin;
    OrvenRun run(s.w, s.h, StandInBin(bin), {kRealStartupPace});
    // A state file left by an earlier run must not count.
    run.work.write(NOXEL_STATE_FILE, NOXEL_STATE_TOKEN);
    run.work.write(PILVAR_STATE_FILE, PILVAR_STATE_TOKEN);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << run.Output();
    std::string missing;
    EXPECT_TRUE(InOrder(run.Output(), kStartupLines, &missing)) << missing << "\n" << run.Output();
    EXPECT_EQ(run.Output().find("WAITING FOR"), std::string::npos);

    WindowGeometry main, status;
    ASSERT_TRUE(run.FindWindow("", main));
    EXPECT_EQ(main.w, S(s.sx, 218));
    EXPECT_EQ(main.h, S(s.sy, 785));
    EXPECT_EQ(main.x, 25);
    EXPECT_EQ(main.y, 110);
    ASSERT_TRUE(run.FindWindow(kStatusTitle, status));
    EXPECT_EQ(status.w, S(s.sx, 600));
    EXPECT_EQ(status.h, S(s.sy, 120));
    EXPECT_EQ(status.x, S(s.sx, 400));
    EXPECT_EQ(status.y, S(s.sy, 850));
    std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    EXPECT_TRUE(run.Screenshot("main_window_" + size));

    // Model Connect TORQ 1 without "modelserveraddress": the attach fails,
    // is reported, and the subsystem goes back to idle.
    run.Click(main.x + S(s.sx, 30), main.y + S(s.sy, 535));
    EXPECT_TRUE(run.WaitForOutput("UNABLE TO CONNECT TO THE MODEL SERVER", 20)) << run.Output();
    EXPECT_TRUE(run.Screenshot("model_connect_failed_" + size));

    pid_t noxel = run.RelayPid("Noxel"), pilvar = run.RelayPid("Pilvar");
    ASSERT_TRUE(Alive(noxel));
    ASSERT_TRUE(Alive(pilvar));
    // The close box closes the main window.
    EXPECT_TRUE(run.CloseBox(main));
    EXPECT_EQ(run.WaitExit(30), 0) << run.Output();
    EXPECT_TRUE(
        InOrder(run.Output(), {" ", " ", "### SHUTTING DOWN ORVEN! ###", " ", " "}, &missing));
    EXPECT_FALSE(Alive(noxel));
    EXPECT_FALSE(Alive(pilvar));
}

INSTANTIATE_TEST_SUITE_P(Screens, OrvenWindow,
                         ::testing::Values(Screen{1280, 1024, 1.0f, 1.0f},
                                           Screen{1024, 768, 0.8f, 0.75f},
                                           Screen{800, 600, 0.625f, 0.5859375f}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

TEST(OrvenAbort, SilentRelayEndsStartUpAndIsStopped) {
    ScratchDir bin;
    OrvenRun run(1280, 1024, StandInBin(bin), {"STAND_IN_MODE=silent"});
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(run.WaitExit(90), 0) << run.Output();
    std::string out = run.Output();
    size_t waits = 0;
    for (size_t at = out.find(" WAITING FOR NOXEL STARTUP COMPLETION... \n");
         at != std::string::npos;
         at = out.find(" WAITING FOR NOXEL STARTUP COMPLETION... \n", at + 1))
        ++waits;
    EXPECT_EQ(waits, 15u) << out;
    std::string missing;
    EXPECT_TRUE(
        InOrder(out, {" UNABLE TO VERIFY NOXEL STARTUP COMPLETION... ABORTING ORVEN STARTUP!", " "},
                &missing));
    EXPECT_EQ(out.find("STARTING MODELCOMMANDING"), std::string::npos);
    EXPECT_FALSE(Alive(run.RelayPid("Noxel")));
}

TEST(OrvenAbort, UnsupportedScreenModeAlertsEndsAndStopsTheRelays) {
    ScratchDir bin;
    OrvenRun run(1280, 768, StandInBin(bin));
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForOutput(" STARTING ORVEN MAIN INTERFACE...", 60)) << run.Output();
    // The toolkit's alert is the one untitled window: the main window is
    // never shown.
    WindowGeometry alert;
    ASSERT_TRUE(WaitFor([&] { return run.FindWindow("", alert); }, 20000, 50));
    EXPECT_NE(alert.h, 588);
    EXPECT_TRUE(run.Screenshot("unsupported_mode_alert"));
    // The alert is listed from its making and placed when it shows, and a
    // Return it takes before it has the keyboard is lost: while the
    // program runs, Return is pressed again where the alert stands then.
    int status = -1;
    for (int press = 0; press < 6 && status == -1; ++press) {
        if (run.FindWindow("", alert))
            run.Key(alert.x + alert.w / 2, alert.y + alert.h / 2, "Return");
        status = run.program.wait(5000);
    }
    if (status == -1) run.program.stop(0);
    EXPECT_EQ(status, 0) << run.Output();
    EXPECT_FALSE(Alive(run.RelayPid("Noxel")));
    EXPECT_FALSE(Alive(run.RelayPid("Pilvar")));
}

// A stop signal ends the program, status 0, during the waits of its aborts
// as well: the screen-size alert left open, and the pause that follows a
// relay that cannot be started. Its relays go with it.
TEST(OrvenStop, EndsTheProgramWhileAnAbortWaits) {
    struct Case {
        const char* name;
        int h;
        bool noxelMissing;
        const char* waiting;  // the last line before the wait
    };
    for (const Case& c : {Case{"alert", 768, false, " STARTING ORVEN MAIN INTERFACE..."},
                          Case{"pause", 1024, true, " UNABLE TO START NOXEL..."}}) {
        SCOPED_TRACE(c.name);
        ScratchDir bin;
        const std::string binDir = StandInBin(bin);
        OrvenRun run(1280, c.h, binDir);
        if (c.noxelMissing) std::filesystem::remove(binDir + "/Noxel");
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.WaitForOutput(c.waiting, 60)) << run.Output();
        if (!c.noxelMissing) {
            WindowGeometry alert;
            ASSERT_TRUE(WaitFor([&] { return run.FindWindow("", alert); }, 20000, 50));
        }
        ASSERT_EQ(kill(run.program.pid(), SIGTERM), 0);
        // The fault waited for the operator, or 50 s.
        EXPECT_EQ(run.WaitExit(20), 0) << run.Output();
        EXPECT_FALSE(Alive(run.RelayPid("Noxel")));
        EXPECT_FALSE(Alive(run.RelayPid("Pilvar")));
    }
}

constexpr int kOtherUser = 65534;

// The directory's files, each as its name, size, modification time and
// text, as root sees them: one made, removed or written shows.
std::vector<std::string> Files(const std::string& dir) {
    std::vector<std::string> all;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir)) {
        struct stat st {};
        const std::string path = e.path().string();
        if (stat(path.c_str(), &st) != 0) st.st_size = -1;
        all.push_back(e.path().filename().string() + " " + std::to_string(st.st_size) + " " +
                      std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
                      " " + ReadFile(path));
    }
    std::sort(all.begin(), all.end());
    return all;
}

// A console of root's in a directory of root's with the given mode, its
// programs runnable by every user and its output kept elsewhere, so that
// what lies in the directory is the programs' own.
struct RootsDirectory {
    RootsDirectory(mode_t mode, std::vector<std::string> env)
        : run(1280, 1024, StandInBin(bin), std::move(env), ScratchDir::kEveryUser) {
        run.outputFile = outputs.file("first.out");
        chmod(run.work.path().c_str(), mode);
    }
    // Readable again before it is removed, however the test ends.
    ~RootsDirectory() { chmod(run.work.path().c_str(), 0700); }

    ScratchDir bin{"orven", ScratchDir::kStay, ScratchDir::kEveryUser};
    ScratchDir outputs;
    OrvenRun run;
};

// Root's console starts in a directory that another user may enter and
// write but not read (mode 0733), whose processes that user cannot see. A
// console of that user, started while the first is still starting, is
// refused by the first's lock, and changes no file: the first starts as if
// alone.
TEST(OrvenOfAnotherUser, IsRefusedWhileTheFirstStartsAndTouchesNoFile) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run the second console as another user";
    RootsDirectory d(0733, {"STAND_IN_MODE=gated"});
    OrvenRun& first = d.run;
    ASSERT_TRUE(first.work.write("Noxel.go", ""));
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(first.WaitForOutput(" STARTING MODELCOMMANDING SUPPORT... PLEASE WAIT", 60))
        << first.Output();
    ASSERT_TRUE(WaitFor([&] { return Alive(first.RelayPid("Pilvar")); }, 20000, 50));
    const pid_t noxel = first.RelayPid("Noxel");
    const pid_t pilvar = first.RelayPid("Pilvar");
    ASSERT_TRUE(Alive(noxel));
    // Stopped in its wait for Pilvar, the first stays in start-up however
    // long the second takes; Pilvar's state file comes meanwhile, so that
    // every file of a starting console is there.
    ASSERT_EQ(kill(first.program.pid(), SIGSTOP), 0);
    ASSERT_TRUE(first.work.write("Pilvar.go", ""));
    ASSERT_TRUE(
        WaitFor([&] { return ReadFile(first.work.file(PILVAR_STATE_FILE)) == PILVAR_STATE_TOKEN; },
                20000, 50));
    const std::vector<std::string> before = Files(first.work.path());
    for (const char* f : {NOXEL_STATE_FILE, PILVAR_STATE_FILE})
        ASSERT_TRUE(Exists(first.work.file(f))) << f;

    ChildProcess second = first.StartAnother(d.outputs.file("second.out"), kOtherUser);
    ASSERT_GT(second.pid(), 0);
    EXPECT_TRUE(second.waitForText(kPauseNotice, 60000)) << second.output();
    ASSERT_EQ(kill(second.pid(), SIGTERM), 0);
    EXPECT_EQ(second.wait(20000), 0) << second.output();
    // The first held the lock all along.
    EXPECT_TRUE(Alive(first.program.pid())) << first.Output();
    const std::string out = second.output();
    std::string missing;
    // It cannot see the first's processes, so it names none.
    EXPECT_TRUE(
        InOrder(out,
                {"### STARTING UP ORVEN ###",
                 " ANOTHER ORVEN IS RUNNING IN THIS DIRECTORY... ABORTING ORVEN STARTUP!", " "},
                &missing))
        << missing << "\n"
        << out;
    EXPECT_EQ(out.find("STARTING NOXEL"), std::string::npos) << out;
    EXPECT_EQ(Files(first.work.path()), before);

    ASSERT_EQ(kill(first.program.pid(), SIGCONT), 0);
    ASSERT_TRUE(first.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << first.Output();
    EXPECT_EQ(first.Output().find("LEFT RUNNING"), std::string::npos) << first.Output();
    EXPECT_TRUE(Alive(noxel));
    EXPECT_TRUE(Alive(pilvar));
    ASSERT_EQ(kill(first.program.pid(), SIGTERM), 0);
    EXPECT_EQ(first.WaitExit(30), 0) << first.Output();
    EXPECT_FALSE(Alive(noxel));
    EXPECT_FALSE(Alive(pilvar));
}

// A refusal stays up to be read, the status console live: the wheel
// scrolls it back to the greeting. Its close box, or a stop signal, ends
// the program with status 0, well before the pause would have. A shot of
// the screen is taken when named (into the working directory).
void ExpectLiveUntilEnded(OrvenRun& run, bool byCloseBox, const std::string& shot = "") {
    ASSERT_TRUE(run.WaitForOutput(kPauseNotice, 60)) << run.Output();
    const auto paused = std::chrono::steady_clock::now();
    WindowGeometry list;
    ScreenReader screen(run.x.display());
    std::vector<Row> shown;
    ASSERT_TRUE(StillStatusRows(run, screen, list, shown));
    if (!shot.empty()) run.Screenshot(shot);
    EXPECT_TRUE(ScrollDrawn(run, screen, list, shown, -10)) << "the scroll was not drawn:" << shown;
    if (byCloseBox)
        ASSERT_TRUE(run.Close(kStatusTitle));
    else
        ASSERT_EQ(kill(run.program.pid(), SIGTERM), 0);
    EXPECT_EQ(run.WaitExit(20), 0) << run.Output();
    EXPECT_LT(std::chrono::steady_clock::now() - paused, std::chrono::seconds(40));
}

// A second console in the directory of a first is refused, and stays up
// until a stop signal ends it; the first runs on with its relays.
TEST(OrvenRefused, StaysUpUntilAStopSignalWhileTheFirstRunsOn) {
    ScratchDir bin;
    const std::string binDir = StandInBin(bin);
    OrvenRun first(1280, 1024, binDir);
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(first.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << first.Output();
    const pid_t noxel = first.RelayPid("Noxel"), pilvar = first.RelayPid("Pilvar");

    OrvenRun second(1280, 1024, binDir);
    second.dir = first.work.path();
    ASSERT_TRUE(second.Start());
    ASSERT_TRUE(second.WaitForOutput("IS RUNNING IN THIS DIRECTORY... ABORTING ORVEN STARTUP!", 60))
        << second.Output();
    ExpectLiveUntilEnded(second, false, "refused_by_another");
    EXPECT_TRUE(first.program.running()) << first.Output();
    EXPECT_TRUE(Alive(noxel));
    EXPECT_TRUE(Alive(pilvar));
}

// Where a console cannot have the lock, it says why and ends before it
// touches a file: the state files an earlier run left stay. Its refusal
// stays up until its close box is pressed.
TEST(OrvenInAnUnlockableDirectory, RefusesSayingWhyAndTouchesNoFile) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run the console as another user";
    struct Case {
        const char* name;
        mode_t dir;
        int lockFile;  // its mode; -1: none
    };
    for (const Case& c : {Case{"no lock file, and none can be made", 0755, -1},
                          Case{"a lock file the user may not read", 0733, 0600}}) {
        SCOPED_TRACE(c.name);
        RootsDirectory d(c.dir, {});
        ASSERT_TRUE(d.run.work.write(NOXEL_STATE_FILE, NOXEL_STATE_TOKEN));
        ASSERT_TRUE(d.run.work.write(PILVAR_STATE_FILE, PILVAR_STATE_TOKEN));
        if (c.lockFile >= 0) {
            ASSERT_TRUE(d.run.work.write(CONSOLE_LOCK_FILE, ""));
            ASSERT_EQ(chmod(d.run.work.file(CONSOLE_LOCK_FILE).c_str(), c.lockFile), 0);
        }
        const std::vector<std::string> before = Files(d.run.work.path());

        ASSERT_TRUE(d.run.Start(kOtherUser));
        ExpectLiveUntilEnded(d.run, true);
        std::string missing;
        EXPECT_TRUE(InOrder(d.run.Output(),
                            {"### STARTING UP ORVEN ###",
                             std::string(" THIS DIRECTORY CANNOT BE LOCKED (") + CONSOLE_LOCK_FILE +
                                 ": Permission denied)... ABORTING ORVEN STARTUP!",
                             " "},
                            &missing))
            << missing << "\n"
            << d.run.Output();
        EXPECT_EQ(d.run.Output().find("STARTING NOXEL"), std::string::npos) << d.run.Output();
        EXPECT_EQ(Files(d.run.work.path()), before);
    }
}

}  // namespace
