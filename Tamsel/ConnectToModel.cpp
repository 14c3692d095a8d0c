// Becoming a client of a model's local data server, and the data server
// thread that builds the model's tables and runs the server.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "DataServer.h"
#include "Hubrin.h"
#include "HubrinWire.h"
#include "ShmToolsPOSIX.h"
#include "SockTools.h"
#include "TamselRings.h"
#include "TamselTables.h"
#include "TamselUtil.h"
#include "win.h"

using tamsel::Message;

ShmTrackerEntry* trk = nullptr;
int Total_Model_Names = 0;

namespace {

constexpr int kHalfSecondNs = 500000000;
// How long a client waits for a tracker found without a running server to
// show either its identity or its port before it treats the server as dead.
constexpr int kStartedTrackerWaitSteps = 40;

using tamsel::SharedLoad;
using tamsel::SharedStore;

bool Trace() { return tamsel::masterdebugflag.load() != 0; }

// Marks the tracker as failed: the data server could not start. The id is
// the last the server thread writes: once the client sees it, it may unmap
// the tracker.
int ServerFailed(Server* p) {
    SharedStore(p->shm_t->ServerPort, -1);
    SharedStore(p->shm_t->ServerPID, -1);
    return -1;
}

// Removes the segment files of a tracker whose server is not running;
// -2 when every removal was accepted, else -1.
int RemoveDeadServerSegments(ShmTrackerEntry* t, char* tracker_name) {
    Message("ConnectToModel: Server not running\n");
    Message("ConnectToModel: Attempting to remove shm files\n");
    bool failed = false;
    const char* names[] = {t->RealIndexTable, t->DVSIndexTable, t->ProcedureTable};
    for (const char* stored : names) {
        if (!stored[0]) continue;
        char name[kShmNameMax];
        snprintf(name, sizeof name, "%s", stored);  // the tracker is mapped read-only
        if (ShmRemoveP(name) != 0) {
            Message("ConnectToModel: Couldn't remove %s\n", name);
            failed = true;
        }
    }
    // This call's view goes first: a file this process still maps could not
    // be removed, and the next attempt would find the same tracker again.
    ShmReleaseP(t);
    if (ShmRemoveP(tracker_name) != 0) failed = true;
    if (failed) return -1;
    Message("ConnectToModel: Shm file removal successful\n");
    return -2;
}

// Result of Handshake when no server listens at the port.
constexpr int kRefused = -3;

// Connects to the data server at port and exchanges the handshake.
int Handshake(int port) {
    const int sd = OpenClientConnection("127.0.0.1", port);
    if (sd < 0) {
        const bool refused = errno == ECONNREFUSED;
        Message("ConnectToModel: OpenClientConnection: Failed\n");
        return refused ? kRefused : -1;
    }
    char text[64];
    snprintf(text, sizeof text, "%u %d", static_cast<unsigned>(getpid()), tamsel::DEBUG.load());
    if (SockPutS(sd, text) != static_cast<int>(strlen(text)) + 1) {
        Message("ConnectToModel: Failed to send handshake(%s) to server\n", text);
        tamsel::socket_close(sd);
        return -1;
    }
    char users[64];
    if (SockGetS(sd, users, sizeof users) < 0) {
        Message("ConnectToModel: Failed to get handshake from server\n");
        tamsel::socket_close(sd);
        return -1;
    }
    if (tamsel::DEBUG.load() > 4 && Trace())
        Message("ConnectToModel: Users on server: %s\n", users);
    char rev[64];
    if (SockGetS(sd, rev, sizeof rev) < 0) {
        tamsel::socket_close(sd);
        Message("SockGetS failed to retrieve API rev num\n");
        return -1;
    }
    if (strcmp(rev, kDataServerRevision) != 0) {
        tamsel::socket_close(sd);
        Message("ConnectToModel: Failed Tamsel rev check: rev %s needed\n", rev);
        return -1;
    }
    return sd;
}

}  // namespace

// The data server's id is its thread's kernel id, which a signal reaches as
// it reaches a process: 0 when no such thread or process exists any more.
int PIDAlive(int PID) {
    if (PID <= 0) return 0;
    return kill(PID, 0) == 0 || errno == EPERM ? 1 : 0;
}

