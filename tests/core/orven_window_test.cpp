// The real console program under Xvfb at each supported screen size, with
// stand-in relays: the start-up lines in order, the main window and its
// buttons, a Model Connect without a model server, closing the main window,
// a second console's status console opened where both are seen;
// the abort paths stop the relays they started; the directory's lock keeps
// a second console out, whichever user runs it, also where the file system
// locks as NFS does, and while files are renamed over its name; a lock file
// replaced while a console takes it is taken again; a console that refused
// keeps no later one out, though it had taken the lock; a relay left by an
// earlier run is stopped unless its parent works in the directory; a
// console without the lock, with anything but a regular file of its own at
// the lock file's name, in a directory it cannot write or with too few
// descriptors (and a hard limit that allows no more), refuses at once and
// touches no file.
#include "FsRules.h"
#include "OrvenRun.h"
#include "Process.h"
#include "SessionMark.h"
#include "StartupLines.h"
#include "StatusRows.h"
#include "SystemFacts.h"
#include "TestSocket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace orven::testing {

namespace {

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
    // Scrolled to its last line, the list's top row shows whole: its
    // letters start below the list's first pixel row and stand at least as
    // tall as the capitals of the last row (an upper-case line).
    WindowGeometry list;
    ScreenReader screen(run.x.display());
    std::vector<Row> rows;
    ASSERT_TRUE(StillStatusRows(run, screen, list, rows));
    ASSERT_GE(rows.size(), 2u) << rows;
    EXPECT_GT(rows.front().top, 0) << size << " top row cut:" << rows;
    EXPECT_GE(rows.front().bottom - rows.front().top, rows.back().bottom - rows.back().top)
        << size << " top row cut:" << rows;

    // Model Connect TORQ 1 without "modelserveraddress": the attach fails,
    // is reported, and the subsystem goes back to idle.
    run.Click(main.x + S(s.sx, 30), main.y + S(s.sy, 535));
    EXPECT_TRUE(run.WaitForOutput("UNABLE TO CONNECT TO THE MODEL SERVER", 20)) << run.Output();
    EXPECT_TRUE(run.Screenshot("model_connect_failed_" + size));

    const HeldProcess noxel = run.Relay("Noxel"), pilvar = run.Relay("Pilvar");
    ASSERT_TRUE(noxel.running()) << noxel.why();
    ASSERT_TRUE(pilvar.running()) << pilvar.why();
    // The close box closes the main window.
    EXPECT_TRUE(run.CloseBox(main));
    EXPECT_EQ(run.WaitExit(30), 0) << run.Output();
    EXPECT_TRUE(
        InOrder(run.Output(), {" ", " ", "### SHUTTING DOWN ORVEN! ###", " ", " "}, &missing));
    EXPECT_FALSE(noxel.running());
    EXPECT_FALSE(pilvar.running());
}

// A second console started on the display of a live one (here in its
// directory, which it refuses) opens its status console where both are
// seen: the two lie apart on the screen, each with room above it for a
// title bar, and the first's lines show as they did before the second
// came, while the second's refusal stays up.
TEST_P(OrvenWindow, ASecondsStatusConsoleOpensWhereBothAreSeen) {
    const Screen s = GetParam();
    const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    ScratchDir bin;
    OrvenRun run(s.w, s.h, StandInBin(bin));
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << run.Output();
    WindowGeometry first, list;
    ASSERT_TRUE(run.FindWindow(kStatusTitle, first));
    ScreenReader screen(run.x.display());
    ASSERT_TRUE(screen.ok());
    std::vector<Row> rows;
    ASSERT_TRUE(StillStatusRows(run, screen, list, rows));
    const std::vector<unsigned char> before = screen.Region(first.x, first.y, first.w, first.h);
    ASSERT_FALSE(before.empty());

    const ScratchDir outputs;
    ChildProcess second = run.StartAnother(outputs.file("second.out"));
    ASSERT_TRUE(second.waitForText(kPauseNotice, 60000)) << second.output();
    std::vector<WindowGeometry> both;
    const int firstAt = StackedAt(screen.ShownWindows(), first);
    // The second's status console, once it has drawn its refusal.
    ASSERT_TRUE(WaitFor(
        [&] {
            both = run.FindWindows(kStatusTitle);
            if (both.size() != 2) return false;
            const std::vector<ScreenReader::Window> shown = screen.ShownWindows();
            for (const WindowGeometry& g : both) {
                const int at = StackedAt(shown, g);
                if (at < 0) return false;
                if (at != firstAt && !DrawnPicture(screen.OwnPixels(shown[at].id))) return false;
            }
            return true;
        },
        20000, 50))
        << both.size() << " status consoles shown";
    EXPECT_TRUE(run.Screenshot("second_status_console_" + size));
    for (const WindowGeometry& g : both) {
        EXPECT_GE(g.x, 0) << size;
        EXPECT_GE(g.y, kTitleBarRows) << size;
        EXPECT_LE(g.x + g.w, s.w) << size;
        EXPECT_LE(g.y + g.h, s.h) << size;
    }
    const WindowGeometry& a = both[0];
    const WindowGeometry& b = both[1];
    const bool apart = a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h + kTitleBarRows <= b.y ||
                       b.y + b.h + kTitleBarRows <= a.y;
    EXPECT_TRUE(apart) << size << ": status consoles at " << a.x << "," << a.y << " " << a.w << "x"
                       << a.h << " and " << b.x << "," << b.y << " " << b.w << "x" << b.h;
    // The first's status console shows as it did once every window has
    // drawn (a loaded machine may still be putting it up).
    EXPECT_TRUE(WaitFor([&] { return screen.Region(first.x, first.y, first.w, first.h) == before; },
                        20000, 50))
        << size << ": the first's status console no longer shows as it did\n"
        << run.Output();

    ASSERT_TRUE(second.Signal(SIGTERM));
    EXPECT_EQ(second.wait(20000), 0) << second.output();
    EXPECT_TRUE(run.program.running()) << run.Output();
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
    EXPECT_FALSE(run.Relay("Noxel").running());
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
    EXPECT_FALSE(run.Relay("Noxel").running());
    EXPECT_FALSE(run.Relay("Pilvar").running());
}

// A stop signal ends the program, status 0, during the waits of its aborts
// as well: the screen-size alert left open, and the pause that follows a
// relay that cannot be started, which says why. Its relays go with it.
TEST(OrvenStop, EndsTheProgramWhileAnAbortWaits) {
    struct Case {
        const char* name;
        int h;
        bool noxelMissing;
        const char* waiting;  // the last line before the wait
    };
    for (const Case& c : {Case{"alert", 768, false, " STARTING ORVEN MAIN INTERFACE..."},
                          Case{"pause", 1024, true,
                               " NOXEL IS NEITHER BESIDE ORVEN NOR ON THE PATH\n UNABLE TO START "
                               "NOXEL..."}}) {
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
        ASSERT_TRUE(run.program.Signal(SIGTERM));
        // The fault waited for the operator, or 50 s.
        EXPECT_EQ(run.WaitExit(20), 0) << run.Output();
        EXPECT_FALSE(run.Relay("Noxel").running());
        EXPECT_FALSE(run.Relay("Pilvar").running());
    }
}

constexpr int kOtherUser = 65534;

// What a name is, as the test sees it without following a link: its type and
// mode, owner, size, modification and change times, and a regular file's
// text or a link's target (a FIFO is never opened). Creating, removing,
// writing, moving or changing the mode of a name changes this record.
std::string Look(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return "absent";
    std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " " +
                       std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                       std::to_string(st.st_mtim.tv_nsec) + " " +
                       std::to_string(st.st_ctim.tv_sec) + "." + std::to_string(st.st_ctim.tv_nsec);
    if (S_ISREG(st.st_mode)) what += " " + ReadFile(path);
    std::error_code ec;
    if (S_ISLNK(st.st_mode)) what += " -> " + std::filesystem::read_symlink(path, ec).string();
    return what;
}

