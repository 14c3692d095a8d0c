// Model Name Info in the real program against the emulated model host, at
// each screen size, opened from INTEGRATION's TORQ 1 tab and from the
// External Tank's overlay: its text stands at the size of the console's
// labels (capitals of no less than 6 pixels) in a window on the screen,
// and Return, Escape and its OK button close it.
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

constexpr const char* kTitle = "Model Name Info";
const Rgb kNote{236, 233, 216};
const Rgb kText{0, 0, 0};

struct Screen {
    const char* name;
    const char* address;
    int w, h;
    // The capitals' height of the console's labels there (12 points at
    // 1280x1024, scaled), and never less than a trainee reads.
    int capitals;
};

// What the note's text shows: the height of the capital M that begins it.
struct NoteText {
    int capital = 0;
    std::string seen;  // the runs found, for a failure's message
};

NoteText ReadNote(ConsoleRun& r, const WindowGeometry& info) {
    NoteText t;
    ScreenReader screen(r.run.x.display());
    // Right of the icon.
    const int left = r.X(45), w = info.w - left;
    const std::vector<unsigned char> note = screen.Region(info.x + left, info.y, w, info.h);
    const std::vector<InkRun> rows = InkRows(note, w, info.h, kNote, kText);
    std::ostringstream seen;
    for (const InkRun& run : rows) seen << " rows " << run.first << "+" << run.length;
    t.seen = seen.str();
    if (rows.empty()) return t;
    // The first line, "Model Variable Name:", and its first letter.
    const InkRun line = rows.front();
    const std::vector<unsigned char> first =
        screen.Region(info.x + left, info.y + line.first, w, line.length);
    const std::vector<InkRun> letters = InkColumns(first, w, line.length, kNote, kText);
    if (letters.empty()) return t;
    const InkRun m = letters.front();
    const std::vector<unsigned char> letter =
        screen.Region(info.x + left + m.first, info.y + line.first, m.length, line.length);
    const std::vector<InkRun> stems = InkRows(letter, m.length, line.length, kNote, kText);
    if (!stems.empty()) t.capital = stems.front().length;
    return t;
}

// Opens the selected variable's menu with `rightClick` and chooses its last
// item, Model Name Info; the note once it shows.
Outcome OpenNote(ConsoleRun& r, const std::function<void()>& rightClick, WindowGeometry& info) {
    if (!r.ThroughMenu(rightClick, {"Up", "Return"}))
        return ::testing::AssertionFailure() << "Model Name Info not chosen";
    return r.WaitShown(kTitle, info, 20s);
}

// Reads the note's text and checks its size against the screen's limits.
void ExpectReadable(ConsoleRun& r, const Screen& s, const WindowGeometry& info,
                    const std::string& shot) {
    r.Shot(shot);
    const NoteText t = ReadNote(r, info);
    EXPECT_GE(t.capital, s.capitals) << t.seen;
    EXPECT_GE(t.capital, 6) << t.seen;
    // Not blown up past the console's labels either.
    EXPECT_LE(t.capital, s.capitals + 1) << t.seen;
    EXPECT_GE(info.x, 0);
    EXPECT_GE(info.y, 0);
    EXPECT_LE(info.x + info.w, s.w);
    EXPECT_LE(info.y + info.h, s.h);
}

class ModelNameInfo : public ::testing::TestWithParam<Screen> {};

TEST_P(ModelNameInfo, ReadsAtTheConsolesSizeAndReturnEscapeAndOkCloseIt) {
    const Screen& s = GetParam();
    ConsoleRun r(s.address, s.w, s.h);
    ASSERT_NO_FATAL_FAILURE(r.Start(kMaster));
    ASSERT_TRUE(r.Open(kMaster, "INTEGRATION", r.console)) << r.run.Output();
    // The TORQ 1 tab, and its chamber pressure (click point 183, 73).
    r.ClickConsole(5 + 131, 40);
    const auto chamberPressure = [&] { r.Click(r.console, 183, 73, 3); };
    WindowGeometry info;
    ASSERT_TRUE(OpenNote(r, chamberPressure, info)) << r.run.Output();
    ExpectReadable(r, s, info, std::string("model_name_info_") + s.name);
    r.KeyAt(info, 20, 20, "Return");
    EXPECT_TRUE(WaitForS([&] { return r.CountWindows(kTitle) == 0; }, 20s)) << r.Scene("return");

    ASSERT_TRUE(OpenNote(r, chamberPressure, info)) << r.run.Output();
    r.KeyAt(info, 20, 20, "Escape");
    EXPECT_TRUE(WaitForS([&] { return r.CountWindows(kTitle) == 0; }, 20s)) << r.Scene("escape");

    // The External Tank's overlay: the middle of the fill valve's value as
    // drawn (at 342 of the pane at 255, 75, its text from 217 to 226 down
    // the pane at the design size, the rows 22 apart).
    WindowGeometry tank;
    ASSERT_TRUE(r.Open(kExtTank, "EXTERNAL TANK Subsystem", tank)) << r.run.Output();
    ScreenReader screen(r.run.x.display());
    ASSERT_TRUE(screen.ok());
    GreenInk valve;
    ASSERT_TRUE(WaitForS(
        [&] {
            return FirstGreenRun(screen, tank.x + r.X(255 + 340), tank.y + r.Y(75 + 210), r.X(70),
                                 r.Y(22), valve);
        },
        30s));
    ASSERT_TRUE(OpenNote(
        r,
        [&] {
            r.Mouse(valve.MiddleX(), valve.MiddleY(), {"click", "3"});
        },
        info))
        << r.run.Output();
    ExpectReadable(r, s, info, std::string("model_name_info_tank_") + s.name);
    // OK, at least 70 x 25 of the design, 10 inside the bottom right.
    r.run.Click(info.x + info.w - r.X(30), info.y + info.h - r.Y(22));
    EXPECT_TRUE(WaitForS([&] { return r.CountWindows(kTitle) == 0; }, 20s)) << r.Scene("ok");
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

INSTANTIATE_TEST_SUITE_P(Screens, ModelNameInfo,
                         ::testing::Values(Screen{"1280x1024", "127.0.0.126", 1280, 1024, 9},
                                           Screen{"1024x768", "127.0.0.127", 1024, 768, 7},
                                           Screen{"800x600", "127.0.0.128", 800, 600, 6}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

}  // namespace orven::testing
