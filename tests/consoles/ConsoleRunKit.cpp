/*
 * Runs the console program for a test and waits for what it shows rather than for fixed times.
 * StartUp launches the program with its relays and finds the main window, on whose place later
 * clicks depend; Start adds the first Model Connect. Input goes through xdotool, while pixels and
 * windows are mostly read straight from the X server. The menu methods share menuBase_, the
 * windows shown before the menu opened, so ThroughMenu has to come before them. A wait that fails
 * is reported through Missed, which adds the state of the screen and a screenshot.
 */
#include "ConsoleRunKit.h"

#include "AviTestKit.h"
#include "ChildProcess.h"
#include "FindProcess.h"
#include "ModelVariablesDataBase.h"
#include "RelayTestKit.h"
#include "SystemFacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace orven::testing::consoles {

using namespace std::chrono_literals;

// The toolkit's colour of a lit menu row.
const Rgb kMenuSelection{0, 0, 128};
// What Picture returns for a window that has drawn its picture.
const char* const kDrawn = "drawn";
// How long each menu step waits.
constexpr auto kMenuWait = 20s;

Outcome Passed() { return ::testing::AssertionSuccess(); }

bool WaitForS(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    return WaitFor(done, static_cast<int>(limit.count()), 50);
}

// The wait also stops when the program has ended, since nothing more can appear then. WaitForS
// returns true in that case too, so the answer is kept in `held`. The condition is asked before
// Ended(), so one that holds at the last look still counts.
bool ConsoleRun::WaitWhileRuns(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    bool held = false;
    WaitForS([&] { return (held = done()) || Ended(); }, limit);
    return held;
}

// Finds the topmost band of rows that hold green and gives its bounds in screen points, both ends
// included. With y = 200 and green in rows 3 to 5 but not in row 6, top is 203 and bottom 205.
// False means that no green was found or that the region could not be read in full; `ink` has been
// reset in both cases.
bool FirstGreenRun(ScreenReader& screen, int x, int y, int w, int h, GreenInk& ink) {
    ink = {};
    const std::vector<unsigned char> rgb = screen.Region(x, y, w, h);
    if (rgb.size() != size_t(w) * h * 3) return false;
    // Bright green with little red or blue: (0, 160, 0) counts, (0, 159, 0) and (100, 255, 0) do
    // not.
    const auto green = [](const unsigned char* p) {
        return p[1] >= 160 && p[0] < 100 && p[2] < 100;
    };
    for (int row = 0; row < h; ++row) {
        bool any = false;
        for (int col = 0; col < w; ++col)
            if (green(&rgb[(size_t(row) * w + col) * 3])) {
                any = true;
                if (ink.left < 0 || x + col < ink.left) ink.left = x + col;
                ink.right = std::max(ink.right, x + col);
            }
        // The first row without green below the band ends the search, so green further down does
        // not widen left and right.
        if (!any && ink.top >= 0) break;
        if (!any) continue;
        if (ink.top < 0) ink.top = y + row;
        ink.bottom = y + row;
    }
    return ink.top >= 0;
}

int Threads(pid_t pid) {
    std::error_code ec;
    int n = 0;
    for (auto it =
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec);
         !ec && it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

int ShownFrameNumber(const std::string& png, int x, int y, int w, int h, int videoW, int videoH,
                     int scale) {
    return ShownFrameNumber(RegionRgb(png, x, y, w, h), w, h, videoW, videoH, scale);
}

// Reads the number drawn as light and dark blocks in a video frame that is scaled to fit the
// region and centred in it. A 200 x 144 video in 204 x 148 points gets z = min(1.02, 1.027...) =
// 1.02, left = 0 and top = 148 - 0.56 - 146.88 = 0.56. A region of the wrong size gives -1.
int ShownFrameNumber(const std::vector<unsigned char>& rgb, int w, int h, int videoW, int videoH,
                     int scale) {
    if (rgb.size() != size_t(w) * h * 3) return -1;
    const double z = std::min(double(w) / videoW, double(h) / videoH);
    const double left = (w - videoW * z) / 2;
    const double top = h - (h - videoH * z) / 2 - videoH * z;
    return avi::BlockNumberBy(
        [&](int vx, int vy) {
            // Turns a video pixel into a point of the region. With z = 1.02 and left = 0, vx = 10
            // gives 11 * 1.02 = 11.22 and so column 11.
            int sx = static_cast<int>(left + (vx + 1.0) * z);
            int sy = static_cast<int>(top + (vy + 1.0) * z);
            // The + 1.0 can carry the last column or row past the region: with z = 1 and left = 0,
            // vx = w - 1 gives w. Such a point reads as dark instead of running off the buffer.
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) return false;
            const unsigned char* p = &rgb[(size_t(sy) * w + sx) * 3];
            // The mean is a whole number, so a sum of 386 gives 128 and is dark, while 387 gives
            // 129 and is light.
            return (p[0] + p[1] + p[2]) / 3 > 128;
        },
        videoW, videoH, scale);
}

