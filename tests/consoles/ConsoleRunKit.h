// A console program with its real relays against its own emulated model
// host under Xvfb, for the consoles' end-to-end tests: start-up, Model
// Connect and Display of one subsystem row of the main window, clicks and
// keys at design points, screenshots and their pixels.
#pragma once

#include "ModelHostProcess.h"
#include "OrvenRun.h"
#include "ScreenPixels.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace consoletest {

using orven::testing::Pixel;
using orven::testing::RegionColours;
using orven::testing::RegionHas;
using orven::testing::RegionRgb;
using orven::testing::Rgb;

bool WaitForS(const std::function<bool()>& done, std::chrono::milliseconds limit);

// The frame number a sample video shows in a pane at (x, y, w, h) of the
// screen, drawn centred at the largest zoom that fits (as the panes and the
// hint pane draw it); -1 when none shows.
int ShownFrameNumber(const std::string& png, int x, int y, int w, int h, int videoW, int videoH,
                     int scale);

// The main window's rows: the y of a subsystem's Model Connect and Display
// buttons in the design.
constexpr int kTankRow = 616, kWeatherRow = 646;

class ConsoleRun {
  public:
    ConsoleRun(const char* address, int w, int h);

    // Starts the program and the relays and presses the row's Model Connect.
    void Start(int row);
    // Presses the row's Display.
    void PressDisplay(int row);
    bool WaitWindow(const std::string& title, WindowGeometry& g, std::chrono::seconds limit);

    int X(int design) const { return static_cast<int>(sx_ * design); }
    int Y(int design) const { return static_cast<int>(sy_ * design); }
    void ClickMain(int x, int y) { run.Click(main.x + X(x), main.y + Y(y)); }
    // Screen points of a design point of the console.
    int ConsoleX(int x) const { return console.x + X(x); }
    int ConsoleY(int y) const { return console.y + Y(y); }
    void ClickConsole(int x, int y) { run.Click(ConsoleX(x), ConsoleY(y)); }
    void Mouse(int x, int y, const std::vector<std::string>& then);
    void Keys(std::vector<std::string> keys);
    void Xdo(std::vector<std::string> args);
    std::string Shot(const std::string& name);
    bool WaitLog(const std::string& text, std::chrono::seconds limit) {
        return host.waitForLog(text, static_cast<int>(limit.count() * 1000));
    }
    std::string Control(const std::string& command) { return host.control(command); }

    orven::testing::AddressLock lock;
    orven::testing::ModelHostProcess host;
    OrvenRun run;
    WindowGeometry main, console;

  private:
    float sx_, sy_;
    std::string address_;
};

}  // namespace consoletest
