// The platform layers: speech switched off and logged, starting and
// stopping programs, and the replaceable message box.
#include "ChildProcess.h"
#include "LockFile.h"
#include "MessageBox.h"
#include "Process.h"
#include "RelayChildren.h"
#include "Speech.h"
#include "ScratchDir.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <set>
#include <signal.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orven::testing {

namespace {

constexpr const char* kStandIn = "core_stand_in";

// Waits until the child has ended, leaving it to be collected.
bool Ended(pid_t pid) {
    for (int i = 0; i < 1000; ++i) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(Speech, OffIsSilentAndEveryCallIsLoggedWhole) {
    ScratchDir dir;
    std::string log = dir.path() + "/speech.log";
    setenv("ORVEN_SPEECH", "off", 1);
    setenv("ORVEN_SPEECH_LOG", log.c_str(), 1);
    speech::Init();
    std::vector<std::thread> speakers;
    for (int t = 0; t < 4; ++t) {
        speakers.emplace_back([t] {
            for (int i = 0; i < 25; ++i) {
                std::string text = "<pitch middle = '-10'/>T O R Q " + std::to_string(t) +
                                   " value " + std::to_string(i);
                speech::Speak(1 + t % 2, text.c_str());
            }
        });
    }
    for (std::thread& s : speakers) s.join();
    speech::Speak(2, nullptr);

    std::ifstream in(log);
    std::string line;
    std::set<std::string> seen;
    while (std::getline(in, line)) seen.insert(line);
    EXPECT_EQ(seen.size(), 100u);
    EXPECT_TRUE(seen.count("1\t<pitch middle = '-10'/>T O R Q 0 value 24"));
    EXPECT_TRUE(seen.count("2\t<pitch middle = '-10'/>T O R Q 3 value 0"));
}

TEST(Process, ProgramsAreFoundBesideThisOneThenOnThePath) {
    std::string own = process::FindProgram(kStandIn);
    EXPECT_EQ(own, std::string(ORVEN_BIN_DIR) + "/" + kStandIn);
    std::string sh = process::FindProgram("sh");
    EXPECT_FALSE(sh.empty());
    EXPECT_EQ(sh.front(), '/');
    EXPECT_EQ(process::FindProgram("no_such_program_anywhere"), "");
    EXPECT_EQ(process::FindProgram("../bin/sh"), "");
    EXPECT_EQ(process::FindProgram(""), "");
}

TEST(Process, StandardInputIsAtItsEndAndStatusIsKept) {
    std::string path = process::FindProgram(kStandIn);
    setenv("STAND_IN_MODE", "read-stdin", 1);
    pid_t pid = process::Spawn(path, "Reader");
    ASSERT_GT(pid, 0);
    // It ends by itself at once; stopping it only collects it.
    ASSERT_TRUE(Ended(pid));
    EXPECT_EQ(process::Stop(pid), 7);

    setenv("STAND_IN_MODE", "exit-minus-1", 1);
    pid = process::Spawn(path, "Minus");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(Ended(pid));
    EXPECT_EQ(process::Stop(pid), 255);
    unsetenv("STAND_IN_MODE");

    EXPECT_EQ(process::Spawn("/no/such/program", "x"), -1);
    EXPECT_EQ(process::Stop(pid), -1);  // already collected
}

TEST(Process, StopTerminatesThenKillsAfterASecond) {
    ScratchDir dir;
    dir.enter();
    std::string path = process::FindProgram(kStandIn);
    setenv("STAND_IN_MODE", "silent", 1);
    pid_t polite = process::Spawn(path, "Polite");
    setenv("STAND_IN_MODE", "stubborn", 1);
    pid_t stubborn = process::Spawn(path, "Stubborn");
    unsetenv("STAND_IN_MODE");
    ASSERT_GT(polite, 0);
    ASSERT_GT(stubborn, 0);
    // Both have set themselves up once their pid files exist.
    for (int i = 0; i < 200 && !(std::ifstream("Polite.pid") && std::ifstream("Stubborn.pid")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(process::Stop(polite), 128 + SIGTERM);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(900));

    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(process::Stop(stubborn), 128 + SIGKILL);
    auto took = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(took, std::chrono::milliseconds(1000));
    EXPECT_LT(took, std::chrono::milliseconds(3000));
    // Collected: no child of ours any more.
    EXPECT_EQ(waitpid(stubborn, nullptr, WNOHANG), -1);
}

// A stand-in in that mode under that name, started from this thread.
pid_t SpawnStandIn(const char* mode, const char* name) {
    setenv("STAND_IN_MODE", mode, 1);
    const pid_t pid = process::Spawn(process::FindProgram(kStandIn), name);
    unsetenv("STAND_IN_MODE");
    return pid;
}

// Waits until the stand-in's pid file exists, which it writes once it has
// set itself up.
bool WaitPidFile(const std::string& name) {
    for (int i = 0; i < 1000; ++i) {
        if (std::ifstream(name + ".pid")) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(Process, ChildrenEndWithTheThreadThatStartedThemWhateverSignalsTheyIgnore) {
    ScratchDir dir;
    dir.enter();
    pid_t pid = -1;
    std::thread([&] { pid = SpawnStandIn("stubborn", "Orphan"); }).join();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(Ended(pid));
    EXPECT_EQ(process::Stop(pid), 128 + SIGKILL);
}

TEST(Process, ProgramsOfADirectoryAreFoundAndStoppedThoughNotOurChildren) {
    ScratchDir dir;
    dir.enter();
    const pid_t pid = SpawnStandIn("stubborn", "Stubborn");
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitPidFile("Stubborn"));

    EXPECT_EQ(process::FindInDirectory(kStandIn, dir.path()), std::vector<pid_t>{pid});
    EXPECT_EQ(process::FindInDirectory(kStandIn, "."), std::vector<pid_t>{pid});
    EXPECT_TRUE(process::FindInDirectory(kStandIn, "/").empty());
    EXPECT_TRUE(process::FindInDirectory("Noxel", dir.path()).empty());
    EXPECT_FALSE(process::Ended(pid));

    // Ignoring SIGTERM, it goes at the SIGKILL; it is left for us to collect.
    process::OtherProcess other(pid);
    EXPECT_TRUE(other.Running());
    EXPECT_TRUE(other.Stop(200));
    EXPECT_FALSE(other.Running());
    EXPECT_TRUE(process::Ended(pid));
    EXPECT_TRUE(process::FindInDirectory(kStandIn, dir.path()).empty());
    EXPECT_EQ(process::Stop(pid), 128 + SIGKILL);
    EXPECT_TRUE(process::Ended(pid));  // collected: no child of ours
}

TEST(Process, TheWorkingDirectoryIsHeldWhileItsHoldLives) {
    using process::DirectoryHold;
    ScratchDir dir;
    dir.enter();
    // Another program cannot take the lock file's lock while this one holds it.
    const std::string take = "sh -c 'exec flock -n -E 3 held.lock true'";
    // A call that cannot lock keeps nothing: the next one tries afresh.
    ASSERT_EQ(mkfifo("fifo.lock", 0600), 0);
    const DirectoryHold fifo = process::HoldWorkingDirectory("fifo.lock", "ORVEN.mark");
    EXPECT_EQ(fifo.result, DirectoryHold::kCannotLock);
    EXPECT_EQ(fifo.failure->Words(), "not a regular file");
    EXPECT_FALSE(fifo.lock.Held());
    // Made here, readable only by its user in a folder only its user may
    // write, whatever the umask.
    const mode_t mask = umask(077);
    DirectoryHold held = process::HoldWorkingDirectory("held.lock", "ORVEN.mark");
    umask(mask);
    EXPECT_EQ(held.result, DirectoryHold::kHeld);
    EXPECT_TRUE(held.lock.Held());
    struct stat st {};
    ASSERT_EQ(stat("held.lock", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(WEXITSTATUS(std::system(take.c_str())), 3);
    // The hold owns the lock: a second try from this process also finds it
    // taken and keeps nothing.
    const DirectoryHold again = process::HoldWorkingDirectory("held.lock", "ORVEN.mark");
    EXPECT_EQ(again.result, DirectoryHold::kHeldByAnother);
    EXPECT_FALSE(again.lock.Held());
    // A moved lock is still held; once released, the next program takes it.
    process::HeldLock kept = std::move(held.lock);
    EXPECT_FALSE(held.lock.Held());
    EXPECT_EQ(WEXITSTATUS(std::system(take.c_str())), 3);
    kept.Release();
    EXPECT_EQ(WEXITSTATUS(std::system(take.c_str())), 0);
    // The directory's mark stays held until it is released as well.
    EXPECT_EQ(process::HoldWorkingDirectory("held.lock", "ORVEN.mark").result,
              DirectoryHold::kHeldByAnother);
    held.mark.Release();
    {
        const DirectoryHold scoped = process::HoldWorkingDirectory("held.lock", "ORVEN.mark");
        EXPECT_EQ(scoped.result, DirectoryHold::kHeld);
    }
    EXPECT_EQ(WEXITSTATUS(std::system(take.c_str())), 0);
}

// The lock file may be opened by the users who may write its folder, and
// only by them: a lock file found open to others (an earlier run's) is
// closed to them, and one in a folder every user may write is opened to
// every user.
TEST(Process, TheLockFileIsOpenToTheFoldersWritersOnly) {
    struct Case {
        mode_t folder, file, want;
    };
    for (const Case& c : {Case{0700, 0644, 0600}, Case{0755, 0666, 0600}, Case{0775, 0600, 0640},
                          Case{01777, 0600, 0644}}) {
        SCOPED_TRACE(std::to_string(c.folder));
        ScratchDir dir;
        dir.enter();
        ASSERT_TRUE(std::ofstream("held.lock").good());
        ASSERT_EQ(chmod("held.lock", c.file), 0);
        ASSERT_EQ(chmod(".", c.folder), 0);
        const process::DirectoryHold held =
            process::HoldWorkingDirectory("held.lock", "ORVEN.mark");
        EXPECT_EQ(held.result, process::DirectoryHold::kHeld);
        struct stat st {};
        ASSERT_EQ(stat("held.lock", &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.want);
        chmod(".", 0700);
    }
}

// The descriptors this process has open.
std::set<std::string> OpenDescriptors() {
    std::set<std::string> fds;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
        fds.insert(e.path().filename().string());
    return fds;
}

// Ends the process: status 0 without a failure, else 1 after writing it.
[[noreturn]] void EndWith(const char* failure) {
    if (failure) std::fputs(failure, stderr);
    _exit(failure ? 1 : 0);
}

// Tries `tries` times to hold the directory through `lockFile` while another
// process holds it. Returns the failure seen, or null when there was none.
const char* TryWhileAnotherHolds(const char* lockFile, int tries) {
    const std::set<std::string> before = OpenDescriptors();
    for (int i = 0; i < tries; ++i) {
        const process::DirectoryHold hold = process::HoldWorkingDirectory(lockFile, "ORVEN.mark");
        if (hold.result == process::DirectoryHold::kHeld) return "held though another holds it";
        if (hold.result != process::DirectoryHold::kHeldByAnother && tries == 1)
            return "not refused by the other's lock";
        if (OpenDescriptors() != before) return "a try kept a descriptor";
    }
    return nullptr;
}

// The file at the lock file's name is locked at all times: the holder locks
// each new file before it renames it over the name, and only then releases
// the old one, as the usual lock-file protocol does. Another process then
// never holds the directory and keeps no descriptor from a try, whether it
// found the lock taken or locked a file that has since been renamed over.
// The tries run in a separate process (the death test's child), which holds
// no directory yet.
TEST(Process, TheWorkingDirectoryIsNotHeldThroughAFileItsNameNoLongerNames) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchDir dir;
    dir.enter();
    ChildProcess holder = ChildProcess::Fork([] {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Locked before it gets the name, as each file after it is.
        int current = open("race.new", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (current < 0 || flock(current, LOCK_EX) != 0 || rename("race.new", "race.lock") != 0)
            _exit(1);
        for (;;) {
            const int next = open("race.new", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (next < 0 || flock(next, LOCK_EX) != 0 || rename("race.new", "race.lock") != 0)
                _exit(1);
            close(current);
            current = next;
        }
    });
    ASSERT_TRUE(holder.started());
    ASSERT_TRUE(WaitFor([] { return access("race.lock", F_OK) == 0; }, 5000, 5));
    EXPECT_EXIT(EndWith(TryWhileAnotherHolds("race.lock", 2000)), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(holder.Signal(SIGKILL)) << "the holder could not keep renaming";
    EXPECT_EQ(holder.wait(20000), 128 + SIGKILL);
}

// A try refused by another's lock keeps no descriptor of the lock file.
TEST(Process, ARefusedLockKeepsNoDescriptor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchDir dir;
    dir.enter();
    const int other = open("held.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EXIT(EndWith(TryWhileAnotherHolds("held.lock", 1)), ::testing::ExitedWithCode(0), "");
    close(other);
}

// Hides the system's process files from this process (root only): a
// mount of its own over /proc. The failure seen, or none.
const char* HideProc() {
    if (unshare(CLONE_NEWNS) != 0) return "no mount namespace of its own";
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "mounts shared";
    if (mount("none", "/proc", "tmpfs", 0, nullptr) != 0) return "/proc not hidden";
    return nullptr;
}

// With the system's process files hidden, a lock file that is there is not
// said to be missing.
const char* LockWithProcHidden(const char* lockFile) {
    if (const char* failure = HideProc()) return failure;
    const process::DirectoryHold hold = process::HoldWorkingDirectory(lockFile, "ORVEN.mark");
    if (hold.result != process::DirectoryHold::kCannotLock) return "locked without /proc";
    static std::string said;
    said = hold.failure->Words();
    return said == "the system's process files cannot be read" ? nullptr : said.c_str();
}

TEST(Process, ALockFileThereIsNotSaidMissingWithTheProcessFilesHidden) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can hide /proc";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchDir dir;
    dir.enter();
    std::ofstream("there.lock").close();
    EXPECT_EXIT(EndWith(LockWithProcHidden("there.lock")), ::testing::ExitedWithCode(0), "");
}

// Starts the stand-in relay beside this program as the console starts a
// relay: the failure seen when it starts, or when the reason given is not
// `expected`.
const char* StartRelaySaying(const char* expected) {
    std::string why;
    if (StartChildProgram(kStandIn, 0, &why)) return "started";
    static std::string said;
    said = "said: " + why;
    return why == expected ? nullptr : said.c_str();
}

// With the system's process files hidden and no lock file, a console can
// lock its directory but cannot tell its own folder, where the relays
// lie: the reason says so.
const char* StartWithProcHidden() {
    if (const char* failure = HideProc()) return failure;
    setenv("PATH", "/nonexistent", 1);
    return StartRelaySaying(
        "CORE_STAND_IN IS NOT ON THE PATH, AND ORVEN'S OWN FOLDER IS UNKNOWN (THE SYSTEM'S "
        "PROCESS FILES CANNOT BE READ)");
}

// A user allowed one process at once cannot start a relay beside it. The
// build folder may be its owner's alone, so the user finds a copy of the
// relay on its path; root stays the saved ID, to remove the copy after.
const char* StartAsAUserOfOneProcess() {
    constexpr uid_t kOneProcessUser = 65531;
    const ScratchDir reach("relay", ScratchDir::kStay, ScratchDir::kEveryUser);
    std::error_code ec;
    if (!reach.ok() || !std::filesystem::copy_file(std::string(ORVEN_BIN_DIR) + "/" + kStandIn,
                                                   reach.file(kStandIn), ec))
        return "no copy of the relay the user can reach";
    setenv("PATH", reach.path().c_str(), 1);
    const rlimit one{1, 1};
    if (setresgid(kOneProcessUser, kOneProcessUser, 0) != 0 ||
        setresuid(kOneProcessUser, kOneProcessUser, 0) != 0 || setrlimit(RLIMIT_NPROC, &one) != 0)
        return "not a user of one process";
    const char* failure = StartRelaySaying(
        "CORE_STAND_IN CANNOT BE STARTED: THIS USER MAY RUN ONLY 1 PROCESS AT ONCE");
    return seteuid(0) == 0 ? failure : "not root again to remove the relay's copy";
}

TEST(Process, ARelayThatCannotBeStartedIsNamedWithWhy) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can hide /proc or become another user";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndWith(StartWithProcHidden()), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(EndWith(StartAsAUserOfOneProcess()), ::testing::ExitedWithCode(0), "");
    std::string why;
    EXPECT_FALSE(StartChildProgram("no_such_relay", 0, &why));
    EXPECT_EQ(why, "NO_SUCH_RELAY IS NEITHER BESIDE ORVEN NOR ON THE PATH");
}

std::vector<std::string> g_shown;
void Record(const char* caption, const char* text) {
    g_shown.push_back(std::string(caption) + "|" + text);
}

TEST(MessageBox, ReplacedHandlerSeesCaptionAndText) {
    msgbox::Handler before = msgbox::SetHandler(Record);
    msgbox::Show("Invalid Command - Please Try Again", "The command is too long");
    EXPECT_EQ(msgbox::SetHandler(before), Record);
    ASSERT_EQ(g_shown.size(), 1u);
    EXPECT_EQ(g_shown[0], "Invalid Command - Please Try Again|The command is too long");
}

// What the toolkit's box showed, read from its widgets while it is open.
struct OpenBox {
    bool escape = false;  // answer with Escape instead of the button
    bool seen = false;
    bool stayed = false;  // the answer left the box open
    std::string caption;
    std::vector<std::string> buttons;
    std::vector<std::string> texts;  // the other labels (icon, message)
};

// Reads the box once it shows, then presses its first button, or Escape,
// as the operator would.
void ReadAndAnswer(void* data) {
    auto* box = static_cast<OpenBox*>(data);
    Fl_Window* form = fl_message_icon()->window();
    if (!form || !form->shown() || !form->visible()) {
        Fl::repeat_timeout(0.01, ReadAndAnswer, data);
        return;
    }
    box->seen = true;
    box->caption = form->label() ? form->label() : "";
    Fl_Button* first = nullptr;
    for (int i = 0; i < form->children(); ++i) {
        Fl_Widget* w = form->child(i);
        if (!w->visible()) continue;
        const std::string label = w->label() ? w->label() : "";
        if (auto* b = dynamic_cast<Fl_Button*>(w)) {
            box->buttons.push_back(label);
            if (!first) first = b;
        } else if (!label.empty()) {
            box->texts.push_back(label);
        }
    }
    if (box->escape) {
        static char escape[] = "\033";
        Fl::e_keysym = FL_Escape;
        Fl::e_text = escape;
        Fl::e_length = 1;
        Fl::handle(FL_KEYBOARD, form);
    } else if (first) {
        first->do_callback();
    }
    // Whatever is left open is closed, so that the test ends.
    if (form->shown()) {
        box->stayed = true;
        form->hide();
    }
}

TEST(MessageBox, TheToolkitBoxHasOneOkButtonItsCaptionAndText) {
    XServer x(1280, 1024);
    ASSERT_TRUE(x.ok());
    setenv("DISPLAY", x.display().c_str(), 1);
    OpenBox box;
    Fl::add_timeout(0.0, ReadAndAnswer, &box);
    msgbox::Show("ORVEN WARNING", "The ET console may not run properly");
    ASSERT_TRUE(box.seen);
    EXPECT_EQ(box.caption, "ORVEN WARNING");
    EXPECT_EQ(box.buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(box.texts, (std::vector<std::string>{"The ET console may not run properly", "i"}));
    EXPECT_FALSE(box.stayed);
    // A second box is the same box, Escape closes it, and the toolkit's
    // other boxes keep their own icon and labels.
    OpenBox again;
    again.escape = true;
    Fl::add_timeout(0.0, ReadAndAnswer, &again);
    msgbox::Show("Bitmap Load Error", "Cannot load x.bmp");
    EXPECT_EQ(again.buttons, std::vector<std::string>{"OK"});
    EXPECT_FALSE(again.stayed);
    EXPECT_STREQ(fl_close, "Close");
    OpenBox other;
    Fl::add_timeout(0.0, ReadAndAnswer, &other);
    fl_choice("%s", fl_no, fl_yes, nullptr, "Go on?");
    EXPECT_EQ(other.buttons, (std::vector<std::string>{fl_yes, fl_no}));
    EXPECT_EQ(other.texts, (std::vector<std::string>{"Go on?", "?"}));
}

}  // namespace

}  // namespace orven::testing
