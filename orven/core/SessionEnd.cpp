#include "SessionEnd.h"

#include "CloseBox.h"
#include "InfoWindow.h"
#include "MainWindow.h"
#include "RelayChildren.h"
#include "RelayWatch.h"
#include "Shutdown.h"
#include "Startup.h"

#include "ShmToolsPOSIX.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace orven {

namespace {

// A file the program cannot go on without ends it with status 1, however the
// pause ends: by itself, by its close box or by a stop signal.
constexpr int kEndStatus = 1;
bool g_ending = false;
size_t g_reasonFrom = 0;

[[noreturn]] void EndNow() { AbortOrven(kEndStatus); }

void End_cb(void*) {
    // The session is over: nothing reaches the model while the reason is
    // read, and the relays' ends, which this causes, are no news to name.
    relaywatch::SetStatusSink(nullptr);
    // The consoles read on from copies of the segments, so a console started
    // in the pause finds the files free for its own Noxel.
    tamsel::shm_let_go_of_all();
    StopChildPrograms();
    const size_t lines = SystemStatusConsole::Instance()->Lines().size();
    PauseForReading(lines - g_reasonFrom, EndNow);
    EndNow();
}

}  // namespace

void PauseForReading(size_t reasonLines, void (*close)()) {
    SystemStatusConsole* status = SystemStatusConsole::Instance();
    status->ShowFrom(status->Lines().size() - reasonLines);
    CloseOnCloseBoxOnly(*status->Window(), close);
    Fl_Window* main = MainWindow();
    const bool mainUp = main && main->shown();
    PauseHandlingEvents(kAbortPauseSeconds * 1000, [&] { return mainUp && !main->shown(); });
}

void EndSessionFor(const std::string& reason) {
    SystemStatusConsole* status = SystemStatusConsole::Instance();
    if (!g_ending) g_reasonFrom = status->Lines().size();
    status->AddLine(reason.c_str());
    if (g_ending) return;
    g_ending = true;
    SetStopStatus(kEndStatus);
    for (const std::string& line : {std::string(" "), AbortPauseNotice(), std::string(" ")})
        status->AddLine(line.c_str());
    relaywatch::ToTheFront();
    Fl::add_timeout(0.0, End_cb);
}

void EndSessionForFile(const char* path, const Failure& why) {
    EndSessionFor(std::string(" CANNOT OPEN ") + path + " (" + why.Words() + ")... ABORTING ORVEN");
}

bool SessionEnding() { return g_ending; }

}  // namespace orven
