// The local data server's loop: client channels, registration bookkeeping
// and delivery of changes to the data channels. The model link's side is in
// DataServerLink.cpp; DataServerLoop.h says how the loop avoids waiting.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "DataServerLoop.h"
#include "SockTools.h"
#include "TamselRings.h"
#include "TamselUtil.h"
#include "win.h"

using tamsel::Message;
using tamsel::SharedLoad;
using tamsel::SharedStore;

namespace {

constexpr uint32_t Bit(int fd) { return 1u << fd; }

// Calls f(fd) for each descriptor of mask, lowest first.
template <class F>
void EachFd(uint32_t mask, F f) {
    for (; mask; mask &= mask - 1) f(__builtin_ctz(mask));
}

// The debug level the last client announced.
int newdebug = 0;

// Model commands of this process: sent by SendCommand, and handed to the
// model link by this process's server; what the exit hook waits for.
std::atomic<uint64_t> commands_sent{0};
std::atomic<uint64_t> commands_forwarded{0};
std::atomic<bool> serving{false};
std::atomic<bool> link_idle{true};  // nothing waits for the model link
constexpr uint64_t kForwardWaitNs = 2000 * kNsPerMs;

void PublishLinkState() { link_idle.store(ModelLinkWaitingSince() == 0); }

int Debug() { return tamsel::DEBUG.load(); }

bool IsClient(const DataServerState& s, int fd) {
    return fd > 2 && fd < kMaxDescriptors && s.plist[fd].pid != -1 && !(s.handshaking & Bit(fd));
}

bool IsCommandChannel(const DataServerState& s, int fd) {
    return IsClient(s, fd) && s.plist[fd].datasd != fd;
}

bool IsDataChannel(const DataServerState& s, int fd) {
    return IsClient(s, fd) && s.plist[fd].datasd == fd;
}

// Client channels: everything watched but the model link and the listener.
uint32_t Channels(const DataServerState& s) { return s.validfds & ~(Bit(s.ptsd) | Bit(s.dssd)); }

// A value index that a client or the model may name: the value table has
// DITCount + 1 entries, the last for the model clock.
bool IndexInTable(const DataServerState& s, int di) { return di >= 0 && di <= s.dit_count; }

void LowerMaxnfds(DataServerState& s) {
    while (s.maxnfds > 0 && !(s.validfds & Bit(s.maxnfds - 1))) --s.maxnfds;
}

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
// Data channel queues.

// Adds bytes to data channel d's queue; a queue past its bound marks d as
// doomed (closed once the current step is done).
void Queue(DataServerState& s, int d, const void* p, size_t n) {
    if (s.doomed & Bit(d)) return;
    OutQueue& q = s.out[d];
    q.Append(p, n, s.now);
    if (q.Pending() > kQueueMax) {
        Message("fd %d: Client queue full: %s\n", d, s.model_clock_str);
        s.doomed |= Bit(d);
    }
}

void FlushChannel(DataServerState& s, int fd) {
    if ((s.doomed & Bit(fd)) || s.out[fd].Flush(fd) >= 0) return;
    Message("fd: %d: Error sending changes: %s\n", fd, s.model_clock_str);
    s.doomed |= Bit(fd);
}

// Channels with bytes waiting for the socket to take them.
uint32_t Waiting(const DataServerState& s) {
    uint32_t mask = 0;
    EachFd(Channels(s) & ~s.doomed, [&](int fd) {
        if (s.out[fd].Pending()) mask |= Bit(fd);
    });
    return mask;
}

// Queues command channel csd's initial values on its data channel: "C", the
// values in list order, the clock record and the terminator.
void SendARIToClient(DataServerState& s, int csd) {
    pid_list& ple = s.plist[csd];
    if (!ple.ari_list) {
        if (Debug() > 5) Message("SendARIToClient: fd %d: ARI list is empty\n", ple.datasd);
        return;
    }
    const int d = ple.datasd;
    if (IsDataChannel(s, d)) {
        Queue(s, d, "C", 2);
        for (ari* n = ple.ari_list; n; n = n->next) Queue(s, d, &n->data, sizeof n->data);
        const int clock_index = s.dit_count;
        const ShortChangedData clock{clock_index, 0, SharedLoad(s.p->shm_dit[clock_index].Value)};
        Queue(s, d, &clock, sizeof clock);
        Queue(s, d, &s.term, sizeof s.term);
    }
    FreeARIList(s.plist, csd);
}

// Initial values that are due now leave at once.
void SendARINow(DataServerState& s, int csd) {
    SendARIToClient(s, csd);
    s.wni &= ~Bit(csd);
    if (IsDataChannel(s, s.plist[csd].datasd)) FlushChannel(s, s.plist[csd].datasd);
}

// ---------------------------------------------------------------------------
// Closing channels.

void CloseChannel(DataServerState& s, int c) {
    rbarray& b = s.rba[c];
    if (s.wir & Bit(c)) {
        b.ic = 0;
        b.rdf = 0;
        // Every index the channel may have registered, the clock included.
        for (int di = 0; di <= s.dit_count; ++di) {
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
    s.plist[c] = {-1, -1, nullptr};
    s.in[c].len = 0;
    s.out[c].Clear();
    s.wni &= ~Bit(c);
    s.doomed &= ~Bit(c);
    s.validfds &= ~Bit(c);
    tamsel::socket_close(c);
    Message("fd %d: Closed: %s\n", c, s.model_clock_str);
    if (c == s.maxnfds - 1) LowerMaxnfds(s);

    const int users = AddUsers(s, -1);
    Message("Users: %d MaxNFDs: %d\n", users, s.maxnfds);
    if (users <= 0) {
        ForwardToVantor(s.ptsd, "EXIT;");
        Message("%s sent to vantor: %s\n", "EXIT;", s.model_clock_str);
    }
}

// A client that does not take its data: its command channels close first,
// withdrawing its registrations, then the data channel itself. why, when
// given, is the line that names it.
void CloseClient(DataServerState& s, int d, const char* why) {
    if (why) Message("fd %d: %s: %s\n", d, why, s.model_clock_str);
    for (int j = 3; j < kMaxDescriptors && !s.ending; ++j)
        if (j != d && IsCommandChannel(s, j) && s.plist[j].datasd == d) CloseChannel(s, j);
    if (!s.ending) CloseChannel(s, d);
}

void CloseDoomed(DataServerState& s) {
    EachFd(s.doomed, [&](int d) {
        if (!s.ending && (s.validfds & Bit(d))) CloseClient(s, d, nullptr);
    });
    s.doomed = 0;
}

// Drops a connection whose handshake did not come or did not parse; it was
// never counted, so nothing else changes.
void DropUnannounced(DataServerState& s, int fd, const char* why) {
    Message("fd %d: new TCP client: %s\n", fd, why);
    s.handshaking &= ~Bit(fd);
    s.validfds &= ~Bit(fd);
    s.plist[fd] = {-1, -1, nullptr};
    s.in[fd].len = 0;
    s.out[fd].Clear();
    tamsel::socket_close(fd);
    LowerMaxnfds(s);
}

// ---------------------------------------------------------------------------
// Accepting a channel.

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
    const int len = snprintf(count, sizeof count, "%d", users);
    s.out[fd].Append(count, len + 1, s.now);
    s.out[fd].Append(kDataServerRevision, strlen(kDataServerRevision) + 1, s.now);
    if (s.out[fd].Flush(fd) < 0) Message("fd %d: SockPutS: Failed to send inuse counter\n", fd);
}

// A handshake line: the client's process id and debug level. False when the
// connection was dropped.
bool Handshake(DataServerState& s, int fd, const char* line) {
    unsigned pid = 0;
    int debug = 0;
    if (sscanf(line, "%u %d", &pid, &debug) != 2 || pid == 0 ||
        pid > static_cast<unsigned>(INT_MAX)) {
        DropUnannounced(s, fd, "Bad handshake");
        return false;
    }
    // A client may ask for traces, but not for more than the library has.
    newdebug = debug < kMaxClientDebug ? debug : kMaxClientDebug;
    AnnounceChannel(s, fd, pid);
    return true;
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
    // The server forwards model commands: only processes of its own user
    // are served.
    unsigned uid = 0;
    const bool known = LocalPeerUid(fd, &uid) == 0;
    if (!known || uid != static_cast<unsigned>(geteuid())) {
        if (known)
            Message("fd %d: new TCP client: %s: Refused: user %u\n", fd, ip, uid);
        else
            Message("fd %d: new TCP client: %s: Refused: owner unknown\n", fd, ip);
        tamsel::socket_close(fd);
        return;
    }
    s.plist[fd] = {0, -1, nullptr};
    s.in[fd].len = 0;
    s.in[fd].since = s.now;
    s.out[fd].Clear();
    s.handshaking |= Bit(fd);
    s.validfds |= Bit(fd);
    if (fd + 1 > s.maxnfds) s.maxnfds = fd + 1;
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
    if (cmd & kFlush) {
        if (b.ic > 0 && !HandOver(s, c, "Forced reg block")) {
            s.ending = true;
            return;
        }
        // A flush delivers at once what is due, also the value of an index
        // that already streams (whose block is empty).
        SendARINow(s, c);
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
        SendARINow(s, c);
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
// Lines from the clients.

// One command line on command channel c.
void Command(DataServerState& s, int c, const char* line) {
    if (Debug() > 5) Message("fd %d: command \"%s\": %s\n", c, line, s.model_clock_str);

    if (strncmp(line, "PCMD", 4) == 0) {
        const char* text = line[4] ? line + 5 : line + 4;
        if (ForwardToVantor(s.ptsd, text) < 0) {
            Message("fd %d: Error sending to vantor: \"%s\": %s\n", c, text, s.model_clock_str);
            s.ending = true;
        } else if (s.plist[c].pid == static_cast<int>(getpid())) {
            // The link's state first: the exit hook reads the count first.
            PublishLinkState();
            commands_forwarded.fetch_add(1);
        }
        return;
    }
    int cmd = 0, di = 0;
    if (line[0] >= '0' && line[0] <= '3' && line[1] == ' ' &&
        sscanf(line, "%d %d", &cmd, &di) == 2) {
        if (!IndexInTable(s, di)) {
            Message("fd %d: Bad index: \"%s\": %s\n", c, line, s.model_clock_str);
            return;
        }
        if (cmd & kRegister)
            Register(s, c, cmd, di);
        else
            Deregister(s, c, cmd, di);
        return;
    }
    Message("fd %d: Bad command: \"%s\": %s\n", c, line, s.model_clock_str);
}

// A client sends nothing on its data channel after the handshake: whatever
// comes closes that channel alone.
void DataChannelSpoke(DataServerState& s, int c) {
    Message("fd %d: Tried to command on a data socket: %s\n", c, s.model_clock_str);
    CloseChannel(s, c);
}

// Takes every whole line that channel c has sent; false when c was closed.
bool TakeLines(DataServerState& s, int c) {
    LineIn& in = s.in[c];
    int pos = 0;
    for (;;) {
        const int end = LineEnd(in.text + pos, in.len - pos);
        if (end < 0) break;
        char* line = in.text + pos;
        if (line[end] == 0x06) {
            // The abort byte ends the channel as a failed read does.
            if (s.handshaking & Bit(c))
                DropUnannounced(s, c, "Error getting PID");
            else
                CloseChannel(s, c);
            return false;
        }
        line[end] = '\0';
        if (end > 0 && line[end - 1] == '\r') line[end - 1] = '\0';
        pos += end + 1;
        if (s.handshaking & Bit(c)) {
            if (!Handshake(s, c, line)) return false;
        } else if (s.plist[c].datasd == c) {
            DataChannelSpoke(s, c);
            return false;
        } else {
            Command(s, c, line);
            if (s.ending) return false;
        }
    }
    in.len -= pos;
    memmove(in.text, in.text + pos, in.len);
    if (in.len > 0 && IsDataChannel(s, c)) {
        DataChannelSpoke(s, c);
        return false;
    }
    if (in.len == kLineMax) {
        Message("fd %d: Line too long: %s\n", c, s.model_clock_str);
        if (s.handshaking & Bit(c))
            DropUnannounced(s, c, "Bad handshake");
        else
            CloseChannel(s, c);
        return false;
    }
    // A line's 2 s run from its first byte; a handshake's from the accept.
    if (pos > 0 && !(s.handshaking & Bit(c))) in.since = s.now;
    return true;
}

// Reads what has arrived on channel c without waiting for more.
void ChannelInput(DataServerState& s, int c) {
    LineIn& in = s.in[c];
    const int got = tamsel::socket_recvf(c, in.text + in.len, kLineMax - in.len, MSG_DONTWAIT);
    if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (got <= 0) {
        if (s.handshaking & Bit(c))
            DropUnannounced(s, c, "Error getting PID");
        else
            CloseChannel(s, c);
        return;
    }
    if (IsDataChannel(s, c)) {
        DataChannelSpoke(s, c);
        return;
    }
    if (in.len == 0 && !(s.handshaking & Bit(c))) in.since = s.now;
    in.len += got;
    TakeLines(s, c);
}

// ---------------------------------------------------------------------------
// Deadlines.

// A wait that began after `now` (bytes queued later in the same pass) is not
// due yet.
bool Due(uint64_t since, uint64_t limit, uint64_t now) {
    return since && now > since && now - since >= limit;
}

// The deadline of each channel, and the earliest of them all (0: none).
uint64_t ChannelDeadline(const DataServerState& s, int fd) {
    if ((s.handshaking & Bit(fd)) || s.in[fd].len > 0) return s.in[fd].since + kLineWaitNs;
    const uint64_t since = s.out[fd].WaitingSince();
    return since ? since + kClientDrainNs : 0;
}

uint64_t FirstDeadline(const DataServerState& s) {
    uint64_t first = 0;
    auto take = [&](uint64_t t) {
        if (t && (!first || t < first)) first = t;
    };
    EachFd(Channels(s), [&](int fd) { take(ChannelDeadline(s, fd)); });
    const uint64_t link = ModelLinkWaitingSince();
    if (link) take(link + kModelDrainNs);
    return first;
}

void EnforceDeadlines(DataServerState& s) {
    EachFd(Channels(s), [&](int fd) {
        if (s.ending || !(s.validfds & Bit(fd))) return;
        if (s.handshaking & Bit(fd)) {
            if (Due(s.in[fd].since, kLineWaitNs, s.now))
                DropUnannounced(s, fd, "No handshake in time");
        } else if (s.in[fd].len > 0 && Due(s.in[fd].since, kLineWaitNs, s.now)) {
            Message("fd %d: Line incomplete for 2 s: %s\n", fd, s.model_clock_str);
            CloseChannel(s, fd);
        } else if (Due(s.out[fd].WaitingSince(), kClientDrainNs, s.now)) {
            if (IsDataChannel(s, fd)) {
                CloseClient(s, fd, "Not reading for 2 s");
            } else {
                Message("fd %d: Not reading for 2 s: %s\n", fd, s.model_clock_str);
                CloseChannel(s, fd);
            }
        }
    });
    if (!s.ending && Due(ModelLinkWaitingSince(), kModelDrainNs, s.now)) {
        Message("fd %d: Vantor not reading for 5 s: %s\n", s.ptsd, s.model_clock_str);
        s.ending = true;
    }
}

// The wait of one pass: the model link's retry limit, shortened to the
// earliest deadline.
const timeval* PassTimeout(const DataServerState& s, timeval& tv) {
    const timeval* limit = ModelLinkTimeout();
    const uint64_t first = FirstDeadline(s);
    if (!first) return limit;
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

// The end of the loop, for whatever reason: every client sees it, as its
// channels close, and the tracker no longer shows a server.
void EndServer(DataServerState& s) {
    ShmTrackerEntry* t = s.p->shm_t;
    const int32_t pid = SharedLoad(t->ServerPID);
    SharedStore(t->ServerPID, pid > 0 ? -pid : pid);
    SharedStore(t->ServerPort, -1);
    SharedStore(t->ServerReady, 0u);
    EachFd(s.validfds, [&](int fd) {
        if (fd != s.ptsd && fd != s.dssd) s.out[fd].Flush(fd);
        FreeARIList(s.plist, fd);
        tamsel::socket_close(fd);
    });
    s.validfds = 0;
    SharedStore(t->InUse, 0);
    ResetModelLink();
}

}  // namespace

void NoteCommandSent() { commands_sent.fetch_add(1); }

void AwaitCommandsForwarded() {
    if (commands_sent.load() == 0) return;
    const uint64_t until = tamsel::gethrtime() + kForwardWaitNs;
    while (serving.load() && tamsel::gethrtime() < until &&
           (commands_forwarded.load() < commands_sent.load() || !link_idle.load()))
        nsec_sleep(1000000);
}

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

// ---------------------------------------------------------------------------
// Queues and lines.

void OutQueue::Append(const void* p, size_t n, uint64_t now) {
    if (Pending() == 0) since_ = now ? now : 1;
    const char* c = static_cast<const char*>(p);
    bytes_.insert(bytes_.end(), c, c + n);
}

int OutQueue::Flush(int fd) {
    if (Pending() == 0) return 1;
    const size_t want = Pending() < size_t(INT_MAX) ? Pending() : size_t(INT_MAX);
    int sent;
    do {
        sent = tamsel::socket_send(fd, bytes_.data() + sent_, static_cast<int>(want), MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0) return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    sent_ += static_cast<size_t>(sent);
    if (Pending() == 0) {
        Clear();
        return 1;
    }
    // Erase the bytes already sent once they outnumber those still pending.
    if (sent_ > Pending()) {
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(sent_));
        sent_ = 0;
    }
    return 0;
}

void OutQueue::Clear() {
    bytes_.clear();
    sent_ = 0;
    since_ = 0;
}

int LineEnd(const char* p, int n) {
    for (int i = 0; i < n; ++i)
        if (p[i] == '\0' || p[i] == '\n' || p[i] == 0x06) return i;
    return -1;
}

// ---------------------------------------------------------------------------
// Change delivery, run by the model link for each change block. Each data
// channel gets each item once, however many of its process's command
// channels registered the index.

void DeliverInitialValues(DataServerState& s) {
    EachFd(s.wni, [&](int j) {
        if (!IsCommandChannel(s, j)) return;
        SendARIToClient(s, j);
        s.wni &= ~Bit(j);
    });
}

namespace {

// Calls f(d) once for the data channel d of each command channel in mask.
template <class F>
void EachDataChannel(const DataServerState& s, uint32_t mask, F f) {
    uint32_t done = 0;
    EachFd(mask, [&](int j) {
        if (!IsCommandChannel(s, j)) return;
        const int d = s.plist[j].datasd;
        if (d < 3 || d >= kMaxDescriptors || (done & Bit(d))) return;
        done |= Bit(d);
        f(d);
    });
}

}  // namespace

void DeliverPreambles(DataServerState& s) {
    EachDataChannel(s, s.wir, [&](int d) { Queue(s, d, "C", 2); });
}

void DeliverChange(DataServerState& s, int index, double value) {
    const ShortChangedData rec{index, 0, value};
    EachDataChannel(s, SharedLoad(s.p->shm_dit[index].RegMask),
                    [&](int d) { Queue(s, d, &rec, sizeof rec); });
}

void DeliverClosing(DataServerState& s, double model_clock) {
    const ShortChangedData closing[2] = {{s.dit_count, 0, model_clock}, s.term};
    EachDataChannel(s, s.wir, [&](int d) { Queue(s, d, closing, sizeof closing); });
}

void FlushDataChannels(DataServerState& s) {
    EachFd(Waiting(s), [&](int fd) { FlushChannel(s, fd); });
}

// ---------------------------------------------------------------------------
// The loop.

namespace {

void RunLoop(DataServerState& s) {
    while (!s.ending) {
        s.readfds = s.validfds & (s.maxnfds >= 32 ? ~0u : (Bit(s.maxnfds) - 1));
        uint32_t writefds = Waiting(s) | (ModelLinkWaitingSince() ? Bit(s.ptsd) : 0);
        timeval tv{};
        const int nfdc =
            tamsel::socket_select(s.maxnfds, &s.readfds, &writefds, nullptr, PassTimeout(s, tv));
        s.now = tamsel::gethrtime();
        if (nfdc < 0) {
            if (errno == EINTR) continue;
            if (Debug() > 4) Message("Error selecting socket from %d descriptors.\n", s.maxnfds);
            if (Debug() > 5) tamsel::SysError("select");
            break;
        }
        if (SendToVantor(s.ptsd, nullptr) < 0) break;
        const uint32_t readable = nfdc > 0 ? s.readfds : 0;
        EachFd(nfdc > 0 ? writefds & Channels(s) : 0, [&](int fd) { FlushChannel(s, fd); });
        EachFd(readable, [&](int fd) {
            if (s.ending || !(s.validfds & Bit(fd))) return;
            if (fd == s.dssd)
                Accept(s);
            else if (fd == s.ptsd) {
                if (!HandleModelInput(s)) s.ending = true;
            } else
                ChannelInput(s, fd);
        });
        CloseDoomed(s);
        EnforceDeadlines(s);
        PublishLinkState();
    }
}

}  // namespace

int data_server(Server* p) {
    ShmTrackerEntry* t = p->shm_t;
    SharedStore(t->ServerPID, static_cast<int32_t>(p->childpid));
    // Large (line buffers, per-descriptor tables): kept off the stack.
    std::unique_ptr<DataServerState> sp(new (std::nothrow) DataServerState);
    if (!sp) {
        Message("Data Server: Out of memory\n");
        return -1;
    }
    DataServerState& s = *sp;
    s.p = p;
    s.dit_count = p->dit_count;
    for (auto& e : s.plist) e = {-1, -1, nullptr};
    for (auto& b : s.rba) b = {0, 0, {}};
    memset(s.buffer, 0, sizeof s.buffer);
    snprintf(s.model_clock_str, sizeof s.model_clock_str, "No clock");
    s.term.index = -1;
    s.term.value = 0.0;
    ResetModelLink();

    // Room for the largest change block the link may announce, and more.
    try {
        s.link.bytes.resize(sizeof(ChangedDataHdr) +
                            sizeof(ChangedData) * (static_cast<size_t>(s.dit_count) + 2) + 65536);
    } catch (const std::bad_alloc&) {
        Message("Data Server: Out of memory for %d value indexes\n", s.dit_count);
        return -1;
    }
    s.ptsd = OpenClientConnection(p->serverip, t->Local.VantorPort);
    if (s.ptsd < 0) {
        Message("Failed to connect to vantor: %s %d\n", p->serverip, t->Local.VantorPort);
        return -1;
    }
    // Loopback only: only this machine's processes may connect.
    s.dssd = OpenLocalServerConnection(1, &s.dsport);
    if (s.dssd < 0) {
        Message("Failed to open server port\n");
        tamsel::socket_close(s.ptsd);
        return -1;
    }
    s.validfds = Bit(s.ptsd) | Bit(s.dssd);
    s.maxnfds = (s.dssd > s.ptsd ? s.dssd : s.ptsd) + 1;
    serving.store(true);
    SharedStore(t->ServerPort, static_cast<int32_t>(s.dsport));
    nsec_sleep(1000000000);

    // A queue or list that cannot grow ends the server as any failure does:
    // with its line, every client told.
    try {
        RunLoop(s);
    } catch (const std::bad_alloc&) {
        Message("Data Server: Out of memory: %s\n", s.model_clock_str);
    }
    serving.store(false);

    Message("Data Server shutting down: %s\n", s.model_clock_str);
    const time_t now = time(nullptr);
    char when[64];
    Message("\nClosed: %s", ctime_r(&now, when));
    EndServer(s);
    return 0;
}
