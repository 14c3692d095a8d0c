// Noxel's start-up: the model host, the master connections, the first
// running model and the removal of segment files left by an earlier run.
#include "Noxel.h"

#include "SessionMark.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace orven::noxel {

using tamsel::Message;
using tamsel::masterdebugflag;

int hbsd = -1;
char hbserver[MODEL_HOST_TOKEN_MAX + 1];
int hbport;
char curhost[32];
char curuser[32];
ModelTableEntry curmodel;
ShmTrackerEntry conmodel;
int count;
char namesfile[4096];
char line[4096];

namespace {

[[noreturn]] void EndAfter(const char* text, int status = 0) {
    Message("%s", text);
    SleepSeconds(4);
    std::exit(status);
}

// Cuts a text into a buffer of n bytes.
void CopyCut(char* to, size_t n, const char* from) {
    std::strncpy(to, from, n - 1);
    to[n - 1] = '\0';
}

}  // namespace

void StartMainBody() {
    tamsel::DEBUG = 0;
    // The local host name serves until the address file names the model host.
    if (gethostname(curhost, sizeof curhost) != 0) curhost[0] = '\0';
    curhost[sizeof curhost - 1] = '\0';
    char user[USER_NAME_SIZE] = "";
    CopyCut(curuser, sizeof curuser, GetEffectiveUserName(user));
    CopyCut(hbserver, sizeof hbserver, curhost);
    if (const char* sim_port = std::getenv("SIM_PORT")) hbport = std::atoi(sim_port);
    curmodel.ShmID = -1;
    CopyCut(namesfile, sizeof namesfile, kNamesFile);
}

void main_t3(int, char**) {
    // Beside a console that did not start it, Noxel would take that
    // session's model and remove its segment files.
    if (const std::string why = process::WhyNotARelayHere("Noxel", CONSOLE_MARK_FILE); !why.empty())
        EndAfter((why + "\n").c_str(), EXIT_FAILURE);
    StartMainBody();
    hbsd = ConnectToHubrin(hbserver, hbport, HUBRIN_CLIENT_TAMSEL);
    choosehubrin();
    choosemodel();
    RemoveEarlierRunSegments();
    const int status = waitforchanges();
    EndAfter("Noxel Terminating\n", status);
}

int choosehubrin() {
    tamsel::socket_close(hbsd);
    std::optional<orven::Failure> why;
    const std::string failure = ModelHostTokenFailure(
        ReadModelHostToken(hbserver, sizeof hbserver, MODEL_SERVER_ADDRESS_FILE, &why), why);
    if (!failure.empty()) EndAfter(failure.c_str());
    if (masterdebugflag) Message("Model Server address = %s\n", hbserver);
    hbport = HUBRIN_PORT;
    hbsd = ConnectToHubrin(hbserver, HUBRIN_PORT, HUBRIN_CLIENT_TAMSEL);
    return hbsd;
}

void choosemodel() {
    tamsel::socket_close(hbsd);
    hbsd = GetFirstRunningModel(hbserver, hbport, &curmodel, &count, masterdebugflag != 0);
    if (hbsd != -1 && count == 0) Message("No models running on %s port %d\n", hbserver, hbport);
}

void RemoveEarlierRunSegments() {
    for (const char* suffix :
         {TRACKER_SEGMENT, VALUE_TABLE_SEGMENT, NAME_DIRECTORY_SEGMENT, PROCEDURE_TABLE_SEGMENT}) {
        char name[kShmNameMax];
        if (ShmFileGen(name, sizeof name, hbserver, hbport, 0, suffix) != 0) continue;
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
