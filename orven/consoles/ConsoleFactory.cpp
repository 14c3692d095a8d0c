/*
 * Turns a row index of the main window into a console window through kConsoles, a constant table
 * whose rows pair a builder with its matching set-up and thread entry points. CreateConsole runs
 * the builder and then the set-up; StartThreads is a separate call that starts the row's threads
 * on the window; Reopen repeats only the set-up, on a console whose threads have ended. Reopen and
 * StartThreads need the index the window was created with, because set-ups and threads belong to
 * the row's own console class.
 */
#include "ConsoleFactory.h"

#include "ConsoleTable.h"
#include "ConsoleWindow.h"
#include "FileFacts.h"
#include "MasterConsole.h"
#include "SchematicConsole.h"
#include "VideoConsole.h"
#include "Tamsel.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>

#include <string>

namespace orven {

namespace {

using ThreadEntry = void* (*)(void*);

struct ConsoleRow {
    int console;  // its number of data/consoles.tsv
    // Builds the console in the given screen rectangle.
    ConsoleWindow* (*build)(int x, int y, int w, int h);
    // Sets up a built console as Display does: sets its title box and
    // subsystem, shows it and fills its Model Names list.
    void (*setUp)(ConsoleWindow* console);
    // Filled from the front, with unused places null. StartThreads counts up to the first null, so
    // an entry placed after a gap would not be started.
    ThreadEntry threads[kMaxConsoleThreads];
};

// The hold buttons of BioSys and WEATHER: a green label on a dark face,
// where it is readable (on the consoles' light grey it was not).
void LookOfHold(Fl_Button& hold) {
    hold.color(fl_rgb_color(40, 48, 56));
    hold.labelcolor(FL_GREEN);
}

// Sets up a schematic console as Display does: sets its title box and
// subsystem, shows it and fills its Model Names list.
void ShowSchematic(SchematicConsole* c, int subsystem, const char* titleBox) {
    // An FLTK label keeps the pointer and not a copy, so titleBox must stay valid as long as the
    // box shows it.
    c->TitleBox()->label(titleBox);
    c->SetSubsystem(subsystem);
    // HoldButton can give null, so only a console that has the button is recoloured.
    if (Fl_Button* hold = c->HoldButton()) LookOfHold(*hold);
    c->show();
    c->FillModelNames();
}

// These casts are unchecked: they hold only because each row of kConsoles pairs a set-up with the
// builder of the same class.
SchematicConsole* Schematic(ConsoleWindow* c) { return static_cast<SchematicConsole*>(c); }
VideoConsole* Video(ConsoleWindow* c) { return static_cast<VideoConsole*>(c); }

template <int N>
ConsoleWindow* BuildTorq(int x, int y, int w, int h) {
    // Each N has its own static string, made on the first call and kept, so the pointer from c_str
    // outlives this function. For N = 2 it reads "TORQ 2 Subsystem".
    static const std::string title = "TORQ " + std::to_string(N) + " Subsystem";
    return new SchematicConsole(x, y, w, h, kEngineLayout, 0, "Model Output", nullptr, N,
                                title.c_str());
}

template <int N>
void SetUpTorq(ConsoleWindow* c) {
    // Static because the title box goes on pointing at this text after the set-up returns; a plain
    // local would leave it dangling.
    static const std::string box = "TORQ " + std::to_string(N);
    ShowSchematic(Schematic(c), N, box.c_str());
}

ConsoleWindow* BuildBioSys(int x, int y, int w, int h) {
    return new SchematicConsole(x, y, w, h, kBioSysLayout, 3, "Model Output", "LAUNCH HOLD",
                                kBioSysConsole, "OP BIOINSTRUMENTATION SYSTEM");
}

void SetUpBioSys(ConsoleWindow* c) {
    ShowSchematic(Schematic(c), kBioSysConsole, "OP BIOINSTRUMENTATION SYSTEM");
}

ConsoleWindow* BuildEclss(int x, int y, int w, int h) {
    return new SchematicConsole(x, y, w, h, kEngineLayout, 0, "Model Output", nullptr,
                                kEclssConsole, "ECLSS");
}

void SetUpEclss(ConsoleWindow* c) { ShowSchematic(Schematic(c), kEclssConsole, "ECLSS SYSTEM"); }

// The row shared by the TORQ consoles and ECLSS, which differ only in number, builder and set-up
// and run the same three threads.
constexpr ConsoleRow kEngineRow(int console, ConsoleWindow* (*build)(int, int, int, int),
                                void (*setUp)(ConsoleWindow*)) {
    return {console,
            build,
            setUp,
            {SchematicConsole::ModelThread, ConsoleWindow::ClockThread, ConsoleWindow::HintThread}};
}

ConsoleWindow* BuildMaster(int x, int y, int w, int h) {
    return new MasterConsole(x, y, w, h, kMasterLayout, 99, "Model Output", nullptr, "INTEGRATION");
}

// Unlike the other set-ups this one leaves title box, subsystem and Model Names list alone.
void SetUpMaster(ConsoleWindow* c) { c->show(); }

ConsoleWindow* BuildExternalTank(int x, int y, int w, int h) {
    return new VideoConsole(x, y, w, h, kEngineLayout, 5, 1, files::kTankVideo.path, "Model Output",
                            "GOX RETR OFF", "GOX RELF OFF", kExternalTankConsole,
                            "EXTERNAL TANK Subsystem");
}

void SetUpExternalTank(ConsoleWindow* c) {
    c->TitleBox()->label("EXTERNAL TANK");
    Video(c)->SetSubsystem(kExternalTankConsole);
    c->show();
    c->FillModelNames();
}

ConsoleWindow* BuildWeather(int x, int y, int w, int h) {
    return new VideoConsole(x, y, w, h, kWeatherLayout, 2, 0, files::kWeatherVideo.path,
                            "Weather Statements", "LAUNCH HOLD", nullptr, kWeatherConsole,
                            "WEATHER");
}

// The Weather console shows itself when built.
void SetUpWeather(ConsoleWindow* c) {
    c->TitleBox()->label("WEATHER RADAR");
    Video(c)->SetSubsystem(kWeatherConsole);
    LookOfHold(*Video(c)->FirstButton());
    // A new console is already shown here, so the call matters on Reopen, when the window may be
    // hidden.
    if (!c->shown()) c->show();
}

// In the main window's row order (MainWindowRow).
constexpr ConsoleRow kConsoles[kSubsystems] = {
    kEngineRow(kTorq1Console, BuildTorq<kTorq1Console>, SetUpTorq<kTorq1Console>),
    kEngineRow(kTorq2Console, BuildTorq<kTorq2Console>, SetUpTorq<kTorq2Console>),
    kEngineRow(kTorq3Console, BuildTorq<kTorq3Console>, SetUpTorq<kTorq3Console>),
    {kExternalTankConsole,
     BuildExternalTank,
     SetUpExternalTank,
     {VideoConsole::TankThread, ConsoleWindow::ClockThread, ConsoleWindow::HintThread}},
    {kWeatherConsole,
     BuildWeather,
     SetUpWeather,
     {VideoConsole::WeatherThread, ConsoleWindow::ClockThread, ConsoleWindow::HintThread}},
    {kBioSysConsole,
     BuildBioSys,
     SetUpBioSys,
     {SchematicConsole::BioThread, ConsoleWindow::ClockThread, SchematicConsole::EcgThread1,
      SchematicConsole::EcgThread2}},
    kEngineRow(kEclssConsole, BuildEclss, SetUpEclss),
    {kMasterLccConsole,
     BuildMaster,
     SetUpMaster,
     {MasterConsole::LccMonitorEntry, MasterConsole::EngineTabThread, ConsoleWindow::ClockThread}},
};

// Rows are picked by position and not by their console number, so a row out of order would open
// another subsystem's console; here it stops the build instead.
static_assert(
    FollowsTheConsolesTable(kConsoles, &ConsoleRow::console),
    "data/consoles.tsv: the consoles' builders (kConsoles) take the table's consoles in its order");

const ConsoleRow* RowOf(int index) {
    return index >= 0 && index < kSubsystems ? &kConsoles[index] : nullptr;
}

}  // namespace

// Gives null for an index outside the table. The window returned is already set up and shown, but
// its threads do not run until StartThreads is called.
Fl_Window* OrvenConsoleFactory::CreateConsole(int index, int x, int y, int w, int h) {
    const ConsoleRow* row = RowOf(index);
    if (!row) return nullptr;
    ConsoleWindow* console = row->build(x, y, w, h);
    row->setUp(console);
    return console;
}

// False means nothing was changed: the index is outside the table, the window is null or no
// ConsoleWindow, or some of its threads have not ended and could still be using it. On success
// StartAsNew comes before the set-up, and the caller still has to start the threads again.
bool OrvenConsoleFactory::Reopen(int index, Fl_Window* window) {
    const ConsoleRow* row = RowOf(index);
    auto* console = dynamic_cast<ConsoleWindow*>(window);
    if (!row || !console || !console->ThreadsEnded()) return false;
    console->StartAsNew();
    // The opening box a new External Tank console shows.
    if (index == kExternalTankRow) VideoConsole::WarnOfTank();
    row->setUp(console);
    return true;
}

// The caller's handles array needs room for kMaxConsoleThreads entries; the result says how many
// of them, from the front, are filled.
int OrvenConsoleFactory::StartThreads(int index, Fl_Window* window, pthread_t* handles) {
    const ConsoleRow* row = RowOf(index);
    auto* console = dynamic_cast<ConsoleWindow*>(window);
    if (!row || !console) return 0;
    int wanted = 0;
    while (wanted < kMaxConsoleThreads && row->threads[wanted]) ++wanted;
    // Announced before any thread exists, so that a thread which ends at once is already counted
    // among those expected.
    console->ExpectThreads(wanted);
    int started = 0;
    for (int i = 0; i < wanted; ++i) {
        // Indexing by started lets the next thread reuse the place of one that failed, so the
        // handles have no gaps. If the second of four fails, the handles hold the first, third and
        // fourth, and the correction below is 3 - 4 = -1.
        if (tamsel::pthread_create(&handles[started], nullptr, row->threads[i], console) == 0)
            ++started;
    }
    // A thread that could not start is not waited for.
    console->ExpectThreads(started - wanted);
    return started;
}

// Null when the window is null or is not a ConsoleWindow; that it is the weather console is left
// to the caller.
Fl_Browser* OrvenConsoleFactory::HintStatementList(Fl_Window* weatherConsole) {
    auto* console = dynamic_cast<ConsoleWindow*>(weatherConsole);
    return console ? console->TraceBrowser() : nullptr;
}

}  // namespace orven
