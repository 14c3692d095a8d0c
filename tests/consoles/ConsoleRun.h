// A console program with the real relays against its own emulated model
// host, under its own X server, past its start-up: clicks, keys and
// screenshots in design pixels of the main window and of a console.
#pragma once

#include "ModelHostProcess.h"
#include "OrvenRun.h"

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

bool WaitForS(const std::function<bool()>& done, std::chrono::milliseconds limit);

struct Rgb {
    int r = -1, g = -1, b = -1;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Rgb& c);

// The pixel of a screenshot; whether a colour ("#RRGGBB") is in a region;
// the region's colour histogram.
Rgb Pixel(const std::string& png, int x, int y);
bool RegionHas(const std::string& png, int x, int y, int w, int h, const std::string& hex);
std::string RegionColours(const std::string& png, int x, int y, int w, int h);
// The region as grey levels, row by row (w x h bytes; empty on failure).
std::string GreyRegion(const std::string& png, int x, int y, int w, int h);
// Threads of a process.
int Threads(pid_t pid);

// The main window's rows: Model Connect at x 30, Display at x 187.
enum MainRow { kTorq1, kTorq2, kTorq3, kExtTank, kWeather, kBioSys, kEclss, kMaster };

class ConsoleRun {
  public:
    ConsoleRun(const char* address, int w, int h, std::vector<std::string> env = {});

    // Starts the program and waits for its start-up; a first Model Connect
    // of `row` connects the data base.
    void Start(MainRow row);

    int X(int design) const;
    int Y(int design) const;
    void ClickMain(int x, int y);
    void ModelConnect(MainRow row);
    void Display(MainRow row);
    // Model Connect and Display of a row, and the console's window found by
    // its title.
    bool Open(MainRow row, const std::string& title, WindowGeometry& g);
    void Click(const WindowGeometry& g, int x, int y, int button = 1);
    void Keys(std::vector<std::string> keys);
    void Xdo(std::vector<std::string> args);
    // A key with the pointer over a point of the window (which then has the
    // focus).
    void KeyAt(const WindowGeometry& g, int x, int y, const std::string& key);
    // Gives the keyboard to a schematic console (a click on its Model
    // Names list).
    void Focus(const WindowGeometry& g);
    // Top-level windows of that title.
    int CountWindows(const std::string& title) const;
    std::string Shot(const std::string& name);
    bool WaitPixel(const WindowGeometry& g, int x, int y, const Rgb& want,
                   std::chrono::seconds limit, Rgb* seen);
    int SpeechLines(const std::string& line) const;
    std::string Speech() const;
    // Closes the main window and waits for the program's end.
    int Quit();

    orven::testing::AddressLock lock_;
    orven::testing::ModelHostProcess host_;
    OrvenRun run_;
    float sx_, sy_;
    std::string address_;
    std::string speechLog_;
    WindowGeometry main_;
};