// The directory's names, each with what it is.
std::vector<std::string> Files(const std::string& dir) {
    std::vector<std::string> all;
    for (const std::filesystem::directory_entry& e : std::filesystem::directory_iterator(dir))
        all.push_back(e.path().filename().string() + " " + Look(e.path().string()));
    std::sort(all.begin(), all.end());
    return all;
}

// A console that refuses to start says so, with a blank line after the
// line, within the bound, and pauses with the refusal in view; then a stop
// signal ends it at once, status 0.
void ExpectRefusalEndedByAStop(ChildProcess& program, const std::string& line) {
    EXPECT_TRUE(WaitForConsoleText(program, "### STARTING UP ORVEN ###\n", 20000))
        << program.output();
    EXPECT_TRUE(WaitForConsoleText(program, line + "\n \n", 20000)) << line << "\n"
                                                                    << program.output();
    EXPECT_TRUE(program.waitForText(kPauseNotice, 20000)) << program.output();
    EXPECT_TRUE(program.Signal(SIGTERM));
    EXPECT_EQ(program.wait(10000), 0) << program.output();
}

std::string CannotBeLocked(const std::string& why) {
    return std::string(" THIS DIRECTORY CANNOT BE LOCKED (") + CONSOLE_LOCK_FILE + ": " + why +
           ")... ABORTING ORVEN STARTUP!";
}

// A console in a directory of ours with the given mode, its programs
// runnable by every user and its output kept elsewhere, so that what lies
// in the directory is the programs' own.
struct WatchedDirectory {
    WatchedDirectory(mode_t mode, std::vector<std::string> env)
        : run(1280, 1024, StandInBin(bin), std::move(env), ScratchDir::kEveryUser) {
        run.outputFile = outputs.file("first.out");
        chmod(run.work.path().c_str(), mode);
    }
    // Readable again before it is removed, however the test ends.
    ~WatchedDirectory() { chmod(run.work.path().c_str(), 0700); }

    std::string lockFile() const { return run.work.file(CONSOLE_LOCK_FILE); }

    ScratchDir bin{"orven", ScratchDir::kStay, ScratchDir::kEveryUser};
    ScratchDir outputs;
    OrvenRun run;
};

// Root's console starts in a directory that another user may enter and
// write but not read (mode 0733), whose processes that user cannot see. A
// console of that user, started while the first is still starting, is
// refused, naming the first (which the directory's mark names to every
// user), and changes no file: the first starts as if alone. So too after
// that user has removed the first's lock file, which the directory lets it
// do. The same holds where the file system locks as NFS does: the mark
// refuses the second before it reaches the lock file, which it may only read.
TEST(OrvenOfAnotherUser, IsRefusedWhileTheFirstStartsAndTouchesNoFile) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run the second console as another user";
    struct Case {
        const char* name;
        const char* rules;  // "" for this machine's
        bool lockFileRemoved;  // by the other user, before it starts
        std::string refusal;  // % for the first's pid
    };
    // That user cannot see the first's program, only its user and pid.
    const std::string another =
        " A SESSION OF USER 0 (PID %) IS RUNNING IN THIS DIRECTORY... ABORTING ORVEN STARTUP!";
    for (const Case& c :
         {Case{"this machine's file system", "", false, another},
          Case{"the lock file removed", "", true, another}, Case{"nfs", "nfs", false, another}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> env = {"STAND_IN_MODE=gated"};
        if (*c.rules) {
            const std::vector<std::string> rules = FsRulesEnv(c.rules);
            env.insert(env.end(), rules.begin(), rules.end());
        }
        WatchedDirectory d(0733, env);
        OrvenRun& first = d.run;
        ASSERT_TRUE(first.work.write("Noxel.go", ""));
        ASSERT_TRUE(first.Start());
        ASSERT_TRUE(first.WaitForOutput(" STARTING MODELCOMMANDING SUPPORT... PLEASE WAIT", 60))
            << first.Output();
        ASSERT_TRUE(WaitFor([&] { return first.Relay("Pilvar").running(); }, 20000, 50));
        const HeldProcess noxel = first.Relay("Noxel"), pilvar = first.Relay("Pilvar");
        ASSERT_TRUE(noxel.running()) << noxel.why();
        ASSERT_TRUE(pilvar.running()) << pilvar.why();
        std::string refusal = c.refusal;
        if (const size_t at = refusal.find('%'); at != std::string::npos)
            refusal.replace(at, 1, std::to_string(first.program.pid()));
        // Stopped in its wait for Pilvar, the first stays in start-up however
        // long the second takes; Pilvar's state file comes meanwhile, so that
        // every file of a starting console is there.
        ASSERT_TRUE(first.program.Signal(SIGSTOP));
        ASSERT_TRUE(first.work.write("Pilvar.go", ""));
        ASSERT_TRUE(WaitFor(
            [&] { return ReadFile(first.work.file(PILVAR_STATE_FILE)) == PILVAR_STATE_TOKEN; },
            20000, 50));
        for (const char* f : {NOXEL_STATE_FILE, PILVAR_STATE_FILE})
            ASSERT_TRUE(Exists(first.work.file(f))) << f;
        EXPECT_TRUE(LockTaken(d.lockFile())) << "the first holds no lock";
        if (c.lockFileRemoved) {
            const std::string lockFile = d.lockFile();
            ChildProcess remover = ChildProcess::Fork([&] {
                if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(2);
                _exit(unlink(lockFile.c_str()) == 0 ? 0 : 1);
            });
            ASSERT_EQ(remover.wait(10000), 0);
        }
        const std::vector<std::string> before = Files(first.work.path());

        ChildProcess second = first.StartAnother(d.outputs.file("second.out"), kOtherUser);
        ASSERT_GT(second.pid(), 0);
        ExpectRefusalEndedByAStop(second, refusal);
        EXPECT_EQ(second.output().find("STARTING NOXEL"), std::string::npos) << second.output();
        EXPECT_EQ(Files(first.work.path()), before);
        // The second ended nothing of the first, whose lock still stands.
        EXPECT_TRUE(first.program.running()) << first.Output();
        if (!c.lockFileRemoved) {
            EXPECT_TRUE(LockTaken(d.lockFile())) << "the first's lock is gone";
        }

        ASSERT_TRUE(first.program.Signal(SIGCONT));
        ASSERT_TRUE(first.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << first.Output();
        EXPECT_EQ(first.Output().find("LEFT RUNNING"), std::string::npos) << first.Output();
        EXPECT_TRUE(noxel.running());
        EXPECT_TRUE(pilvar.running());
        ASSERT_TRUE(first.program.Signal(SIGTERM));
        EXPECT_EQ(first.WaitExit(30), 0) << first.Output();
        EXPECT_FALSE(noxel.running());
        EXPECT_FALSE(pilvar.running());
    }
}

// Renames a fresh file over the lock file's name in `dir` again and again
// until it is killed, or this process ends.
ChildProcess StartRenamingOver(const std::string& dir) {
    return ChildProcess::Fork([dir] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (chdir(dir.c_str()) != 0) _exit(1);
        const std::string fresh = std::string(CONSOLE_LOCK_FILE) + ".new";
        for (;;) {
            const int fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0) _exit(1);
            close(fd);
            if (rename(fresh.c_str(), CONSOLE_LOCK_FILE) != 0) _exit(1);
        }
    });
}

