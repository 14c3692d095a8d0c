// A console program with its real relays against its own emulated model
// host under Xvfb, for the consoles' end-to-end tests: start-up, Model
// Connect and Display of the main window's rows, clicks and keys at design
// points of the main window and of a console, screenshots and their pixels,
// the speech log.
#pragma once

#include "ModelHostProcess.h"
#include "OrvenRun.h"
#include "ScreenPixels.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace orven::testing::consoles {

// The waits below that a test asserts give the reason when they fail (a
// false can be the answer a test wants); the menu helpers, whose false is
// always a failure, record it themselves. Either names the step, what was
// awaited and what the screen showed (Scene).
using Outcome = ::testing::AssertionResult;

// The sanitizer build runs the program several times slower.
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool kSlowBuild = true;
#else
inline constexpr bool kSlowBuild = false;
#endif

bool WaitForS(const std::function<bool()>& done, std::chrono::milliseconds limit);

// Threads of a process.
int Threads(pid_t pid);

// The frame number a sample video shows in a pane at (x, y, w, h) of the
// screen, drawn centred at the largest zoom that fits (as the panes and the
// hint pane draw it); -1 when none shows.
int ShownFrameNumber(const std::string& png, int x, int y, int w, int h, int videoW, int videoH,
                     int scale);
// The same, read from a region's RGB rows (w x h, as ScreenReader gives
// them).
int ShownFrameNumber(const std::vector<unsigned char>& rgb, int w, int h, int videoW, int videoH,
                     int scale);

// The first run of rows, top down, of an overlay value's green (not a
// line's white, not a rim's dark) in a screen region read from the X
// server: its first and last row and column on the screen. False when the
// region holds none.
struct GreenInk {
    int top = -1, bottom = -1, left = -1, right = -1;
    int MiddleX() const { return (left + right) / 2; }
    int MiddleY() const { return (top + bottom) / 2; }
};
bool FirstGreenRun(ScreenReader& screen, int x, int y, int w, int h, GreenInk& ink);

// The main window's subsystem rows, top down.
enum MainRow { kTorq1, kTorq2, kTorq3, kExtTank, kWeather, kBioSys, kEclss, kMaster };
// The design y of a row's buttons (Model Connect at x 20, Display at x 177,
// 20 x 20).
int RowY(MainRow row);

class ConsoleRun {
  public:
    ConsoleRun(const char* address, int w, int h, std::vector<std::string> env = {});

    // Starts the program and the relays and presses the row's Model
    // Connect, which connects the data base (WaitAttached).
    void Start(MainRow row);
    // The same up to the end of start-up: the program with its relays (their
    // pids in the working directory's Noxel.pid and Pilvar.pid, for
    // run.Relay), the main window in `main`. `prepare` changes the working
    // directory's files before the program starts.
    void StartUp(const std::function<void(const std::string& work)>& prepare = {});
    // Waits until the first Model Connect has attached the model server's
    // segments; fails at once when the program says it could not.
    Outcome WaitAttached();

    int X(int design) const { return static_cast<int>(sx_ * design); }
    int Y(int design) const { return static_cast<int>(sy_ * design); }
    void ClickMain(int x, int y) { run.Click(main.x + X(x), main.y + Y(y)); }
    void ModelConnect(MainRow row) { ClickMain(30, RowY(row) + 10); }
    void Display(MainRow row) { ClickMain(187, RowY(row) + 10); }
    Outcome WaitWindow(const std::string& title, WindowGeometry& g, std::chrono::seconds limit);
    // The same once the window is on the screen, has held its place for
    // 200 ms and has drawn its picture (DrawnPicture of its own pixels,
    // marked first with MarkUndrawn): a window is listed from its making, a
    // key sent before it shows goes to the one under it, the toolkit can
    // move a window after it shows, and a window shows before it has
    // drawn, over the picture of the one it opened over. A live console
    // redraws all the time: nothing here waits for its picture to stand
    // still. Fails at once when the program has ended.
    Outcome WaitShown(const std::string& title, WindowGeometry& g, std::chrono::seconds limit);
    // Waits until the window's own pixels, drawn, have not changed for
    // 200 ms: for a test that reads a picture of a window that draws in
    // steps (a dialog measured in a shot). A live console may never stand
    // still on a loaded machine: no test waits for that.
    Outcome WaitStill(const WindowGeometry& g, std::chrono::seconds limit);
    bool Shown(const std::string& title);
    // Presses Return at the centre of the box once it shows (WaitShown),
    // and again every 10 s while a box of that title is still there. False
    // when the box stayed. A second box of that title is answered too; use
    // TimesShown to tell.
    bool Answer(const std::string& title, std::chrono::seconds limit);
    // How many times a window of that title has shown since this run was
    // made (each message box is a window of its own); -1 when the X server
    // did not tell.
    int TimesShown(const std::string& title) { return shown_.Count(title); }
    // Model Connect and Display of a row, and the console's window found by
    // its title. The External Tank's warning box is answered first, as a
    // trainee would; false when it showed more than once.
    Outcome Open(MainRow row, const std::string& title, WindowGeometry& g);

