#include "RelayWatch.h"

#include "ModelVariablesDataBase.h"
#include "Shutdown.h"
#include "StatusSink.h"
#include "Tamsel.h"

#include <string>
#include <vector>

namespace relaywatch {
namespace {

constexpr const char* kNothingLive = "... VALUES AND COMMANDS ARE NO LONGER LIVE: RESTART ORVEN";

struct Watched {
    const char* what;
    const char* tail;
    int slot;  // the relay's child slot; -1 for the model server
    bool gone = false;
};

Watched g_noxel{"NOXEL HAS ENDED", kNothingLive, 0};
// The values still come; commands are refused all the same, the trainer has
// to be restarted.
Watched g_pilvar{"PILVAR HAS ENDED", "... COMMANDS CAN NO LONGER BE SENT: RESTART ORVEN", 1};
Watched g_server{"THE MODEL SERVER HAS STOPPED (LINK TO THE MODEL HOST LOST)", kNothingLive, -1};
// The ready flag counts only once it has been seen raised: Model Connect
// maps the tracker before the server has finished registering.
bool g_serverWasReady = false;
const char* g_first = nullptr;
StatusSink* g_sink = nullptr;

void Note(Watched& w, bool gone) {
    if (!gone || w.gone) return;
    w.gone = true;
    if (!g_first) g_first = w.what;
    std::string line = std::string(" ") + w.what + w.tail;
    if (g_sink) g_sink->AddLine(line.c_str());
    // A relay named gone is collected, and its own last lines say why.
    std::vector<std::string> how;
    if (w.slot >= 0 && CollectEndedChild(w.slot, how) && g_sink)
        for (const std::string& l : how) g_sink->AddLine(l.c_str());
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
    Note(g_noxel, ChildEnded(0));
    Note(g_pilvar, ChildEnded(1));
    return g_first;
}

void SetStatusSink(StatusSink* sink) { g_sink = sink; }

}  // namespace relaywatch