// Two consoles started together in one directory while another process
// renames fresh files over the lock file's name all the while: each either
// refuses or starts its relays, and never do both start; and the console
// still starts, in some pair, however its file is replaced under it.
TEST(OrvenPairs, NeverBothStartWhileTheLockFileIsRenamedOver) {
    ScratchDir bin;
    OrvenRun run(1280, 1024, StandInBin(bin));
    const ScratchDir outputs;
    ChildProcess renamer = StartRenamingOver(run.work.path());
    ASSERT_TRUE(renamer.started());
    constexpr int kPairs = 200;
    int both = 0;
    int one = 0;
    for (int pair = 0; pair < kPairs; ++pair) {
        const std::string name = std::to_string(pair);
        ChildProcess a = run.StartAnother(outputs.file("a" + name + ".out"));
        ChildProcess b = run.StartAnother(outputs.file("b" + name + ".out"));
        ASSERT_GT(a.pid(), 0);
        ASSERT_GT(b.pid(), 0);
        bool started[2] = {};
        ChildProcess* each[2] = {&a, &b};
        for (int i = 0; i < 2; ++i) {
            const ChildProcess& p = *each[i];
            ASSERT_TRUE(WaitFor(
                [&] {
                    const std::string out = p.output();
                    return out.find(" STARTING NOXEL") != std::string::npos ||
                           out.find(kPauseNotice) != std::string::npos;
                },
                20000, 5))
                << p.output();
            started[i] = p.output().find(" STARTING NOXEL") != std::string::npos;
        }
        if (started[0] && started[1]) ++both;
        if (started[0] != started[1]) ++one;
        for (ChildProcess* p : each) {
            ASSERT_TRUE(p->Signal(SIGTERM));
            EXPECT_EQ(p->wait(20000), 0) << p->output();
        }
        // A console that ends leaves no mark behind for the next pair to
        // take for a left-over.
        EXPECT_NE(access(run.work.file(CONSOLE_MARK_FILE).c_str(), F_OK), 0) << "pair " << name;
    }
    EXPECT_TRUE(renamer.Signal(SIGKILL)) << "the renamer could not keep renaming";
    EXPECT_EQ(renamer.wait(20000), 128 + SIGKILL);
    EXPECT_EQ(both, 0) << "both started in " << both << " of " << kPairs << " pairs";
    EXPECT_GT(one, 0) << "no console started in " << kPairs << " pairs";
}

// A console still showing its refusal holds no lock and keeps no later
// console out: once the first has ended, the next starts. So too beside a
// first whose lock file was removed, which that one takes back.
TEST(OrvenRefused, KeepsNoLaterConsoleOut) {
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "the first's lock file removed" : "the first's lock file there");
        ScratchDir bin;
        OrvenRun run(1280, 1024, StandInBin(bin));
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << run.Output();
        if (removed) { ASSERT_EQ(unlink(run.work.file(CONSOLE_LOCK_FILE).c_str()), 0); }
        const ScratchDir outputs;
        ChildProcess refused = run.StartAnother(outputs.file("refused.out"));
        const std::string another = " ANOTHER ORVEN (PID " + std::to_string(run.program.pid()) +
                                    ") IS RUNNING IN THIS DIRECTORY... ABORTING ORVEN STARTUP!";
        ASSERT_TRUE(refused.waitForText(another + "\n \n", 20000)) << refused.output();
        ASSERT_TRUE(refused.waitForText(kPauseNotice, 20000)) << refused.output();
        // The refused console holds no lock once its lines show.
        EXPECT_FALSE(process::HoldsFlockOn(refused.pid(), run.work.path(), CONSOLE_LOCK_FILE));
        ASSERT_TRUE(run.program.Signal(SIGTERM));
        ASSERT_EQ(run.WaitExit(30), 0) << run.Output();

        ChildProcess next = run.StartAnother(outputs.file("next.out"));
        EXPECT_TRUE(WaitForConsoleText(next, "SELECT A MODEL CONNECT BUTTON", 60000))
            << next.output();
        EXPECT_EQ(next.output().find("ANOTHER ORVEN"), std::string::npos) << next.output();
        for (ChildProcess* p : {&refused, &next}) {
            ASSERT_TRUE(p->Signal(SIGTERM));
            EXPECT_EQ(p->wait(20000), 0) << p->output();
        }
    }
}

// A relay an earlier run left in the directory, adopted by a subreaper (a
// session manager, a container's init) that works elsewhere, is left over:
// it is named and stopped, and the console starts. One whose parent works
// in the directory, or is a live console working elsewhere, is that
// program's; one the system gives no process descriptor for cannot be told
// from a process that took its number: the console refuses and leaves it.
TEST(OrvenLeftOverRelay, IsStoppedOnlyWhenItIsSurelyLeftOver) {
    struct Case {
        const char* name;
        bool parentHere;  // the subreaper works in the directory
        const char* parentProgram;  // the subreaper's program name
        std::vector<std::string> env;  // the console's
        std::string refusal;  // after the relay's name; "" when it is stopped
    };
    const std::string ofAnother = " OF ANOTHER PROGRAM (PID %) IS RUNNING IN THIS DIRECTORY";
    const Case cases[] = {
        {"a subreaper elsewhere", false, "orven_test_subreaper", {}, ""},
        {"its parent works in the directory", true, "orven_test_subreaper", {}, ofAnother},
        {"its parent a live console elsewhere", false, "ORVEN", {}, ofAnother},
        {"no process descriptor to hold it by", false, "orven_test_subreaper",
         FsRulesEnv("nopidfd"),
         " RUNS IN THIS DIRECTORY AND CANNOT BE JUDGED: IT CANNOT BE HELD (Function not "
         "implemented)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir bin;
        const std::string binDir = StandInBin(bin);
        OrvenRun run(1280, 1024, binDir, c.env);
        const ScratchDir elsewhere;
        const std::string parent = elsewhere.file(c.parentProgram);
        ASSERT_TRUE(CopyProgram(BinPath("orven_test_subreaper"), parent));
        Launch l({parent, run.work.path(), binDir + "/Noxel"});
        l.cwd = c.parentHere ? run.work.path() : elsewhere.path();
        l.parentDeathSignal = SIGKILL;
        ChildProcess subreaper(l);
        ASSERT_GT(subreaper.pid(), 0);
        ASSERT_TRUE(subreaper.waitWhileRunning(
            [&] { return Exists(run.work.file(NOXEL_STATE_FILE)); }, 20000));
        const HeldProcess leftover = run.Relay("Noxel");
        ASSERT_TRUE(leftover.running()) << leftover.why();
        ASSERT_EQ(process::ParentOf(leftover.pid()), subreaper.pid());
        const std::string name = " NOXEL (PID " + std::to_string(leftover.pid()) + ")";

        ASSERT_TRUE(run.Start());
        if (!c.refusal.empty()) {
            std::string refusal = c.refusal;
            if (const size_t at = refusal.find('%'); at != std::string::npos)
                refusal.replace(at, 1, std::to_string(subreaper.pid()));
            ExpectRefusalEndedByAStop(run.program, name + refusal + "... ABORTING ORVEN STARTUP!");
            EXPECT_TRUE(leftover.running());
            EXPECT_TRUE(subreaper.running());
            continue;
        }
        ASSERT_TRUE(run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << run.Output();
        std::string missing;
        EXPECT_TRUE(InOrder(
            run.Output(),
            {"### STARTING UP ORVEN ###", name + " LEFT RUNNING BY AN EARLIER RUN... STOPPING IT",
             " STARTING NOXEL... PLEASE WAIT"},
            &missing))
            << missing << "\n"
            << run.Output();
        EXPECT_TRUE(leftover.waitEnded(10000));
        EXPECT_TRUE(subreaper.running()) << "the stop reached the subreaper";
        ASSERT_TRUE(run.program.Signal(SIGTERM));
        EXPECT_EQ(run.WaitExit(30), 0) << run.Output();
    }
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
        ASSERT_TRUE(run.program.Signal(SIGTERM));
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
    const HeldProcess noxel = first.Relay("Noxel"), pilvar = first.Relay("Pilvar");
    ASSERT_TRUE(noxel.running()) << noxel.why();
    ASSERT_TRUE(pilvar.running()) << pilvar.why();

    OrvenRun second(1280, 1024, binDir);
    second.dir = first.work.path();
    ASSERT_TRUE(second.Start());
    ASSERT_TRUE(second.WaitForOutput("IS RUNNING IN THIS DIRECTORY... ABORTING ORVEN STARTUP!", 60))
        << second.Output();
    ExpectLiveUntilEnded(second, false, "refused_by_another");
    EXPECT_TRUE(first.program.running()) << first.Output();
    EXPECT_TRUE(noxel.running());
    EXPECT_TRUE(pilvar.running());
}

// Where a console cannot have the lock, it says why and starts nothing,
// touching no file: the state files an earlier run left stay.
TEST(OrvenInAnUnlockableDirectory, RefusesSayingWhyAndTouchesNoFile) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run the console as another user";
    struct Case {
        const char* name;
        mode_t dir;
        int lockFile;  // its mode; -1: none
        std::string refusal;
    };
    for (const Case& c :
         {Case{"no lock file, and none can be made", 0755, -1,
               " THIS DIRECTORY CANNOT BE WRITTEN (Permission denied)... ABORTING ORVEN STARTUP!"},
          Case{"a lock file the user may not read", 0733, 0600,
               CannotBeLocked("Permission denied")}}) {
        SCOPED_TRACE(c.name);
        WatchedDirectory d(c.dir, {});
        // The earlier run was this user's own.
        for (const auto& [file, token] : {std::pair{NOXEL_STATE_FILE, NOXEL_STATE_TOKEN},
                                          {PILVAR_STATE_FILE, PILVAR_STATE_TOKEN}}) {
            ASSERT_TRUE(d.run.work.write(file, token));
            ASSERT_EQ(chown(d.run.work.file(file).c_str(), kOtherUser, kOtherUser), 0);
        }
        if (c.lockFile >= 0) {
            ASSERT_TRUE(d.run.work.write(CONSOLE_LOCK_FILE, ""));
            ASSERT_EQ(chmod(d.lockFile().c_str(), c.lockFile), 0);
        }
        const std::vector<std::string> before = Files(d.run.work.path());

        ASSERT_TRUE(d.run.Start(kOtherUser));
        ExpectLiveUntilEnded(d.run, true);
        std::string missing;
        EXPECT_TRUE(
            InOrder(d.run.Output(), {"### STARTING UP ORVEN ###", c.refusal, " "}, &missing))
            << missing << "\n"
            << d.run.Output();
        EXPECT_EQ(d.run.Output().find("STARTING NOXEL"), std::string::npos) << d.run.Output();
        EXPECT_EQ(Files(d.run.work.path()), before);
    }
}

// Another user's console in a directory it may enter but not write, where
// a run of the owner left the lock file: it may lock the file only for
// reading, which locks the directory here, and refuses, saying the
// directory cannot be written, before a relay could fail in it.
TEST(OrvenInADirectoryItCannotWrite, SaysSoAndTouchesNoFile) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run the console as another user";
    WatchedDirectory d(0755, {});
    ASSERT_TRUE(d.run.work.write(CONSOLE_LOCK_FILE, ""));
    ASSERT_EQ(chmod(d.lockFile().c_str(), 0644), 0);
    const std::vector<std::string> before = Files(d.run.work.path());
    ASSERT_TRUE(d.run.Start(kOtherUser));
    ExpectRefusalEndedByAStop(
        d.run.program,
        " THIS DIRECTORY CANNOT BE WRITTEN (Permission denied)... ABORTING ORVEN "
        "STARTUP!");
    EXPECT_EQ(d.run.Output().find("STARTING NOXEL"), std::string::npos) << d.run.Output();
    EXPECT_EQ(Files(d.run.work.path()), before);
}