// The row's value is the index, so it must lie in 0 to 7 and the table must follow the enum's
// order.
int RowY(MainRow row) {
    constexpr int kRowY[8] = {525, 555, 585, 616, 646, 677, 707, 738};
    return kRowY[row];
}

// Both screen readers open the display of `run`, so `run` has to be declared ahead of them:
// members are built in the order of their declaration, not of this list.
ConsoleRun::ConsoleRun(const char* address, int w, int h, std::vector<std::string> env)
    : lock(address),
      host(address, {}, std::string(ORVEN_SAMPLE_DIR) + "/SkyraneModel.def"),
      run(w, h, BinDir(), std::move(env)),
      shown_(run.x.display()),
      screen_(run.x.display()),
      sx_(w / 1280.0f),
      sy_(h / 1024.0f),
      address_(address) {
    speechLog_ = run.work.file("speech.log");
    run.env.push_back("ORVEN_SPEECH_LOG=" + speechLog_);
}

void ConsoleRun::Start(MainRow row) {
    // A failed ASSERT inside StartUp leaves StartUp only; this check ends Start as well, before it
    // clicks on a window that was never found.
    ASSERT_NO_FATAL_FAILURE(StartUp());
    const Doing doing("Start: Model Connect");
    ModelConnect(row);
    ASSERT_TRUE(run.WaitForOutput("SERVER IP ADDRESS = " + address_, 30)) << run.Output();
    ASSERT_TRUE(WaitAttached());
}

