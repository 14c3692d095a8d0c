// Pilvar's start-up: the model host, the first running model, the command
// link to its terminal, the tracker that Noxel created, and the state file.
#include "Pilvar.h"

#include "SessionMark.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace orven::pilvar {

using tamsel::Message;
using tamsel::masterdebugflag;
using tamsel::RelayEnd;

char hbserver[MODEL_HOST_TOKEN_MAX + 1];
int hbport = HUBRIN_PORT;
int hbsd = -1;
ModelTableEntry curmodel;
int count;
int vantorportnum;
int VNTRPortK = -1;
ShmTrackerEntry* shm_t;

namespace {

// A fatal start-up step: the console started us with standard input from
// /dev/null, so this read returns at once there.
[[noreturn]] void ReadLineAndEnd(RelayEnd end) {
    char line[80];
    if (std::fgets(line, sizeof line, stdin) == nullptr) line[0] = '\0';
    std::exit(tamsel::EndStatus(end));
}

// The tracker's name, "/_" host "_" port "_0_" suffix and its end, is
// built for every host token: none is too long for it.
static_assert(HUBRIN_PORT < 10000);
static_assert(6 + MODEL_HOST_TOKEN_MAX + 4 + 1 + std::char_traits<char>::length(TRACKER_SEGMENT) <=
              kShmNameMax);

}  // namespace

int main_t3(int, char**) {
    // Beside a console that did not start it, Pilvar would send commands to
    // that session's model and rewrite its state file.
    if (const std::string why = process::WhyNotARelayHere("Pilvar", CONSOLE_MARK_FILE);
        !why.empty()) {
        tamsel::SayEnd<RelayEnd::kNotThisConsolesRelay>(why);
        std::exit(tamsel::EndStatus(RelayEnd::kNotThisConsolesRelay));
    }
    tamsel::DEBUG = 0;
    curmodel.ShmID = -1;
    choosehubrin();
    hbsd = ConnectToHubrin(hbserver, hbport, HUBRIN_CLIENT_TAMSEL);
    choosemodel();
    InitCmdr();
    EnableStream();
}

int choosehubrin() {
    tamsel::socket_close(hbsd);
    std::optional<orven::Failure> why;
    if (const std::optional<HostTokenEnd> end = ModelHostTokenEnd(
            ReadModelHostToken(hbserver, sizeof hbserver, MODEL_SERVER_ADDRESS_FILE, &why), why)) {
        if (masterdebugflag) {
            Message("%s", end->line.c_str());
            SleepSeconds(4);
        }
        std::exit(tamsel::EndStatus(end->end));
    }
    if (masterdebugflag) Message("Model Server address = %s\n", hbserver);
    hbport = HUBRIN_PORT;
    hbsd = ConnectToHubrin(hbserver, HUBRIN_PORT, HUBRIN_CLIENT_TAMSEL);
    return hbsd;
}

int choosemodel() {
    tamsel::socket_close(hbsd);
    hbsd = GetFirstRunningModel(hbserver, hbport, &curmodel, &count, masterdebugflag != 0);
    if (hbsd == -1) return -1;
    if (count == 0 && masterdebugflag)
        Message("No models running on %s port %d\n", hbserver, hbport);
    return count;
}

int InitCmdr() {
    vantorportnum = curmodel.VantorPort;
    if (masterdebugflag) Message("\n\nVanTor TCP/IP Port address is: %d\n\n", vantorportnum);
    VNTRPortK = OpenVantorPort(hbserver, vantorportnum);
    if (VNTRPortK == -1) {
        tamsel::SayEnd<RelayEnd::kVantorLinkFailed>();
        ReadLineAndEnd(RelayEnd::kVantorLinkFailed);
    }
    if (masterdebugflag) Message("Vantor Port found -- %d\n", VNTRPortK);

    char name[kShmNameMax];
    (void)ShmFileGen(name, sizeof name, hbserver, HUBRIN_PORT, 0, TRACKER_SEGMENT);
    if (masterdebugflag)
        Message("Generated tracker shm filename [partial name] = %s_%d_%d\n", hbserver, HUBRIN_PORT,
                0);

    // The existing tracker only: Pilvar never creates it. A file too short
    // to hold a tracker is no tracker.
    shm_t = static_cast<ShmTrackerEntry*>(ShmAttachP(name, tamsel::LIB_O_RDWR, 0));
    if (shm_t != nullptr) {
        const shm_attached* view = GetShmFromList(shm_t);
        if (view == nullptr || view->size < int(sizeof(ShmTrackerEntry))) {
            ShmDetachP(shm_t);
            shm_t = nullptr;
            errno = EINVAL;
        }
    }
    if (shm_t == nullptr) {
        tamsel::SayEnd<RelayEnd::kTrackerMissing>(std::strerror(errno));
        ReadLineAndEnd(RelayEnd::kTrackerMissing);
    }

    using tamsel::SharedStore;
    SharedStore(shm_t->ResponseFifoIn, 0u);
    for (uint32_t& out : shm_t->ResponseFifoOut) SharedStore(out, 0u);
    SharedStore(shm_t->ToModelFifoOut, 0u);
    SharedStore(shm_t->ToModelFifoIn, 0u);
    if (masterdebugflag) {
        Message("\nConnected to Shared Memory Command and Response FIFOs. Counters initialized\n");
        Message("total model names = %d\n", tamsel::SharedLoad(shm_t->tot_model_names));
    }

    // The name directory must be there; its name is copied out first, since
    // an attach marks the name buffer it is given.
    char rit[kSegmentNameSize];
    std::memcpy(rit, shm_t->RealIndexTable, sizeof rit);
    rit[sizeof rit - 1] = '\0';
    void* dir = ShmAttachP(rit, 0, 0);
    if (dir == nullptr) {
        Message("SendCommandDirectToVantor: unable to attach RealIndexTable\n\n");
        SleepSeconds(5);
        return -1;
    }
    ShmDetachP(dir);

    WriteRelayState(PILVAR_STATE_FILE, PILVAR_STATE_TOKEN);
    return 0;
}

}  // namespace orven::pilvar
