#include "ConsoleFactory.h"

#include "ConsoleWindow.h"
#include "MasterConsole.h"
#include "ProgramWindows.h"
#include "VideoConsole.h"
#include "Tamsel.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

namespace {

using ThreadEntry = void* (*)(void*);

struct ConsoleRow {
    // Builds, sets up and shows the console in the given screen rectangle.
    Fl_Window* (*make)(int x, int y, int w, int h);
    ThreadEntry threads[kMaxConsoleThreads];
};

Fl_Window* MakeMaster(int x, int y, int w, int h) {
    auto* c =
        new MasterConsole(x, y, w, h, kMasterLayout, 99, "Model Output", nullptr, "INTEGRATION");
    c->show();
    return c;
}

Fl_Window* MakeExternalTank(int x, int y, int w, int h) {
    auto* c = new VideoConsole(x, y, w, h, kEngineLayout, 5, 1,
                               "Data/ExternalTank/ET_DRAINING_1040x749_composite.avi",
                               "Model Output", "GOX RETR OFF", "GOX RELF OFF",
                               VideoConsole::kTankSubsystem, "EXTERNAL TANK Subsystem");
    c->TitleBox()->label("EXTERNAL TANK");
    c->SetSubsystem(VideoConsole::kTankSubsystem);
    c->show();
    c->FillModelNames();
    return c;
}

Fl_Window* MakeWeather(int x, int y, int w, int h) {
    auto* c = new VideoConsole(x, y, w, h, kWeatherLayout, 2, 0,
                               "Data/Weather/MultiScreen560x400Cinepak.avi", "Weather Statements",
                               "LAUNCH HOLD", nullptr, VideoConsole::kWeatherSubsystem, "WEATHER");
    c->TitleBox()->label("WEATHER RADAR");
    c->SetSubsystem(VideoConsole::kWeatherSubsystem);
    c->FirstButton()->color(fl_rgb_color(145, 159, 170));
    c->FirstButton()->labelcolor(FL_GREEN);
    return c;
}

// In the main window's order: TORQ 1-3, EXT TANK, WEATHER, BIOSYS, ECLSS,
// MASTER.
const ConsoleRow kConsoles[kSubsystems] = {
    {nullptr, {}},
    {nullptr, {}},
    {nullptr, {}},
    {MakeExternalTank,
     {VideoConsole::TankThread, ConsoleWindow::ClockThread, ConsoleWindow::HintThread}},
    {MakeWeather,
     {VideoConsole::WeatherThread, ConsoleWindow::ClockThread, ConsoleWindow::HintThread}},
    {nullptr, {}},
    {nullptr, {}},
    {MakeMaster,
     {MasterConsole::LccMonitorEntry, MasterConsole::EngineTabThread, ConsoleWindow::ClockThread}},
};

}  // namespace

Fl_Window* OrvenConsoleFactory::CreateConsole(int index, int x, int y, int w, int h) {
    if (index < 0 || index >= kSubsystems || !kConsoles[index].make) return nullptr;
    Fl_Window* console = kConsoles[index].make(x, y, w, h);
    // The main window drops a closed console when Display opens a new one.
    KeepForProgram(console);
    return console;
}

int OrvenConsoleFactory::StartThreads(int index, Fl_Window* console, pthread_t* handles) {
    if (index < 0 || index >= kSubsystems) return 0;
    int started = 0;
    for (ThreadEntry entry : kConsoles[index].threads) {
        if (!entry) break;
        if (tamsel::pthread_create(&handles[started], nullptr, entry, console) == 0) ++started;
    }
    return started;
}

Fl_Browser* OrvenConsoleFactory::HintStatementList(Fl_Window* weatherConsole) {
    auto* console = dynamic_cast<ConsoleWindow*>(weatherConsole);
    return console ? console->TraceBrowser() : nullptr;
}
