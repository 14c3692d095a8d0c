// Entry of the console program ORVEN: the status console, the speech
// library, the start-up sequence on a one-second timeout, then the main
// loop until the main window is closed, and the relays stopped.
//
// The core knows no console and no video player: they are installed here,
// before start-up builds the main window.
#include "ConsoleFactory.h"
#include "HintVideo.h"
#include "InfoWindow.h"
#include "MainInterface.h"
#include "ScreenScale.h"
#include "Shutdown.h"
#include "Speech.h"
#include "Startup.h"
#include "Tamsel.h"

#include <FL/Fl.H>

#include <chrono>
#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

class ProgramHost : public StartupHost {
  public:
    void AddLine(const char* text) override { SystemStatusConsole::Instance()->AddLine(text); }
    bool StartChild(const char* name, int slot) override { return StartChildProgram(name, slot); }
    void RemoveFile(const char* path) override { unlink(path); }
    bool ReadStateFile(const char* path, std::string& text) override {
        FILE* f = std::fopen(path, "r");
        if (!f) return false;
        char buf[10] = {};
        if (!std::fgets(buf, sizeof buf, f)) buf[0] = '\0';
        std::fclose(f);
        text = buf;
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
    void Abort(AbortWay way) override {
        // Let the operator see the lines before the program goes.
        Fl::flush();
        if (way == AbortWay::Pause) std::this_thread::sleep_for(std::chrono::seconds(50));
        if (way == AbortWay::ReadChar) std::getchar();
        AbortOrven(0);
    }
    bool done = false;
};

ProgramHost g_host;
StartupSequence g_startup(g_host);
OrvenConsoleFactory g_consoles;

void Startup_cb(void*) {
    if (g_startup.Tick()) Fl::repeat_timeout(1.0, Startup_cb);
}

void ProgramHost::Finish() {
    Fl::remove_timeout(Startup_cb);
    done = true;
}

}  // namespace

int main(int, char**) {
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

    bool first = true;
    for (;;) {
        if (first) {
            status->Window()->show();
            Fl::add_timeout(1.0, Startup_cb);
            first = false;
        }
        if (g_host.done && CheckConsoleWindows() == 1) break;
        Fl::wait();
    }
    StopChildPrograms();
    return 0;
}
