#include "ConsoleFactory.h"

#include "ConsoleWindow.h"
#include "MasterConsole.h"
#include "ProgramWindows.h"
#include "SchematicConsole.h"
#include "VideoConsole.h"
#include "Tamsel.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

#include <string>

namespace {

using ThreadEntry = void* (*)(void*);

struct ConsoleRow {
    // Builds, sets up and shows the console in the given screen rectangle.
    Fl_Window* (*make)(int x, int y, int w, int h);
    ThreadEntry threads[kMaxConsoleThreads];
};

// A schematic console as Display sets it up: title box, subsystem, shown,
// its Model Names list filled.
SchematicConsole* ShowSchematic(SchematicConsole* c, int subsystem, const char* titleBox) {
    c->TitleBox()->label(titleBox);
    c->SetSubsystem(subsystem);
    if (Fl_Button* hold = c->HoldButton()) {
        hold->color(fl_rgb_color(145, 159, 170));
        hold->labelcolor(FL_GREEN);
    }
    c->show();
    c->FillModelNames();
    return c;
}

template <int N>
Fl_Window* MakeTorq(int x, int y, int w, int h) {
    static const std::string title = "TORQ " + std::to_string(N) + " Subsystem";
    static const std::string box = "TORQ " + std::to_string(N);
    return ShowSchematic(new SchematicConsole(x, y, w, h, kEngineLayout, 0, "Model Output", nullptr,
                                              N, title.c_str()),
                         N, box.c_str());
}

Fl_Window* MakeBioSys(int x, int y, int w, int h) {
    return ShowSchematic(new SchematicConsole(x, y, w, h, kBioSysLayout, 3, "Model Output",
                                              "LAUNCH HOLD", 6, "OP BIOINSTRUMENTATION SYSTEM"),
                         6, "OP BIOINSTRUMENTATION SYSTEM");
}

Fl_Window* MakeEclss(int x, int y, int w, int h) {
    return ShowSchematic(
        new SchematicConsole(x, y, w, h, kEngineLayout, 0, "Model Output", nullptr, 7, "ECLSS"), 7,
        "ECLSS SYSTEM");
}

constexpr ConsoleRow kEngineRow(Fl_Window* (*make)(int, int, int, int)) {
    return {make,
            {SchematicConsole::ModelThread, ConsoleWindow::ClockThread, ConsoleWindow::HintThread}};
}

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
    kEngineRow(MakeTorq<1>),
    kEngineRow(MakeTorq<2>),
    kEngineRow(MakeTorq<3>),
    {MakeExternalTank,
     {VideoConsole::TankThread, ConsoleWindow::ClockThread, ConsoleWindow::HintThread}},
    {MakeWeather,
     {VideoConsole::WeatherThread, ConsoleWindow::ClockThread, ConsoleWindow::HintThread}},
    {MakeBioSys,
     {SchematicConsole::BioThread, ConsoleWindow::ClockThread, SchematicConsole::EcgThread1,
      SchematicConsole::EcgThread2}},
    kEngineRow(MakeEclss),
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
