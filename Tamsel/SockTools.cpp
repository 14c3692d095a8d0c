// Socket table, socket calls and framing (see SockTools.h).
#include "SockTools.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include "TamselUtil.h"
#include "win.h"

namespace tamsel {

namespace {

// Slot n holds its system descriptor + 1; 0 marks a free slot. System
// descriptors are small integers here (0 is a valid one), so a free slot must
// never reach the system: it gives -1 with EBADF instead.
std::atomic<int> socks[SOCK_TABLE_SIZE];
// Held by Allocate while it searches for a slot. A non-null value is also SocketsInit's sign that
// the table is already set up, which is why SocketsFinalize puts it back to null.
xsem_t* socksem = nullptr;

bool InRange(int s) { return s >= SOCK_FIRST && s <= SOCK_LAST; }

// The system descriptor of a slot, or -1 (errno EBADF) for a descriptor out
// of range or a free slot.
int Sys(int s) {
    // The range test must come before the table read, because callers pass descriptors straight
    // through and a number such as -1 would index outside socks.
    if (!InRange(s)) {
        errno = EBADF;
        return -1;
    }
    const int v = socks[s].load();
    if (v == 0) {
        errno = EBADF;
        return -1;
    }
    // Undoes the + 1 of Allocate: a stored 8 is system descriptor 7, and a stored 1 is descriptor
    // 0.
    return v - 1;
}

bool TableTrace() { return DEBUG > 4 && masterdebugflag; }

// Stores h in the lowest free slot: its number, or -1 when the table is full.
int Allocate(int h) {
    // Finding a free slot and filling it must be one step, or two threads could pick the same slot
    // and one descriptor would be lost. SocketsInit has to run before the first socket is made,
    // since it sets up this semaphore.
    xsem_wait(&socksem);
    int slot = -1;
    for (int n = SOCK_FIRST; n <= SOCK_LAST; ++n) {
        if (socks[n].load() == 0) {
            socks[n].store(h + 1);
            slot = n;
            break;
        }
    }
    xsem_post(&socksem);
    return slot;
}

// Fills in port and address for a trace line. Anything but a complete IPv4 address, null included,
// gives port 0 and "?". The buffer ip must hold INET_ADDRSTRLEN bytes.
void AddressText(const struct sockaddr* addr, socklen_t len, int* port, char* ip) {
    *port = 0;
    std::strcpy(ip, "?");
    if (addr && len >= sizeof(sockaddr_in) && addr->sa_family == AF_INET) {
        sockaddr_in in;
        // Copied out instead of read through a cast pointer, so the caller's address needs no
        // particular alignment.
        std::memcpy(&in, addr, sizeof in);
        *port = ntohs(in.sin_port);
        inet_ntop(AF_INET, &in.sin_addr, ip, INET_ADDRSTRLEN);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Table

int SocketsInit() {
    // Process-wide: writing to a connection whose peer has gone then fails with EPIPE instead of
    // ending the program. This is set again even when the table already exists.
    std::signal(SIGPIPE, SIG_IGN);
    // A second call keeps the table: clearing it would lose open sockets.
    if (socksem) return 0;
    xsem_init(&socksem, 0, 1);
    for (auto& slot : socks) slot.store(0);
    return 0;
}

// Closes whatever is still open and returns the table to its state before SocketsInit, which may
// then be called again. Other threads must be done with the sockets by then, since the semaphore
// Allocate waits on is destroyed here.
int SocketsFinalize() {
    for (int n = SOCK_FIRST; n <= SOCK_LAST; ++n) {
        // The exchange empties the slot and hands over its descriptor in one step, so a descriptor
        // is taken out of the table once.
        const int v = socks[n].exchange(0);
        if (v) ::close(v - 1);
    }
    xsem_destroy(&socksem);
    socksem = nullptr;
    return 0;
}

int socket_socket(int af, int type, int protocol) {
    int result = -1;
    // Close-on-exec is set as the socket is made, so a program started by another thread at that
    // moment does not inherit it.
    const int h = ::socket(af, type | SOCK_CLOEXEC, protocol);
    if (h >= 0) {
        result = Allocate(h);
        if (result < 0) {
            ::close(h);
            // Set after the close, which may itself change errno, so the caller sees a full table
            // reported as too many open files.
            errno = EMFILE;
        }
    }
    if (TableTrace()) Message("socket: create %d\n", result);
    return result;
}

// Has three outcomes: a slot number, -1 for a failed accept, or SOCK_TABLE_SIZE for a connection
// that was accepted and closed at once. A caller that tests just for a negative result would take
// the last one for a usable socket.
int socket_accept(int s, struct sockaddr* addr, socklen_t* addrlen) {
    const int ls = Sys(s);
    if (ls < 0) return -1;
    const int h = ::accept4(ls, addr, addrlen, SOCK_CLOEXEC);
    if (h < 0) return -1;
    int result = Allocate(h);
    if (result < 0) {
        // Full table: the connection is refused by closing it. The result names
        // no descriptor of the table, so the caller can tell it from a failure.
        ::close(h);
        result = SOCK_TABLE_SIZE;
    }
    if (TableTrace()) Message("socket: accept %d from %d\n", result, s);
    return result;
}

int socket_close(int s) {
    if (TableTrace()) Message("socket: close %d\n", s);
    const int h = Sys(s);
    if (h < 0) return -1;
    const int rc = ::close(h);
    // The slot is emptied whatever close reported. Closing the same number again gives -1 with
    // EBADF, as long as no new socket has taken the slot in between.
    socks[s].store(0);
    return rc == 0 ? 0 : -1;
}

int socket_shutdown(int s, int how) {
    const int h = Sys(s);
    if (h < 0) return -1;
    return ::shutdown(h, how) == 0 ? 0 : -1;
}

int socket_bind(int s, const struct sockaddr* addr, socklen_t namelen) {
    const int h = Sys(s);
    if (h < 0) return -1;
    if (TableTrace()) {
        int port;
        char ip[INET_ADDRSTRLEN];
        AddressText(addr, namelen, &port, ip);
        Message("socket: bind %d to port %d ip %s to\n", s, port, ip);
    }
    return ::bind(h, addr, namelen) == 0 ? 0 : -1;
}

int socket_connect(int s, const struct sockaddr* addr, socklen_t namelen) {
    const int h = Sys(s);
    if (h < 0) return -1;
    // This trace asks for the diagnostic switch alone, whereas the other calls on the table also
    // want a debug level above 4.
    if (masterdebugflag) {
        int port;
        char ip[INET_ADDRSTRLEN];
        AddressText(addr, namelen, &port, ip);
        Message("socket: connect %d to port %d ip %s\n", s, port, ip);
    }
    return ::connect(h, addr, namelen) == 0 ? 0 : -1;
}

int socket_listen(int s, int backlog) {
    const int h = Sys(s);
    if (h < 0) return -1;
    if (TableTrace()) Message("socket: listen %d\n", s);
    return ::listen(h, backlog) == 0 ? 0 : -1;
}

int socket_getsockname(int s, struct sockaddr* name, socklen_t* namelen) {
    const int h = Sys(s);
    if (h < 0) return -1;
    return ::getsockname(h, name, namelen) == 0 ? 0 : -1;
}

int socket_getsockopt(int s, int level, int optname, void* optval, socklen_t* optlen) {
    const int h = Sys(s);
    if (h < 0) return -1;
    return ::getsockopt(h, level, optname, optval, optlen) == 0 ? 0 : -1;
}

int socket_setsockopt(int s, int level, int optname, const void* optval, socklen_t optlen) {
    const int h = Sys(s);
    if (h < 0) return -1;
    return ::setsockopt(h, level, optname, optval, optlen) == 0 ? 0 : -1;
}

int socket_send(int s, const void* buf, int len, int flags) {
    const int h = Sys(s);
    // A negative length is turned away here because the cast to size_t would make it an enormous
    // one. A stream socket may take fewer than len bytes; SockPut repeats the call until the block
    // is out.
    if (h < 0 || len < 0) return -1;
    if (TableTrace()) Message("socket: send %d bytes to %d\n", len, s);
    return static_cast<int>(::send(h, buf, static_cast<size_t>(len), flags | MSG_NOSIGNAL));
}

int socket_sendto(int s, const void* buf, int len, int flags, const struct sockaddr* addr,
                  socklen_t tolen) {
    const int h = Sys(s);
    if (h < 0 || len < 0) return -1;
    if (TableTrace()) {
        int port;
        char ip[INET_ADDRSTRLEN];
        AddressText(addr, tolen, &port, ip);
        Message("socket: send %d bytes to %d at port %d ip %s\n", len, s, port, ip);
    }
    return static_cast<int>(
        ::sendto(h, buf, static_cast<size_t>(len), flags | MSG_NOSIGNAL, addr, tolen));
}

// Returns what one receive yields, which may be less than len. On a stream, 0 for a non-zero len
// means that the peer has closed its side.
int socket_recvf(int s, void* buf, int len, int flags) {
    const int h = Sys(s);
    if (h < 0 || len < 0) return -1;
    return static_cast<int>(::recv(h, buf, static_cast<size_t>(len), flags));
}

int socket_recvfrom(int s, void* buf, int len, int flags, struct sockaddr* from,
                    socklen_t* fromlen) {
    const int h = Sys(s);
    if (h < 0 || len < 0) return -1;
    return static_cast<int>(::recvfrom(h, buf, static_cast<size_t>(len), flags, from, fromlen));
}

// Turns a mask of slot numbers into a set of system descriptors. If slot 4 holds descriptor 10,
// bit 0x10 becomes member 10. A bit that names a free slot is a caller's error and trips the
// assertion.
void fd_copy(fd_set* f, uint32_t in) {
    TAMSEL_ASSERT(f != NULL);
    FD_ZERO(f);
    in &= ~7u;
    for (int n = SOCK_FIRST; n <= SOCK_LAST && in; ++n) {
        // One bit stands for one slot, so slot numbers have to stay below 32 for the masks here
        // and in socket_select.
        const uint32_t bit = 1u << n;
        if (!(in & bit)) continue;
        in &= ~bit;
        const int v = socks[n].load();
        TAMSEL_ASSERT(v != 0);
        // An fd_set has room for descriptors below FD_SETSIZE; setting a larger one would write
        // past its end, so such a socket is left out.
        if (v - 1 < FD_SETSIZE) FD_SET(v - 1, f);
    }
}

// The way back from fd_copy: member 10 of the set becomes bit 0x10 if slot 4 holds descriptor 10.
// Members that belong to no slot are dropped.
void fd_rev_copy(const fd_set* f, uint32_t* in) {
    TAMSEL_ASSERT((f != NULL) && (in != NULL));
    *in = 0;
    for (int n = SOCK_FIRST; n <= SOCK_LAST; ++n) {
        const int v = socks[n].load();
        // The test for a free slot comes first because v - 1 would then be -1, which FD_ISSET must
        // not be given.
        if (v != 0 && v - 1 < FD_SETSIZE && FD_ISSET(v - 1, f)) *in |= 1u << n;
    }
}

// Select over slot masks, carried out with ppoll so that system descriptors of FD_SETSIZE and
// above work too. The first argument is ignored. The masks are rewritten just before a count is
// returned; after a time-out or a failure they still hold the caller's bits.
int socket_select(int, uint32_t* readfds, uint32_t* writefds, uint32_t* exceptfds,
                  const struct timeval* timeout) {
    if (TableTrace())
        Message("socket: select r=%08x w=%08x e=%08x\n", readfds ? *readfds : 0,
                writefds ? *writefds : 0, exceptfds ? *exceptfds : 0);
    uint32_t* masks[3] = {readfds, writefds, exceptfds};
    const short wanted[3] = {POLLIN, POLLOUT, POLLPRI};
    // Conditions that make a socket count as ready in each set, as select sees
    // them: end of file and errors make a socket readable and writable.
    const short ready[3] = {POLLIN | POLLHUP | POLLERR, POLLOUT | POLLHUP | POLLERR,
                            POLLPRI | POLLERR};

    struct pollfd fds[SOCK_TABLE_SIZE];
    int slot_of[SOCK_TABLE_SIZE];
    int nfds = 0;
    for (int n = SOCK_FIRST; n <= SOCK_LAST; ++n) {
        short events = 0;
        // Gathers the wishes of the three masks for this slot, so a socket named in both the read
        // and the write mask gets one poll entry with both events.
        for (int k = 0; k < 3; ++k)
            if (masks[k] && (*masks[k] & (1u << n))) events |= wanted[k];
        if (!events) continue;
        const int v = socks[n].load();
        TAMSEL_ASSERT(v != 0);
        fds[nfds].fd = v - 1;
        fds[nfds].events = events;
        fds[nfds].revents = 0;
        // Entries are packed without gaps, so this array leads from a poll entry back to its slot
        // when the results are read.
        slot_of[nfds] = n;
        ++nfds;
    }

    // The caller's time-out is copied, never handed to the system.
    struct timespec ts, *tsp = nullptr;
    if (timeout) {
        long sec = timeout->tv_sec, usec = timeout->tv_usec;
        // A negative part makes the whole time-out zero, which is a look without waiting.
        if (sec < 0 || usec < 0) sec = usec = 0;
        // Microseconds beyond a second are carried over, since ppoll refuses a nanosecond part of
        // a full second or more. 1 s and 2500000 us become 3 s and 500000000 ns.
        sec += usec / 1000000;
        usec %= 1000000;
        ts.tv_sec = sec;
        ts.tv_nsec = usec * 1000;
        tsp = &ts;
    }
    // A null tsp waits without limit. With no bit set in the masks nfds is 0 and the call simply
    // sleeps until the time-out or a signal.
    const int rc = ::ppoll(fds, static_cast<nfds_t>(nfds), tsp, nullptr);
    if (rc <= 0) return rc < 0 ? -1 : 0;

    uint32_t out[3] = {0, 0, 0};
    int count = 0;
    for (int i = 0; i < nfds; ++i) {
        // The slot was in use but the system no longer knows its descriptor; select reports that
        // as EBADF, and so does this.
        if (fds[i].revents & POLLNVAL) {
            errno = EBADF;
            return -1;
        }
        for (int k = 0; k < 3; ++k) {
            const uint32_t bit = 1u << slot_of[i];
            // The mask is checked again because poll reports hang-ups and errors unasked; without
            // it, a socket named for reading alone would also turn up in the write mask.
            if (masks[k] && (*masks[k] & bit) && (fds[i].revents & ready[k])) {
                out[k] |= bit;
                // Counts bits, not sockets: one that is both readable and writable adds 2 when
                // both were asked for.
                ++count;
            }
        }
    }
    for (int k = 0; k < 3; ++k)
        if (masks[k]) *masks[k] = out[k];
    return count;
}

}  // namespace tamsel

// ---------------------------------------------------------------------------
// Framing

using namespace tamsel;

namespace {

bool FramingTrace() { return DEBUG > 4; }

// First IPv4 address of name, or false.
enum class Lookup { Ok, NoAnswer, NoAddress };
// NoAddress means the name is known but has no IPv4 address; NoAnswer covers the other lookup
// failures. The address in out is written just for Ok.
Lookup Resolve(const char* name, in_addr* out) {
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    struct addrinfo* res = nullptr;
    const int rc = ::getaddrinfo(name, nullptr, &hints, &res);
    if (rc == EAI_NODATA || rc == EAI_ADDRFAMILY) return Lookup::NoAddress;
    if (rc != 0) return Lookup::NoAnswer;
    Lookup result = Lookup::NoAddress;
    for (struct addrinfo* p = res; p; p = p->ai_next) {
        if (p->ai_family == AF_INET && p->ai_addr) {
            *out = reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr;
            result = Lookup::Ok;
            break;
        }
    }
    ::freeaddrinfo(res);
    return result;
}

// Shared body of the two server calls. Type 1 is a stream socket that ends up listening, type 2 a
// datagram socket that is just bound. The address is expected in network byte order, and the
// result is a slot number, not a system descriptor.
int OpenServer(int socket_type, int* port, in_addr_t address) {
    if (socket_type != 1 && socket_type != 2) {
        Message("OpenServerConnection: Invalid socket_type\n");
        return -1;
    }
    // Checked before the cast to 16 bits further down, which would quietly turn 65537 into port 1.
    if (port == nullptr || *port < 0 || *port > 65535) {
        Message("OpenServerConnection: Invalid port\n");
        return -1;
    }
    const int sd = socket_socket(AF_INET, socket_type == 1 ? SOCK_STREAM : SOCK_DGRAM, 0);
    if (sd < 0) {
        SysError("OpenServerConnection: socket");
        return -1;
    }
    const int one = 1;
    // Lets a restarted server bind its port while old connections on it are still winding down.
    // The result is not looked at, since a bind that fails for want of it is reported below.
    socket_setsockopt(sd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = address;
    addr.sin_port = htons(static_cast<uint16_t>(*port));
    if (socket_bind(sd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) {
        SysError("OpenServerConnection: bind");
        socket_close(sd);
        return -1;
    }
    // With port 0 the system chooses a free port at bind time, so the number can be read back from
    // here on. If the query fails, the caller's port stays 0.
    if (*port == 0) {
        socklen_t len = sizeof addr;
        if (socket_getsockname(sd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            *port = ntohs(addr.sin_port);
    }
    if (socket_type == 1 && socket_listen(sd, 0x7fffffff) < 0) {
        SysError("OpenServerConnection: listen");
        socket_close(sd);
        return -1;
    }
    return sd;
}

// Waits with socket_select on one bit of one mask, repeating after an
// interrupted call; returns the select result.
int SelectOne(int fd, bool write, int ms_timeout) {
    for (;;) {
        uint32_t mask = 1u << fd;
        struct timeval tv;
        tv.tv_sec = ms_timeout / 1000;
        // The remainder goes to microseconds: 2500 ms is 2 s and 500000 us.
        tv.tv_usec = (ms_timeout % 1000) * 1000;
        const int rc = write ? socket_select(fd + 1, nullptr, &mask, nullptr, &tv)
                             : socket_select(fd + 1, &mask, nullptr, nullptr, &tv);
        if (rc < 0 && errno == EINTR) continue;
        return rc;
    }
}

}  // namespace

// Writes the dotted form into ip, which must hold INET_ADDRSTRLEN bytes, and returns that same
// pointer. A failed lookup returns null and leaves ip an empty string.
char* GetAddressByName(const char* hostname, char* ip) {
    if (hostname == nullptr || ip == nullptr) {
        Message("GetAddressByName: Null parameter detected\n");
        return nullptr;
    }
    ip[0] = '\0';
    in_addr a;
    switch (Resolve(hostname, &a)) {
        case Lookup::NoAnswer:
            Message("GetAddressByName: gethostbyname: Can't resolve name: %s\n", hostname);
            return nullptr;
        case Lookup::NoAddress:
            Message("GetAddressByName: Found no addresses for %s\n", hostname);
            return nullptr;
        case Lookup::Ok: break;
    }
    inet_ntop(AF_INET, &a, ip, INET_ADDRSTRLEN);
    return ip;
}

int OpenServerConnection(int socket_type, int* port) {
    return OpenServer(socket_type, port, htonl(INADDR_ANY));
}

// Bound to the loopback address, so that programs on other machines cannot connect, unlike with
// OpenServerConnection.
int OpenLocalServerConnection(int socket_type, int* port) {
    return OpenServer(socket_type, port, htonl(INADDR_LOOPBACK));
}

int OpenClientConnection(const char* serverip, int port) {
    if (serverip == nullptr || port < 0 || port > 65535) {
        Message("OpenClientConnection: Invalid parameter\n");
        return -1;
    }
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // A dotted address is taken as it stands; just when that parse fails is the text looked up as
    // a host name.
    if (inet_pton(AF_INET, serverip, &addr.sin_addr) != 1) {
        switch (Resolve(serverip, &addr.sin_addr)) {
            case Lookup::NoAnswer:
                Message("OpenClientConnection: gethostbyname: Can't resolve name: %s\n", serverip);
                return -1;
            case Lookup::NoAddress:
                Message("OpenClientConnection: gethostbyname: Found no addresses\n");
                return -1;
            case Lookup::Ok: break;
        }
    }
    const int sd = socket_socket(AF_INET, SOCK_STREAM, 0);
    if (sd < 0) {
        SysError("OpenClientConnection: socket");
        return -1;
    }
    if (socket_connect(sd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0) {
        // Printing and closing may both change errno, so the reason for the failed connect is kept
        // and put back before each use.
        const int err = errno;
        Message("\nSockTools: socket_connect returned   -1  for listening socket %d, errno = %d\n",
                sd, err);
        errno = err;
        SysError("OpenClientConnection: connect");
        socket_close(sd);
        errno = err;  // the caller may ask why
        return -1;
    }
    return sd;
}

// Sends one datagram through a socket made for this call, so it needs a free slot for a moment.
// The destination must be a dotted address, as no name is looked up. Returns the bytes sent or -1,
// and prints no failure line of its own.
int UDPWriteBlock(const char* dest_ip, int port, const void* block, int blocksize) {
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (dest_ip == nullptr || inet_pton(AF_INET, dest_ip, &addr.sin_addr) != 1 || port < 0 ||
        port > 65535)
        return -1;
    const int sd = socket_socket(AF_INET, SOCK_DGRAM, 0);
    if (sd < 0) return -1;
    const int rc =
        socket_sendto(sd, block, blocksize, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socket_close(sd);
    return rc;
}

namespace {

// Moves exactly blocksize bytes with one call after another of io (a send or
// a receive), repeating interrupted calls: blocksize, 0 when a call moved
// nothing (the peer closed), or -1 after the failure line.
template <typename Io>
int Exact(int sockfd, char* p, int blocksize, Io io, const char* failure) {
    // For a block of 10 that moves as 4 and then 6 bytes, done goes 0, 4, 10 and the second call
    // gets p + 4 with length 6.
    int done = 0;
    while (done < blocksize) {
        int rc;
        do { rc = io(sockfd, p + done, blocksize - done); } while (rc < 0 && errno == EINTR);
        if (rc == 0) return 0;
        if (rc < 0) {
            Message(failure, sockfd, done, blocksize);
            return -1;
        }
        done += rc;
    }
    // A negative size skips the loop and fails here. A size of 0 returns 0, the same value as a
    // closed peer.
    return blocksize < 0 ? -1 : blocksize;
}

}  // namespace

// The cast drops const because Exact serves both directions with one pointer type; the send passed
// in does not write to the block.
int SockPut(int sockfd, const void* block, int blocksize) {
    return Exact(
        sockfd, static_cast<char*>(const_cast<void*>(block)), blocksize,
        [](int s, char* b, int n) { return socket_send(s, b, n, 0); },
        "SockPut: write: Failed fd %d: %d/%d bytes sent\n");
}

int SockGet(int sockfd, void* block, int blocksize) {
    if (FramingTrace()) Message("socket: Get %d on %d\n", blocksize, sockfd);
    return Exact(
        sockfd, static_cast<char*>(block), blocksize,
        [](int s, char* b, int n) { return socket_recvf(s, b, n, 0); },
        "SockGet: read: Failed fd %d: %d/%d bytes read\n");
}

int SockPutS(int sockfd, const char* str) {
    if (str == nullptr) return -1;
    // The terminating zero goes out too, since it is what ends the string for GetString at the
    // other side: "abc" is sent as 4 bytes.
    const int rc = SockPut(sockfd, str, static_cast<int>(std::strlen(str)) + 1);
    if (rc == -1) Message("SockPutS: SockPut: Failed fd %d: \"%s\"\n", sockfd, str);
    if (FramingTrace()) Message("socket: PutS on %d:: %s\n", sockfd, str);
    return rc;
}

namespace {

using Clock = std::chrono::steady_clock;

// How long a read may take: without a limit, as a whole (one deadline for
// the whole read), or by its idle time (the deadline moves on with every
// byte that arrives, so only the time without a byte counts).
class ReadLimit {
  public:
    // The deadline is still computed for this kind but not consulted, as readable() returns first.
    static ReadLimit None() { return ReadLimit(0, Kind::None); }
    static ReadLimit Whole(int ms) { return ReadLimit(ms, Kind::Whole); }
    static ReadLimit Idle(int ms) { return ReadLimit(ms, Kind::Idle); }

    // Bytes arrived.
    void progressed() {
        // With a limit of 500 ms and a byte every 400 ms, an idle limit does not run out, while a
        // whole limit ends the read during the second gap.
        if (kind_ == Kind::Idle) deadline_ = After(ms_);
    }
    // Waits until sockfd is readable before the deadline, when there is
    // one: 1 readable, 0 time-out, -1 failed wait. Bytes already there when
    // the time is up are still taken.
    int readable(int sockfd) const {
        // Nothing to wait for here: the receive that follows blocks by itself until bytes come.
        if (kind_ == Kind::None) return 1;
        for (;;) {
            const int ms = PollMsLeft(deadline_);
            const int rc = SelectOne(sockfd, false, ms);
            // A wait that ends empty is a time-out just when it was made with no time left;
            // otherwise the loop goes round with what remains. That last wait of 0 ms is the look
            // that still picks up bytes already there.
            if (rc != 0 || ms == 0) return rc > 0 ? 1 : rc;
        }
    }

  private:
    enum class Kind { None, Whole, Idle };
    ReadLimit(int ms, Kind kind) : ms_(ms), kind_(kind), deadline_(After(ms)) {}
    static Clock::time_point After(int ms) {
        // A steady clock keeps the deadline right when the system time is changed. A negative
        // limit counts as 0, so just what has already arrived is read.
        return Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    }

    int ms_;
    Kind kind_;
    Clock::time_point deadline_;
};

// SockGetS under a limit: as SockGetS, or -2 when the limit ran out first.
int GetString(int sockfd, char* str, int count, ReadLimit limit) {
    if (str == nullptr || count < 1) return -1;
    int n = 0;  // bytes stored
    bool ended = false;
    // Stays -1 for the ways out of the loop that are failures; a time-out makes it -2 and a
    // complete string its stored length.
    int result = -1;
    while (!ended) {
        const int ready = limit.readable(sockfd);
        if (ready == 0) {
            result = -2;
            break;
        }
        char c;
        const int rc = ready < 0 ? -1 : socket_recvf(sockfd, &c, 1, 0);
        if (rc < 0) {
            Message("SockGetS: read got a minus 1 \n");
            if (errno == EINTR) continue;
            Message("SockGetS: read: Failed fd %d\n", sockfd);
            break;
        }
        if (rc == 0) {
            Message("SockGetS:  No bytes read!. Server may have closed\n");
            break;
        }
        limit.progressed();
        // This byte ends the read as a failure; what came before it stays in the buffer,
        // terminated.
        if (c == 0x06) {
            Message("SockGetS:  A control-C was encountered\n");
            break;
        }
        if (c == '\n') c = '\0';
        // Bytes beyond the buffer are still read but dropped, so the next read starts at the next
        // string. With count 4, "abcdef" and a newline leave "abc" and return 4.
        if (n < count) str[n++] = c;
        ended = c == '\0';
        if (ended) result = n;
    }
    // Keep the text terminated inside the caller's buffer, also after an
    // overlong string (its last stored byte gives way) or a failure.
    if (n == count && str[n - 1] != '\0') {
        str[n - 1] = '\0';
    } else if (n < count && (n == 0 || str[n - 1] != '\0')) {
        str[n] = '\0';
    }
    // Returns after the termination above, so the caller may look at the partial text even after
    // -1 or -2.
    if (result < 0) return result;
    if (n > 1 && str[n - 2] == '\r') {
        str[n - 2] = '\0';
        --n;
    }
    if (FramingTrace()) Message("socket: SockGetS read %d bytes on %d:: %s\n", n, sockfd, str);
    return n;
}

// Exactly blocksize bytes under a limit: blocksize, 0 when the peer closed
// first, -1 on failure, -2 when the limit ran out first.
int GetBlock(int sockfd, void* block, int blocksize, ReadLimit limit) {
    auto* p = static_cast<char*>(block);
    int done = 0;
    while (done < blocksize) {
        const int ready = limit.readable(sockfd);
        // Bytes received so far are in the block, but the result does not say how many. They are
        // gone from the socket, so a fresh call would not start at the beginning of a block.
        if (ready == 0) return -2;
        int rc = ready < 0 ? -1 : socket_recvf(sockfd, p + done, blocksize - done, 0);
        // Goes back through readable(), so an interrupted receive is still held to the deadline.
        if (rc < 0 && errno == EINTR) continue;
        if (rc == 0) return 0;
        if (rc < 0) {
            Message("SockGet: read: Failed fd %d: %d/%d bytes read\n", sockfd, done, blocksize);
            return -1;
        }
        done += rc;
        limit.progressed();
    }
    return blocksize < 0 ? -1 : blocksize;
}

}  // namespace

int SockGetS(int sockfd, char* str, int count) {
    return GetString(sockfd, str, count, ReadLimit::None());
}

// One deadline covers the string from first byte to last, however steadily the bytes arrive.
int SockGetSWithin(int sockfd, char* str, int count, int ms_timeout) {
    return GetString(sockfd, str, count, ReadLimit::Whole(ms_timeout));
}

int SockGetWithin(int sockfd, void* block, int blocksize, int ms_timeout) {
    return GetBlock(sockfd, block, blocksize, ReadLimit::Whole(ms_timeout));
}

// The limit starts again with each byte, so a long string may take longer in total than idle_ms.
int SockGetSIdle(int sockfd, char* str, int count, int idle_ms) {
    return GetString(sockfd, str, count, ReadLimit::Idle(idle_ms));
}

int SockGetIdle(int sockfd, void* block, int blocksize, int idle_ms) {
    return GetBlock(sockfd, block, blocksize, ReadLimit::Idle(idle_ms));
}

// Waits up to ms_timeout for the socket to become writable, and gives -2 if it does not; -1 skips
// that wait. The limit covers the wait alone: SockPut then sends the whole block, however long
// that takes.
int SockPutNB(int sockfd, const void* block, int blocksize, int ms_timeout) {
    if (ms_timeout < -1 || ms_timeout > 999) {
        Message("SockPutNB: Illegal value for ms_timeout: %d\n", ms_timeout);
        return -1;
    }
    // Has to come before SelectOne, which shifts a bit by this number.
    if (!InRange(sockfd)) {
        Message("SockPutNB: Invalid descriptor: %d\n", sockfd);
        return -1;
    }
    if (ms_timeout != -1) {
        const int rc = SelectOne(sockfd, true, ms_timeout);
        if (rc < 0) {
            SysError("SockPutNB: select");
            return -1;
        }
        if (rc == 0) return -2;
        if (rc != 1) {
            Message("SockPutNB: select: Unexpected return: %d\n", rc);
            return -1;
        }
    }
    const int rc = SockPut(sockfd, block, blocksize);
    if (rc == -1) Message("SockPutNB: SockPut: Failed to write block to fd %d\n", sockfd);
    return rc;
}

int SockPutSNB(int sockfd, const char* str, int ms_timeout) {
    if (str == nullptr) return -1;
    const int rc = SockPutNB(sockfd, str, static_cast<int>(std::strlen(str)) + 1, ms_timeout);
    if (rc == -1) Message("SockPutSNB: SockPutNB: Failed fd %d: \"%s\"\n", sockfd, str);
    return rc;
}

// Returns 1 when a read would not block, 0 on time-out and -1 on failure. A closed connection
// counts as readable too, so the read that follows may yield 0 bytes.
int WaitOnSocket(int fd, int ms_timeout) {
    if (fd < SOCK_FIRST || fd > SOCK_LAST || ms_timeout < 0) {
        Message("WaitOnSocket: Invalid parameter: %d %d\n", fd, ms_timeout);
        return -1;
    }
    const int rc = SelectOne(fd, false, ms_timeout);
    if (rc < 0) {
        SysError("WaitOnSocket: select");
        return -1;
    }
    return rc;
}

// Finds the user who owns the other end of an IPv4 TCP connection by asking the kernel's socket
// diagnostics. That works when the peer's socket is on this machine; otherwise the result is -1.
// The uid is written on success alone.
int LocalPeerUid(int sd, unsigned* uid) {
    const int fd = Sys(sd);
    if (fd < 0 || uid == nullptr) return -1;
    sockaddr_in peer{}, self{};
    socklen_t plen = sizeof peer, slen = sizeof self;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &plen) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &slen) != 0 ||
        peer.sin_family != AF_INET)
        return -1;

    // The peer's end is the socket whose source is the peer's address and
    // whose destination is ours.
    struct {
        nlmsghdr head;
        inet_diag_req_v2 req;
    } ask{};
    ask.head.nlmsg_len = sizeof ask;
    ask.head.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    ask.head.nlmsg_flags = NLM_F_REQUEST;
    ask.req.sdiag_family = AF_INET;
    ask.req.sdiag_protocol = IPPROTO_TCP;
    ask.req.idiag_states = ~0u;
    // Source and destination are seen from the peer: if it is on port 40000 and we are on 6100,
    // the request names source 40000 and destination 6100. The values are already in network byte
    // order, as the request wants them.
    ask.req.id.idiag_sport = peer.sin_port;
    ask.req.id.idiag_dport = self.sin_port;
    ask.req.id.idiag_src[0] = peer.sin_addr.s_addr;
    ask.req.id.idiag_dst[0] = self.sin_addr.s_addr;
    // No cookie is known for the peer's socket, so the kernel is told to match by addresses and
    // ports alone.
    ask.req.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    ask.req.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    const int nl = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (nl < 0) return -1;
    int result = -1;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    alignas(nlmsghdr) char answer[1024];
    const timeval wait{1, 0};  // the kernel answers at once; never hang on it
    ::setsockopt(nl, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    if (::sendto(nl, &ask, sizeof ask, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) ==
        static_cast<ssize_t>(sizeof ask)) {
        ssize_t got;
        do { got = ::recv(nl, answer, sizeof answer, 0); } while (got < 0 && errno == EINTR);
        const auto* head = reinterpret_cast<const nlmsghdr*>(answer);
        // The length is checked before any header field is read. An error reply from the kernel
        // carries another message type and so ends as -1.
        if (got >= static_cast<ssize_t>(NLMSG_LENGTH(sizeof(inet_diag_msg))) &&
            NLMSG_OK(head, static_cast<unsigned>(got)) && head->nlmsg_type == SOCK_DIAG_BY_FAMILY) {
            const auto* msg = static_cast<const inet_diag_msg*>(NLMSG_DATA(head));
            *uid = msg->idiag_uid;
            result = 0;
        }
    }
    ::close(nl);
    return result;
}
