// A closed console opened again is a new console, in the real program under
// Xvfb with the real relays against the emulated model host: TORQ 1 with
// Data Indexes List on, Blink Data off, Speech on and the alert at 1 Minute,
// closed, then opened again at once and again once its threads have ended:
// both times F6 speaks nothing, its Accessibility menu and submenus show a
// new console's marks and greyed items, and its Model Names list is a new
// console's. And a console already open shows the settings as the opening
// of another console reset them: its Speech marks and its names list.
#include "ConsoleRunKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;

constexpr const char* kTitle = "TORQ 1 Subsystem";

// Keys after "&Accessibility" opens: to the Data Indexes submenu, the
// Speech submenu and the Alert Frequency submenu.
const std::vector<std::string> kTop = {};
const std::vector<std::string> kDataIndexes = {"Down", "Down", "Right"};
const std::vector<std::string> kSpeech = {"Down", "Down", "Down", "Down", "Right"};
const std::vector<std::string> kAlertFrequency = {"Down",  "Down", "Down", "Down",
                                                  "Right", "Down", "Right"};

std::vector<std::string> Then(std::vector<std::string> keys, const std::vector<std::string>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
}

// A point of the console for its keys, left of the consoles opened after it.
constexpr int kKeyX = 100, kKeyY = 600;

// The console's "&Accessibility" menu opened and walked with the keys, as
// it stands once drawn; empty when it did not open. Escape closes it.
std::string MenuView(ConsoleRun& r, const WindowGeometry& g, const std::vector<std::string>& keys) {
    r.Focus(g);
    const bool walked = r.ThroughMenu([&] { r.KeyAt(g, kKeyX, kKeyY, "alt+a"); }, keys);
    const std::string view = walked ? r.StillMenuPicture() : "";
    // Closed whatever it showed, so that no later key goes to it.
    return r.CloseMenu() ? view : "";
}

// An item chosen from the "&Accessibility" menu.
bool Choose(ConsoleRun& r, const WindowGeometry& g, const std::vector<std::string>& keys) {
    r.Focus(g);
    return r.ThroughMenu([&] { r.KeyAt(g, kKeyX, kKeyY, "alt+a"); }, keys);
}

// The Model Names list's pixels, its left `w` screen pixels when given (a
// console opened later covers the rest).
std::vector<unsigned char> NamesList(ConsoleRun& r, const WindowGeometry& g, ScreenReader& screen,
                                     int w = -1) {
    return screen.Region(g.x + r.X(15), g.y + r.Y(200), w < 0 ? r.X(225) : w, r.Y(275));
}

int SpokenLines(const ConsoleRun& r, const std::string& mode) {
    std::istringstream in(r.Speech());
    int n = 0;
    for (std::string l; std::getline(in, l);) n += l.rfind(mode + "\t", 0) == 0;
    return n;
}

struct Views {
    std::string top, dataIndexes, speech, alertFrequency;
    std::vector<unsigned char> names;
};

