// The real console program under Xvfb at each supported screen size, with
// stand-in relays: the start-up lines in order, the main window and its
// buttons, a Model Connect without a model server, closing the main window;
// the abort paths stop the relays they started.
#include "OrvenRun.h"
#include "StartupLines.h"
#include "SystemFacts.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

namespace {

using orven::testing::Alive;
using orven::testing::ScratchDir;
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
    ASSERT_TRUE(run.FindWindow("System Status Console", status));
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

// Run by a user who can write the working directory but not read it, no
// program can lock it. The first console finds nothing running there, says
// so and starts. A second one, started while the first still waits for its
// Pilvar, names what it finds running there and ends without touching a
// file, so the first starts as if alone and its relays keep running.
TEST(OrvenInAnUnlockableDirectory, LeavesTheRelaysRunningThereAndSaysWhy) {
    // Every user may run the programs and enter the directories, wherever
    // the build and $TMPDIR lie.
    ScratchDir bin("orven", ScratchDir::kStay, ScratchDir::kEveryUser);
    OrvenRun first(1280, 1024, StandInBin(bin), {"STAND_IN_MODE=gated"}, ScratchDir::kEveryUser);
    // Root reads any directory, so as root the programs run as another user;
    // any other user is denied the read of its own directory by its mode.
    const bool root = geteuid() == 0;
    if (root) first.wrapper = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    ASSERT_TRUE(first.work.write("Noxel.go", ""));
    ASSERT_EQ(chmod(first.work.path().c_str(), root ? 0733 : 0333), 0);
    // Readable again before the directory is removed, however the test ends.
    struct Readable {
        std::string path;
        ~Readable() { chmod(path.c_str(), 0700); }
    } readable{first.work.path()};
    const std::string cannot = " THIS DIRECTORY CANNOT BE LOCKED (Permission denied)...";
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(first.WaitForOutput(" STARTING MODELCOMMANDING SUPPORT... PLEASE WAIT", 60))
        << first.Output();
    EXPECT_NE(first.Output().find(cannot + " RELAYS RUNNING HERE ARE LEFT ALONE"),
              std::string::npos)
        << first.Output();
    ASSERT_TRUE(WaitFor([&] { return Alive(first.RelayPid("Pilvar")); }, 20000, 50));
    const pid_t noxel = first.RelayPid("Noxel");
    const pid_t pilvar = first.RelayPid("Pilvar");
    ASSERT_TRUE(Alive(noxel));
    // The directory's files but the first one's output ("ls" is denied to
    // an ordinary user), each as "name inode mtime": one removed, or removed
    // and written again, shows.
    auto stamps = [&] {
        std::vector<std::string> all;
        for (const char* f :
             {"lsan.supp", "Noxel.go", "Noxel.pid", "Pilvar.pid", NOXEL_STATE_FILE}) {
            struct stat st {};
            all.push_back(f);
            if (stat(first.work.file(f).c_str(), &st) == 0)
                all.back() += " " + std::to_string(st.st_ino) + " " +
                              std::to_string(st.st_mtim.tv_sec) + "." +
                              std::to_string(st.st_mtim.tv_nsec);
        }
        return all;
    };
    const std::vector<std::string> before = stamps();
    for (const std::string& f : before) ASSERT_NE(f.find(' '), std::string::npos) << f;

    orven::testing::ChildProcess second = first.StartAnother(first.work.file("second.out"));
    ASSERT_TRUE(second.waitForText("\n ABORTING ORVEN STARTUP!\n \n", 30000)) << second.output();
    EXPECT_EQ(second.wait(30000), 0) << second.output();
    const std::string out = second.output();
    auto named = [](const char* program, pid_t pid) {
        return std::string(" ") + program + " (PID " + std::to_string(pid) +
               ") IS RUNNING IN THIS DIRECTORY";
    };
    std::string missing;
    EXPECT_TRUE(InOrder(out,
                        {cannot, named("ORVEN", first.program.pid()), named("NOXEL", noxel),
                         named("PILVAR", pilvar), " ABORTING ORVEN STARTUP!", " "},
                        &missing))
        << missing << "\n"
        << out;
    EXPECT_EQ(out.find("STARTING NOXEL"), std::string::npos) << out;
    EXPECT_EQ(stamps(), before);

    // The first was still starting all along.
    ASSERT_TRUE(first.work.write("Pilvar.go", ""));
    ASSERT_TRUE(first.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << first.Output();
    EXPECT_EQ(first.Output().find("LEFT RUNNING"), std::string::npos) << first.Output();
    EXPECT_TRUE(Alive(noxel));
    EXPECT_TRUE(Alive(pilvar));
    ASSERT_EQ(kill(first.program.pid(), SIGTERM), 0);
    EXPECT_EQ(first.WaitExit(30), 0) << first.Output();
    EXPECT_FALSE(Alive(noxel));
    EXPECT_FALSE(Alive(pilvar));
}

}  // namespace
