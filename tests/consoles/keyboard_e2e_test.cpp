// The keyboard alone on the real program under Xvfb against the emulated
// model host: from a console that has just taken the keyboard, Tab and
// Shift+Tab reach its buttons and tabs and Space presses them; the host
// sees each command a button sends, and a tab pressed shows its page. (The
// External Tank's two toggles have their keyboard steps in its own test.)
#include "ConsoleRunKit.h"
#include "ModelIndexes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;

struct Step {
    std::vector<std::string> keys;
    std::string sent;  // the command the host sees after the keys; "" none
    int times;  // its count in the host's log once sent
    bool engineShown;  // for INTEGRATION: the first engine's page shows after
};

struct Case {
    const char* name;
    const char* address;
    int w, h;
    MainRow row;
    const char* title;
    int clickX, clickY;  // a design point whose click gives it the keyboard
    std::vector<Step> steps;
};

void PrintTo(const Case& c, std::ostream* o) { *o << c.name; }

std::string Set(const char* name, bool on) {
    return std::string("SET ") + name + (on ? " ON;" : " OFF;");
}

// The first engine tab's page: its right box, in the engine's colour, at a
// design point that the LCC Monitor page leaves in the tab set's ground.
constexpr int kEngineX = 700, kEngineY = 445;
const Rgb kEngineColour{0, 36, 63};

class KeyboardReach : public ::testing::TestWithParam<Case> {};

TEST_P(KeyboardReach, TabReachesEveryButtonAndSpacePressesIt) {
    const Case& k = GetParam();
    ConsoleRun r(k.address, k.w, k.h);
    ASSERT_NO_FATAL_FAILURE(r.Start(k.row));
    WindowGeometry g;
    ASSERT_TRUE(r.Open(k.row, k.title, g)) << r.run.Output();
    // Without a window manager only a click on a widget that takes the
    // focus gives the console the keyboard (else the keys go on to the
    // main window's button that opened it).
    r.Click(g, k.clickX, k.clickY);
    auto times = [&](const std::string& line) {
        const std::string log = r.host.log();
        int n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    };
    for (const Step& step : k.steps) {
        std::string keys;
        for (const std::string& key : step.keys) keys += key + " ";
        r.Keys(step.keys);
        if (!step.sent.empty()) {
            EXPECT_TRUE(WaitForS([&] { return times(step.sent) == step.times; }, 15s))
                << keys << "sent no " << step.sent << ": " << r.host.log();
        }
        if (k.row == kMaster) {
            Rgb seen;
            if (step.engineShown) {
                EXPECT_TRUE(r.WaitPixel(g, kEngineX, kEngineY, kEngineColour, 15s, &seen))
                    << keys << "showed no engine page: " << seen;
            } else {
                EXPECT_TRUE(WaitForS(
                    [&] {
                        return r.ScreenPixel(g.x + r.X(kEngineX), g.y + r.Y(kEngineY)) !=
                               kEngineColour;
                    },
                    15s))
                    << keys << "left the engine page shown";
            }
        }
    }
    r.Shot(std::string("keyboard_") + k.name);
}

INSTANTIATE_TEST_SUITE_P(
    Consoles, KeyboardReach,
    ::testing::Values(Case{"BioSys800x600",
                           "127.0.22.1",
                           800,
                           600,
                           kBioSys,
                           "OP BIOINSTRUMENTATION SYSTEM",
                           100,
                           470,  // its Model Names list
                           {{{"Tab", "space"}, Set(kBioHoldCmdName, true), 1, false},
                            {{"shift+Tab", "space"}, Set(kBioHoldCmdName, false), 1, false},
                            {{"Tab", "space"}, Set(kBioHoldCmdName, true), 2, false}}},
                      Case{"Weather1024x768",
                           "127.0.22.2",
                           1024,
                           768,
                           kWeather,
                           "WEATHER",
                           400,
                           600,  // its Weather Statements
                           {{{"shift+Tab", "space"}, Set(kWeatherHoldCmdName, true), 1, false},
                            {{"Tab", "space"}, Set(kWeatherHoldCmdName, false), 1, false}}},
                      // From the LCC Monitor tab clicked: TORQ 1 shown; Shift+Tab back to
                      // LCC Monitor; round from the first tab to the last (TORQ 3) and on
                      // to the first.
                      Case{"Integration800x600",
                           "127.0.22.3",
                           800,
                           600,
                           kMaster,
                           "INTEGRATION",
                           40,
                           40,  // its LCC Monitor tab
                           {{{"Tab", "space"}, "", 0, true},
                            {{"shift+Tab", "space"}, "", 0, false},
                            {{"shift+Tab", "Tab", "Tab", "space"}, "", 0, true}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace orven::testing