namespace {

// What a connection attempt holds; End gives back whatever is still held, so
// that every path of the attempt ends through it.
struct Attempt {
    int hsd = -1;  // the master connection
    ModelTableEntry* models = nullptr;
    ShmTrackerEntry* tracker = nullptr;  // this call's view
    Server* server = nullptr;  // the data server's record until its thread owns it

    int End(int result) {
        std::free(server);
        if (tracker) ShmDetachP(tracker);
        if (hsd >= 0) tamsel::socket_close(hsd);
        std::free(models);
        return result;
    }
};

// Starts the model's data server on the attempt's master connection and
// its new tracker, then waits until the server publishes its port.
int LaunchServer(Attempt& a, int shmid, const char* serverip, int port, char* sf_t) {
    if (ShmZeroP(a.tracker) != 0) {
        if (tamsel::DEBUG.load() >= 1) Message("ConnectToModel: ShmZeroP: Failed\n");
        return -1;
    }
    a.server = static_cast<Server*>(malloc(sizeof(Server)));
    if (!a.server) {
        if (tamsel::DEBUG.load() >= 1) Message("ConnectToModel: malloc: Failed\n");
        return -1;
    }
    Server* p = a.server;
    p->childpid = -1;
    p->shm_t = a.tracker;
    p->shm_dit = nullptr;
    p->mtptr = a.models;
    p->sd = a.hsd;
    p->port = port;
    p->shmid = shmid;
    p->serverip = serverip;
    memcpy(p->sf_t, sf_t, sizeof p->sf_t);
    p->dit_count = 0;
    if (Trace()) Message("Forking the server\n");
    if (serverfork(p) == -1) {
        tamsel::SysError("ConnectToModel: server fork ERROR");
        return -1;
    }
    // The server's thread owns its record and the master connection now.
    a.server = nullptr;
    a.hsd = -1;
    if (Trace()) Message("Waiting for server's port to appear in shm\n");
    for (;;) {
        if (SharedLoad(a.tracker->ServerPort) > 0) return 0;
        // The thread's id is in the tracker once it has started.
        const int32_t id = SharedLoad(a.tracker->ServerPID);
        if (id < 0 || (id > 0 && PIDAlive(id) == 0)) {
            Message("ConnectToModel: Server failed to start\n");
            return -1;
        }
        nsec_sleep(kHalfSecondNs);
    }
}

// What stands at a name that could not be opened with `error`.
std::string WhatIsAtTheName(const struct stat& at, int error) {
    using orven::Failure;
    if (at.st_uid != geteuid()) return Failure::AnotherUsersFile(at.st_uid).Words();
    if (S_ISDIR(at.st_mode)) return Failure::Of(Failure::Kind::kFolder).Words();
    if (!S_ISREG(at.st_mode)) return Failure::Of(Failure::Kind::kNotRegularFile).Words();
    return "a file of this user is at the name (" + std::string(strerror(error)) + ")";
}

// Creates the tracker and launches the server. A start-up that fails leaves
// no tracker: the server has removed the segments it made, and the tracker
// goes once this call's view of it is released.
int StartDataServer(Attempt& a, int shmid, const char* serverip, int port, char* sf_t) {
    const mode_t mask = umask(0);
    a.tracker = static_cast<ShmTrackerEntry*>(ShmAttachP(sf_t, tamsel::LIB_O_RDWR, kTrackerSize));
    const int error = errno;
    umask(mask);
    if (!a.tracker) {
        // The tracker is the first file the relay makes in its folder: a
        // folder it may not write ends it here, and the line says so.
        char file[kShmNameMax];
        memcpy(file, sf_t, sizeof file);
        file[0] = SEGMENT_FILE_MARK;
        struct stat at;
        const bool refused = error == EACCES || error == EPERM;
        if (refused && lstat(file, &at) == 0)
            // The folder may well be writable: what stands at the name is
            // what keeps the tracker out.
            Message("ConnectToModel: the tracker file %s cannot be made: %s\n", file,
                    WhatIsAtTheName(at, error).c_str());
        else if (refused || error == EROFS)
            Message(
                "ConnectToModel: the working directory cannot be written (%s): the tracker "
                "file %s cannot be made\n",
                strerror(error), file);
        else
            Message("ConnectToModel: the tracker file %s cannot be made (%s)\n", file,
                    strerror(error));
        return -1;
    }
    if (LaunchServer(a, shmid, serverip, port, sf_t) == 0) {
        trk = a.tracker;
        return 0;
    }
    ShmReleaseP(a.tracker);
    a.tracker = nullptr;
    ShmRemoveP(sf_t);
    return -1;
}

// A tracker found without a running server may belong to a server that is
// just starting: it gets a while to show its identity or its port.
bool ServerRunning(const ShmTrackerEntry* t) {
    for (int step = 0; step < kStartedTrackerWaitSteps; ++step) {
        if (SharedLoad(t->ServerPID) != 0 || SharedLoad(t->ServerPort) != 0) break;
        nsec_sleep(kHalfSecondNs);
    }
    return PIDAlive(SharedLoad(t->ServerPID)) && SharedLoad(t->ServerPort) > 0;
}

}  // namespace