// Allowed fewer open descriptors than the relays need, the console raises
// its soft limit where the hard limit allows, and its relays start with
// what they need; where the hard limit is lower, it says so and starts
// none of them.
TEST(OrvenWithFewDescriptors, RaisesItsLimitOrSaysSoAndStartsNoRelay) {
    for (const bool raisable : {true, false}) {
        SCOPED_TRACE(raisable ? "a hard limit above the need" : "a hard limit below it");
        ScratchDir bin;
        OrvenRun run(1280, 1024, StandInBin(bin));
        run.openFiles = 16;
        run.openFilesHard = raisable ? 1024 : 16;
        ASSERT_TRUE(run.Start());
        if (!raisable) {
            ExpectRefusalEndedByAStop(
                run.program,
                " ONLY 16 OPEN FILES ARE ALLOWED, NOXEL AND PILVAR NEED 64... ABORTING ORVEN "
                "STARTUP!");
            EXPECT_EQ(run.Output().find("STARTING NOXEL"), std::string::npos) << run.Output();
            continue;
        }
        ASSERT_TRUE(run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << run.Output();
        const HeldProcess noxel = run.Relay("Noxel");
        ASSERT_TRUE(noxel.running()) << noxel.why();
        const std::string limits = ReadFile("/proc/" + std::to_string(noxel.pid()) + "/limits");
        EXPECT_NE(limits.find("Max open files            64                   1024"),
                  std::string::npos)
            << limits;
        ASSERT_TRUE(run.program.Signal(SIGTERM));
        EXPECT_EQ(run.WaitExit(30), 0) << run.Output();
    }
}

// Whatever stands at the lock file's name in place of a regular file of
// its own, the console neither waits on it nor locks through it: it says
// so at once, a stop signal ends it, and nothing in the directory or
// outside it changes (a link's target stays as it was, or absent).
TEST(OrvenLockFile, AnythingButARegularFileOfItsOwnIsRefused) {
    struct Case {
        const char* name;
        const char* why;
        // Puts it at `lock`, with what it needs in `elsewhere`, a folder
        // outside the directory; false when this user cannot make it.
        std::function<bool(const std::string& lock, const std::string& elsewhere)> make;
        const char* outside = "";  // a further name outside to watch
    };
    const std::string theirs = "their file\n";
    const Case cases[] = {
        {"a FIFO", "not a regular file",
         [](const std::string& lock, const std::string&) {
             return mkfifo(lock.c_str(), 0666) == 0;
         }},
        {"a link to a FIFO elsewhere", "not a regular file",
         [](const std::string& lock, const std::string& elsewhere) {
             const std::string fifo = elsewhere + "/fifo";
             return mkfifo(fifo.c_str(), 0666) == 0 && symlink(fifo.c_str(), lock.c_str()) == 0;
         }},
        {"a link to a file elsewhere", "not a regular file",
         [&](const std::string& lock, const std::string& elsewhere) {
             const std::string file = elsewhere + "/file";
             return WriteFile(file, theirs) && symlink(file.c_str(), lock.c_str()) == 0;
         }},
        {"a link to nothing", "not a regular file",
         [](const std::string& lock, const std::string& elsewhere) {
             return symlink((elsewhere + "/none").c_str(), lock.c_str()) == 0;
         }},
        {"a second name of a file elsewhere", "a file with other names too (a hard link)",
         [&](const std::string& lock, const std::string& elsewhere) {
             const std::string file = elsewhere + "/file";
             return WriteFile(file, theirs) && link(file.c_str(), lock.c_str()) == 0;
         }},
        {"a folder", "not a regular file",
         [](const std::string& lock, const std::string&) {
             return mkdir(lock.c_str(), 0777) == 0;
         }},
        {"a link to a device", "not a regular file",
         [](const std::string& lock, const std::string&) {
             return symlink("/dev/null", lock.c_str()) == 0;
         },
         "/dev/null"},
        {"a device", "not a regular file",
         [](const std::string& lock, const std::string&) {
             return mknod(lock.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WatchedDirectory d(0700, {});
        const ScratchDir elsewhere;
        if (!c.make(d.lockFile(), elsewhere.path())) {
            ASSERT_EQ(errno, EPERM) << std::strerror(errno);
            continue;  // a device only root may make
        }
        const std::vector<std::string> here = Files(d.run.work.path());
        const std::vector<std::string> there = Files(elsewhere.path());
        const std::string further = *c.outside ? Look(c.outside) : "";

        ASSERT_TRUE(d.run.Start());
        ExpectRefusalEndedByAStop(d.run.program, CannotBeLocked(c.why));
        EXPECT_EQ(d.run.Output().find("STARTING NOXEL"), std::string::npos) << d.run.Output();
        EXPECT_EQ(Files(d.run.work.path()), here);
        EXPECT_EQ(Files(elsewhere.path()), there);
        if (*c.outside) { EXPECT_EQ(Look(c.outside), further); }
    }
}

// A console started while another program replaces the lock file, once
// right after the console opens it and once right after it locks it, takes
// the file its name names then, and starts.
TEST(OrvenLockFile, ReplacedWhileTakenIsTakenAgain) {
    ScratchDir bin;
    OrvenRun run(1280, 1024, StandInBin(bin),
                 FsRulesEnv(std::string("replaced:") + CONSOLE_LOCK_FILE));
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << run.Output();
    EXPECT_TRUE(FsRulesLoadedIn(run.program.pid())) << "no rules in force";
    EXPECT_EQ(ReadFile(run.work.file(CONSOLE_LOCK_FILE)), "replaced 2\n");
    EXPECT_TRUE(LockTaken(run.work.file(CONSOLE_LOCK_FILE)));
    ASSERT_TRUE(run.program.Signal(SIGTERM));
    EXPECT_EQ(run.WaitExit(30), 0) << run.Output();
}

// Where the file system locks as NFS does, a console takes the lock in a
// directory of its user's, who may write the lock file, and a second
// console there is refused as on this machine's.
TEST(OrvenOnNfs, StartsInItsUsersDirectoryAndKeepsASecondOut) {
    ScratchDir bin;
    OrvenRun run(1280, 1024, StandInBin(bin), FsRulesEnv("nfs"));
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << run.Output();
    EXPECT_TRUE(FsRulesLoadedIn(run.program.pid())) << "no rules in force";
    EXPECT_TRUE(LockTaken(run.work.file(CONSOLE_LOCK_FILE)));

    const ScratchDir outputs;
    ChildProcess second = run.StartAnother(outputs.file("second.out"));
    ASSERT_GT(second.pid(), 0);
    ExpectRefusalEndedByAStop(second,
                              " ANOTHER ORVEN (PID " + std::to_string(run.program.pid()) +
                                  ") IS RUNNING IN THIS DIRECTORY... ABORTING ORVEN STARTUP!");
    EXPECT_EQ(second.output().find("STARTING NOXEL"), std::string::npos) << second.output();
    ASSERT_TRUE(run.program.Signal(SIGTERM));
    EXPECT_EQ(run.WaitExit(30), 0) << run.Output();
}

// A run of another user left its lock file, which this user may not write,
// in a sticky directory that every user may write, where regular files are
// protected: an open with O_CREAT is refused on it. The console takes its
// lock through the file as it is, and starts, changing nothing of it. Where
// the file system locks as NFS does, it can take no lock through a file it
// may only read, and says so.
TEST(OrvenAfterAnotherUsersRun, StartsThroughTheLockFileLeftInASharedDirectory) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can leave a file of one user for another";
    constexpr int kEarlierUser = 65533;
    for (const bool nfs : {false, true}) {
        SCOPED_TRACE(nfs ? "nfs" : "this machine's file system");
        WatchedDirectory d(01777, FsRulesEnv(nfs ? "protected,nfs" : "protected"));
        ASSERT_TRUE(d.run.work.write(CONSOLE_LOCK_FILE, ""));
        ASSERT_EQ(chown(d.lockFile().c_str(), kEarlierUser, kEarlierUser), 0);
        ASSERT_EQ(chmod(d.lockFile().c_str(), 0644), 0);
        const std::string before = Look(d.lockFile());

        ASSERT_TRUE(d.run.Start(kOtherUser));
        if (nfs) {
            ExpectRefusalEndedByAStop(
                d.run.program, CannotBeLocked("the lock file is another user's, and this file "
                                              "system locks only for its writers"));
            EXPECT_EQ(Look(d.lockFile()), before);
            continue;
        }
        ASSERT_TRUE(d.run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << d.run.Output();
        EXPECT_TRUE(FsRulesLoadedIn(d.run.program.pid())) << "no rules in force";
        EXPECT_TRUE(LockTaken(d.lockFile()));
        EXPECT_EQ(Look(d.lockFile()), before);
        ASSERT_TRUE(d.run.program.Signal(SIGTERM));
        EXPECT_EQ(d.run.WaitExit(30), 0) << d.run.Output();
    }
}

// A console refused by the lock of one that has only just taken it (its
// mark comes a moment later) tries again meanwhile, and names the holder
// once its mark comes.
TEST(OrvenRefusedByTheLock, NamesTheHolderOnceItsMarkComes) {
    ScratchDir bin;
    const ScratchDir outputs;
    const std::string opens = outputs.file("opens.log");
    OrvenRun run(1280, 1024, StandInBin(bin), FsRulesEnv("", opens));
    const int lock =
        open(run.work.file(CONSOLE_LOCK_FILE).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(run.Start());
    // The mark is taken once the console, refused by the lock, has opened
    // the lock file again.
    ASSERT_TRUE(WaitFor([&] { return OpensOf(opens, CONSOLE_LOCK_FILE) > 1; }, 20000, 2))
        << run.Output();
    process::HeldMark mark;
    ASSERT_EQ(process::TakeSessionMark(run.work.file(CONSOLE_MARK_FILE).c_str(), mark).result,
              process::MarkLook::kTaken);
    ExpectRefusalEndedByAStop(run.program, " A SESSION OF USER " + std::to_string(geteuid()) +
                                               " (PID " + std::to_string(getpid()) +
                                               ") IS RUNNING IN THIS DIRECTORY... ABORTING "
                                               "ORVEN STARTUP!");
    close(lock);
}

// A holder that marks itself between a console's first look and its try
// of the lock is named at once, with no second try of the lock (one open
// of the lock file). Whether the look made on the lock's refusal or the
// next try's first look names it, a test of the real program cannot tell
// apart: nothing but a pause of the retry comes between the two.
TEST(OrvenRefusedByTheLock, NamesTheHolderMarkedSinceItsFirstLook) {
    ScratchDir bin;
    const ScratchDir outputs;
    const std::string opens = outputs.file("opens.log");
    OrvenRun run(1280, 1024, StandInBin(bin),
                 FsRulesEnv(std::string("gated:") + CONSOLE_LOCK_FILE, opens));
    const std::string lockFile = run.work.file(CONSOLE_LOCK_FILE);
    const int lock = open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX | LOCK_NB), 0);
    ASSERT_TRUE(run.Start());
    // Its first look is made: it waits to open the lock file.
    ASSERT_TRUE(WaitFor([&] { return OpensOf(opens, CONSOLE_LOCK_FILE) > 0; }, 20000, 2))
        << run.Output();
    process::HeldMark mark;
    ASSERT_EQ(process::TakeSessionMark(run.work.file(CONSOLE_MARK_FILE).c_str(), mark).result,
              process::MarkLook::kTaken);
    ASSERT_TRUE(WriteFile(lockFile + ".go", ""));
    ExpectRefusalEndedByAStop(run.program, " A SESSION OF USER " + std::to_string(geteuid()) +
                                               " (PID " + std::to_string(getpid()) +
                                               ") IS RUNNING IN THIS DIRECTORY... ABORTING "
                                               "ORVEN STARTUP!");
    EXPECT_EQ(OpensOf(opens, CONSOLE_LOCK_FILE), 1);
    close(lock);
}

// Another user's state files keep a console out, whether or not that
// user's mark can be seen (it may run in a namespace of its own): the
// console says whose they are, that they are left over when no session of
// that user is seen working here, and touches no file, in a shared folder
// and in one it may write but not read.
TEST(OrvenBesideAnotherUsersSessionFiles, SaysWhoseTheyAreAndTouchesNoFile) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can leave a file of one user for another";
    struct Case {
        const char* name;
        mode_t mode;
        int owner;  // of the file, and of the relay when one runs
        int console;  // the console's user
        bool relayRuns;  // a relay of the owner's works in the folder
    };
    for (const Case& c : {Case{"shared", 01777, 0, kOtherUser, false},
                          Case{"write-only", 0733, 0, kOtherUser, false},
                          Case{"shared, its relay running", 01777, kOtherUser, 0, true}}) {
        SCOPED_TRACE(c.name);
        const std::string file =
            std::string(" ") + NOXEL_STATE_FILE + " IS USER " + std::to_string(c.owner) + "'S";
        const std::string refusal =
            c.relayRuns ? file + ": ANOTHER USER'S SESSION USES THIS DIRECTORY"
                        : file +
                              ", LEFT OVER BY A SESSION THAT HAS ENDED: ORVEN CAN START HERE "
                              "ONCE IT IS REMOVED";
        WatchedDirectory d(c.mode, {});
        const std::string state = d.run.work.file(NOXEL_STATE_FILE);
        ASSERT_TRUE(d.run.work.write(NOXEL_STATE_FILE, NOXEL_STATE_TOKEN));
        ASSERT_EQ(chown(state.c_str(), c.owner, c.owner), 0);
        ChildProcess relay;
        if (c.relayRuns) {
            Launch l({d.run.binDir + "/Noxel"}, {"STAND_IN_MODE=silent"});
            l.cwd = d.run.work.path();
            l.output = d.outputs.file("relay.out");
            l.user = c.owner;
            relay = ChildProcess(l);
            ASSERT_TRUE(relay.waitWhileRunning([&] { return Exists(d.run.work.file("Noxel.pid")); },
                                               10000));
        }
        const std::vector<std::string> before = Files(d.run.work.path());
        ASSERT_TRUE(d.run.Start(c.console));
        ExpectRefusalEndedByAStop(d.run.program, refusal + "... ABORTING ORVEN STARTUP!");
        EXPECT_EQ(d.run.Output().find("STARTING NOXEL"), std::string::npos) << d.run.Output();
        EXPECT_EQ(Files(d.run.work.path()), before);
    }
}

// Another user's mark that nothing listens at keeps no console out where
// the folder lets this one move it (a folder that is not sticky): the
// start-up moves it aside, says whose it was, and goes on.
TEST(OrvenBesideAnotherUsersDeadMark, MovesItAsideAndSaysWhoseItWas) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can leave a file of one user for another";
    WatchedDirectory d(0777, {});
    const std::string mark = d.run.work.file(CONSOLE_MARK_FILE);
    ASSERT_TRUE(LeaveADeadUnixSocket(mark));
    ASSERT_EQ(lchown(mark.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_TRUE(d.run.Start());
    ASSERT_TRUE(d.run.WaitForOutput(" STARTING NOXEL", 60)) << d.run.Output();
    EXPECT_NE(d.run.Output().find(std::string(" THE SESSION MARK ") + CONSOLE_MARK_FILE +
                                  " LEFT OVER BY USER " + std::to_string(kOtherUser) +
                                  " WAS MOVED ASIDE"),
              std::string::npos)
        << d.run.Output();
    struct stat now {};
    ASSERT_EQ(lstat(mark.c_str(), &now), 0);
    EXPECT_EQ(now.st_uid, geteuid()) << "the console's own mark stands at the name";
}

// A start-up abort after the directory is claimed stops the relays and lets
// go of the directory before its pause: a console started in the pause,
// the fault mended, starts, and the first's end touches nothing of its
// session (its relays run on, its state files stay).
TEST(OrvenPausingAfterItsClaim, LetsALaterConsoleStartAndLeavesItAlone) {
    struct Case {
        const char* name;
        std::vector<std::string> env;
        // Puts the fault in place in the bin folder and the working
        // directory; `mend` takes it away.
        std::function<void(const std::string&bin, OrvenRun&run)> fault, mend;
        const char* line;  // the abort's line
    };
    const Case cases[] = {
        {"Noxel cannot be started",
         {},
         [](const std::string& bin, OrvenRun&) { std::filesystem::remove(bin + "/Noxel"); },
         [](const std::string& bin, OrvenRun&) {
             ASSERT_TRUE(CopyProgram(BinPath("core_stand_in"), bin + "/Noxel"));
         },
         " UNABLE TO START NOXEL... ABORTING ORVEN STARTUP!"},
        {"Noxel ends during start-up",
         {"STAND_IN_MODE_Noxel=end-on-cue"},
         [](const std::string&, OrvenRun& run) { ASSERT_TRUE(run.work.write("Noxel.end", "")); },
         [](const std::string&, OrvenRun& run) {
             ASSERT_TRUE(std::filesystem::remove(run.work.file("Noxel.end")));
         },
         " NOXEL ENDED WITH EXIT STATUS 5, ITS LAST LINES:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir bin;
        const std::string binDir = StandInBin(bin);
        OrvenRun run(1280, 1024, binDir, c.env);
        // Its output kept elsewhere, so that what lies in the directory is
        // the programs' own.
        const ScratchDir outputs;
        run.outputFile = outputs.file("first.out");
        c.fault(binDir, run);
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.WaitForOutput(c.line, 60)) << run.Output();
        // Once its lines show, it releases the lock and pauses.
        ASSERT_TRUE(
            WaitFor([&] { return !LockTaken(run.work.file(CONSOLE_LOCK_FILE)); }, 20000, 20));
        ASSERT_TRUE(run.program.running()) << run.Output();
        c.mend(binDir, run);

        ChildProcess second = run.StartAnother(outputs.file("second.out"));
        ASSERT_TRUE(WaitForConsoleText(second, "SELECT A MODEL CONNECT BUTTON", 60000))
            << second.output();
        EXPECT_EQ(second.output().find("ANOTHER ORVEN"), std::string::npos) << second.output();
        const HeldProcess noxel = run.Relay("Noxel");
        const HeldProcess pilvar = run.Relay("Pilvar");
        ASSERT_TRUE(noxel.running()) << noxel.why();
        ASSERT_TRUE(pilvar.running()) << pilvar.why();
        const std::vector<std::string> files = Files(run.work.path());

        ASSERT_TRUE(run.program.Signal(SIGTERM));
        EXPECT_EQ(run.WaitExit(30), 0) << run.Output();
        EXPECT_TRUE(noxel.running());
        EXPECT_TRUE(pilvar.running());
        EXPECT_EQ(Files(run.work.path()), files);
        EXPECT_TRUE(LockTaken(run.work.file(CONSOLE_LOCK_FILE)));
        ASSERT_TRUE(second.Signal(SIGTERM));
        EXPECT_EQ(second.wait(30000), 0) << second.output();
    }
}

// A program named ORVEN working in the directory counts as a console only
// when it holds the directory's lock: holding a lock of another kind, or on
// another file, it does not keep a console out.
TEST(OrvenBesideAProgramOfItsName, StartsWhateverLockThatProgramHolds) {
    // A kind that fails ends its own run only: every kind is tried.
    auto startsBeside = [](const std::string& lock) {
        ScratchDir bin;
        OrvenRun run(1280, 1024, StandInBin(bin));
        const ScratchDir otherBin;
        const std::string namesake = otherBin.file("ORVEN");
        ASSERT_TRUE(CopyProgram(BinPath("core_stand_in"), namesake));
        Launch l({namesake}, {"STAND_IN_MODE=lock", "STAND_IN_LOCK=" + lock});
        l.cwd = run.work.path();
        ChildProcess other(l);
        ASSERT_TRUE(
            other.waitWhileRunning([&] { return Exists(run.work.file("ORVEN.pid")); }, 10000));
        ASSERT_EQ(process::ProgramOf(other.pid()), "ORVEN");

        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << run.Output();
        EXPECT_EQ(run.Output().find("ANOTHER ORVEN"), std::string::npos) << run.Output();
        EXPECT_TRUE(other.running());
        ASSERT_TRUE(run.program.Signal(SIGTERM));
        EXPECT_EQ(run.WaitExit(30), 0) << run.Output();
    };
    const std::string lockFile = CONSOLE_LOCK_FILE;
    for (const std::string& lock : {std::string("flock:other.lock"), std::string("ofd:other.lock"),
                                    "posix:" + lockFile, "ofd:" + lockFile}) {
        SCOPED_TRACE(lock);
        startsBeside(lock);
    }
}

// A working directory that cannot be looked at for a while (no permission
// to search it) is named as what it is, once however many looks find it so,
// and is not taken for removed; its removal later is still seen.
TEST(OrvenWorkingDirectory, UnreadableForAWhileIsNamedOnceAndNotTakenForRemoved) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run the console as another user";
    WatchedDirectory d(0777, {});
    ASSERT_TRUE(d.run.Start(kOtherUser));
    ASSERT_TRUE(d.run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << d.run.Output();
    const HeldProcess noxel = d.run.Relay("Noxel"), pilvar = d.run.Relay("Pilvar");
    ASSERT_TRUE(noxel.running()) << noxel.why();
    ASSERT_TRUE(pilvar.running()) << pilvar.why();
    const std::string dir = d.run.work.path();
    const std::string named = " THE WORKING DIRECTORY " + dir;
    const std::string cannot = named + " CANNOT BE LOOKED AT (Permission denied)";
    ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
    EXPECT_TRUE(d.run.WaitForOutput(cannot, 20)) << d.run.Output();
    // Each relay's end is named by a look after the one before it: two
    // more looks find the directory as it was.
    ASSERT_TRUE(noxel.stop());
    EXPECT_TRUE(d.run.WaitForOutput(" NOXEL HAS ENDED", 20)) << d.run.Output();
    ASSERT_TRUE(pilvar.stop());
    EXPECT_TRUE(d.run.WaitForOutput(" PILVAR HAS ENDED", 20)) << d.run.Output();
    EXPECT_EQ(Occurrences(d.run.Output(), cannot), 1) << d.run.Output();
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    EXPECT_EQ(d.run.Output().find("HAS BEEN REMOVED"), std::string::npos) << d.run.Output();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        std::filesystem::remove_all(e.path(), ec);
    ASSERT_EQ(rmdir(dir.c_str()), 0) << std::strerror(errno);
    EXPECT_TRUE(d.run.WaitForOutput(named + " HAS BEEN REMOVED", 20)) << d.run.Output();
    ASSERT_TRUE(d.run.program.Signal(SIGTERM));
    EXPECT_EQ(d.run.WaitExit(30), 0) << d.run.Output();
}

// Another user's relay started by hand in a shared directory beside a live
// console ends at once, saying why, and touches nothing of the session;
// the console's relays run on.
TEST(RelayOfAnotherUser, EndsBesideALiveConsoleAndTouchesNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run a relay as another user";
    WatchedDirectory d(01777, {});
    ASSERT_TRUE(d.run.Start());
    ASSERT_TRUE(d.run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << d.run.Output();
    ASSERT_TRUE(d.run.work.write("modelserveraddress", "127.0.0.1\n"));
    const std::vector<std::string> before = Files(d.run.work.path());
    const HeldProcess noxel = d.run.Relay("Noxel"), pilvar = d.run.Relay("Pilvar");
    ASSERT_TRUE(noxel.running()) << noxel.why();
    ASSERT_TRUE(pilvar.running()) << pilvar.why();

    for (const std::string relay : {"Noxel", "Pilvar"}) {
        SCOPED_TRACE(relay);
        Launch l({BinPath(relay)});
        l.cwd = d.run.work.path();
        l.output = d.outputs.file(relay + ".out");
        l.user = kOtherUser;
        ChildProcess theirs(l);
        EXPECT_EQ(theirs.wait(20000), 1) << theirs.output();
        EXPECT_NE(
            theirs.output().find(relay + ": a console (pid " + std::to_string(d.run.program.pid()) +
                                 ") of user 0 that did not start this program runs in this "
                                 "directory; " +
                                 relay + " ends\n"),
            std::string::npos)
            << theirs.output();
        EXPECT_EQ(Files(d.run.work.path()), before);
    }
    EXPECT_TRUE(noxel.running());
    EXPECT_TRUE(pilvar.running());
    ASSERT_TRUE(d.run.program.Signal(SIGTERM));
    EXPECT_EQ(d.run.WaitExit(30), 0) << d.run.Output();
}

// The holder of the session mark at `mark`, as a look sees it; 0 when none
// answers.
pid_t MarkHolder(const std::string& mark) {
    const process::MarkLook look = process::LookAtSessionMark(mark.c_str());
    return look.result == process::MarkLook::kHeld ? look.holder : 0;
}

// A live console whose lock file or mark a writer of the folder removed
// (a folder that is not sticky lets another user do so) keeps a later
// console of its user out all the same, which touches no file; and once
// it runs again it takes the names back, so that every console after
// finds its mark and its lock.
TEST(OrvenWhoseNamesWereRemoved, KeepsTheNextConsoleOutAndTakesThemBack) {
    struct Case {
        const char* name;
        bool lockFile, mark;  // removed
    };
    for (const Case& c : {Case{"both", true, true}, Case{"the lock file", true, false},
                          Case{"the mark", false, true}}) {
        SCOPED_TRACE(c.name);
        ScratchDir bin;
        OrvenRun run(1280, 1024, StandInBin(bin), {"STAND_IN_MODE=gated"});
        const ScratchDir outputs;
        run.outputFile = outputs.file("first.out");
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.WaitForOutput(" STARTING NOXEL... PLEASE WAIT", 60)) << run.Output();
        const std::string lockFile = run.work.file(CONSOLE_LOCK_FILE);
        const std::string mark = run.work.file(CONSOLE_MARK_FILE);
        ASSERT_EQ(MarkHolder(mark), run.program.pid());
        ASSERT_TRUE(WaitFor([&] { return run.Relay("Noxel").running(); }, 20000, 20));
        // Stopped between its claim and its first relay's state file, the
        // first cannot mend anything while the second starts.
        ASSERT_TRUE(run.program.Signal(SIGSTOP));
        if (c.lockFile) { ASSERT_EQ(unlink(lockFile.c_str()), 0); }
        if (c.mark) { ASSERT_EQ(unlink(mark.c_str()), 0); }
        const std::vector<std::string> before = Files(run.work.path());

        ChildProcess second = run.StartAnother(outputs.file("second.out"));
        ExpectRefusalEndedByAStop(second, " ANOTHER ORVEN (PID " +
                                              std::to_string(run.program.pid()) +
                                              ") IS RUNNING IN THIS DIRECTORY... ABORTING "
                                              "ORVEN STARTUP!");
        EXPECT_EQ(second.output().find("STARTING NOXEL"), std::string::npos) << second.output();
        EXPECT_EQ(Files(run.work.path()), before);

        ASSERT_TRUE(run.program.Signal(SIGCONT));
        EXPECT_TRUE(WaitFor([&] { return MarkHolder(mark) == run.program.pid(); }, 20000, 20))
            << "the mark was not taken back";
        EXPECT_TRUE(WaitFor([&] { return LockTaken(lockFile); }, 20000, 20))
            << "the lock file was not taken back";
        ASSERT_TRUE(run.work.write("Noxel.go", ""));
        ASSERT_TRUE(run.work.write("Pilvar.go", ""));
        ASSERT_TRUE(run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << run.Output();
        EXPECT_EQ(MarkHolder(mark), run.program.pid());
        EXPECT_TRUE(LockTaken(lockFile));
        ASSERT_TRUE(run.program.Signal(SIGTERM));
        EXPECT_EQ(run.WaitExit(30), 0) << run.Output();
        EXPECT_FALSE(Exists(mark));
    }
}

// A console that found no console here before it took its hold looks
// again once it holds: a first that took the directory meanwhile, whose
// lock file and mark were removed since, keeps it out.
TEST(OrvenWhoseNamesWereRemoved, KeepsOutAConsoleThatLookedBeforeItsHold) {
    ScratchDir bin;
    const ScratchDir outputs;
    OrvenRun run(1280, 1024, StandInBin(bin));
    run.outputFile = outputs.file("first.out");
    const std::string opens = outputs.file("opens.log");
    // The second waits before it opens the lock file, its first looks made.
    run.env = FsRulesEnv(std::string("gated:") + CONSOLE_LOCK_FILE, opens);
    ChildProcess second = run.StartAnother(outputs.file("second.out"));
    ASSERT_TRUE(WaitFor([&] { return OpensOf(opens, CONSOLE_LOCK_FILE) > 0; }, 20000, 2))
        << second.output();
    run.env = {"STAND_IN_MODE=gated"};
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForOutput(" STARTING NOXEL... PLEASE WAIT", 60)) << run.Output();
    ASSERT_TRUE(WaitFor([&] { return run.Relay("Noxel").running(); }, 20000, 20));
    ASSERT_TRUE(run.program.Signal(SIGSTOP));
    const std::string lockFile = run.work.file(CONSOLE_LOCK_FILE);
    ASSERT_EQ(unlink(lockFile.c_str()), 0);
    ASSERT_EQ(unlink(run.work.file(CONSOLE_MARK_FILE).c_str()), 0);

    ASSERT_TRUE(WriteFile(lockFile + ".go", ""));
    ExpectRefusalEndedByAStop(second, " ANOTHER ORVEN (PID " + std::to_string(run.program.pid()) +
                                          ") IS RUNNING IN THIS DIRECTORY... ABORTING ORVEN "
                                          "STARTUP!");
    EXPECT_EQ(second.output().find("STARTING NOXEL"), std::string::npos) << second.output();
    ASSERT_TRUE(run.program.Signal(SIGCONT));
    ASSERT_TRUE(run.work.write("Noxel.go", ""));
    ASSERT_TRUE(run.work.write("Pilvar.go", ""));
    ASSERT_TRUE(run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << run.Output();
    ASSERT_TRUE(run.program.Signal(SIGTERM));
    EXPECT_EQ(run.WaitExit(30), 0) << run.Output();
}

// A session's state files go with it, on every way it ends, so that no
// file of a session that has ended keeps another user's console out; a
// file that someone else put at a state file's name meanwhile stays.
TEST(OrvenSessionEnd, RemovesItsOwnStateFilesOnly) {
    struct Case {
        const char* name;
        const char* missing;  // a relay not in the bin folder, "" for none
        const char* end;  // the line before the end
        bool replacePilvars;  // the test puts a file of its own at Pilvar's name
    };
    for (const Case& c :
         {Case{"a stop signal", "", "SELECT A MODEL CONNECT BUTTON", false},
          Case{"a stop signal, Pilvar's file replaced", "", "SELECT A MODEL CONNECT BUTTON", true},
          Case{"an abort", "Pilvar", " UNABLE TO START PILVAR... ABORTING ORVEN STARTUP!",
               false}}) {
        SCOPED_TRACE(c.name);
        WatchedDirectory d(01777, {});
        if (*c.missing) std::filesystem::remove(d.run.binDir + "/" + c.missing);
        ASSERT_TRUE(d.run.Start());
        ASSERT_TRUE(d.run.WaitForOutput(c.end, 60)) << d.run.Output();
        // An abort has ended the session by the time its line shows.
        ASSERT_TRUE(d.run.WaitForOutput(" NOXEL STARTUP COMPLETE", 1)) << d.run.Output();
        if (!*c.missing) { ASSERT_TRUE(Exists(d.run.work.file(NOXEL_STATE_FILE))); }
        const std::string pilvars = d.run.work.file(PILVAR_STATE_FILE);
        if (c.replacePilvars) {
            ASSERT_TRUE(WriteFile(pilvars + ".new", PILVAR_STATE_TOKEN));
            ASSERT_EQ(rename((pilvars + ".new").c_str(), pilvars.c_str()), 0);
        }
        if (d.run.program.running()) { ASSERT_TRUE(d.run.program.Signal(SIGTERM)); }
        EXPECT_EQ(d.run.WaitExit(30), 0) << d.run.Output();
        EXPECT_FALSE(Exists(d.run.work.file(NOXEL_STATE_FILE)));
        EXPECT_EQ(Exists(pilvars), c.replacePilvars);
        if (c.replacePilvars) { EXPECT_EQ(ReadFile(pilvars), PILVAR_STATE_TOKEN); }
        if (geteuid() != 0 || *c.missing || c.replacePilvars) continue;
        // Another user's console starts in the same shared folder.
        const size_t from = d.run.Output().size();
        ASSERT_TRUE(d.run.Start(kOtherUser));
        EXPECT_TRUE(d.run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60, from))
            << d.run.Output();
        ASSERT_TRUE(d.run.program.Signal(SIGTERM));
        EXPECT_EQ(d.run.WaitExit(30), 0) << d.run.Output();
    }
}

// The refusal names the user of a console it can see, and of a session
// whose program it cannot see; where that user's uid cannot be known here
// (this console runs in a user namespace that does not map it), it names
// no number; where the mark answers from a process of another pid
// namespace, it says so.
TEST(OrvenOfAnotherUsersSession, IsNamedAsFarAsItCanBeSeen) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can run the consoles as other users";
    constexpr int kThirdUser = 65533;
    struct Case {
        const char* name;
        int holder;  // the first's user
        int second;  // the second's user
        std::vector<std::string> wrapper;  // the second's
        std::string refusal;  // % for the first's pid
    };
    const Case cases[] = {
        {"root beside another user's console",
         kOtherUser,
         0,
         {},
         " ANOTHER ORVEN (PID %) OF USER 65534 IS RUNNING IN THIS DIRECTORY"},
        {"a third user's",
         kOtherUser,
         kThirdUser,
         {},
         " A SESSION OF USER 65534 (PID %) IS RUNNING IN THIS DIRECTORY"},
        {"from a user namespace",
         0,
         kThirdUser,
         {"unshare", "-r"},
         " A SESSION OF ANOTHER USER (PID %) IS RUNNING IN THIS DIRECTORY"},
        {"from a pid namespace",
         0,
         0,
         {"unshare", "-p", "-f", "--mount-proc", "--kill-child"},
         " A SESSION OF USER 0 (IN A PROCESS THIS CONSOLE CANNOT SEE) IS RUNNING IN THIS "
         "DIRECTORY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WatchedDirectory d(0777, {});
        ASSERT_TRUE(d.run.Start(c.holder));
        ASSERT_TRUE(d.run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << d.run.Output();
        const std::vector<std::string> before = Files(d.run.work.path());
        std::string refusal = c.refusal + "... ABORTING ORVEN STARTUP!";
        if (const size_t at = refusal.find('%'); at != std::string::npos)
            refusal.replace(at, 1, std::to_string(d.run.program.pid()));
        d.run.wrapper = c.wrapper;
        ChildProcess second = d.run.StartAnother(d.outputs.file("second.out"), c.second);
        ASSERT_GT(second.pid(), 0);
        EXPECT_TRUE(WaitForConsoleText(second, refusal + "\n \n", 20000)) << second.output();
        EXPECT_TRUE(second.waitForText(kPauseNotice, 20000)) << second.output();
        // Under a forking wrapper the console is its child, which a stop
        // signal ends; the wrapper ends with it.
        const std::vector<pid_t> under = second.children();
        const HeldProcess console =
            under.size() == 1 ? HeldProcess(under[0], "ORVEN") : HeldProcess(second.pid(), "ORVEN");
        ASSERT_TRUE(console.held()) << console.why();
        // Ended by the stop signal, not the kit's kill: a loaded machine may
        // take more than a second to end the refused console.
        EXPECT_TRUE(console.stop(10000));
        EXPECT_EQ(second.wait(10000), 0) << second.output();
        EXPECT_EQ(Files(d.run.work.path()), before);
        ASSERT_TRUE(d.run.program.Signal(SIGTERM));
        EXPECT_EQ(d.run.WaitExit(30), 0) << d.run.Output();
    }
}

// A console in a pid namespace of its own that still sees the system's
// processes (its /proc is the system's, where its pid is another than it
// knows) does not take itself for another console once it holds the
// directory: alone, it starts.
TEST(OrvenInAPidNamespace, StartsAloneWhereItSeesTheSystemsProcesses) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make a pid namespace here";
    ScratchDir bin;
    OrvenRun run(1280, 1024, StandInBin(bin));
    run.wrapper = {"unshare", "-p", "-f", "--kill-child"};
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 60)) << run.Output();
    const std::vector<pid_t> under = run.program.children();
    ASSERT_EQ(under.size(), 1u);
    const HeldProcess console(under[0], "ORVEN");
    ASSERT_TRUE(console.held()) << console.why();
    EXPECT_TRUE(console.stop());
    EXPECT_EQ(run.WaitExit(30), 0) << run.Output();
}

}  // namespace

}  // namespace orven::testing
