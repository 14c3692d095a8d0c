// Entry of the console program ORVEN: the status console, the speech
// library, the start-up sequence on a one-second timeout, then the main
// loop until the main window is closed, and the relays stopped. SIGTERM,
// SIGINT and SIGHUP (its terminal closed) end it the same way whatever box
// is open, unless started ignored; a lost display stops the relays too.
//
// The core knows no console and no video player: they are installed here,
// before start-up builds the main window.
#include "ConsoleFactory.h"
#include "DirectoryClaim.h"
#include "HintVideo.h"
#include "InfoWindow.h"
#include "MainInterface.h"
#include "MemoryReport.h"
#include "RelayChildren.h"
#include "RelayWatch.h"
#include "ScreenScale.h"
#include "SessionEnd.h"
#include "Shutdown.h"
#include "Speech.h"
#include "Startup.h"
#include "Tamsel.h"

#include <FL/Fl.H>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace orven {

namespace {

class ProgramHost : public StartupHost {
  public:
    void AddLine(const char* text) override { SystemStatusConsole::Instance()->AddLine(text); }
    bool ClaimDirectory(StatusSink& status) override { return ClaimWorkingDirectory(status); }
    bool StartChild(const char* name, int slot, std::string& why) override {
        return StartChildProgram(name, slot, &why);
    }
    bool RelayEnded(int slot, std::vector<std::string>& how) override {
        return CollectEndedChild(slot, how);
    }
    void RemoveFile(const char* path) override { unlink(path); }
    bool ReadStateFile(const char* path, std::string& text) override {
        struct stat file {};
        if (!ReadStateFileHead(path, text, &file)) return false;
        // What its relay made: the session's end removes it.
        KeepForTheSessionsEnd(path, file);
        return true;
    }
    void BuildMainWindow() override {
        ScreenScale* scale = ScreenScale::Instance();
        auto* w = new MainInterface(ScaleBy(scale->ScaleX(), 218), ScaleBy(scale->ScaleY(), 785));
        w->position(25, 110);
        w->end();
        w->show();
    }
    void Finish() override;
    void Abort(AbortWay way, size_t reasonLines) override {
        // The relays go before the pause, and with them this console's hold
        // on the directory.
        StopChildPrograms();
        // Let the operator see the lines before the program goes.
        Fl::flush();
        // The status console's close box ends the pause as a stop signal
        // ends the program.
        if (way == AbortWay::Pause) PauseForReading(reasonLines, EndAsStopped);
        if (way == AbortWay::ReadChar) {
            PauseOrStop(-1, STDIN_FILENO);
            std::getchar();
        }
        AbortOrven(0);
    }
    bool done = false;
};

ProgramHost g_host;
StartupSequence g_startup(g_host);
OrvenConsoleFactory g_consoles;

// One second a start-up step; tests may shorten the steps that poll nothing.
double StepPauseSeconds() {
    static const double pause = [] {
        const char* ms = std::getenv(STARTUP_STEP_PAUSE_ENV);
        const int v = ms ? std::atoi(ms) : 0;
        return v > 0 && v < 1000 ? v / 1000.0 : 1.0;
    }();
    return pause;
}

double NextStartupTick() { return g_startup.NextPolls() ? 1.0 : StepPauseSeconds(); }

void Startup_cb(void*) {
    if (g_startup.Tick()) Fl::repeat_timeout(NextStartupTick(), Startup_cb);
}

// Twice a second after start-up: a relay or the model link gone is named
// on the status console.
constexpr double kWatchSeconds = 0.5;

void Watch_cb(void*) {
    relaywatch::Check();
    Fl::repeat_timeout(kWatchSeconds, Watch_cb);
}

void ProgramHost::Finish() {
    Fl::remove_timeout(Startup_cb);
    done = true;
    relaywatch::SetStatusSink(SystemStatusConsole::Instance());
    ModelVariablesDataBase::Instance()->SetLiveCheck(relaywatch::Check);
    Fl::add_timeout(kWatchSeconds, Watch_cb);
}

// A stop signal closes the main window the way the operator would: its
// shut-down lines come first.
void SayStop() {
    if (MainInterface* main = MainInterface::Current()) main->hide();
}

// The toolkit ends here when the display is lost: nothing can be shown any
// more, so the lines go to standard output only, and the relays stop.
[[noreturn]] void OnToolkitFatal(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    for (const char* line : kShutdownLines) std::printf("%s\n", line);
    std::fflush(stdout);
    AbortOrven(1);
}

}  // namespace

}  // namespace orven

int main(int, char**) {
    using namespace orven;
    // Mesa's software renderer gives the GL windows a rasteriser thread a
    // core, and each context keeps frames in flight for them. For windows
    // this small, drawing in the calling thread costs less processor time
    // and some 60 MB less memory, with the same pixels. A value set outside
    // is kept.
    setenv("LP_NUM_THREADS", "0", 0);
    tamsel::SetQuiet(true);
    // What the main window builds and opens (before start-up builds it).
    MainInterface::SetConsoleFactory(&g_consoles);
    InstallHintVideo();
    SystemStatusConsole* status = SystemStatusConsole::Instance();
    Fl::visual(FL_DOUBLE | FL_INDEX);
    speech::Init();
    // Taken once, before the first window: worker threads of the consoles
    // hand their changes to this thread through Fl::awake.
    Fl::lock();
    Fl::fatal = OnToolkitFatal;
    CatchStopSignals(SayStop);
    memreport::InstallIfAsked();

    bool first = true;
    for (;;) {
        if (first) {
            status->Show();
            Fl::add_timeout(NextStartupTick(), Startup_cb);
            first = false;
        }
        if (g_host.done && CheckConsoleWindows() == 1) break;
        Fl::wait();
    }
    StopChildPrograms();
    return 0;
}
