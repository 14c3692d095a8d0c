// Every console at each supported screen size, in the real program under
// Xvfb with the real relays against the emulated model host: the clock
// read-outs show their last digit whole, the External Tank pane's
// measurement table stands at its scaled places inside the pane, each value
// and caption in its own column with room between them, its title clear of
// its top border, its GOX buttons' labels read at the readable floor, its
// read-outs' row frames whole, the TORQ 1 and ECLSS panes' first captions
// read at the floor too, the main window's
// labels keep to their columns, the weather title lies inside the part of
// its box that shows, a hint statement shows whole in the Weather
// Statements without a scroll bar across, the INTEGRATION console's tab
// labels show whole, each engine tab's values set to ten times their
// failure limits show whole at one size on the three tabs and each unit
// ends inside its column, the BioSys and WEATHER hold buttons' labels read
// on their faces, every console's written description keeps its lines
// inside its window, the weather panel's frames are whole and its
// captions clear of them, an open menu's title has room for its text, the value
// form's "A" stands clear of its left edge, and every window the program
// opens (the value form and the descriptions too) lies on the screen with
// room above it for a title bar. Each console at each size is a test of
// its own, in a program of its own. Each console is shot as it opens, with
// each engine tab and each description, and the open menu. Text heights
// are held to the readable floor's own number, 6 px capitals.
// The checks lie by concern in the screen_fit_*.cpp files beside this one,
// so that a failure's file says what broke.
#include "ScreenFitKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace orven::testing::consoles::screen_fit {

