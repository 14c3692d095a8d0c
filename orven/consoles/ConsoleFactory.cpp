#include "ConsoleFactory.h"

#include "ConsoleWindow.h"
#include "MasterConsole.h"
#include "ProgramWindows.h"
#include "Tamsel.h"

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

// In the main window's order: TORQ 1-3, EXT TANK, WEATHER, BIOSYS, ECLSS,
// MASTER.
const ConsoleRow kConsoles[kSubsystems] = {
    {nullptr, {}},
    {nullptr, {}},
    {nullptr, {}},
    {nullptr, {}},
    {nullptr, {}},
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
