#include "RelayWatch.h"

#include "InfoWindow.h"
#include "MainWindow.h"
#include "ModelVariablesDataBase.h"
#include "RelayChildren.h"
#include "RelayNames.h"
#include "StatusSink.h"
#include "Tamsel.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orven::relaywatch {
namespace {

constexpr const char* kNothingLive = "... VALUES AND COMMANDS ARE NO LONGER LIVE: RESTART ORVEN";

struct Watched {
    const char* what;
    const char* tail;
    int slot;  // the relay's child slot; -1 for the model server
    bool gone = false;
};

Watched g_noxel{"NOXEL HAS ENDED", kNothingLive, kNoxelSlot};
// Values still come through Noxel, but commands are refused: the trainer
// has to be restarted.
Watched g_pilvar{"PILVAR HAS ENDED", "... COMMANDS CAN NO LONGER BE SENT: RESTART ORVEN",
                 kPilvarSlot};
Watched g_server{"THE MODEL SERVER HAS STOPPED (LINK TO THE MODEL HOST LOST)", kNothingLive, -1};
// The ready flag counts only once it has been seen raised: Model Connect
// maps the tracker before the server has finished registering.
bool g_serverWasReady = false;
const Watched* g_first = nullptr;
StatusSink* g_sink = nullptr;

void Add(const std::string& line) {
    if (g_sink) g_sink->AddLine(line.c_str());
}

std::string LossLine(const Watched& w) { return std::string(" ") + w.what + w.tail; }

void Note(Watched& w, bool gone) {
    if (!gone || w.gone) return;
    w.gone = true;
    // A relay named gone is collected, and its own last lines say why.
    std::vector<std::string> how;
    if (w.slot >= 0 && CollectEndedChild(w.slot, how))
        for (const std::string& l : how) Add(l);
    // The conclusion is the last row: the loss line, and after a later loss
    // the first one again, which named the cause.
    Add(LossLine(w));
    if (!g_first)
        g_first = &w;
    else
        Add(LossLine(*g_first));
    ToTheFront();
}

// Where the program was started, to name it once it is gone.
const std::string g_directory = [] {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) ? std::string(path) : std::string(".");
}();
bool g_directoryGone = false;
// The error of the last look that failed for another reason; 0 after one
// that succeeded.
int g_directoryError = 0;

// How a look at the working directory ends: 0 when it is there, -1 when it
// has been removed, else the errno of a look that failed otherwise (the
// directory may well be there, and the next look may succeed).
int LookAtDirectory() {
    // A removed directory has no links left, though it is still current; on
    // NFS its look fails with a stale handle, and no file of it can be read.
    struct stat st;
    if (stat(".", &st) == 0) return st.st_nlink == 0 ? -1 : 0;
    return errno == ENOENT || errno == ESTALE ? -1 : errno;
}

// The working directory removed takes the data, segment and lock files
// with it: no file can be read again, though what is mapped stays live.
// The trainee is told, and ends the session. A look that fails otherwise
// is named once for as long as it keeps failing so.
void NoteDirectory() {
    if (g_directoryGone) return;
    const int look = LookAtDirectory();
    if (look > 0 && look != g_directoryError)
        Add(" THE WORKING DIRECTORY " + g_directory + " CANNOT BE LOOKED AT (" +
            std::strerror(look) + ")");
    g_directoryError = look > 0 ? look : 0;
    if (look >= 0) return;
    g_directoryGone = true;
    Add(" THE WORKING DIRECTORY " + g_directory +
        " HAS BEEN REMOVED... ITS FILES ARE GONE: RESTART ORVEN");
    ToTheFront();
}

}  // namespace

const char* Check() {
    // A lost model link ends Noxel a few seconds later: when one look finds
    // both, the cause comes first.
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    if (ShmTrackerEntry* t = db ? db->Tracker() : nullptr) {
        const bool ready = tamsel::SharedLoad(t->ServerReady) != 0;
        if (ready) g_serverWasReady = true;
        Note(g_server, g_serverWasReady && !ready);
    }
    Note(g_noxel, ChildEnded(kNoxelSlot));
    Note(g_pilvar, ChildEnded(kPilvarSlot));
    NoteDirectory();
    return g_first ? g_first->what : nullptr;
}

void SetStatusSink(StatusSink* sink) { g_sink = sink; }

// The trainee sees a loss at once, over the consoles.
void ToTheFront() {
    if (InfoWindow* status = SystemStatusConsole::Instance()->Window(); status->shown())
        status->show();
    if (Fl_Window* main = MainWindow(); main && main->shown()) main->show();
    // A box waiting for the operator stays over them: under them it would
    // hold the program unseen.
    if (Fl_Window* box = Fl::modal(); box && box->shown()) box->show();
}

bool WorkingDirectoryGone() { return LookAtDirectory() < 0; }

}  // namespace orven::relaywatch