TEST(ReopenedConsole, StartsAsANewOneAtOnceAndOnceItsThreadsHaveEnded) {
    ConsoleRun r("127.0.9.1", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    ScreenReader screen(r.run.x.display());
    ASSERT_TRUE(screen.ok());
    const pid_t pid = r.run.program.pid();
    const int threadsClosed = Threads(pid);
    WindowGeometry g;
    ASSERT_TRUE(r.Open(kTorq1, kTitle, g)) << r.run.Output();
    ASSERT_TRUE(r.WaitDrawn(g, 30s));

    // A new console's menu and list, and its Alert Frequency submenu once
    // Speech is on.
    Views fresh;
    fresh.top = MenuView(r, g, kTop);
    fresh.dataIndexes = MenuView(r, g, kDataIndexes);
    fresh.speech = MenuView(r, g, kSpeech);
    fresh.names = NamesList(r, g, screen);
    for (const std::string* view : {&fresh.top, &fresh.dataIndexes, &fresh.speech})
        ASSERT_FALSE(view->empty());
    ASSERT_TRUE(Choose(r, g, Then(kSpeech, {"Return"})));
    fresh.alertFrequency = MenuView(r, g, kAlertFrequency);
    ASSERT_FALSE(fresh.alertFrequency.empty());

    // The trainee's choices: the alert at 1 Minute, Data Indexes List on,
    // Blink Data off. F6 speaks the two clocks.
    ASSERT_TRUE(Choose(r, g, Then(kAlertFrequency, {"Down", "Down", "Return"})));
    ASSERT_TRUE(Choose(r, g, Then(kDataIndexes, {"Return"})));
    ASSERT_TRUE(Choose(r, g, {"Down", "Down", "Down", "Return"}));
    r.Focus(g);
    r.KeyAt(g, kKeyX, kKeyY, "F6");
    ASSERT_TRUE(WaitForS([&] { return SpokenLines(r, "1") >= 2; }, 10s)) << r.Speech();
    // What the views show of the choices.
    EXPECT_TRUE(MenuView(r, g, kTop) != fresh.top) << "Accessibility";
    EXPECT_TRUE(MenuView(r, g, kDataIndexes) != fresh.dataIndexes) << "Data Indexes";
    EXPECT_TRUE(MenuView(r, g, kSpeech) != fresh.speech) << "Speech";
    EXPECT_TRUE(MenuView(r, g, kAlertFrequency) != fresh.alertFrequency) << "Alert Frequency";
    EXPECT_TRUE(NamesList(r, g, screen) != fresh.names) << "Model Names";

    auto close = [&] {
        return r.run.CloseBox(g) && WaitForS([&] { return r.CountWindows(kTitle) == 0; }, 30s);
    };
    // Opened again: F6 says nothing, the views are a new console's.
    auto expectNew = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_TRUE(r.Open(kTorq1, kTitle, g)) << r.run.Output();
        ASSERT_TRUE(r.WaitDrawn(g, 30s));
        r.Shot(std::string("reopened_") + when);
        const int spoken = SpokenLines(r, "1");
        r.Focus(g);
        r.KeyAt(g, kKeyX, kKeyY, "F6");
        EXPECT_TRUE(NamesList(r, g, screen) == fresh.names) << "Model Names";
        // The menu views take seconds: time for F6's speech to be written.
        EXPECT_TRUE(MenuView(r, g, kTop) == fresh.top) << "Accessibility";
        EXPECT_TRUE(MenuView(r, g, kDataIndexes) == fresh.dataIndexes) << "Data Indexes";
        EXPECT_TRUE(MenuView(r, g, kSpeech) == fresh.speech) << "Speech";
        EXPECT_EQ(SpokenLines(r, "1"), spoken) << r.Speech();
        // Speech on again: the alert at 10 Seconds, as on a new console.
        ASSERT_TRUE(Choose(r, g, Then(kSpeech, {"Return"})));
        EXPECT_TRUE(MenuView(r, g, kAlertFrequency) == fresh.alertFrequency) << "Alert Frequency";
    };

    ASSERT_TRUE(close());
    ASSERT_NO_FATAL_FAILURE(expectNew("at_once"));
    ASSERT_TRUE(close());
    ASSERT_TRUE(WaitForS([&] { return Threads(pid) == threadsClosed; }, 30s))
        << Threads(pid) << " " << threadsClosed;
    ASSERT_NO_FATAL_FAILURE(expectNew("after_its_threads"));
    ASSERT_TRUE(close());
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

// TORQ 1 with Speech and Data Indexes List on, then ECLSS opened, which
// resets every subsystem's settings: TORQ 1's Speech submenu then shows a
// new console's marks and its names list a new console's names without
// indexes, F6 on it says nothing, and one pick of Speech turns speech on
// and marks it.
TEST(OpenConsoles, AConsoleOpenShowsTheSettingsAnothersOpeningLeft) {
    ConsoleRun r("127.0.0.250", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    ScreenReader screen(r.run.x.display());
    ASSERT_TRUE(screen.ok());
    WindowGeometry g;
    ASSERT_TRUE(r.Open(kTorq1, kTitle, g)) << r.run.Output();
    ASSERT_TRUE(r.WaitDrawn(g, 30s));
    // The part of the list that ECLSS, opened down and right of it, leaves
    // uncovered.
    const int listW = r.X(270 + 25 * kEclss) - g.x - r.X(15);
    const std::vector<unsigned char> freshNames = NamesList(r, g, screen, listW);
    ASSERT_TRUE(Choose(r, g, Then(kDataIndexes, {"Return"})));
    EXPECT_TRUE(WaitForS([&] { return NamesList(r, g, screen, listW) != freshNames; }, 20s))
        << "Model Names with indexes";
    const std::string fresh = MenuView(r, g, kSpeech);
    ASSERT_FALSE(fresh.empty());
    ASSERT_TRUE(Choose(r, g, Then(kSpeech, {"Return"})));
    const std::string on = MenuView(r, g, kSpeech);
    ASSERT_FALSE(on.empty());
    ASSERT_NE(on, fresh);
    auto f6Speaks = [&] {
        const int before = SpokenLines(r, "1");
        r.Focus(g);
        r.KeyAt(g, kKeyX, kKeyY, "F6");
        return WaitForS([&] { return SpokenLines(r, "1") >= before + 2; }, 10s);
    };
    ASSERT_TRUE(f6Speaks()) << r.Speech();

    WindowGeometry eclss;
    ASSERT_TRUE(r.Open(kEclss, "ECLSS", eclss)) << r.run.Output();
    ASSERT_TRUE(r.WaitDrawn(eclss, 30s));
    ASSERT_GE(eclss.x, g.x + r.X(15) + listW) << "ECLSS opened over the list's part";
    EXPECT_TRUE(WaitForS([&] { return NamesList(r, g, screen, listW) == freshNames; }, 20s))
        << "Model Names after ECLSS opened";
    EXPECT_TRUE(MenuView(r, g, kSpeech) == fresh) << "Speech after ECLSS opened";
    EXPECT_FALSE(f6Speaks()) << r.Speech();
    ASSERT_TRUE(Choose(r, g, Then(kSpeech, {"Return"})));
    EXPECT_TRUE(MenuView(r, g, kSpeech) == on) << "Speech picked once";
    EXPECT_TRUE(f6Speaks()) << r.Speech();
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

}  // namespace

}  // namespace orven::testing