    // Waits until a console with clocks has been drawn whole: its elapsed
    // time has changed twice since it showed. The window draws in order,
    // so a tick after its first picture comes once that picture is on the
    // screen.
    Outcome WaitDrawn(const WindowGeometry& g, std::chrono::seconds limit);

    // Design points of a console window.
    void Click(const WindowGeometry& g, int x, int y, int button = 1);
    // A key with the pointer over a point of the window (which then has the
    // focus).
    void KeyAt(const WindowGeometry& g, int x, int y, const std::string& key);
    // Gives the keyboard to a schematic console (a click on its Model
    // Names list).
    void Focus(const WindowGeometry& g);
    // Opens the console's "&Accessibility" menu (alt+a over the window) and
    // closes it: once it has shown under the menu bar, the program has
    // taken every key and click sent before. For a test that asserts an
    // earlier event had no effect.
    Outcome Settle(const WindowGeometry& g);
    // The same on `console`, the window a test keeps there.
    int ConsoleX(int x) const { return console.x + X(x); }
    int ConsoleY(int y) const { return console.y + Y(y); }
    void ClickConsole(int x, int y) { Click(console, x, y); }

    // The pointer to a screen point, then more xdotool commands.
    void Mouse(int x, int y, const std::vector<std::string>& then);
    void Keys(std::vector<std::string> keys);
    void Xdo(std::vector<std::string> args);
    // The same, its standard output.
    std::string XdoOutput(std::vector<std::string> args);
    // Top-level windows of that title.
    int CountWindows(const std::string& title) const;
    // Top-level windows on the screen, read by this process.
    std::vector<ScreenReader::Window> ShownWindows() { return screen_.ShownWindows(); }
    // True when the window `front` is stacked above the window `back`.
    bool InFrontOf(const WindowGeometry& front, const WindowGeometry& back) {
        const std::vector<ScreenReader::Window> shown = ShownWindows();
        const int b = StackedAt(shown, back), f = StackedAt(shown, front);
        return b >= 0 && b < f;
    }
    // Opens a menu (`open` presses its key or button), waits until it shows
    // (a menu, its menu bar title and each submenu are windows of their
    // own; keys sent before go to the window under it), then MenuKeys.
    // False when a menu did not show.
    bool ThroughMenu(const std::function<void()>& open, const std::vector<std::string>& keys);
    // Keys to the menu ThroughMenu opened, each once the menu has taken the
    // one before. A last "Return" picks the lit item with ClickLitItem: a
    // keyboard pick was now and then lost under load (the menu closed and
    // no callback ran). False when a key changed nothing.
    bool MenuKeys(const std::vector<std::string>& keys);
    // Picks the item lit in the deepest menu with a click on it, and waits
    // until the menu has closed. False when no item is lit or the menu
    // stayed.
    bool ClickLitItem();
    // The menu's windows as they stand still: each one's place, size and
    // pixels, in one order whatever order they are listed in, so that two
    // openings of one menu compare; "" when one is not drawn within 20 s.
    std::string StillMenuPicture();
    // Escape while the menu shows; false when it stayed.
    bool CloseMenu();
    // A pop-up opens at the pointer, and a submenu pushed back from the
    // screen's edge may open under it and light an item up whenever its
    // entry is taken: keys starting with Down then start from no item.
    // (Not for a menu bar's menus, where the pointer outside moves Down
    // along the bar.)
    void PointerOffPopup() { Mouse(0, 0, {}); }