// Leaves the program at its main window, with no Model Connect made yet. Tests that need other
// files in the working directory pass `prepare`; an empty one is skipped.
void ConsoleRun::StartUp(const std::function<void(const std::string& work)>& prepare) {
    const Doing doing("StartUp: the program and its relays");
    ASSERT_TRUE(host.ok()) << host.error();
    ASSERT_TRUE(shown_.ok() && screen_.ok()) << run.x.display();
    std::filesystem::copy(ORVEN_SAMPLE_DIR, run.work.path(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    ASSERT_TRUE(run.work.writeAddress(address_));
    // Runs after the sample files and the address are in place, so what it changes is not
    // overwritten, and before the program starts, so the program finds it.
    if (prepare) { ASSERT_NO_FATAL_FAILURE(prepare(run.work.path())); }
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForOutput("SELECT A MODEL CONNECT BUTTON", 120)) << run.Output();
    for (const char* relay : {"Noxel", "Pilvar"}) {
        pid_t pid = FindProcess(relay, run.work.path());
        ASSERT_GT(pid, 0) << relay;
        run.work.write(std::string(relay) + ".pid", std::to_string(pid));
    }
    ASSERT_TRUE(run.FindWindow("", main));
}

// Judges the attach by whether the program has mapped the host's directory segment, not by a fixed
// pause.
Outcome ConsoleRun::WaitAttached() {
    const Doing doing("WaitAttached: the first Model Connect's attach");
    // The wait covers the program's wait for the ready flag and as long
    // again for the attaching around it.
    const std::string directory =
        run.work.file(relays::SegmentFile(address_, NAME_DIRECTORY_SEGMENT));
    const auto limit = 2 * std::chrono::milliseconds(ModelVariablesDataBase::kReadyTimeoutMs);
    // Rounded up to whole seconds so that the wait is never shorter than the limit: 4500 ms would
    // become 5 s.
    const int seconds = static_cast<int>(std::chrono::ceil<std::chrono::seconds>(limit).count());
    if (run.WaitForConnected(directory, seconds)) return Passed();
    // When the output already tells of a failed connect, the limit is given as 0, and Missed then
    // does not blame a time that ran out.
    return Missed("Model Connect",
                  "the program mapping " + directory + " (the program " +
                      (run.program.running() ? "runs" : "has ended") + "); its output:\n" +
                      run.Output(),
                  run.Output().find("UNABLE TO CONNECT") != std::string::npos ? 0ms : limit);
}

// Asks only that the window is listed, which can be so before it is shown or drawn. WaitShown is
// the stricter wait.
Outcome ConsoleRun::WaitWindow(const std::string& title, WindowGeometry& g,
                               std::chrono::seconds limit) {
    const Doing doing("WaitWindow \"" + title + "\"");
    if (WaitWhileRuns([&] { return run.FindWindow(title, g); }, limit)) return Passed();
    return Missed("WaitWindow", "a window \"" + title + "\" listed", limit);
}

// Presses both buttons of the row, answers the warning box that kExtTank brings up, then waits
// until the console is drawn. The box has to be answered before the console is awaited, and a box
// too many or too few is a failure even when the console came up.
Outcome ConsoleRun::Open(MainRow row, const std::string& title, WindowGeometry& g) {
    const Doing doing("Open \"" + title + "\"");
    const std::string warning = "ORVEN WARNING";
    // Taken before the presses, so that warnings from earlier consoles are left out below. A count
    // that goes from 2 to 3 means one box: right for kExtTank, a failure for the other rows.
    const int warnings = TimesShown(warning);
    // Model Connect's press activates Display in its callback, which has
    // run by the time the program takes the Display press after it.
    ModelConnect(row);
    Display(row);
    // With several consoles' panes drawing in software under the sanitizers,
    // building a console can take longer than a minute.
    const auto patience = kSlowBuild ? 120s : 60s;
    const std::string step = "Open \"" + title + "\"";
    if (row == kExtTank) {
        WindowGeometry box;
        if (Outcome shown = WaitShown(warning, box, patience); !shown)
            return shown << "(" << step << ")";
        if (!Answer(warning, patience))
            return Missed(step, "\"" + warning + "\" gone after Return", patience);
    }
    if (Outcome shown = WaitShown(title, g, patience); !shown) return shown << "(" << step << ")";
    // The console shows only after it has been built, so any second box
    // it opened while being built has shown by now.
    const int boxes = TimesShown(warning) - warnings;
    if (boxes != (row == kExtTank ? 1 : 0))
        return ::testing::AssertionFailure()
               << step << ": \"" << warning << "\" showed " << boxes << " times\n"
               << Scene(step);
    return Passed();
}

// Watches the elapsed time in the window's upper left part. One change may be no more than the
// window's first drawing over what was there before; a second shows that the clock is being
// redrawn.
Outcome ConsoleRun::WaitDrawn(const WindowGeometry& g, std::chrono::seconds limit) {
    const Doing doing("WaitDrawn");
    auto clock = [&] { return screen_.Region(g.x + X(65), g.y + Y(77), X(115), Y(25)); };
    std::vector<unsigned char> last = clock();
    int changes = 0;
    if (WaitWhileRuns(
            [&] {
                std::vector<unsigned char> now = clock();
                if (now != last) ++changes;
                last = std::move(now);
                return changes >= 2;
            },
            limit))
        return Passed();
    return Missed("WaitDrawn",
                  "the elapsed time of the window at " + std::to_string(g.x) + "," +
                      std::to_string(g.y) + " changing twice (it changed " +
                      std::to_string(changes) + " times)",
                  limit);
}

// Succeeds once no window of that title is shown, so a box that never came counts as answered
// after the first 5 s look. The waits inside, 5 s for the box and 10 s for its going, run within a
// single look, so the call can outlast `limit` by about their sum.
bool ConsoleRun::Answer(const std::string& title, std::chrono::seconds limit) {
    const Doing doing("Answer \"" + title + "\"");
    // A Return the box takes before it has the keyboard is lost; each press
    // goes to the place the box holds then.
    return WaitForS(
        [&] {
            WindowGeometry box;
            if (!ShownDrawn(title, box, 5s)) return !Shown(title);
            run.Key(box.x + box.w / 2, box.y + box.h / 2, "Return");
            return WaitForS([&] { return !Shown(title); }, 10s);
        },
        limit);
}

// xdotool takes the name as a regular expression that may match any part of a title. Escaping the
// special characters and anchoring both ends makes it match the whole title literally: "A (1)"
// becomes "^A \(1\)$".
bool ConsoleRun::Shown(const std::string& title) {
    std::string pattern = "^";
    for (char ch : title) {
        if (std::strchr(".[]()*+?{}|^$\\", ch)) pattern += '\\';
        pattern += ch;
    }
    pattern += "$";
    return !XdoOutput({"search", "--onlyvisible", "--name", pattern}).empty();
}

Outcome ConsoleRun::WaitShown(const std::string& title, WindowGeometry& g,
                              std::chrono::seconds limit) {
    const Doing doing("WaitShown \"" + title + "\"");
    if (ShownDrawn(title, g, limit)) return Passed();
    WindowGeometry listed;
    // Looks once more after the wait has failed, so that the message can tell a window that was
    // never listed from one that is listed but hidden, moving or not drawn.
    const bool found = run.FindWindow(title, listed);
    const std::string picture = found ? Picture(listed) : "none";
    return Missed("WaitShown",
                  "the window \"" + title +
                      "\" shown, holding its place for 200 ms and drawn (the kit's mark gone, "
                      "more than one colour) (listed: " +
                      (found ? "yes" : "no") + ", shown: " + (Shown(title) ? "yes" : "no") +
                      ", its picture: " + picture + ")",
                  limit);
}

// Passes when the window is drawn and its pixels have been the same for 200 ms. It finds the
// window by the place in `g`, so one that moves away counts as not shown.
Outcome ConsoleRun::WaitStill(const WindowGeometry& g, std::chrono::seconds limit) {
    const Doing doing("WaitStill");
    std::string seen = "not shown";
    // The pixels last read, and the time from which they have not changed.
    std::vector<unsigned char> last;
    auto since = std::chrono::steady_clock::now();
    if (WaitWhileRuns(
            [&] {
                const std::vector<ScreenReader::Window> shown = ShownWindows();
                const int at = StackedAt(shown, g);
                std::vector<unsigned char> now;
                if (at >= 0) now = screen_.OwnPixels(shown[at].id);
                // Every change starts the 200 ms again: if the pixels last changed at 1.00 s, the
                // first look from 1.20 s on can pass. A window that vanishes gives no pixels,
                // which is a change as well.
                if (now != last) {
                    last = std::move(now);
                    since = std::chrono::steady_clock::now();
                    seen = at < 0 ? "not shown" : DrawnPicture(last) ? "changing" : Picture(g);
                    return false;
                }
                // Standing still is not enough, since a window that has not been drawn yet stands
                // still too.
                if (!DrawnPicture(last)) return false;
                seen = "drawn, still for less than 200 ms";
                return std::chrono::steady_clock::now() - since >= 200ms;
            },
            limit))
        return Passed();
    return Missed("WaitStill",
                  "the window at " + std::to_string(g.x) + "," + std::to_string(g.y) +
                      " drawn and standing still for 200 ms (its picture: " + seen + ")",
                  limit);
}

// Passes when the titled window is visible, has kept its place and size for 200 ms, and shows a
// picture of its own. A window that moves or is resized starts the 200 ms again, so that clicks
// reckoned from `g` do not go to where it used to be.
bool ConsoleRun::ShownDrawn(const std::string& title, WindowGeometry& g,
                            std::chrono::seconds limit) {
    unsigned long marked = 0;
    // Where the window stands, and since when it has stood there.
    WindowGeometry place{};
    auto since = std::chrono::steady_clock::now();
    return WaitWhileRuns(
        [&] {
            WindowGeometry was;
            if (!Shown(title) || !run.FindWindow(title, was)) return false;
            if (was.x != place.x || was.y != place.y || was.w != place.w || was.h != place.h) {
                place = was;
                since = std::chrono::steady_clock::now();
            }
            // A window not drawn yet shows what was behind it, perhaps
            // another drawn window. So the kit paints its mark into the
            // window first: from then on it shows either its own picture
            // or the mark.
            const std::vector<ScreenReader::Window> shown = ShownWindows();
            const int at = StackedAt(shown, was);
            if (at < 0) return false;
            // Each window is marked once, by its id. Painting the mark again at every look would
            // wipe out the picture being waited for, while a new window under the same title has
            // another id and gets a mark of its own.
            if (shown[at].id != marked && screen_.MarkUndrawn(shown[at].id)) marked = shown[at].id;
            if (marked != shown[at].id || !DrawnPicture(screen_.OwnPixels(shown[at].id)))
                return false;
            // Written as soon as the window is drawn, before the 200 ms are over, so after a false
            // `g` may hold a place that was still changing.
            g = was;
            return std::chrono::steady_clock::now() - since >= 200ms;
        },
        limit);
}

// Puts the state into words for the failure messages. The mark is asked about only when the
// picture does not count as drawn, to tell a window that never painted from one that painted a
// single colour.
std::string ConsoleRun::Picture(const WindowGeometry& g) {
    const std::vector<ScreenReader::Window> shown = ShownWindows();
    const int at = StackedAt(shown, g);
    if (at < 0) return "not shown";
    const std::vector<unsigned char> now = screen_.OwnPixels(shown[at].id);
    if (DrawnPicture(now)) return kDrawn;
    if (HoldsMark(now)) return "not drawn over the kit's mark";
    return "of one colour";
}

void ConsoleRun::Click(const WindowGeometry& g, int x, int y, int button) {
    Mouse(g.x + X(x), g.y + Y(y), {"click", std::to_string(button)});
}

void ConsoleRun::KeyAt(const WindowGeometry& g, int x, int y, const std::string& key) {
    run.Key(g.x + X(x), g.y + Y(y), key);
}

void ConsoleRun::Focus(const WindowGeometry& g) {
    // Without a window manager nothing moves the keyboard focus when the
    // pointer enters a window: a click on the console's Model Names list
    // (below its names) gives the console the keyboard. Keys sent after it
    // come after it in the program's queue.
    Click(g, 100, 470);
}

// Makes sure the program has taken the input sent before. The keys that open and close the
// Accessibility menu queue up behind that input, so once the menu has come and gone, the earlier
// clicks and keys have been handled.
Outcome ConsoleRun::Settle(const WindowGeometry& g) {
    const Doing doing("Settle");
    // The menu bar's menu opens under the bar; a pop-up of the pane would
    // open lower down.
    const int barBottom = g.y + Y(50);
    // The windows already shown are noted first, so that only those opened after the key can pass
    // for the menu.
    std::vector<unsigned long> before;
    for (const ScreenReader::Window& w : ShownWindows()) before.push_back(w.id);
    KeyAt(g, 400, 600, "alt+a");
    std::vector<unsigned long> menu;
    const bool shown = WaitWhileRuns(
        [&] {
            // Collected afresh at each look, so the list holds the windows of the last look only
            // and not one that came and went in between.
            menu.clear();
            bool underBar = false;
            for (const ScreenReader::Window& w : ShownWindows()) {
                if (std::find(before.begin(), before.end(), w.id) != before.end()) continue;
                menu.push_back(w.id);
                // At full scale a window at y = 100 has its bar end at 150: a new window at 148 is
                // the menu, one at 300 is not. One such window is enough, but all the new ones
                // must be gone after Escape.
                underBar |= w.y <= barBottom;
            }
            return underBar;
        },
        kMenuWait);
    if (!shown)
        return Missed("Settle", "the Accessibility menu shown under the menu bar", kMenuWait);
    Keys({"Escape"});
    if (WaitWhileRuns([&] { return MenuOver(menu); }, kMenuWait)) return Passed();
    return Missed("Settle", "the Accessibility menu gone after Escape", kMenuWait);
}

// Moves the pointer and does the rest in a single xdotool run, so no other command of the kit can
// move the pointer between the two.
void ConsoleRun::Mouse(int x, int y, const std::vector<std::string>& then) {
    std::vector<std::string> args = {"mousemove", std::to_string(x), std::to_string(y)};
    args.insert(args.end(), then.begin(), then.end());
    Xdo(args);
}

void ConsoleRun::Keys(std::vector<std::string> keys) {
    keys.insert(keys.begin(), "key");
    Xdo(keys);
}

void ConsoleRun::Xdo(std::vector<std::string> args) { XdoOutput(std::move(args)); }

std::string ConsoleRun::XdoOutput(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    return OnDisplay(args);
}

// The command gets this run's DISPLAY, so it talks to the run's own X server and not to the one of
// whoever started the tests.
std::string ConsoleRun::OnDisplay(const std::vector<std::string>& command) const {
    return RunToEnd(Launch(command, {"DISPLAY=" + run.x.display()})).output;
}

int ConsoleRun::CountWindows(const std::string& title) const {
    std::istringstream in(OnDisplay({"xwininfo", "-root", "-children"}));
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.find("\"" + title + "\"") != std::string::npos;
    return n;
}

// Notes the shown windows, lets `open` bring up the menu and then sends the keys. The note must be
// taken before `open` runs: MenuWindows counts as menu whatever is not in it, and a menu noted too
// would never be found.
bool ConsoleRun::ThroughMenu(const std::function<void()>& open,
                             const std::vector<std::string>& keys) {
    const Doing doing("ThroughMenu");
    menuBase_.clear();
    for (const ScreenReader::Window& w : ShownWindows()) menuBase_.push_back(w.id);
    const size_t before = menuBase_.size();
    open();
    if (!WaitForS([&] { return ShownWindows().size() > before; }, kMenuWait))
        return MenuFailed("ThroughMenu: opening the menu",
                          "a window more than the " + std::to_string(before) + " shown before");
    return MenuKeys(keys);
}

// Records a failure that does not end the test, and returns false so that the menu methods can
// report and leave in one statement.
bool ConsoleRun::MenuFailed(const std::string& step, const std::string& awaited,
                            std::chrono::milliseconds limit) {
    ADD_FAILURE() << Missed(step, awaited, limit).message();
    return false;
}

std::vector<ScreenReader::Window> ConsoleRun::MenuWindows() {
    std::vector<ScreenReader::Window> menu;
    for (const ScreenReader::Window& w : ShownWindows())
        if (std::find(menuBase_.begin(), menuBase_.end(), w.id) == menuBase_.end())
            menu.push_back(w);
    return menu;
}

// Describes the menu's windows in one string, so that two looks can be compared with ==. It is
// empty when no menu window is shown, or when one of them cannot be read or is not drawn yet.
std::string ConsoleRun::MenuPicture() {
    std::vector<std::string> pictures;
    for (const ScreenReader::Window& w : MenuWindows()) {
        std::vector<unsigned char> rgb = screen_.Region(w.x, w.y, w.w, w.h);
        // A window mapped but not yet drawn is all one colour; a menu has
        // text.
        bool drawn = false;
        // Looks for one pixel that differs from the first. An unreadable region has no pixels to
        // compare and so counts as not drawn.
        for (size_t i = 3; i + 2 < rgb.size() && !drawn; i += 3)
            drawn = !std::equal(rgb.begin() + i, rgb.begin() + i + 3, rgb.begin());
        if (!drawn) return "";
        // The menu's rounded frame leaves its edge pixels unpainted: they
        // hold whatever the screen had there, so they are left out.
        for (int row = 0; row < w.h; ++row)
            for (int col = 0; col < w.w; ++col)
                if (row == 0 || col == 0 || row == w.h - 1 || col == w.w - 1)
                    std::fill_n(rgb.begin() + (size_t(row) * w.w + col) * 3, 3, 0);
        // Place and size go in ahead of the pixels, so a menu that moves without changing its look
        // still makes a different picture.
        std::string picture = std::to_string(w.x) + "," + std::to_string(w.y) + " " +
                              std::to_string(w.w) + "x" + std::to_string(w.h) + "\n";
        picture.append(rgb.begin(), rgb.end());
        pictures.push_back(std::move(picture));
    }
    // Sorted so that a change in the stacking order alone does not make the picture differ.
    std::sort(pictures.begin(), pictures.end());
    std::string all;
    for (const std::string& p : pictures) all += p;
    return all;
}

// Standing still means that two looks in a row gave the same picture and that it was not empty. On
// failure `why` says what was seen instead and `picture` is left empty.
bool ConsoleRun::StillMenu(std::string& picture, std::string& why) {
    std::string last;
    if (WaitForS(
            [&] {
                picture = MenuPicture();
                const bool same = !picture.empty() && picture == last;
                last = picture;
                return same;
            },
            kMenuWait))
        return true;
    const size_t windows = MenuWindows().size();
    // Has to be put together before `picture` is cleared, since an empty picture here means that a
    // window was not drawn.
    why = std::to_string(windows) + " menu windows, " +
          (windows == 0      ? "none"
           : picture.empty() ? "one not drawn"
                             : "their pixels changing");
    picture.clear();
    return false;
}

std::string ConsoleRun::StillMenuPicture() {
    std::string picture, why;
    if (!StillMenu(picture, why))
        MenuFailed("StillMenuPicture", "the menu drawn and standing still (" + why + ")");
    return picture;
}

// The windows being gone is not enough: while the pointer is still held, the next click would go
// to its holder and not to the window under it. With an empty list only the pointer is asked
// about.
bool ConsoleRun::MenuOver(const std::vector<unsigned long>& menu) {
    for (const ScreenReader::Window& w : ShownWindows())
        if (std::find(menu.begin(), menu.end(), w.id) != menu.end()) return false;
    return !screen_.PointerHeld();
}

bool ConsoleRun::CloseMenu() {
    std::vector<unsigned long> menu;
    for (const ScreenReader::Window& w : MenuWindows()) menu.push_back(w.id);
    // Without a menu no Escape is sent, as it would go to whichever window has the keyboard.
    if (!menu.empty()) Keys({"Escape"});
    if (WaitForS([&] { return MenuOver(menu); }, kMenuWait)) return true;
    return MenuFailed("CloseMenu",
                      "the menu's windows gone after Escape and the pointer given back");
}

// Finds the lit row by its colour. Windows are gone through in the order MenuWindows gives, and a
// later one with a lit row replaces an earlier one, so a submenu wins over the menu it opened from
// when it stands after it.
ConsoleRun::LitRow ConsoleRun::DeepestLit() {
    LitRow lit;
    const std::vector<ScreenReader::Window> menu = MenuWindows();
    lit.windows = int(menu.size());
    for (size_t i = 0; i < menu.size(); ++i) {
        const ScreenReader::Window& w = menu[i];
        const std::vector<unsigned char> rgb = screen_.Region(w.x, w.y, w.w, w.h);
        int top = -1, bottom = -1;
        for (int row = 0; row < w.h && !rgb.empty(); ++row) {
            const unsigned char* p = &rgb[(size_t(row) * w.w + w.w / 2) * 3];
            // Only the middle column is read. Text crossing it breaks the lit colour, so the row
            // is taken from the first lit pixel to the last, gaps included.
            if (Rgb{p[0], p[1], p[2]} != kMenuSelection) continue;
            if (top < 0) top = row;
            bottom = row;
        }
        // The point to click is the middle of the row: lit pixels 40 to 59 in a window at y = 100
        // give 100 + 99 / 2 = 149. `top` stays relative to the window.
        if (top >= 0)
            lit.window = int(i), lit.top = top, lit.x = w.x + w.w / 2,
            lit.y = w.y + (top + bottom) / 2;
    }
    return lit;
}

// Picks the item with the mouse instead of a Return. The menu's window ids are taken before the
// click, because afterwards a window the item opens would be counted as menu too.
bool ConsoleRun::ClickLitItem() {
    std::vector<unsigned long> menu;
    for (const ScreenReader::Window& w : MenuWindows()) menu.push_back(w.id);
    const LitRow lit = DeepestLit();
    if (lit.window < 0)
        return MenuFailed(
            "ClickLitItem",
            "a lit item in one of the menu's " + std::to_string(menu.size()) + " windows", 0ms);
    Mouse(lit.x, lit.y, {"click", "1"});
    // The item may open a window of its own: the menu's windows are gone.
    if (WaitForS([&] { return MenuOver(menu); }, kMenuWait)) return true;
    return MenuFailed("ClickLitItem",
                      "the menu's windows gone and the pointer given back after a "
                      "click on its lit item at " +
                          std::to_string(lit.x) + "," + std::to_string(lit.y));
}

// Sends the keys one at a time and stops at the first that has no effect, naming its position in
// the failure. Unless the last key is "Return" the menu stays open, and the caller has to close
// it.
bool ConsoleRun::MenuKeys(const std::vector<std::string>& keys) {
    const Doing doing("MenuKeys");
    // The menu's loop shows a submenu only after the key that lit its item
    // has been taken, and "Right" goes into a submenu only once it exists:
    // keys taken in one batch lose the "Right". A key counts as taken once
    // the lit row it moves has moved: a submenu that opens or closes late
    // changes the menu's pixels too, and on a loaded machine that change
    // came first, so the next key (or the final click) went before the
    // menu had taken this one. Each key goes when the menu stands still,
    // a "Right" once the submenu it enters shows.
    std::string all;
    for (const std::string& key : keys) all += (all.empty() ? "" : " ") + key;
    for (size_t k = 0; k < keys.size(); ++k) {
        const std::string step =
            "MenuKeys: key " + std::to_string(k + 1) + " (\"" + keys[k] + "\") of \"" + all + "\"";
        std::string still, why;
        if (!StillMenu(still, why))
            return MenuFailed(step, "the menu drawn and standing still before it (" + why + ")");
        // Only a "Return" at the very end becomes a click on the lit item; one further forward is
        // sent as a key and must move the lit row like the others.
        if (keys[k] == "Return" && k + 1 == keys.size()) return ClickLitItem();
        LitRow before = DeepestLit();
        // The submenu counts as open once a window stands after the one with the lit row. With the
        // lit row in window 0, one window in all is not enough (1 > 1 fails), two are (2 > 1).
        // `before` is read anew each time, so the later check compares with the state just before
        // the key.
        if (keys[k] == "Right" && !WaitForS(
                                      [&] {
                                          before = DeepestLit();
                                          return before.window >= 0 &&
                                                 before.windows > before.window + 1;
                                      },
                                      kMenuWait))
            return MenuFailed(step, "a submenu shown beside the lit item");
        Keys({keys[k]});
        if (!WaitForS([&] { return DeepestLit().MovedFrom(before); }, kMenuWait))
            return MenuFailed(step, "the lit row moved by the key");
    }
    return true;
}

// Reads the frame number of the 200 x 144 video in the main window. On an 800 x 600 screen the
// region shrinks to 127 x 86 points, and the height sets the scale: min(127 / 200, 86 / 144) is
// about 0.597. It gives -1 when the region cannot be read.
int ConsoleRun::HintFrame(ScreenReader& screen) {
    const int w = X(204), h = Y(148);
    return ShownFrameNumber(screen.Region(main.x + X(7), main.y + Y(337), w, h), w, h, 200, 144, 1);
}

std::string ConsoleRun::Shot(const std::string& name) {
    const Doing doing("Shot " + name);
    run.Screenshot(name);
    return run.work.file(name + ".png");
}

// Reads the point from the X server without going through a screenshot file, which keeps the looks
// of the colour waits cheap.
Rgb ConsoleRun::ScreenPixel(int x, int y) {
    const std::vector<unsigned char> p = screen_.Region(x, y, 1, 1);
    return p.size() == 3 ? Rgb{p[0], p[1], p[2]} : Rgb{};
}

// `seen` must not be null: it gets the colour of every look, and the failure message prints the
// last one.
Outcome ConsoleRun::WaitPixel(const WindowGeometry& g, int x, int y, const Rgb& want,
                              std::chrono::seconds limit, Rgb* seen) {
    const Doing doing("WaitPixel");
    if (WaitWhileRuns(
            [&] {
                *seen = ScreenPixel(g.x + X(x), g.y + Y(y));
                return *seen == want;
            },
            limit))
        return Passed();
    std::ostringstream awaited;
    awaited << "design point " << x << "," << y << " of the window at " << g.x << "," << g.y
            << " showing " << want << " (it showed " << *seen << ")";
    return Missed("WaitPixel", awaited.str(), limit);
}

// Takes screen points, unlike WaitPixel, which takes design points of a window.
Outcome ConsoleRun::WaitRedAndBlack(int x, int y, std::chrono::seconds limit) {
    const Doing doing("WaitRedAndBlack");
    // Red, black, red again: the black of a value not yet failing, or of
    // the screen before, does not count.
    const Rgb turns[] = {{255, 0, 0}, {0, 0, 0}, {255, 0, 0}};
    size_t seen = 0;
    Rgb last;
    if (WaitWhileRuns(
            [&] {
                last = ScreenPixel(x, y);
                // A look moves on by one turn at most, and a repeated colour changes nothing: red,
                // red, black, black, red counts 1, 1, 2, 2, 3. At 3 the wait is over, so the array
                // is not read past its end.
                if (last == turns[seen]) ++seen;
                return seen == std::size(turns);
            },
            limit))
        return Passed();
    std::ostringstream awaited;
    awaited << "screen point " << x << "," << y << " turning red, black and red again (it took "
            << seen << " of the turns; last " << last << ")";
    return Missed("WaitRedAndBlack", awaited.str(), limit);
}

// Gathers what a failure message needs to be understood later: the pointer, the shown windows with
// their titles, and a screenshot.
std::string ConsoleRun::Scene(const std::string& step) {
    std::ostringstream o;
    o << "pointer: " << XdoOutput({"getmouselocation"});
    // Titles from the X server's list of top-level windows, by id.
    std::map<unsigned long, std::string> titles;
    std::istringstream in(OnDisplay({"xwininfo", "-root", "-children"}));
    for (std::string line; std::getline(in, line);) {
        // The title is kept with its quotes. Lines without a quote, such as the headings and the
        // untitled windows, are passed over, and those windows are listed as "(no title)" below.
        const size_t quote = line.find('"');
        unsigned long id = 0;
        if (quote != std::string::npos && std::sscanf(line.c_str(), " %lx", &id) == 1)
            titles[id] = line.substr(quote, line.find('"', quote + 1) + 1 - quote);
    }
    o << "windows shown, bottom up (* opened since the last menu did):\n";
    for (const ScreenReader::Window& w : ShownWindows()) {
        // Before the first menu menuBase_ is empty, and without this test every window would be
        // starred.
        const bool menu = !menuBase_.empty() &&
                          std::find(menuBase_.begin(), menuBase_.end(), w.id) == menuBase_.end();
        const auto title = titles.find(w.id);
        o << (menu ? " * " : "   ") << "0x" << std::hex << w.id << std::dec << " " << w.w << "x"
          << w.h << "+" << w.x << "+" << w.y << " "
          << (title == titles.end() ? "(no title)" : title->second) << "\n";
    }
    // Saved outside the test's folder, which is removed when the test ends.
    const char* dir = std::getenv("ORVEN_SCREENSHOT_DIR");
    const std::filesystem::path folder =
        dir ? std::filesystem::path(dir)
            : std::filesystem::path(::testing::TempDir()) / "orven-missed";
    // The counter keeps a second failure at the same step from overwriting the first one's
    // screenshot.
    std::string name = std::to_string(++scenes_) + "-" + step;
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
        name = std::string(test->test_suite_name()) + "." + test->name() + "-" + name;
    // Makes the step fit for a file name: MenuKeys: key 2 ("Right") becomes
    // MenuKeys__key_2___Right__. A slash, as in the names of parameterised tests, would otherwise
    // be read as a folder.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '.' && ch != '-') ch = '_';
    // A folder that cannot be made raises nothing here, so the message still goes out with the
    // rest of the scene.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string file = (folder / (name + ".png")).string();
    o << "screenshot: " << (ScreenShot(run.x.display(), file) ? file : "(none taken)");
    return o.str();
}

// Builds the message the waits share. An ended program is named before the time limit, because the
// wait was then cut short and the limit says nothing. A limit of 0 stands for a check that did not
// wait, and no time is printed.
Outcome ConsoleRun::Missed(const std::string& step, const std::string& awaited,
                           std::chrono::milliseconds limit) {
    Outcome missed = ::testing::AssertionFailure() << step << ": awaited " << awaited;
    if (Ended())
        missed << ", not seen: the wait ended with the program, which has ended";
    else if (limit.count() > 0)
        missed << ", not seen within " << limit.count() << " ms";
    return missed << "\n" << Scene(step);
}

std::string ConsoleRun::Speech() const { return ReadFile(speechLog_); }

int ConsoleRun::SpeechLines(const std::string& line) const {
    std::istringstream in(Speech());
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l == line;
    return n;
}

// Closes the main window by its close box and returns what WaitExit gives within 30 s. A -1 also
// comes back when the close box could not be used, and then no exit is awaited.
int ConsoleRun::Quit() {
    const Doing doing("Quit");
    if (!run.CloseBox(main)) return -1;
    return run.WaitExit(30);
}

}  // namespace orven::testing::consoles
