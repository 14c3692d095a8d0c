// The External Tank console in the real program against the emulated model
// host, at each screen size: a right click in the middle of a table value,
// found by its ink on the screen, opens that value's menu, whose Apply
// reaches the model for that value; a close request for the main window
// while the menu is open ends the program.
#include "ConsoleRunKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;

struct MenuCase {
    const char* name;
    const char* address;
    int w, h;
};

class TankValueMenu : public ::testing::TestWithParam<MenuCase> {};

TEST_P(TankValueMenu, OpensAtTheMiddleOfTheFirstRowsValue) {
    const MenuCase& c = GetParam();
    ConsoleRun r(c.address, c.w, c.h);
    ASSERT_NO_FATAL_FAILURE(r.Start(kExtTank));
    ASSERT_TRUE(r.Open(kExtTank, "EXTERNAL TANK Subsystem", r.console)) << r.run.Output();
    ASSERT_TRUE(r.WaitDrawn(r.console, 60s));
    // The pane stands at (255, 75, 560, 400) of the console; LH2 ULLAGE P,
    // the right column's first row, at x 502 of it, the column 160 wide.
    // Its value's ink: the first green run of rows in the value's half of
    // the column, from the pane's top down to the third row.
    const int x = r.ConsoleX(255) + r.X(502) - 2, y = r.ConsoleY(75);
    const int w = r.X(70), h = r.Y(75);
    ScreenReader screen(r.run.x.display());
    ASSERT_TRUE(screen.ok());
    GreenInk ink;
    ASSERT_TRUE(WaitForS([&] { return FirstGreenRun(screen, x, y, w, h, ink); }, 30s));
    r.Shot(std::string("tank_values_") + c.name);
    const int middleX = ink.MiddleX(), middleY = ink.MiddleY();
    // Apply is the second item.
    ASSERT_TRUE(r.ThroughMenu(
        [&] {
            r.Mouse(middleX, middleY, {"click", "3"});
        },
        {}))
        << "at " << middleX << "," << middleY << ", the ink's rows " << ink.top << " to "
        << ink.bottom;
    r.Shot(std::string("tank_value_menu_") + c.name);
    r.PointerOffPopup();
    ASSERT_TRUE(r.MenuKeys({"Down", "Down", "Return"}));
    WindowGeometry form;
    ASSERT_TRUE(WaitForS(
        [&] { return r.run.FindWindow("                               Analog Value Form", form); },
        10s));
    r.run.Click(form.x + r.X(60), form.y + r.Y(17));  // into the value field
    r.Keys({"ctrl+a", "3", "0", "Return"});
    EXPECT_TRUE(r.WaitLog(" APPLY 30 TO ET_LH2_ULLP;", 15s)) << r.host.log();
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

// The main window's close box pressed while a value's menu is open: the
// menu closes and the program ends, as the close box ends it otherwise.
TEST(TankValueMenuOpen, TheMainWindowsCloseRequestEndsTheProgram) {
    ConsoleRun r("127.0.21.7", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(r.Start(kExtTank));
    ASSERT_TRUE(r.Open(kExtTank, "EXTERNAL TANK Subsystem", r.console)) << r.run.Output();
    ASSERT_TRUE(r.WaitDrawn(r.console, 60s));
    // LO2 FILL VLV's click point, (367, 221) of the pane.
    ASSERT_TRUE(r.ThroughMenu(
        [&] {
            r.Mouse(r.ConsoleX(255 + 367), r.ConsoleY(75 + 221), {"click", "3"});
        },
        {}));
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

INSTANTIATE_TEST_SUITE_P(Screens, TankValueMenu,
                         ::testing::Values(MenuCase{"1280x1024", "127.0.21.1", 1280, 1024},
                                           MenuCase{"1024x768", "127.0.21.2", 1024, 768},
                                           MenuCase{"800x600", "127.0.21.3", 800, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace orven::testing