    std::string Shot(const std::string& name);
    // The frame number the main window's hint pane shows, read from the X
    // server; -1 when none shows.
    int HintFrame(ScreenReader& screen);
    // A screen pixel as the X server holds it now (a screenshot by another
    // program can take a second on a loaded machine).
    Rgb ScreenPixel(int x, int y);
    // Waits until a design point of the window shows that colour.
    Outcome WaitPixel(const WindowGeometry& g, int x, int y, const Rgb& want,
                      std::chrono::seconds limit, Rgb* seen);
    // Waits until a screen point turns pure red, pure black and red again,
    // as a failing value's blink turns it (red on black, then black on red).
    Outcome WaitRedAndBlack(int x, int y, std::chrono::seconds limit);
    // What the screen shows: the pointer, the windows shown (those a menu
    // opened marked) and a screenshot named after `step`, kept after the
    // test, with its path.
    std::string Scene(const std::string& step);
    // A wait that gave up: the step, what it awaited and for how long (0:
    // a look, no wait), and the Scene.
    Outcome Missed(const std::string& step, const std::string& awaited,
                   std::chrono::milliseconds limit);

    bool WaitLog(const std::string& text, std::chrono::seconds limit) {
        return host.waitForLog(text, static_cast<int>(limit.count() * 1000));
    }
    std::string Control(const std::string& command) { return host.control(command); }
    // The speech log (ORVEN_SPEECH_LOG), and how many times a line occurs
    // in it.
    std::string Speech() const;
    int SpeechLines(const std::string& line) const;

    // Closes the main window and waits for the program's end.
    int Quit();

    AddressLock lock;
    ModelHostProcess host;
    OrvenRun run;
    WindowGeometry main, console;

  private:
    MappedWindows shown_;
    ScreenReader screen_;
    float sx_, sy_;
    std::string address_;
    std::string speechLog_;
    // The windows shown before the menu opened; the others are the menu's,
    // and their picture as StillMenuPicture gives it ("" while one is not
    // drawn yet).
    std::vector<unsigned long> menuBase_;
    std::vector<ScreenReader::Window> MenuWindows();
    std::string MenuPicture();
    // The menu's picture once it stands still (within 20 s), else false
    // with what was last seen in `why`.
    bool StillMenu(std::string& picture, std::string& why);
    // The lit row of the deepest menu window that has one: which window
    // (its place in MenuWindows, bottom up), the row's top and its middle
    // on the screen, and how many menu windows show. window < 0 when no
    // row is lit.
    struct LitRow {
        int window = -1, top = -1, x = -1, y = -1, windows = 0;
        // A submenu that opens or closes leaves the lit row where it was.
        bool MovedFrom(const LitRow& o) const { return window != o.window || top != o.top; }
    };
    LitRow DeepestLit();
    // The program this run started has ended (one never started has not).
    bool Ended() { return run.program.started() && !run.program.running(); }
    // Polls `done` until it is true or the program has ended (its windows
    // can then never appear); returns true only when `done` became true.
    // The window waits below stop the same way, and Missed reports it.
    bool WaitWhileRuns(const std::function<bool()>& done, std::chrono::milliseconds limit);
    // Waits until the window has stayed in one place for 200 ms since it
    // showed and its own pixels show its drawn picture; false at once when
    // the program has ended.
    bool ShownDrawn(const std::string& title, WindowGeometry& g, std::chrono::seconds limit);
    // The picture of the window that shows with that geometry: "drawn"
    // (DrawnPicture), "not drawn over the kit's mark", "of one colour" or
    // "not shown".
    std::string Picture(const WindowGeometry& g);
    // Whether a menu whose windows were these is over: they are gone and
    // the program has given the pointer back. The toolkit hides a menu's
    // windows once it is done, and in that same pass still takes the
    // events already queued with the pointer grabbed: a click sent then went to
    // the closed menu (it picked the item that had been under it, or
    // cancelled the menu when outside it) instead of the window below.
    bool MenuOver(const std::vector<unsigned long>& menu);
    // Records a menu step's Missed as a failure of the test.
    bool MenuFailed(const std::string& step, const std::string& awaited,
                    std::chrono::milliseconds limit = std::chrono::seconds(20));
    int scenes_ = 0;
    // Runs a program on the test's display and returns its output.
    std::string OnDisplay(const std::vector<std::string>& command) const;
};

}  // namespace orven::testing::consoles