int ConnectToModel(int shmid, const char* serverip, int port, ShmTrackerEntry* ModelInfo) {
    if (shmid < 0) {
        Message("ConnectToModel: Invalid shmid: %d\n", shmid);
        return -1;
    }
    if (!serverip || !ModelInfo) return -1;

    Attempt a;
    int count = 0;
    a.hsd = GetRunningModels(serverip, port, shmid, &a.models, &count);
    if (a.hsd < 0) {
        Message("ConnectToModel: GetRunningModels: error (%s, %d)\n", serverip, port);
        return a.End(-1);
    }
    if (count != 1) {
        Message("ConnectToModel: GetRunningModels: model not loaded (ShmID: %d %s:%d)\n", shmid,
                serverip, port);
        return a.End(-1);
    }
    if (a.models[0].Healthy != 1) {
        Message("ConnectToModel: shmid: %d: Model is not healthy\n", shmid);
        return a.End(-1);
    }
    char sf_t[kShmNameMax];
    if (ShmFileGen(sf_t, sizeof sf_t, serverip, port, 0, TRACKER_SEGMENT) != 0) {
        Message("ConnectToModel: Can't generate tracker shm filename\n");
        return a.End(-1);
    }

    a.tracker = static_cast<ShmTrackerEntry*>(ShmAttachP(sf_t, 0, 0));
    const bool found = a.tracker != nullptr;
    if (!found) {
        // No tracker yet: this call starts the model's data server.
        if (StartDataServer(a, shmid, serverip, port, sf_t) != 0) return a.End(-1);
    } else {
        tamsel::socket_close(a.hsd);
        a.hsd = -1;
    }

    // A tracker left by a server that has ended, or whose port no longer
    // listens (its id taken by another thread since), is left over.
    int sd = kRefused;
    if (!found || ServerRunning(a.tracker)) sd = Handshake(SharedLoad(a.tracker->ServerPort));
    if (found && sd == kRefused) {
        // The removal detaches the tracker.
        ShmTrackerEntry* stale = a.tracker;
        a.tracker = nullptr;
        return a.End(RemoveDeadServerSegments(stale, sf_t));
    }
    if (sd == kRefused) sd = -1;
    if (sd >= 0) memcpy(static_cast<void*>(ModelInfo), a.tracker, sizeof *ModelInfo);
    if (Trace()) Message("ConnectToModel: returning with server socket descriptor = %d\n", sd);
    return a.End(sd);
}

int serverfork(Server* p) {
    pthread_t thread;
    if (tamsel::pthread_create(&thread, nullptr, t_server, p) != 0) return -1;
    static std::once_flag hook;
    std::call_once(hook, [] { atexit(AwaitCommandsForwarded); });
    return static_cast<int>(thread);
}

void* t_server(void* arg) {
    Server* p = static_cast<Server*>(arg);
    p->childpid = tamsel::pthread_self();
    server(p);
    if (p->sd >= 0) tamsel::socket_close(p->sd);
    free(p);
    tamsel::pthread_exit(nullptr);
}

