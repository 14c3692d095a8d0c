// The real program under Xvfb with the real relays against the emulated
// model host: Display EXT TANK warns first, then opens the External Tank
// console; its toggles send their commands (and keep their state without a
// reply); the tank video follows the hydrogen mass; the overlay colours,
// blinks and steadies a measurement beyond its limits; a right click on an
// overlay item opens its menu, whose Set ON reaches the model; Tab,
// Shift+Tab and Space press the toggles from the keyboard.
#include "ConsoleRunKit.h"
#include "FileFacts.h"
#include "ModelIndexes.h"
#include "StartupLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;

constexpr double kFull = 226236.0;
const std::string kTankVideo = files::kTankVideo.path;
// What the toggles send, to the variables the commands table names.
const std::string kRetractOn = std::string("SET ") + kRetractCmdName + " ON;";
const std::string kRetractOff = std::string("SET ") + kRetractCmdName + " OFF;";
const std::string kReliefOn = std::string("SET ") + kReliefCmdName + " ON;";
const std::string kReliefOff = std::string("SET ") + kReliefCmdName + " OFF;";

// The pane's rectangle in the console design: (255, 75, 560, 400).
struct PaneBox {
    int x, y, w, h;
};

PaneBox Pane(ConsoleRun& c) { return {c.ConsoleX(255), c.ConsoleY(75), c.X(560), c.Y(400)}; }

// Screen point of a point of the pane's GL coordinates (pixels, y up).
int PaneX(ConsoleRun& c, float gx) { return Pane(c).x + static_cast<int>(gx); }
int PaneY(ConsoleRun& c, float gy) { return Pane(c).y + Pane(c).h - static_cast<int>(gy); }

// The video frame the pane shows: the frame among the candidates whose
// picture, scaled as the pane draws it, differs least from the screen.
int ShownTankFrame(ConsoleRun& c, const std::string& shot, int from, int to) {
    PaneBox p = Pane(c);
    const double z = std::min(p.w / 1040.0, p.h / 749.0);
    const int dw = static_cast<int>(1040 * z), dh = static_cast<int>(749 * z);
    const int ox = (p.w - dw) / 2, oy = (p.h - dh) / 2;
    // The left part of the picture: the tank and the frame's number, clear
    // of the overlay's values.
    const int cw = dw * 2 / 5;
    std::string screen = c.run.work.file("pane.png");
    RunToEnd(Launch({"convert", shot, "-crop",
                     std::to_string(cw) + "x" + std::to_string(dh) + "+" +
                         std::to_string(p.x + ox) + "+" + std::to_string(p.y + oy),
                     "+repage", screen}));
    int best = -1;
    double bestDiff = 1e300;
    for (int n = from; n <= to; ++n) {
        // A frame's reference is made once: decoding up to it is the
        // slow part of a look.
        std::string ref = c.run.work.file("ref" + std::to_string(n) + ".png");
        if (!std::filesystem::exists(ref))
            RunToEnd(Launch({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i",
                             c.run.work.file(kTankVideo), "-vf",
                             "select=eq(n\\," + std::to_string(n) +
                                 "),scale=" + std::to_string(dw) + ":" + std::to_string(dh) +
                                 ":flags=neighbor,crop=" + std::to_string(cw) + ":" +
                                 std::to_string(dh) + ":0:0",
                             "-frames:v", "1", ref}));
        auto out = RunToEnd(Launch({"compare", "-metric", "MAE", screen, ref, "null:"}, {}));
        double diff = std::atof(out.output.c_str());
        if (diff < bestDiff) {
            bestDiff = diff;
            best = n;
        }
    }
    return best;
}

