// One run of the real console program under its own X server, in a
// temporary working directory, with its status lines read from its output.
#pragma once

#include "ChildProcess.h"
#include "HeldProcess.h"
#include "ScratchDir.h"
#include "ScreenPixels.h"
#include "Startup.h"
#include "XServer.h"

#include <memory>
#include <string>
#include <vector>

namespace orven::testing {

// The status console's title, and its list as the toolkit draws it: a
// frame, and scroll bars of the toolkit's default width along the right
// side (and along the bottom when a row is wider than the list).
constexpr const char* kStatusTitle = "System Status Console";
constexpr int kStatusListFrame = 2;
constexpr int kStatusListScrollBar = 16;

struct WindowGeometry {
    int w = 0, h = 0, x = 0, y = 0;
};

// Where the window of that place and size stands among the windows shown,
// bottom first; -1 when it does not show.
int StackedAt(const std::vector<ScreenReader::Window>& shown, const WindowGeometry& g);

// Start-up steps that poll no state file pause 50 ms, not a second, so a
// test waits only for the relays; kRealStartupPace in env keeps the second.
inline const std::string kShortStartupSteps = std::string(STARTUP_STEP_PAUSE_ENV) + "=50";
inline const std::string kRealStartupPace = STARTUP_STEP_PAUSE_ENV;

// Waits up to `ms` for `text` in a console program's output after its
// first `from` characters; false at once when the program has ended
// without it, or has started its pause before it ends (after an abort's
// lines it says nothing more).
bool WaitForConsoleText(const ChildProcess& program, const std::string& text, int ms,
                        size_t from = 0);

class OrvenRun {
  public:
    // binDir holds ORVEN and the relays it starts; `reach` is the working
    // directory's (kEveryUser when the program runs as another user).
    OrvenRun(int screenW, int screenH, const std::string& binDir, std::vector<std::string> env = {},
             ScratchDir::Reach reach = ScratchDir::kOwner);
    ~OrvenRun();

    // `user`: a uid the program runs as (see Launch), -1 for ours.
    bool Start(int user = -1);
    // One more console program in the same directory and display, its
    // output into that file.
    ChildProcess StartAnother(const std::string& output, int user = -1) const;
    // Status lines written so far (the program's output lines that are not
    // the relays' or the sanitizers').
    std::string Output() const;
    // The text in the output after its first `from` characters, within the
    // bound (WaitForConsoleText).
    bool WaitForOutput(const std::string& text, int seconds, size_t from = 0);
    // The top-level window of that title ("" for the untitled main window)
    // and the given size.
    bool FindWindow(const std::string& title, WindowGeometry& g) const;
    // Every top-level window of that title, of any program on the display.
    std::vector<WindowGeometry> FindWindows(const std::string& title) const;
    // Moves the pointer there and presses the first button, or a key.
    void Click(int x, int y) const;
    void Key(int x, int y, const std::string& key) const;
    // Turns the mouse wheel there: notches down, or up when negative.
    void Wheel(int x, int y, int notches) const;
    // The close box of the top-level window of that title, as a window
    // manager would press it; false when no such window was there.
    bool Close(const std::string& title) const;
    // The close box of the window that shows with that geometry, as a
    // trainee closes it; false when no such window shows.
    bool CloseBox(const WindowGeometry& g) const;
    // Saves the screen to file; the copy stays when ORVEN_SCREENSHOT_DIR is set.
    bool Screenshot(const std::string& name) const;
    // Model Connect has attached the data base: the program maps the name
    // directory `segmentFile` (a path in its working directory) only once
    // the tracker and the value table are attached and the server was
    // ready. False at once on "UNABLE TO CONNECT" or the program's end.
    bool WaitForConnected(const std::string& segmentFile, int seconds);
    int WaitExit(int seconds);
    // The pid in the relay's pid file (which the test, or a stand-in relay,
    // writes in the working directory), -1 without one.
    pid_t RelayPid(const std::string& name) const;
    // The relay named in its pid file, held through a pidfd when it runs in
    // the program's directory; holds nothing otherwise.
    HeldProcess Relay(const std::string& name) const;
    // The real relay of that name the program started in its directory,
    // found by name and folder, its pid file written so that the kit stops
    // it should the test end early; held as Relay holds it.
    HeldProcess FindRelay(const std::string& name) const;

    ScratchDir work;
    // Where the program starts: work, unless a test points it at another
    // run's directory.
    std::string dir;
    XServer x;
    std::string binDir;
    std::vector<std::string> env;
    // The command the program is started under, its words before the
    // program's path (unshare, say); empty for none.
    std::vector<std::string> wrapper;
    // Signals the program starts with ignored.
    std::vector<int> ignoredSignals;
    // ... and blocked.
    std::vector<int> blockedSignals;
    // Its limits of open descriptors, soft and hard (see Launch), -1 for ours.
    int openFiles = -1;
    int openFilesHard = -1;
    ChildProcess program;
    std::string outputFile;

  private:
    Launch ProgramLaunch(const std::string& output, int user) const;
    // The leak check's suppressions, outside the working directory: a test
    // may remove that directory under the running program.
    ScratchDir sanitizer_;
};

// True when another process holds the flock(2) lock on `path`, so this
// process cannot take it now (a free lock is taken and released at once).
bool LockTaken(const std::string& path);

// A bin folder of its own holding ORVEN and the stand-in relays, beside a
// lib folder holding the build's libraries, which the programs find
// relative to themselves: the folder runs wherever it lies. Its programs
// may be run by every user.
std::string StandInBin(const ScratchDir& dir);

// Status lines in the order given appear in the output in that order.
bool InOrder(const std::string& output, const std::vector<std::string>& lines,
             std::string* missing);

}  // namespace orven::testing