namespace {

// The segments a data server has made, each held by a view of the server
// while it runs, so that no other process takes it for a stale file. A
// name stays empty until its segment is there.
struct Made {
    char rit[kShmNameMax] = {};
    char pt[kShmNameMax] = {};
    char dit[kShmNameMax] = {};
    void* ritView = nullptr;
    void* ptView = nullptr;
};

// Builds the model's tables for the server p and attaches its value table;
// false, after a line saying why, when the server cannot start.
bool BuildTables(Server* p, Made& made) {
    ShmTrackerEntry* t = p->shm_t;
    const unsigned id = static_cast<unsigned>(p->childpid);

    char rit[kShmNameMax], pt[kShmNameMax], dit[kShmNameMax];
    if (ShmFileGen(rit, sizeof rit, p->serverip, p->port, 0, NAME_DIRECTORY_SEGMENT) != 0) {
        Message("ConnectToModel: Can't generate RIT shm filename\n");
        return false;
    }
    int names = 0, indexes = 0;
    if (tamsel::hubrin::FetchNameTable(p->sd, p->shmid, rit, &names, &indexes, &made.ritView) !=
        0) {
        // The table calls close the connection when they fail.
        p->sd = -1;
        Message("PID %u: GetNameTable: Failed on %s\n", id, rit);
        return false;
    }
    memcpy(made.rit, rit, sizeof rit);
    SharedStore(t->RITCount, names);
    SharedStore(t->DITCount, indexes);
    memcpy(t->RealIndexTable, rit, sizeof rit);
    p->dit_count = indexes;
    Total_Model_Names = names;

    if (ShmFileGen(pt, sizeof pt, p->serverip, p->port, 0, PROCEDURE_TABLE_SEGMENT) != 0) {
        Message("ConnectToModel: Can't generate PT shm filename\n");
        return false;
    }
    int procs = 0;
    if (tamsel::hubrin::FetchProcedureTable(p->sd, p->shmid, pt, &procs, &made.ptView) != 0) {
        p->sd = -1;
        Message("PID %u: GetProcedureTable: Failed on %s\n", id, pt);
        return false;
    }
    if (made.ptView) memcpy(made.pt, pt, sizeof pt);  // no procedures: no segment
    SharedStore(t->PTCount, procs);
    memcpy(t->ProcedureTable, pt, sizeof pt);

    if (ShmFileGen(dit, sizeof dit, p->serverip, p->port, 0, VALUE_TABLE_SEGMENT) != 0) {
        Message("ConnectToModel: Can't generate DIT shm filename\n");
        return false;
    }
    if (CreateDVSITable(rit, names, dit, p->dit_count + 1) != 0) {
        Message("PID %u: CreateDVSITable: Failed on %s\n", id, dit);
        return false;
    }
    memcpy(made.dit, dit, sizeof dit);
    memcpy(t->DVSIndexTable, dit, sizeof dit);

    p->shm_dit = static_cast<DVSIndexTableEntry*>(ShmAttachP(dit, tamsel::LIB_O_RDWR, 0));
    if (!p->shm_dit) {
        Message("PID %u: Attach to DVSI table: Failed on %s\n", id, dit);
        return false;
    }
    memcpy(&t->Local, &p->mtptr[0], sizeof t->Local);
    return true;
}

}  // namespace

// A server that ran leaves its segments as they are: its own views hold
// them for the life of the process, and the clients still read the last
// values; Noxel's next start removes them. One that could not start
// leaves none of them: its views go first, as a segment in use cannot be
// removed.
int server(Server* p) {
    Made made;
    if (BuildTables(p, made) && data_server(p) == 0) return 0;
    for (void* view : {made.ritView, made.ptView, static_cast<void*>(p->shm_dit)})
        if (view) ShmReleaseP(view);
    p->shm_dit = nullptr;
    for (char* name : {made.rit, made.pt, made.dit})
        if (name[0]) ShmRemoveP(name);
    // Last: a client that sees the failure lets go of the tracker.
    return ServerFailed(p);
}
