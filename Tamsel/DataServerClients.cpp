// The local data server's loop: client channels, registration bookkeeping
// and delivery of changes to the data channels. The model link's side is in
// DataServerLink.cpp.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "DataServer.h"
#include "SockTools.h"
#include "TamselRings.h"
#include "TamselUtil.h"
#include "win.h"

using tamsel::Message;

namespace {

constexpr uint32_t Bit(int fd) { return 1u << fd; }

// The debug level the last client announced.
int newdebug = 0;

int Debug() { return tamsel::DEBUG.load(); }

bool IsClient(const DataServerState& s, int fd) {
    return fd > 2 && fd < kMaxDescriptors && s.plist[fd].pid != -1 && !(s.handshaking & Bit(fd));
}

bool IsCommandChannel(const DataServerState& s, int fd) {
    return IsClient(s, fd) && s.plist[fd].datasd != fd;
}

// A value index that a client or the model may name: the value table has
// DITCount + 1 entries, the last for the model clock.
bool IndexInTable(const DataServerState& s, int di) {
    return di >= 0 && di <= s.p->shm_t->DITCount;
}

void ClearMarks(DataServerState& s) {
    for (int j = 3; j < kMaxDescriptors; ++j) s.plist[j].gtc = 0;
}

// Marks command channel j's data channel; false when it has none or it was
// marked already in this step.
bool MarkDataChannel(DataServerState& s, int j) {
    const int d = s.plist[j].datasd;
    if (d < 3 || d >= kMaxDescriptors || s.plist[d].gtc) return false;
    s.plist[d].gtc = 1;
    return true;
}

void LowerMaxnfds(DataServerState& s) {
    while (s.maxnfds > 0 && !(s.validfds & Bit(s.maxnfds - 1))) --s.maxnfds;
}

using tamsel::SharedLoad;
using tamsel::SharedStore;

// The server thread is the only writer of the masks, the state words and the
// tracker's counts; other threads and processes read them.
void SetBits(uint32_t& word, uint32_t bits) { SharedStore(word, SharedLoad(word) | bits); }
// Clears bits and returns what is left.
uint32_t ClearBits(uint32_t& word, uint32_t bits) {
    const uint32_t left = SharedLoad(word) & ~bits;
    SharedStore(word, left);
    return left;
}
int32_t AddUsers(DataServerState& s, int32_t n) {
    const int32_t users = SharedLoad(s.p->shm_t->InUse) + n;
    SharedStore(s.p->shm_t->InUse, users);
    return users;
}

// Hands c's pending block to the model link; false ends the server.
bool HandOver(DataServerState& s, int c, const char* what) {
    if (SendToVantor(s.ptsd, &s.rba[c]) < 0) {
        Message("fd %d: Send error: %s: %d: %s\n", c, what, s.rba[c].ic, s.model_clock_str);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Accepting a channel.

// Drops a connection whose handshake did not come or did not parse; it was
// never counted, so nothing else changes.
void DropUnannounced(DataServerState& s, int fd, const char* why) {
    Message("fd %d: new TCP client: %s\n", fd, why);
    s.handshaking &= ~Bit(fd);
    s.validfds &= ~Bit(fd);
    s.plist[fd] = {-1, -1, 0, nullptr};
    tamsel::socket_close(fd);
    LowerMaxnfds(s);
}

// The handshake is in: bind the channel to its process and answer.
void AnnounceChannel(DataServerState& s, int fd, unsigned pid) {
    s.handshaking &= ~Bit(fd);
    if (newdebug > Debug()) tamsel::DEBUG.store(newdebug);

    // A process's first open channel is its data channel.
    int data = fd;
    for (int j = 3; j < s.maxnfds; ++j) {
        if (j != fd && s.plist[j].pid == static_cast<int>(pid) && s.plist[j].datasd >= 0 &&
            !(s.handshaking & Bit(j))) {
            data = s.plist[j].datasd;
            break;
        }
    }
    s.plist[fd].pid = static_cast<int>(pid);
    s.plist[fd].datasd = data;
    if (Debug() > 5)
        Message("fd %d: %s: PID %d DEBUG %d: new %s %s\n", fd, "client", static_cast<int>(pid),
                newdebug, data == fd ? "data channel" : "cmd channel", s.model_clock_str);
    s.rba[fd].rdf = 0;
    s.rba[fd].ic = 0;
    const int users = AddUsers(s, 1);
    if (Debug() > 5) Message("Users: %d MaxNFDs: %d\n", users, s.maxnfds);

    char count[32];
    snprintf(count, sizeof count, "%d", users);
    if (SockPutS(fd, count) <= 0) Message("fd %d: SockPutS: Failed to send inuse counter\n", fd);
    if (SockPutS(fd, kDataServerRevision) <= 0)
        Message("fd %d: SockPutS: Failed to send API rev\n", fd);
}

// Reads what has arrived of fd's handshake without waiting for more.
void ReadHandshake(DataServerState& s, int fd) {
    HandshakeWait& h = s.hs[fd];
    char chunk[256];
    const int got = tamsel::socket_recvf(fd, chunk, sizeof chunk, MSG_PEEK | MSG_DONTWAIT);
    if (got <= 0) {
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
        DropUnannounced(s, fd, "Error getting PID");
        return;
    }
    // Take bytes up to and including the terminator only: anything after it
    // belongs to the channel's first command line.
    int take = got;
    bool ended = false;
    for (int i = 0; i < got; ++i) {
        if (chunk[i] == '\0' || chunk[i] == '\n') {
            take = i + 1;
            ended = true;
            break;
        }
    }
    if (tamsel::socket_recvf(fd, chunk, take, 0) != take) {
        DropUnannounced(s, fd, "Error getting PID");
        return;
    }
    for (int i = 0; i < take; ++i) {
        if (chunk[i] == '\0' || chunk[i] == '\n') break;
        if (h.len < kHandshakeMax - 1) h.text[h.len++] = chunk[i];
    }
    h.text[h.len] = '\0';
    if (!ended) return;

    unsigned pid = 0;
    int debug = 0;
    if (sscanf(h.text, "%u %d", &pid, &debug) != 2 || pid == 0 ||
        pid > static_cast<unsigned>(INT_MAX)) {
        DropUnannounced(s, fd, "Bad handshake");
        return;
    }
    newdebug = debug;
    AnnounceChannel(s, fd, pid);
}

void Accept(DataServerState& s) {
    sockaddr_in addr{};
    int fd;
    do {
        socklen_t len = sizeof addr;
        fd = tamsel::socket_accept(s.dssd, reinterpret_cast<sockaddr*>(&addr), &len);
    } while (fd < 0 && errno == EINTR);
    char ip[INET_ADDRSTRLEN] = "?";
    inet_ntop(AF_INET, &addr.sin_addr, ip, sizeof ip);
    if (fd >= kMaxDescriptors) {
        Message("fd %d: new TCP client: %s: Rejected\n", fd, ip);
        return;
    }
    if (fd < 0) {
        tamsel::SysError("accept");
        Message("Unable to accept new TCP client.\n");
        s.ending = true;
        return;
    }
    // The handshake is read as it arrives, so a silent client stalls no one.
    s.plist[fd] = {0, -1, 0, nullptr};
    s.hs[fd].deadline_ns = tamsel::gethrtime() + uint64_t(kHandshakeWaitMs) * 1000000u;
    s.hs[fd].len = 0;
    s.hs[fd].text[0] = '\0';
    s.handshaking |= Bit(fd);
    s.validfds |= Bit(fd);
    if (fd + 1 > s.maxnfds) s.maxnfds = fd + 1;
    ReadHandshake(s, fd);
}

void DropLateHandshakes(DataServerState& s) {
    if (!s.handshaking) return;
    const uint64_t now = tamsel::gethrtime();
    for (int fd = 3; fd < kMaxDescriptors; ++fd)
        if ((s.handshaking & Bit(fd)) && now >= s.hs[fd].deadline_ns)
            DropUnannounced(s, fd, "No handshake in time");
}

// ---------------------------------------------------------------------------
// Registration.

void Register(DataServerState& s, int c, int cmd, int di) {
    rbarray& b = s.rba[c];
    DVSIndexTableEntry& e = s.p->shm_dit[di];

    if (b.ic == 0) b.rdf = 1;
    if ((b.rdf == 0 || b.ic == kRegBlockMax) && !HandOver(s, c, "Forced reg block")) {
        s.ending = true;
        return;
    }
    if (SharedLoad(e.RegMask) == 0) {
        b.bptr[b.ic++] = di;
        if (Debug() > 5) Message("rba[%d].ic = %d di = %d\n", c, b.ic, di);
    } else if (SharedLoad(e.State) & kDvsInitialized) {
        // The model sends only changes: this client gets the value it has.
        s.wni |= Bit(c);
        AddToARIList(s.plist, c, s.p->shm_dit, di);
    }
    b.rdf = 1;
    SetBits(e.RegMask, Bit(c));
    s.wir |= Bit(c);
    if ((cmd & kFlush) && b.ic > 0) {
        if (!HandOver(s, c, "Forced reg block")) {
            s.ending = true;
            return;
        }
        SendARIToClient(s.plist, c, s.p->shm_dit, s.p->shm_t->DITCount, &s.term);
        s.wni &= ~Bit(c);
    }
    if (Debug() > 5) Message("Register: %d\n", di);
}

void Deregister(DataServerState& s, int c, int cmd, int di) {
    rbarray& b = s.rba[c];
    DVSIndexTableEntry& e = s.p->shm_dit[di];

    if (b.ic == 0) b.rdf = 0;
    if (b.rdf != 0 || b.ic == kRegBlockMax) {
        if (!HandOver(s, c, "Forced dereg block")) {
            s.ending = true;
            return;
        }
        SendARIToClient(s.plist, c, s.p->shm_dit, s.p->shm_t->DITCount, &s.term);
        s.wni &= ~Bit(c);
    }
    b.rdf = 0;
    if (ClearBits(e.RegMask, Bit(c)) == 0) {
        b.bptr[b.ic++] = di;
        ClearBits(e.State, kDvsInitialized);
    }
    if ((cmd & kFlush) && b.ic > 0 && !HandOver(s, c, "Forced dereg block")) {
        s.ending = true;
        return;
    }
    if (Debug() > 5) Message("Deregister: %d\n", di);
}

// ---------------------------------------------------------------------------
// Closing a channel.

void CloseChannel(DataServerState& s, int c) {
    rbarray& b = s.rba[c];
    if (s.wir & Bit(c)) {
        b.ic = 0;
        b.rdf = 0;
        const int count = s.p->shm_t->DITCount;
        for (int di = 0; di < count; ++di) {
            DVSIndexTableEntry& e = s.p->shm_dit[di];
            if (SharedLoad(e.RegMask) == 0 || ClearBits(e.RegMask, Bit(c)) != 0) continue;
            ClearBits(e.State, kDvsInitialized);
            b.bptr[b.ic++] = di;
            if (b.ic == kRegBlockMax && !HandOver(s, c, "Forced dereg block")) {
                s.ending = true;
                return;
            }
        }
        if (b.ic > 0 && !HandOver(s, c, "Partial dereg block")) {
            s.ending = true;
            return;
        }
        s.wir &= ~Bit(c);
        b.ic = 0;
    }

    // Command channels bound to a closing data channel deliver nowhere from
    // now on, so a later connection that gets this number is not fed their
    // data.
    if (s.plist[c].datasd == c)
        for (int j = 3; j < kMaxDescriptors; ++j)
            if (j != c && s.plist[j].datasd == c) s.plist[j].datasd = -2;

    FreeARIList(s.plist, c);
    s.plist[c] = {-1, -1, 0, nullptr};
    s.wni &= ~Bit(c);
    s.validfds &= ~Bit(c);
    tamsel::socket_close(c);
    Message("fd %d: Closed: %s\n", c, s.model_clock_str);
    if (c == s.maxnfds - 1) LowerMaxnfds(s);

    const int users = AddUsers(s, -1);
    Message("Users: %d MaxNFDs: %d\n", users, s.maxnfds);
    if (users <= 0) {
        SockPutS(s.ptsd, "EXIT;");
        Message("%s sent to vantor: %s\n", "EXIT;", s.model_clock_str);
    }
}

// ---------------------------------------------------------------------------
// A line on a client channel.

void ClientInput(DataServerState& s, int c) {
    if (SockGetS(c, s.buffer, kLineMax) < 0) {
        CloseChannel(s, c);
        return;
    }
    if (s.plist[c].datasd == c) {
        Message("fd %d: Tried to command on a data socket: %s\n", c, s.model_clock_str);
        s.ending = true;
        return;
    }
    if (Debug() > 5) Message("fd %d: command \"%s\": %s\n", c, s.buffer, s.model_clock_str);

    if (strncmp(s.buffer, "PCMD", 4) == 0) {
        const char* text = s.buffer[4] ? s.buffer + 5 : s.buffer + 4;
        if (SockPutS(s.ptsd, text) <= 0) {
            Message("fd %d: Error sending to vantor: \"%s\": %s\n", c, text, s.model_clock_str);
            s.ending = true;
        }
        return;
    }
    int cmd = 0, di = 0;
    if (s.buffer[0] >= '0' && s.buffer[0] <= '3' && s.buffer[1] == ' ' &&
        sscanf(s.buffer, "%d %d", &cmd, &di) == 2) {
        if (!IndexInTable(s, di)) {
            Message("fd %d: Bad index: \"%s\": %s\n", c, s.buffer, s.model_clock_str);
            return;
        }
        if (cmd & kRegister)
            Register(s, c, cmd, di);
        else
            Deregister(s, c, cmd, di);
        return;
    }
    Message("fd %d: Bad command: \"%s\": %s\n", c, s.buffer, s.model_clock_str);
}

// The wait of one pass: the model link's retry limit, shortened to the
// earliest handshake deadline.
const timeval* PassTimeout(const DataServerState& s, timeval& tv) {
    const timeval* limit = ModelLinkTimeout();
    if (!s.handshaking) return limit;
    uint64_t first = UINT64_MAX;
    for (int fd = 3; fd < kMaxDescriptors; ++fd)
        if ((s.handshaking & Bit(fd)) && s.hs[fd].deadline_ns < first) first = s.hs[fd].deadline_ns;
    const uint64_t now = tamsel::gethrtime();
    const uint64_t left_us = first > now ? (first - now + 999) / 1000 : 0;
    if (limit) {
        const uint64_t limit_us = uint64_t(limit->tv_sec) * 1000000u + limit->tv_usec;
        if (limit_us < left_us) return limit;
    }
    tv.tv_sec = static_cast<time_t>(left_us / 1000000u);
    tv.tv_usec = static_cast<suseconds_t>(left_us % 1000000u);
    return &tv;
}

}  // namespace

// ---------------------------------------------------------------------------
// Initial-value lists.

void AddToARIList(pid_list* ple, int csd, const DVSIndexTableEntry* dite, int dvsi) {
    if (ple[csd].datasd == csd) {
        Message("AddToARIList: Error: fd: %d is not a command channel\n", csd);
        return;
    }
    ari* node = static_cast<ari*>(calloc(1, sizeof(ari)));
    if (!node) {
        tamsel::SysError("AddToARIList: calloc");
        return;
    }
    node->data.index = dvsi;
    node->data.value = SharedLoad(dite[dvsi].Value);
    ari** tail = &ple[csd].ari_list;
    while (*tail) tail = &(*tail)->next;
    *tail = node;
}

void FreeARIList(pid_list* ple, int csd) {
    ari* node = ple[csd].ari_list;
    while (node) {
        ari* next = node->next;
        free(node);
        node = next;
    }
    ple[csd].ari_list = nullptr;
}

void SendARIToClient(pid_list* ple, int csd, const DVSIndexTableEntry* dite, int clock_index,
                     const ShortChangedData* term) {
    if (!ple[csd].ari_list) {
        if (tamsel::DEBUG.load() > 5)
            Message("SendARIToClient: fd %d: ARI list is empty\n", ple[csd].datasd);
        return;
    }
    const int d = ple[csd].datasd;
    if (d >= 3) {
        if (SockPutS(d, "C") <= 0) Message("SendARIToClient: fd %d: Error sending preamble\n", d);
        for (ari* n = ple[csd].ari_list; n; n = n->next)
            if (SockPut(d, &n->data, sizeof n->data) != static_cast<int>(sizeof n->data))
                Message("SendARIToClient: fd %d: Error sending inits\n", d);
        ShortChangedData clock{};
        clock.index = clock_index;
        clock.value = SharedLoad(dite[clock_index].Value);
        if (SockPut(d, &clock, sizeof clock) != static_cast<int>(sizeof clock))
            Message("SendARIToClient: fd: %d: Error sending clock\n", d);
        if (SockPut(d, term, sizeof *term) != static_cast<int>(sizeof *term))
            Message("SendARIToClient: fd: %d: Error sending termination\n", d);
    }
    FreeARIList(ple, csd);
}

// ---------------------------------------------------------------------------
// Change delivery, run by the model link for each change block.

void DeliverInitialValues(DataServerState& s) {
    for (int j = 3; j < s.maxnfds; ++j) {
        if (!(s.wni & Bit(j)) || !IsCommandChannel(s, j)) continue;
        SendARIToClient(s.plist, j, s.p->shm_dit, s.p->shm_t->DITCount, &s.term);
        s.wni &= ~Bit(j);
    }
}

void DeliverPreambles(DataServerState& s) {
    for (int j = 3; j < s.maxnfds; ++j) {
        if (!(s.wir & Bit(j)) || !IsCommandChannel(s, j) || !MarkDataChannel(s, j)) continue;
        if (SockPutS(s.plist[j].datasd, "C") <= 0)
            Message("fd: %d: Error sending preamble: %s\n", s.plist[j].datasd, s.model_clock_str);
    }
    ClearMarks(s);
}

void DeliverChange(DataServerState& s, int index, double value) {
    const uint32_t mask = SharedLoad(s.p->shm_dit[index].RegMask);
    const ShortChangedData rec{index, 0, value};
    for (int j = 3; j < s.maxnfds; ++j) {
        if (!(mask & Bit(j)) || !IsCommandChannel(s, j) || !MarkDataChannel(s, j)) continue;
        if (SockPut(s.plist[j].datasd, &rec, sizeof rec) < 0)
            Message("fd: %d: Error sending changes: %s\n", s.plist[j].datasd, s.model_clock_str);
    }
    ClearMarks(s);
}

void DeliverClosing(DataServerState& s, double model_clock) {
    const ShortChangedData clock{s.p->shm_t->DITCount, 0, model_clock};
    for (int j = 3; j < s.maxnfds; ++j) {
        if (!(s.wir & Bit(j)) || !IsCommandChannel(s, j) || !MarkDataChannel(s, j)) continue;
        const int d = s.plist[j].datasd;
        if (SockPut(d, &clock, sizeof clock) != static_cast<int>(sizeof clock))
            Message("fd: %d: Error sending clock: %s\n", d, s.model_clock_str);
        if (SockPut(d, &s.term, sizeof s.term) != static_cast<int>(sizeof s.term))
            Message("fd: %d: Error sending termination: %s\n", d, s.model_clock_str);
    }
    ClearMarks(s);
}

// ---------------------------------------------------------------------------
// The loop.

int data_server(Server* p) {
    // Large (12000-byte buffer, per-descriptor tables): kept off the stack.
    DataServerState* sp = new DataServerState;
    DataServerState& s = *sp;
    s.p = p;
    for (auto& e : s.plist) e = {-1, -1, 0, nullptr};
    for (auto& b : s.rba) b = {0, 0, {}};
    memset(s.buffer, 0, sizeof s.buffer);
    snprintf(s.model_clock_str, sizeof s.model_clock_str, "No clock");
    s.term.index = -1;
    s.term.value = 0.0;

    ShmTrackerEntry* t = p->shm_t;
    SharedStore(t->ServerPID, static_cast<int32_t>(p->childpid));

    s.ptsd = OpenClientConnection(p->serverip, t->Local.VantorPort);
    if (s.ptsd < 0) {
        Message("Failed to connect to vantor: %s %d\n", p->serverip, t->Local.VantorPort);
        SharedStore(t->ServerPID, -SharedLoad(t->ServerPID));
        SharedStore(t->ServerPort, -1);
        delete sp;
        return -1;
    }
    // Loopback only: the server checks no peer and forwards model commands.
    s.dssd = OpenLocalServerConnection(1, &s.dsport);
    if (s.dssd < 0) {
        Message("Failed to open server port\n");
        SharedStore(t->ServerPID, -SharedLoad(t->ServerPID));
        SharedStore(t->ServerPort, -1);
        delete sp;
        return -1;
    }
    s.validfds = Bit(s.ptsd) | Bit(s.dssd);
    s.maxnfds = s.dssd + 1;
    SharedStore(t->ServerPort, static_cast<int32_t>(s.dsport));
    nsec_sleep(1000000000);

    int nfdc = 0;
    while (nfdc >= 0 && !s.ending) {
        s.readfds = s.validfds & (s.maxnfds >= 32 ? ~0u : (Bit(s.maxnfds) - 1));
        timeval tv{};
        nfdc = tamsel::socket_select(s.maxnfds, &s.readfds, nullptr, nullptr, PassTimeout(s, tv));
        if (nfdc < 0) {
            if (errno == EINTR) {
                nfdc = 0;
                continue;
            }
            if (Debug() > 4) Message("Error selecting socket from %d descriptors.\n", s.maxnfds);
            if (Debug() > 5) tamsel::SysError("select");
            break;
        }
        if (SendToVantor(s.ptsd, nullptr) < 0) break;
        const uint32_t ready = nfdc > 0 ? s.readfds : 0;
        for (int fd = 3; fd < s.maxnfds && nfdc > 0 && !s.ending; ++fd) {
            if (!(ready & Bit(fd)) || !(s.validfds & Bit(fd))) continue;
            --nfdc;
            if (fd == s.dssd)
                Accept(s);
            else if (fd == s.ptsd) {
                if (!HandleModelInput(s)) s.ending = true;
            } else if (s.handshaking & Bit(fd))
                ReadHandshake(s, fd);
            else
                ClientInput(s, fd);
        }
        DropLateHandshakes(s);
        nfdc = 0;
    }

    Message("Data Server shutting down: %s\n", s.model_clock_str);
    const time_t now = time(nullptr);
    char when[64];
    Message("\nClosed: %s", ctime_r(&now, when));
    // Nothing is closed: clients keep their channels and see no more data.
    for (int fd = 3; fd < kMaxDescriptors; ++fd) FreeARIList(s.plist, fd);
    delete sp;
    return 0;
}
