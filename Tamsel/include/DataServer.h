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
};

// The tracker of the process that created it; null elsewhere.
extern ShmTrackerEntry* trk;
// Number of model variable names in the name directory.
extern int Total_Model_Names;

// A connected descriptor, -1 on failure, or -2 when a dead server's
// segment files were removed and the caller may try again.
int ConnectToModel(int shmid, const char* serverip, int port, ShmTrackerEntry* ModelInfo);
int serverfork(Server* p);
void* t_server(void* arg);
int server(Server* p);
int PIDAlive(int PID);

// ---------------------------------------------------------------------------
// The data server's loop and its bookkeeping.

constexpr int kMaxDescriptors = tamsel::SOCK_TABLE_SIZE;
constexpr int kRegBlockMax = 80;  // indexes per registration block
constexpr int kLineMax = 12000;  // a received line; also 500 records
constexpr int kChangeSlice = 500;  // change records read at once
constexpr int kClockStrSize = 20;
constexpr int kHandshakeMax = 64;  // handshake text kept, terminator included
constexpr int kHandshakeWaitMs = 2000;  // a client's handshake must arrive by then

// One initial value waiting for a client.
struct ari {
    ShortChangedData data;
    ari* next;
};

struct pid_list {
    int pid;  // client process id; -1 = free
    int datasd;  // data channel: itself; command channel: its data channel
    int gtc;  // already served in the current delivery step
    ari* ari_list;  // initial values waiting (command channels)
};

// The pending registration block of one command channel.
struct rbarray {
    int rdf;  // 1 registers, 0 deregisters
    int ic;  // indexes in the block
    int bptr[kRegBlockMax];
};

// A client whose handshake has not arrived yet.
struct HandshakeWait {
    uint64_t deadline_ns;  // gethrtime after which it is dropped
    int len;
    char text[kHandshakeMax];
};

// Everything the data server thread keeps for one run of its loop.
struct DataServerState {
    Server* p = nullptr;
    uint32_t validfds = 0;  // watched: model link, listener, channels
    uint32_t readfds = 0;
    uint32_t wir = 0;  // command channels that have registered
    uint32_t wni = 0;  // command channels with initial values waiting
    uint32_t handshaking = 0;  // accepted, handshake not in yet
    int maxnfds = 0;
    int ptsd = -1;  // model link
    int dssd = -1;  // listener
    int dsport = 0;
    pid_list plist[kMaxDescriptors];
    rbarray rba[kMaxDescriptors];
    HandshakeWait hs[kMaxDescriptors];
    ShortChangedData term{};
    char buffer[kLineMax];
    char model_clock_str[kClockStrSize];
    bool ending = false;  // a handler asked the loop to end
};

// Runs the loop for the server p until it ends: 0, or -1 when the model
// link or the listener could not be opened.
int data_server(Server* p);

void AddToARIList(pid_list* ple, int csd, const DVSIndexTableEntry* dite, int dvsi);
void FreeARIList(pid_list* ple, int csd);
void SendARIToClient(pid_list* ple, int csd, const DVSIndexTableEntry* dite, int clock_index,
                     const ShortChangedData* term);

// The model link (DataServerLink.cpp).
int SendToVantor(int Psd, rbarray* RBA);
// Handles a readable model link; false when the server must end.
bool HandleModelInput(DataServerState& s);
// The queued-block wait limit: null while nothing waits, else 1 s.
const timeval* ModelLinkTimeout();
char* ReturnClockStr(double seconds, char* clock_str);

// Change delivery steps, run by the model link for each change block.
void DeliverInitialValues(DataServerState& s);
void DeliverPreambles(DataServerState& s);
void DeliverChange(DataServerState& s, int index, double value);
void DeliverClosing(DataServerState& s, double model_clock);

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
