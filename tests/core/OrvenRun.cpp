#include "OrvenRun.h"

#include "FindProcess.h"
#include "ScreenPixels.h"
#include "StartupLines.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace orven::testing {

namespace {

namespace fs = std::filesystem;

// Mode 0755. On a folder the execute bits are what let another user enter it.
constexpr fs::perms kEveryUserRuns = fs::perms::owner_all | fs::perms::group_read |
                                     fs::perms::group_exec | fs::perms::others_read |
                                     fs::perms::others_exec;

}  // namespace

// A path that cannot be opened, a symbolic link included, counts as not taken. O_NONBLOCK keeps
// the open from waiting on a FIFO, and closing the descriptor gives back a lock this call has just
// won.
bool LockTaken(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    const bool taken = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (fd >= 0) close(fd);
    return taken;
}

OrvenRun::OrvenRun(int screenW, int screenH, const std::string& bin, std::vector<std::string> extra,
                   ScratchDir::Reach reach)
    : work("orven", ScratchDir::kStay, reach),
      dir(work.path()),
      x(screenW, screenH),
      binDir(bin),
      env(std::move(extra)),
      sanitizer_("orven-lsan", ScratchDir::kStay, reach) {
    outputFile = work.file("orven.out");
    // The font library keeps its caches until the end, and Mesa's software
    // renderer what the panes' GL contexts held; they are no leak of ours.
    sanitizer_.write(
        "lsan.supp",
        "leak:libfontconfig\nleak:libX11\nleak:libXft\nleak:swrast_dri\nleak:libGLX_mesa\n");
}

// The body runs before the members are destroyed, so the pid files in work can still be read here.
OrvenRun::~OrvenRun() {
    program.stop(0);
    for (const char* relay : {"Noxel", "Pilvar"}) Relay(relay).stop(0);
}

Launch OrvenRun::ProgramLaunch(const std::string& output, int user) const {
    std::vector<std::string> argv = wrapper;
    argv.push_back(binDir + "/ORVEN");
    Launch p(argv);
    p.user = user;
    p.cwd = dir;
    p.output = output;
    // A second Start on the same run adds to the earlier output; a wait for new text then needs
    // `from` to skip the old.
    p.append = true;
    p.ignoredSignals = ignoredSignals;
    p.blockedSignals = blockedSignals;
    p.openFiles = openFiles;
    p.openFilesHard = openFilesHard;
    p.env = {"DISPLAY=" + x.display(), "ORVEN_SPEECH=off", "ALSOFT_DRIVERS=null",
             "LSAN_OPTIONS=suppressions=" + sanitizer_.file("lsan.supp"), kShortStartupSteps};
    // The test's entries come after the defaults, so that kRealStartupPace follows the
    // kShortStartupSteps it undoes.
    p.env.insert(p.env.end(), env.begin(), env.end());
    return p;
}

// True means only that a process was created; readiness has to be waited for in its output.
bool OrvenRun::Start(int user) {
    if (!x.ok()) return false;
    program = ChildProcess(ProgramLaunch(outputFile, user));
    return program.pid() > 0;
}

// The caller owns this process: WaitExit, WaitForConnected and the destructor act on `program`
// alone.
ChildProcess OrvenRun::StartAnother(const std::string& output, int user) const {
    return ChildProcess(ProgramLaunch(output, user));
}

std::string OrvenRun::Output() const { return ReadFile(outputFile); }

bool WaitForConsoleText(const ChildProcess& program, const std::string& text, int ms, size_t from) {
    return program.waitForText(text, ms, from, {kPauseNotice});
}

bool OrvenRun::WaitForOutput(const std::string& text, int seconds, size_t from) {
    return WaitForConsoleText(program, text, seconds * 1000, from);
}

bool OrvenRun::FindWindow(const std::string& title, WindowGeometry& g) const {
    const std::vector<WindowGeometry> found = FindWindows(title);
    if (found.empty()) return false;
    g = found.front();
    return true;
}

std::vector<WindowGeometry> OrvenRun::FindWindows(const std::string& title) const {
    std::istringstream in(
        RunToEnd(Launch({"xwininfo", "-root", "-children"}, {"DISPLAY=" + x.display()})).output);
    std::string line;
    // The quotes make the whole title match: "System" does not find "System Status Console".
    std::string want = title.empty() ? "(has no name)" : "\"" + title + "\"";
    std::vector<WindowGeometry> found;
    while (std::getline(in, line)) {
        if (line.find(want) == std::string::npos || line.find("FLTK") == std::string::npos)
            continue;
        // The geometry follows the last parenthesis, so one in the title does no harm. From
        // "640x400+10+20" the reads give w 640, h 400, x 10 and y 20; a window off the left edge
        // reads "+-5", which gives x -5.
        size_t paren = line.rfind(')');
        if (paren == std::string::npos) continue;
        std::istringstream geo(line.substr(paren + 1));
        char xs = 0, p1 = 0, p2 = 0;
        WindowGeometry g;
        if (geo >> g.w >> xs >> g.h >> p1 >> g.x >> p2 >> g.y) found.push_back(g);
    }
    return found;
}

void OrvenRun::Click(int cx, int cy) const {
    RunToEnd(Launch({"xdotool", "mousemove", std::to_string(cx), std::to_string(cy), "click", "1"},
                    {"DISPLAY=" + x.display()}));
}

