// Model connection, the local data server that links one model's terminal
// with the processes on this machine, and the calls of its clients.
//
// One data server thread runs per model tracker. It owns the model link, the
// listener and every client channel; it is the only writer of the value
// table. Clients open a data channel (their first connection) and command
// channels (later connections of the same process id).
#pragma once

#include <sys/time.h>

#include <cstdint>

#include "SockTools.h"
#include "SystemFacts.h"
#include "TamselRecords.h"

// Revision that both ends of every library connection must agree on.
constexpr const char* kDataServerRevision = "21.0";
constexpr int kTrackerSize = static_cast<int>(sizeof(ShmTrackerEntry));

// Start record of one data server thread (private to the process that runs
// it; freed by the thread when it ends).
struct Server {
    int childpid;  // the thread's pthread_self, -1 until set
    ShmTrackerEntry* shm_t;  // the tracker
    DVSIndexTableEntry* shm_dit;  // the value table, null until attached
    ModelTableEntry* mtptr;  // model list; its first entry is the model
    int sd;  // the simulation master connection
    int port;  // master port, used in segment names
    int shmid;  // the model's segment id at the master
    const char* serverip;  // model host text; must outlive the server
    char sf_t[128];  // the tracker's segment name
    // The value index count as the master announced it, taken once: the
    // tracker's copy can be written by any process that maps it.
    int dit_count;
};

// The tracker of the process that created it and started its server; null
// elsewhere.
extern ShmTrackerEntry* trk;
// Number of model variable names in the name directory.
extern int Total_Model_Names;

// A connected descriptor, -1 on failure, or -2 when a dead server's
// segment files were removed and the caller may try again.
int ConnectToModel(int shmid, const char* serverip, int port, ShmTrackerEntry* ModelInfo);
int serverfork(Server* p);
// A process that runs a data server waits at its exit (up to 2 s, while the
// server runs) until the server has handed the model link every command
// that this process sent it: the server thread ends with the process.
void NoteCommandSent();  // SendCommand, once a command line went out whole
void AwaitCommandsForwarded();  // the exit hook, registered as a server starts
void* t_server(void* arg);
int server(Server* p);
int PIDAlive(int PID);

// ---------------------------------------------------------------------------
// The data server's loop and its bookkeeping.

constexpr int kMaxDescriptors = tamsel::SOCK_TABLE_SIZE;
constexpr int kRegBlockMax = 80;  // indexes per registration block
constexpr int kClockStrSize = 20;

// One initial value waiting for a client.
struct ari {
    ShortChangedData data;
    ari* next;
};

struct pid_list {
    int pid;  // client process id; -1 = free
    int datasd;  // data channel: itself; command channel: its data channel
    ari* ari_list;  // initial values waiting (command channels)
};

// The pending registration block of one command channel.
struct rbarray {
    int rdf;  // 1 registers, 0 deregisters
    int ic;  // indexes in the block
    int bptr[kRegBlockMax];
};

// Runs the loop for the server p until it ends: 0, or -1 when the model
// link or the listener could not be opened (the caller marks the tracker).
int data_server(Server* p);

void AddToARIList(pid_list* ple, int csd, const DVSIndexTableEntry* dite, int dvsi);
void FreeARIList(pid_list* ple, int csd);

// The model link's queue of registration blocks: queues RBA (when given) and
// sends what the link takes without waiting; -1 when the link failed.
int SendToVantor(int Psd, rbarray* RBA);
char* ReturnClockStr(double seconds, char* clock_str);

// ---------------------------------------------------------------------------
// Client calls.

// Bits of RegisterName's flags.
constexpr int kRegister = 1;
constexpr int kFlush = 2;

// Command codes of SendCommand.
enum SendCommandCode {
    kCmdSet = 16,
    kCmdFail = 17,
    kCmdResetFail = 18,
    kCmdResetAll = 19,
    kCmdStop = 32,
    kCmdStep = 33,
    kCmdResume = 34,
    kCmdRaw = 153,
};
constexpr int kRawCommandMax = 256;  // raw text and its zero byte
constexpr int kCommandBuffer = 261;  // "PCMD", a blank and the longest raw text

// Process-wide: 1 while a change block is only partly read.
extern int partial;

int RegisterName(const char* Name, int Flags, const ShmTrackerEntry* ModelInfo, int sd);
int WaitForChanges(int sd, timeval* timeout, ShortChangedData* changes, int max_entries);
int SendCommand(int Cmd, const char* Name, double Value, const ShmTrackerEntry* ModelInfo, int sd);

// The name directory named in ModelInfo, mapped once per process and kept;
// null when it cannot be attached.
const RealIndexTableEntry* NameDirectory(const ShmTrackerEntry* ModelInfo);
// Position of Name in that directory, or -1.
int FindNameInDirectory(const char* Name, const RealIndexTableEntry* dir,
                        const ShmTrackerEntry* ModelInfo);