TEST(TankConsoleProgram, WarnsOpensTogglesFollowsTheTankAndColoursTheOverlay) {
    ConsoleRun c("127.0.0.140", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(c.Start(kExtTank));
    c.Display(kExtTank);
    WindowGeometry box;
    ASSERT_TRUE(c.WaitShown("ORVEN WARNING", box, 20s)) << c.run.Output();
    c.Shot("tank_warning");
    EXPECT_FALSE(c.run.FindWindow("EXTERNAL TANK Subsystem", c.console));
    ASSERT_TRUE(c.Answer("ORVEN WARNING", 20s));
    ASSERT_TRUE(c.WaitShown("EXTERNAL TANK Subsystem", c.console, 20s)) << c.run.Output();
    // One box for one Display (a second is answered by Answer as well).
    EXPECT_EQ(c.TimesShown("ORVEN WARNING"), 1);
    EXPECT_EQ(c.console.x, 345);
    EXPECT_EQ(c.console.y, 185);
    ASSERT_TRUE(c.WaitDrawn(c.console, 60s));
    c.Shot("tank_console");

    // GOX RETR: ON, then OFF; the shot once its label reads ON.
    ScreenReader screen(c.run.x.display());
    ASSERT_TRUE(screen.ok());
    auto label = [&] { return screen.Region(c.ConsoleX(263), c.ConsoleY(55), c.X(80), c.Y(19)); };
    const std::vector<unsigned char> off = label();
    c.ClickConsole(263 + 40, 55 + 9);
    EXPECT_TRUE(c.WaitLog(kRetractOn, 15s)) << c.host.log();
    EXPECT_TRUE(WaitForS([&] { return label() != off; }, 15s)) << "GOX RETR ON";
    c.Shot("tank_retract_on");
    c.ClickConsole(263 + 40, 55 + 9);
    EXPECT_TRUE(c.WaitLog(kRetractOff, 15s)) << c.host.log();

    // The video follows the hydrogen mass: half the tank shows frame 50.
    // The console's next pass and draw come when the loaded machine lets
    // them: wait for the frame.
    int frame = -1;
    ASSERT_EQ(c.Control("set ET_LH2_MASS " + std::to_string(kFull / 2)), "OK");
    EXPECT_TRUE(WaitForS(
        [&] { return (frame = ShownTankFrame(c, c.Shot("tank_half"), 47, 53)) == 50; }, 60s))
        << "frame " << frame;
    ASSERT_EQ(c.Control("set ET_LH2_MASS 45247.2"), "OK");  // 20 %: frame 80
    EXPECT_TRUE(WaitForS(
        [&] { return (frame = ShownTankFrame(c, c.Shot("tank_fifth"), 77, 83)) == 80; }, 60s))
        << "frame " << frame;

    // ET_LH2_LVL stands at (342, 86) of the pane, limits -10 2 100.5 101.
    // Left of its text only its box shows.
    const int boxX = PaneX(c, 340), boxY = PaneY(c, 91);
    ASSERT_EQ(c.Control("set ET_LH2_LVL 100.8"), "OK");
    Rgb seen;
    EXPECT_TRUE(WaitForS(
        [&] {
            return (seen = c.ScreenPixel(boxX, boxY)) == Rgb{255, 255, 0};
        },
        20s))
        << seen;
    std::string shot = c.Shot("tank_overlay_warning");
    // Black text inside the yellow box.
    EXPECT_TRUE(RegionHas(shot, PaneX(c, 342), PaneY(c, 97), 28, 12, "#000000"));
    ASSERT_EQ(c.Control("set ET_LH2_LVL 101.5"), "OK");
    EXPECT_TRUE(c.WaitRedAndBlack(boxX, boxY, 15s));
    // "Blink Data" off: the red box stays.
    ASSERT_TRUE(c.ThroughMenu([&] { c.run.Key(c.ConsoleX(400), c.ConsoleY(600), "alt+a"); },
                              {"Down", "Down", "Down", "Return"}));
    // Red at twelve looks in a row 200 ms apart: a blink turns it black for
    // a pass (400 ms), which one of them would see.
    int steady = 0;
    EXPECT_TRUE(WaitFor(
        [&] {
            steady = c.ScreenPixel(boxX, boxY) == Rgb{255, 0, 0} ? steady + 1 : 0;
            return steady >= 12;
        },
        15000, 200))
        << "red looks in a row: " << steady;
    c.Shot("tank_overlay_failure");

    // A right click on the fill valve's value: its menu, "Set", "ON".
    ASSERT_TRUE(c.ThroughMenu(
        [&] {
            c.Mouse(Pane(c).x + c.X(367), Pane(c).y + c.Y(221), {"click", "3"});
        },
        {}));
    c.Shot("tank_item_menu");
    c.PointerOffPopup();
    ASSERT_TRUE(c.MenuKeys({"Down", "Down", "Right", "Return"}));
    EXPECT_TRUE(c.WaitLog("SET ET_LO2_FDV ON;", 15s)) << c.host.log();

    // Without a reply the label stays and the status console names the
    // command.
    ASSERT_EQ(c.Control("replies none"), "OK");
    c.ClickConsole(263 + 40, 55 + 9);
    EXPECT_TRUE(c.run.WaitForOutput("NO REPLY FROM THE MODEL TO \"" + kRetractOn + "\"", 30))
        << c.run.Output();
    c.Shot("tank_no_reply");
    ASSERT_EQ(c.Control("replies default"), "OK");
    c.ClickConsole(263 + 40, 55 + 9);  // still off: this press sends ON again
    EXPECT_TRUE(WaitForS(
        [&] {
            std::string log = c.host.log();
            size_t first = log.find(kRetractOn);
            return first != std::string::npos &&
                   log.find(kRetractOn, first + 1) != std::string::npos &&
                   log.find(kRetractOn, log.find(kRetractOn, first + 1) + 1) != std::string::npos;
        },
        20s))
        << c.host.log();
    c.Shot("tank_retract_again");

    // The keyboard from the focused GOX RETR (ON): Tab and Space press GOX
    // RELF; Shift+Tab goes back to GOX RETR and round to GOX RELF.
    auto times = [&](const std::string& line) {
        const std::string log = c.host.log();
        int n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    };
    const struct {
        const char* tab;
        std::string sent;
        int times;  // its count in the log once sent
    } steps[] = {
        {"Tab", kReliefOn, 1}, {"shift+Tab", kRetractOff, 2}, {"shift+Tab", kReliefOff, 1}};
    for (const auto& step : steps) {
        c.Keys({step.tab, "space"});
        EXPECT_TRUE(WaitForS([&] { return times(step.sent) == step.times; }, 15s))
            << step.tab << " then Space: " << c.host.log();
    }
    c.Shot("tank_keyboard");
}

// Without its labelling file the console program ends through its abort
// path at the pane's first labelled draw: the relays stop while the reason
// stays to be read, and the status console's close box ends it with status 1.
TEST(TankConsoleProgram, MissingLabellingFileEndsTheProgramAndItsRelays) {
    ConsoleRun c("127.0.0.143", 1024, 768);
    ASSERT_NO_FATAL_FAILURE(c.Start(kExtTank));
    const HeldProcess noxel = c.run.Relay("Noxel"), pilvar = c.run.Relay("Pilvar");
    ASSERT_TRUE(noxel.held()) << noxel.why();
    ASSERT_TRUE(pilvar.held()) << pilvar.why();
    std::filesystem::remove(c.run.work.file("Data/ExternalTank/ExternalTankModelLabelingData.dat"));
    c.Display(kExtTank);
    WindowGeometry box, status;
    ASSERT_TRUE(c.WaitShown("ORVEN WARNING", box, 20s)) << c.run.Output();
    ASSERT_TRUE(c.Answer("ORVEN WARNING", 20s));
    ASSERT_TRUE(c.run.WaitForOutput(
        " CANNOT OPEN Data/ExternalTank/ExternalTankModelLabelingData.dat (No such file or "
        "directory)... ABORTING ORVEN\n \n" +
            kPauseNotice,
        30))
        << c.run.Output();
    for (const HeldProcess* relay : {&noxel, &pilvar}) {
        EXPECT_TRUE(relay->waitEnded(10000)) << relay->pid();
    }
    EXPECT_EQ(c.TimesShown("ORVEN WARNING"), 1);
    ASSERT_TRUE(c.run.FindWindow(kStatusTitle, status));
    ASSERT_TRUE(c.run.CloseBox(status));
    EXPECT_EQ(c.run.WaitExit(30), 1) << c.run.Output();
}

}  // namespace

}  // namespace orven::testing