namespace {

using namespace std::chrono_literals;

const Box kBioSysHold{275, 55, 90, 20}, kWeatherHold{263, 55, 80, 19};
const Console kConsoles[] = {
    {kExtTank, "EXTERNAL TANK Subsystem", "tank", true, "Skyrane External Tank", 5, nullptr},
    {kTorq1, "TORQ 1 Subsystem", "torq1", true, "Skyrane Main Engine", 5, nullptr},
    {kTorq2, "TORQ 2 Subsystem", "torq2", true, "Skyrane Main Engine", 5, nullptr},
    {kTorq3, "TORQ 3 Subsystem", "torq3", true, "Skyrane Main Engine", 5, nullptr},
    {kWeather, "WEATHER", "weather", true, "Weather", 3, &kWeatherHold},
    {kBioSys, "OP BIOINSTRUMENTATION SYSTEM", "biosys", true, "Skyrane BioSys", 3, &kBioSysHold},
    {kEclss, "ECLSS", "eclss", true, "Skyrane Environmental Control and Life Support System", 5,
     nullptr},
    {kMaster, "INTEGRATION", "master", false, "Skyrane Integration", 3, nullptr},
};

bool Drawn(ConsoleRun& r, const std::string& shot, const WindowGeometry& g, const Console& c) {
    if (Pixel(shot, g.x + r.X(600), g.y + r.Y(580)) != Rgb{42, 66, 90}) return false;
    auto darkInk = [](const unsigned char* p) { return p[1] < 128; };
    auto inked = [&](int x, int y, int w, int h,
                     const std::function<bool(const unsigned char*)>& is) {
        return InkOf(RegionRgb(shot, x, y, w, h), w, h, is).any();
    };
    // A clock's field is green with dark text.
    if (c.clocks)
        for (int y : {77, 132}) {
            const int fx = g.x + r.X(65) + 2, fy = g.y + r.Y(y) + 2;
            if (Pixel(shot, fx, fy + r.Y(25) / 2 - 2) != Rgb{0, 255, 0} ||
                !inked(fx, fy, r.X(115) - 4, r.Y(25) - 4, darkInk))
                return false;
        }
    // TORQ 1 and ECLSS: a value on every caption's row of the first
    // column's top, which the captions' check reads. The overlay draws its
    // values one by one.
    if (c.row == kTorq1 || c.row == kEclss) {
        FirstColumn column;
        return ReadFirstColumn(r, shot, g, column) && column.texts.size() >= 3 &&
               column.Values() == static_cast<int>(column.texts.size()) - 1;
    }
    // The tank: a value in every cell of its table.
    if (c.row == kExtTank) {
        std::vector<TankCell> cells;
        return ReadTankTable(r, shot, g, cells).empty() &&
               std::all_of(cells.begin(), cells.end(),
                           [](const TankCell& cell) { return cell.green.any(); });
    }
    return true;
}

// One console at one screen size, in a program of its own at an address of
// its own: 127.0.4.11 to .18 at 1280x1024, .21 to .28 at 1024x768, .31 to
// .38 at 800x600, in the consoles' order.
struct Case {
    Screen screen;
    const Console* console;
    std::string address;
};
std::vector<Case> Cases() {
    const Screen screens[] = {{1280, 1024}, {1024, 768}, {800, 600}};
    std::vector<Case> cases;
    for (size_t s = 0; s < std::size(screens); ++s)
        for (size_t c = 0; c < std::size(kConsoles); ++c)
            cases.push_back(
                {screens[s], &kConsoles[c], "127.0.4." + std::to_string(10 * (s + 1) + c + 1)});
    return cases;
}

class ScreenFit : public ::testing::TestWithParam<Case> {};

// Each check is a step of its own, named in the test limit's line.
TEST_P(ScreenFit, EveryTextAndWindowOfTheConsoleFits) {
    const Screen& s = GetParam().screen;
    const Console& c = *GetParam().console;
    const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    const std::string at = size + " " + c.title;
    ConsoleRun r(GetParam().address.c_str(), s.w, s.h);
    ASSERT_NO_FATAL_FAILURE(r.Start(c.row));
    WindowGeometry g;
    ASSERT_TRUE(r.Open(c.row, c.title, g)) << c.title;
    // The checks read the shot in which the console is drawn: its trace
    // browser, its clocks' texts and the tank's values.
    Doing step(at + ": a shot of it drawn");
    std::string shot;
    WaitForS(
        [&] {
            shot = r.Shot(size + "_" + c.shot);
            return Drawn(r, shot, g, c);
        },
        kSlowBuild ? 120s : 60s);
    if (c.clocks) {
        step.Then(at + ": its clocks");
        ExpectClockFits(r, shot, g, 77, at + " Elapsed Time");
        ExpectClockFits(r, shot, g, 132, at + " Countdown Clock");
    }
    if (c.row == kExtTank) {
        step.Then(at + ": its table, title, buttons and read-out captions");
        ExpectTankTable(r, shot, g, size);
        ExpectTankTitle(r, shot, g, size);
        ExpectTankButtonsRead(r, shot, g, size);
        ExpectTankReadoutCaptionsRead(r, shot, g, size);
        ExpectTankReadoutFramesWhole(r, shot, g, size);
    }
    if (c.row == kTorq1 || c.row == kEclss) {
        step.Then(at + ": its pane's captions");
        ExpectPaneCaptionsRead(r, shot, g, at + " pane");
    }
    if (c.row == kTorq1) {
        step.Then(at + ": the main window's columns");
        ExpectMainColumns(r, shot, size);
        step.Then(at + ": its command dialog");
        ASSERT_NO_FATAL_FAILURE(ExpectCommandDialog(r, g, size));
    }
    if (c.hold) {
        step.Then(at + ": its hold button");
        ExpectHoldReads(r, shot, g, *c.hold, at);
    }
    if (c.row == kMaster) {
        step.Then(at + ": its tabs");
        ASSERT_NO_FATAL_FAILURE(ExpectMasterTabs(r, g, size));
    }
    step.Then(at + ": its windows on the screen");
    ExpectOnScreen(r, s.w, s.h, "with " + at + " open");
    if (c.row == kWeather) {
        step.Then(at + ": its title and statements");
        ExpectWeatherTitle(r, shot, g, size);
        ASSERT_NO_FATAL_FAILURE(ExpectWeatherPanelFrames(r, shot, g, size));
        ASSERT_NO_FATAL_FAILURE(ExpectWeatherStatements(r, g, size));
    }
    step.Then(at + ": its description");
    ASSERT_NO_FATAL_FAILURE(ExpectDescription(r, c, g, s, size));
    if (c.row == kMaster) {
        step.Then(at + ": its menu and the value form");
        ASSERT_NO_FATAL_FAILURE(ExpectMenuAndValueForm(r, s, size));
    }
    step.Then(at + ": the program's end");
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFit, ::testing::ValuesIn(Cases()), [](const auto& info) {
    return std::to_string(info.param.screen.w) + "x" + std::to_string(info.param.screen.h) + "_" +
           info.param.console->shot;
});

}  // namespace

}  // namespace orven::testing::consoles::screen_fit
