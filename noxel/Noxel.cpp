// Noxel's start-up: the model host, the master connections, the first
// running model and the removal of segment files left by an earlier run.
#include "Noxel.h"

#include "FileFacts.h"
#include "SessionMark.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace orven::noxel {

using tamsel::Message;
using tamsel::masterdebugflag;

namespace {

using tamsel::RelayEnd;

// The lines of an end, 4 s to read them, and the end's status.
[[noreturn]] void EndAfter(const std::string& lines, RelayEnd end) {
    Message("%s", lines.c_str());
    SleepSeconds(4);
    std::exit(tamsel::EndStatus(end));
}

// Cuts a text into a buffer of n bytes.
void CopyCut(char* to, size_t n, const char* from) {
    std::strncpy(to, from, n - 1);
    to[n - 1] = '\0';
}

}  // namespace

void StartMainBody(RunState& s) {
    tamsel::DEBUG = 0;
    // The local host name serves until the address file names the model host.
    if (gethostname(s.curhost, sizeof s.curhost) != 0) s.curhost[0] = '\0';
    s.curhost[sizeof s.curhost - 1] = '\0';
    char user[USER_NAME_SIZE] = "";
    CopyCut(s.curuser, sizeof s.curuser, GetEffectiveUserName(user));
    CopyCut(s.hbserver, sizeof s.hbserver, s.curhost);
    if (const char* sim_port = std::getenv("SIM_PORT")) s.hbport = std::atoi(sim_port);
    s.curmodel.ShmID = -1;
    CopyCut(s.namesfile, sizeof s.namesfile, files::kNames.path);
}

void main_t3(int, char**) {
    // Beside a console that did not start it, Noxel would take that
    // session's model and remove its segment files.
    if (const std::string why = process::WhyNotARelayHere("Noxel", CONSOLE_MARK_FILE); !why.empty())
        EndAfter(tamsel::EndLine<RelayEnd::kNotThisConsolesRelay>(why),
                 RelayEnd::kNotThisConsolesRelay);
    // On the heap: the tracker copy is too large for the stack.
    const auto state = std::make_unique<RunState>();
    RunState& s = *state;
    StartMainBody(s);
    s.hbsd = ConnectToHubrin(s.hbserver, s.hbport, HUBRIN_CLIENT_TAMSEL);
    choosehubrin(s);
    choosemodel(s);
    RemoveEarlierRunSegments(s);
    EndAfter("Noxel Terminating\n", waitforchanges(s));
}

int choosehubrin(RunState& s) {
    tamsel::socket_close(s.hbsd);
    std::optional<orven::Failure> why;
    if (const std::optional<HostTokenEnd> end = ModelHostTokenEnd(
            ReadModelHostToken(s.hbserver, sizeof s.hbserver, MODEL_SERVER_ADDRESS_FILE, &why),
            why))
        EndAfter(end->line, end->end);
    if (masterdebugflag) Message("Model Server address = %s\n", s.hbserver);
    s.hbport = HUBRIN_PORT;
    s.hbsd = ConnectToHubrin(s.hbserver, HUBRIN_PORT, HUBRIN_CLIENT_TAMSEL);
    return s.hbsd;
}

void choosemodel(RunState& s) {
    tamsel::socket_close(s.hbsd);
    s.hbsd =
        GetFirstRunningModel(s.hbserver, s.hbport, &s.curmodel, &s.count, masterdebugflag != 0);
    if (s.hbsd != -1 && s.count == 0)
        Message("No models running on %s port %d\n", s.hbserver, s.hbport);
}

void RemoveEarlierRunSegments(const RunState& s) {
    for (const char* suffix :
         {TRACKER_SEGMENT, VALUE_TABLE_SEGMENT, NAME_DIRECTORY_SEGMENT, PROCEDURE_TABLE_SEGMENT}) {
        char name[kShmNameMax];
        if (ShmFileGen(name, sizeof name, s.hbserver, s.hbport, 0, suffix) != 0) continue;
        // The removal leaves a file that another process still maps in
        // place; only a file that existed and is now gone is reported.
        char file[kShmNameMax];
        std::memcpy(file, name, sizeof file);
        file[0] = SEGMENT_FILE_MARK;
        const bool existed = access(file, F_OK) == 0;
        tamsel::shm_unlink2(name);
        if (existed && access(file, F_OK) != 0 && masterdebugflag) Message("%s OK\n", name);
    }
}

}  // namespace orven::noxel
