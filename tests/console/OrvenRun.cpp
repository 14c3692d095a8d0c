/*
 * Runs the console program on an X server of its own and lets a test watch and drive it. Start
 * launches it in a temporary directory with its output going to a file, which the waiting and
 * reading methods poll. Windows, clicks, keys and screenshots go through command-line X tools
 * pointed at the same display. The relays are children of the program, not of the test, so they
 * are found through the pid files in that directory.
 */
#include "OrvenRun.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

std::string Bin(const std::string& name) { return std::string(ORVEN_BIN_DIR) + "/" + name; }

}  // namespace

OrvenRun::OrvenRun(int screenW, int screenH, const std::string& bin, std::vector<std::string> extra)
    : x(screenW, screenH), binDir(bin), env(std::move(extra)) {
    outputFile = work.Path() + "/orven.out";
    // The font library keeps its caches until the end; they are no leak of ours.
    work.Write("lsan.supp", "leak:libfontconfig\nleak:libX11\nleak:libXft\n");
}

// A limit of 0 kills the program at once if it still runs, and reaps it. The relays follow, since
// killing the program gives it no chance to stop them.
OrvenRun::~OrvenRun() {
    if (pid > 0) harness::WaitExit(pid, std::chrono::milliseconds(0));
    for (const char* relay : {"Noxel", "Pilvar"}) {
        pid_t r = RelayPid(relay);
        if (harness::Alive(r)) kill(r, SIGKILL);
    }
}

bool OrvenRun::Start() {
    if (!x.Ok()) return false;
    harness::Program p;
    p.argv = {binDir + "/ORVEN"};
    p.cwd = work.Path();
    p.output = outputFile;
    p.env = {"DISPLAY=" + x.Display(), "ORVEN_SPEECH=off", "ALSOFT_DRIVERS=null",
             "LSAN_OPTIONS=suppressions=" + work.Path() + "/lsan.supp"};
    // Added last, so a test's own value replaces a default of the same name.
    p.env.insert(p.env.end(), env.begin(), env.end());
    pid = harness::Start(p);
    // True means only that the fork worked; a program that cannot be executed shows up later as
    // exit status 127.
    return pid > 0;
}

std::string OrvenRun::Output() const { return harness::ReadFile(outputFile); }

// Searches the whole output each time, so text printed before the call counts too.
bool OrvenRun::WaitForOutput(const std::string& text, int seconds) {
    return harness::WaitFor([&] { return Output().find(text) != std::string::npos; },
                            std::chrono::seconds(seconds));
}

bool OrvenRun::FindWindow(const std::string& title, WindowGeometry& g) const {
    harness::Program p;
    p.argv = {"xwininfo", "-root", "-children"};
    p.env = {"DISPLAY=" + x.Display()};
    std::istringstream in(harness::Capture(p));
    std::string line;
    // The quotes make the whole title match, not just a part of it.
    std::string want = title.empty() ? "(has no name)" : "\"" + title + "\"";
    while (std::getline(in, line)) {
        if (line.find(want) == std::string::npos || line.find("FLTK") == std::string::npos)
            continue;
        size_t paren = line.rfind(')');
        if (paren == std::string::npos) continue;
        // After the last parenthesis comes the geometry: "640x480+10+20" gives w 640, h 480, x 10
        // and y 20. A title may hold parentheses itself, hence the search from the right.
        std::istringstream geo(line.substr(paren + 1));
        char xs = 0, p1 = 0, p2 = 0;
        if (geo >> g.w >> xs >> g.h >> p1 >> g.x >> p2 >> g.y) return true;
    }
    return false;
}

// The coordinates are those of the whole screen, as no window is named.
void OrvenRun::Click(int cx, int cy) const {
    harness::Program p;
    p.argv = {"xdotool", "mousemove", std::to_string(cx), std::to_string(cy), "click", "1"};
    p.env = {"DISPLAY=" + x.Display()};
    harness::Capture(p);
}

void OrvenRun::Key(int cx, int cy, const std::string& key) const {
    harness::Program p;
    p.argv = {"xdotool", "mousemove", std::to_string(cx), std::to_string(cy), "key", key};
    p.env = {"DISPLAY=" + x.Display()};
    harness::Capture(p);
}

bool OrvenRun::Screenshot(const std::string& name) const {
    std::string path = work.Path() + "/" + name + ".png";
    harness::Program p;
    p.argv = {"import", "-window", "root", path};
    p.env = {"DISPLAY=" + x.Display()};
    harness::Capture(p);
    // The file's presence is the test of success. Failing to copy it to the keep directory below
    // does not change the result.
    if (!std::filesystem::exists(path)) return false;
    if (const char* keep = std::getenv("ORVEN_SCREENSHOT_DIR")) {
        std::error_code ec;
        std::filesystem::create_directories(keep, ec);
        std::filesystem::copy_file(path, std::string(keep) + "/" + name + ".png",
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }
    return true;
}

int OrvenRun::WaitExit(int seconds) {
    int status = harness::WaitExit(pid, std::chrono::seconds(seconds));
    // The process is reaped by now and its number may be given out again, so the destructor must
    // not touch it.
    pid = -1;
    return status;
}

// Gives -1 while the pid file is absent or empty, which Alive takes as not running.
pid_t OrvenRun::RelayPid(const std::string& name) const {
    std::string text = harness::ReadFile(work.Path() + "/" + name + ".pid");
    return text.empty() ? -1 : static_cast<pid_t>(std::atoi(text.c_str()));
}

std::string StandInBin(const TempDir& dir) {
    std::string bin = dir.Path();
    harness::CopyProgram(Bin("ORVEN"), bin + "/ORVEN");
    harness::CopyProgram(Bin("console_stand_in"), bin + "/Noxel");
    harness::CopyProgram(Bin("console_stand_in"), bin + "/Pilvar");
    return bin;
}

// Other lines may come between, but each must match whole: "a", "c" is found in a, b, c, while
// "c", "a" is not and reports "a" as missing.
bool InOrder(const std::string& output, const std::vector<std::string>& lines,
             std::string* missing) {
    std::istringstream in(output);
    std::string line;
    size_t next = 0;
    while (next < lines.size() && std::getline(in, line))
        if (line == lines[next]) ++next;
    if (next < lines.size() && missing) *missing = lines[next];
    return next == lines.size();
}
