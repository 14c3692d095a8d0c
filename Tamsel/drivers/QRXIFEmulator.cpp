// QRXIFTest -m: an imitation of the model host's services on this machine. A
// master on port 49000 answers five master commands for one fake model and
// the local data server's handshake and register replies; a command terminal
// on port 49001 prints the one text each connection brings.
//
// Connections it no longer serves are closed (the library's socket table
// holds 29), and one data-server client (data and command channel) is served
// at a time.
#include <netinet/in.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QRXIFTest.h"

namespace qrxiftest {
namespace {

using tamsel::ErrorMessage;

constexpr int kTextSize = 10240;
constexpr int kHandshakeMs = 5000;

RealIndexTableEntry names[2];  // written before any thread starts
std::atomic<int> thread_number{1};
std::atomic<int> inuse{0};
std::atomic<int> datasd{-1};

void Print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vprintf(fmt, ap);
    va_end(ap);
    std::fflush(stdout);
}

void FakeNameTable() {
    std::memset(names, 0, sizeof names);
    std::snprintf(names[0].ModelName, sizeof names[0].ModelName, "%s", "COLOR");
    std::snprintf(names[1].ModelName, sizeof names[1].ModelName, "%s", "VELOCITY");
    for (RealIndexTableEntry& e : names) RITSwap(&e, 8);
}

ModelTableEntry FakeModel() {
    ModelTableEntry m{};
    std::snprintf(m.Model, sizeof m.Model, "%s", "constant");
    m.ShmID = 1111;
    std::snprintf(m.User, sizeof m.User, "%s", "foobar");
    std::snprintf(m.RAlias, sizeof m.RAlias, "%s", "foober");
    std::snprintf(m.Target, sizeof m.Target, "%s", "localhost");
    std::snprintf(m.TargetIP, sizeof m.TargetIP, "%s", "127.0.0.1");
    m.LoadTime = 2;
    m.Clock = 3.0;
    m.Mode = 4;
    m.Healthy = 1;
    m.VantorPort = kEmulatorVantorPort;
    m.RasketPort = 6;
    m.QRXPort = 7;
    m.QRXTestPort = 8;
    return m;
}

// A listening socket on a fixed port, or the end of the program: nothing
// could ever arrive at a port that cannot be opened.
int Listen(int fixed_port) {
    int p = fixed_port;
    const int sd = OpenServerConnection(1, &p);
    if (sd < 0) {
        std::fprintf(stderr, "Master: Cannot open port %d\n", fixed_port);
        std::exit(-1);
    }
    return sd;
}

// Accepts one connection, retrying after an interrupted call; returns its
// descriptor, or -1 after reporting the system error under `what`. A result
// above the socket table is a connection the table had no room for (already
// closed again).
int Accept(int listener, const char* what, sockaddr_in& peer) {
    for (;;) {
        socklen_t len = sizeof peer;
        const int sd = tamsel::socket_accept(listener, reinterpret_cast<sockaddr*>(&peer), &len);
        if (sd >= tamsel::SOCK_FIRST && sd <= tamsel::SOCK_LAST) return sd;
        if (sd < 0 && errno == EINTR) continue;
        if (sd > tamsel::SOCK_LAST) errno = EMFILE;
        std::perror(what);
        return -1;
    }
}

bool Put(int sd, const void* data, int n) { return SockPut(sd, data, n) == n; }
bool PutInt(int sd, int32_t v) { return Put(sd, &v, sizeof v); }
bool PutText(int sd, const char* text) {
    return SockPutS(sd, text) == static_cast<int>(std::strlen(text)) + 1;
}

// "load": the answer in the form the library's own LoadModel reads: the
// "load complete." line, its zero byte, the count and the entry, then the
// prompt that ends the answer.
void AnswerLoad(int sd, int n, const ModelTableEntry& model) {
    if (!PutText(sd, "load complete.\n"))
        ErrorMessage("HB server %d: Failed to write LOAD SUCCESS\n", n);
    if (!PutInt(sd, 1)) {
        ErrorMessage("HB server %d: Failed to write #entries\n", n);
    } else if (!Put(sd, &model, sizeof model)) {
        ErrorMessage("HB server %d: Failed to write MT Entry\n", n);
    } else if (!PutText(sd, "sim> ")) {
        ErrorMessage("HB server %d: Failed to write HB prompt\n", n);
    }
}

// The model id that follows a table command.
bool ReadShmid(int sd, int n) {
    int32_t shmid;
    if (SockGet(sd, &shmid, sizeof shmid) == sizeof shmid) return true;
    ErrorMessage("HB server %d: Failed to read shmid\n", n);
    return false;
}

void AnswerNameTable(int sd, int n) {
    if (!ReadShmid(sd, n)) return;
    if (!PutInt(sd, 2)) {
        ErrorMessage("HB server %d: Failed to write #rit_entries\n", n);
    } else if (!PutInt(sd, 0)) {
        ErrorMessage("HB server %d: Failed to write #dvs_entries\n", n);
    } else if (!Put(sd, names, sizeof names)) {
        ErrorMessage("HB server %d: Failed to write %d rit_entries\n", n, 2);
    }
}

void AnswerProcedureTable(int sd, int n) {
    if (ReadShmid(sd, n) && !PutInt(sd, 0))
        ErrorMessage("HB server %d: Failed to write #proc_entries\n", n);
}

bool Begins(const char* text, const char* word) {
    return std::strncmp(text, word, std::strlen(word)) == 0;
}

void* hb_server(void* arg) {
    const int sd = static_cast<int>(reinterpret_cast<intptr_t>(arg));
    const int n = thread_number++;
    const ModelTableEntry model = FakeModel();
    Print("HB server %d starting\n", n);
    static thread_local char cmd[kTextSize];
    while (SockGetS(sd, cmd, sizeof cmd) != -1) {
        Print("HB server %d command: %s\n", n, cmd);
        if (Begins(cmd, "APIRevCheck")) {
            if (!PutText(sd, TAMSEL_API_REV))
                ErrorMessage("HB server %d: Failed to write TAMSEL_REV\n", n);
        } else if (Begins(cmd, "GetModelTable")) {
            if (!PutInt(sd, 1))
                ErrorMessage("HB server %d: Failed to write #entries\n", n);
            else if (!Put(sd, &model, sizeof model))
                ErrorMessage("HB server %d: Failed to write MT Entry\n", n);
        } else if (Begins(cmd, "load")) {
            AnswerLoad(sd, n, model);
        } else if (Begins(cmd, "GetNameTable")) {
            AnswerNameTable(sd, n);
        } else if (Begins(cmd, "GetProcedureTable")) {
            AnswerProcedureTable(sd, n);
        } else {
            ErrorMessage("HB server %d: unrecognized command\n", n);
        }
    }
    // The closing is reported only once the slot is free, so a client that
    // acts on the line finds room in the socket table.
    tamsel::socket_close(sd);
    Print("HB server %d stopping\n", n);
    tamsel::pthread_exit(nullptr);
}

// Register requests "1 INDEX" answer a change block on the data channel.
void AnswerRegister(int n, const char* cmd) {
    const int index = std::atoi(cmd + 2);
    if (index == 55) Print("DM server %d command: register name COLOR\n", n);
    if (index == 66) Print("DM server %d command: register name VELOCITY\n", n);
    const int data = datasd.load();
    const ShortChangedData block[2] = {{0, 0, 98765.0}, {-1, 0, 98765.0}};
    PutText(data, "C");
    Put(data, block, sizeof block);
}

void* dm_server(void* arg) {
    const int sd = static_cast<int>(reinterpret_cast<intptr_t>(arg));
    const int n = thread_number++;
    Print("DM server %d starting\n", n);
    static thread_local char cmd[kTextSize];
    while (SockGetS(sd, cmd, sizeof cmd) != -1) {
        Print("DM server %d command: %s\n", n, cmd);
        if (std::atoi(cmd) == 1) AnswerRegister(n, cmd);
    }
    Print("DM server %d stopping\n", n);
    // The client's data channel goes with its command channel; the next
    // client is served from the start once it is seen closed.
    const int data = datasd.exchange(-1);
    tamsel::socket_close(sd);
    inuse = 0;
    tamsel::socket_close(data);
    tamsel::pthread_exit(nullptr);
}

void* vantor_server(void* arg) {
    const int listener = static_cast<int>(reinterpret_cast<intptr_t>(arg));
    if (tamsel::DEBUG > 5) Print("Vantor server starting\n");
    static char text[kTextSize];
    for (;;) {
        if (tamsel::DEBUG > 5)
            Print("Vantor: Waiting for a client on fd %d (%s: %d) ...\n", listener, server,
                  kEmulatorVantorPort);
        std::fflush(stdout);
        sockaddr_in peer{};
        const int sd = Accept(listener, "Vantor: accept", peer);
        if (sd < 0) continue;
        Print("Vantor: client arrived on port %d\n", ntohs(peer.sin_port));
        const int got = SockGetSWithin(sd, text, sizeof text, kHandshakeMs);
        if (got == -2)
            ErrorMessage("Vantor: Timed out waiting for handshake\n");
        else if (got == -1)
            ErrorMessage("Vantor: Failed to read command\n");
        else
            Print("Vantor: %s\n", text);
        tamsel::socket_close(sd);  // each connection delivers one text
    }
}

void Start(void* (*entry)(void*), int sd) {
    if (tamsel::pthread_create(nullptr, nullptr, entry, reinterpret_cast<void*>(intptr_t{sd})) !=
        0) {
        std::perror("Master: pthread_create");
        tamsel::socket_close(sd);
    }
}

// A master client: the accept byte, the prompt, then its own thread.
void ServeMaster(int sd, const char* handshake) {
    Print("Master: Received -> %s\n", handshake);
    const char accept_byte[2] = {1, 0};
    if (SockPutS(sd, accept_byte) != 2) {
        ErrorMessage("Master: Failed to write handshake\n");
    } else if (!PutText(sd, "sim> ")) {
        ErrorMessage("Master: Failed to write HB prompt\n");
    } else {
        Start(hb_server, sd);
        return;
    }
    tamsel::socket_close(sd);
}

// A data-server client: its first connection is the data channel, its
// second the command channel with its own thread.
void ServeDataServerClient(int sd) {
    if (inuse >= 2) {
        ErrorMessage("Master: Data server busy: closing fd %d\n", sd);
        tamsel::socket_close(sd);
        return;
    }
    const int count = ++inuse;
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    if (!PutText(sd, text)) ErrorMessage("DM server: Failed to write inuse\n");
    if (!PutText(sd, TAMSEL_API_REV)) ErrorMessage("DM server: Failed to write TAMSEL_REV\n");
    if (count == 1) {
        datasd = sd;
    } else {
        Print("Master: Creating Data Server\n");
        Start(dm_server, sd);
    }
}

}  // namespace

void master(int) {
    FakeNameTable();
    Start(vantor_server, Listen(kEmulatorVantorPort));
    const int listener = Listen(kEmulatorMasterPort);
    static char handshake[kTextSize];
    for (;;) {
        Print("Master: Waiting for a client on fd %d (%s: %d) ...\n", listener, server,
              kEmulatorMasterPort);
        sockaddr_in peer{};
        const int sd = Accept(listener, "Master: accept", peer);
        if (sd < 0) continue;
        const int got = SockGetSWithin(sd, handshake, sizeof handshake, kHandshakeMs);
        if (got < 0) {
            ErrorMessage(got == -2 ? "Master: Timed out waiting for handshake\n"
                                   : "Master: Failed to read handshake\n");
            tamsel::socket_close(sd);
            continue;
        }
        if (Begins(handshake, HUBRIN_CLIENT_TAMSEL))
            ServeMaster(sd, handshake);
        else
            ServeDataServerClient(sd);
    }
}

}  // namespace qrxiftest