void OrvenRun::Key(int cx, int cy, const std::string& key) const {
    RunToEnd(Launch({"xdotool", "mousemove", std::to_string(cx), std::to_string(cy), "key", key},
                    {"DISPLAY=" + x.display()}));
}

void OrvenRun::Wheel(int cx, int cy, int notches) const {
    // X reports the wheel as buttons, 4 for up and 5 for down: -3 notches become three clicks of
    // button 4.
    RunToEnd(Launch({"xdotool", "mousemove", std::to_string(cx), std::to_string(cy), "click",
                     "--repeat", std::to_string(notches < 0 ? -notches : notches), "--delay", "30",
                     notches < 0 ? "4" : "5"},
                    {"DISPLAY=" + x.display()}));
}

bool OrvenRun::Close(const std::string& title) const {
    return ScreenReader(x.display()).AskToClose(title) > 0;
}

bool OrvenRun::CloseBox(const WindowGeometry& g) const {
    ScreenReader screen(x.display());
    const std::vector<ScreenReader::Window> shown = screen.ShownWindows();
    const int at = StackedAt(shown, g);
    return at >= 0 && screen.PressCloseBox(shown[at].id);
}

bool OrvenRun::Screenshot(const std::string& name) const {
    return ScreenShot(x.display(), work.file(name + ".png"));
}

bool OrvenRun::WaitForConnected(const std::string& segmentFile, int seconds) {
    // The memory map lists resolved absolute paths, so links are resolved first; the weak form
    // also accepts a file that does not exist yet. A relative path would be taken from the test's
    // own directory, not the program's.
    const std::string file = std::filesystem::weakly_canonical(segmentFile).string();
    auto maps = [&] {
        std::ifstream in("/proc/" + std::to_string(program.pid()) + "/maps");
        for (std::string line; std::getline(in, line);)
            if (line.ends_with(file)) return true;
        return false;
    };
    // Failure ends the wait as success does, so this flag tells the two apart afterwards.
    bool failed = false;
    const bool done = WaitFor(
        [&] {
            failed = Output().find("UNABLE TO CONNECT") != std::string::npos || !program.running();
            return failed || maps();
        },
        seconds * 1000, 50);
    return done && !failed;
}

// On a timeout the program is stopped, yet -1 is still returned, so the caller can tell it did not
// end by itself.
int OrvenRun::WaitExit(int seconds) {
    const int status = program.wait(seconds * 1000);
    if (status == -1) program.stop(0);
    return status;
}

pid_t OrvenRun::RelayPid(const std::string& name) const {
    std::string text = ReadFile(work.file(name + ".pid"));
    return text.empty() ? -1 : static_cast<pid_t>(std::atoi(text.c_str()));
}

// Name and directory go with the pid because a pid file can outlive its relay and the system may
// reuse the number.
HeldProcess OrvenRun::Relay(const std::string& name) const {
    return HeldProcess(RelayPid(name), name, dir);
}

HeldProcess OrvenRun::FindRelay(const std::string& name) const {
    const pid_t pid = FindProcess(name, dir);
    // Without a single match an existing pid file stays as it was.
    if (pid > 0) work.write(name + ".pid", std::to_string(pid));
    return HeldProcess(pid, name, dir);
}

// The position must match on all four values; of several windows with equal geometry the lowest in
// the stack is returned.
int StackedAt(const std::vector<ScreenReader::Window>& shown, const WindowGeometry& g) {
    for (size_t i = 0; i < shown.size(); ++i)
        if (shown[i].x == g.x && shown[i].y == g.y && shown[i].w == g.w && shown[i].h == g.h)
            return static_cast<int>(i);
    return -1;
}

std::string StandInBin(const ScratchDir& dir) {
    const std::string bin = dir.file("bin");
    const std::string lib = dir.file("lib");
    std::error_code ec;
    for (const std::string& d : {bin, lib}) {
        fs::create_directories(d, ec);
        // Set explicitly, since the umask can take bits away from a newly created folder.
        fs::permissions(d, kEveryUserRuns, ec);
    }
    // The build's lib folder, where the programs look for it from their own.
    for (const fs::directory_entry& e :
         fs::directory_iterator(fs::path(BinDir()) / ".." / "lib", ec)) {
        // Links are copied as links, so a relative one leads to its neighbour in the new folder.
        const std::string to = lib + "/" + e.path().filename().string();
        if (e.is_symlink())
            fs::copy_symlink(e.path(), to, ec);
        else
            CopyProgram(e.path().string(), to);
    }
    CopyProgram(BinPath("ORVEN"), bin + "/ORVEN");
    CopyProgram(BinPath("core_stand_in"), bin + "/Noxel");
    CopyProgram(BinPath("core_stand_in"), bin + "/Pilvar");
    return bin;
}

// Other lines may stand between the expected ones, but each output line serves at most one of
// them: " ", " ", "A" is met by " ", "x", " ", "A" and not by " ", "A". An empty list is always in
// order.
bool InOrder(const std::string& output, const std::vector<std::string>& lines,
             std::string* missing) {
    std::istringstream in(output);
    std::string line;
    size_t next = 0;
    while (next < lines.size() && std::getline(in, line))
        if (line == lines[next]) ++next;
    // This is the first line not met in sequence; it may still occur earlier in the output.
    if (next < lines.size() && missing) *missing = lines[next];
    return next == lines.size();
}

}  // namespace orven::testing
