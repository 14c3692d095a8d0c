// Sockets of the library: the process-wide table of small descriptors with
// the calls over it, and the framing calls built on them.
//
// Every socket of a process is a descriptor 3..31 that indexes the table;
// readiness masks are 32-bit words with bit n for descriptor n. Results:
// a descriptor, 0 or a count for success, -1 for failure, -2 only from the
// bounded-wait sends when the socket did not become writable in time.
#pragma once

#include <sys/select.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cstdint>

namespace tamsel {

constexpr int SOCK_TABLE_SIZE = 32;
constexpr int SOCK_FIRST = 3;
constexpr int SOCK_LAST = 31;

// Ignores SIGPIPE and makes the table; 0.
int SocketsInit();
// Closes every open socket of the table; 0.
int SocketsFinalize();

// Opens a socket (close-on-exec) in the lowest free slot: its descriptor, or
// -1 (also when the table is full; no system socket is then left open).
int socket_socket(int af, int type, int protocol);
// Accepts one connection into the lowest free slot: the new descriptor, -1
// when the accept fails, or a value above 31 (the connection closed again)
// when the table is full.
int socket_accept(int s, struct sockaddr* addr, socklen_t* addrlen);
int socket_close(int s);
// Ends sending and receiving on the connection (how as for the system's
// shutdown) without freeing its slot: a thread blocked reading it wakes.
int socket_shutdown(int s, int how);
int socket_bind(int s, const struct sockaddr* addr, socklen_t namelen);
int socket_connect(int s, const struct sockaddr* addr, socklen_t namelen);
int socket_listen(int s, int backlog);
int socket_getsockname(int s, struct sockaddr* name, socklen_t* namelen);
int socket_getsockopt(int s, int level, int optname, void* optval, socklen_t* optlen);
int socket_setsockopt(int s, int level, int optname, const void* optval, socklen_t optlen);
// Sends never raise SIGPIPE: a closed peer gives -1.
int socket_send(int s, const void* buf, int len, int flags);
int socket_sendto(int s, const void* buf, int len, int flags, const struct sockaddr* addr,
                  socklen_t tolen);
int socket_recvf(int s, void* buf, int len, int flags);
int socket_recvfrom(int s, void* buf, int len, int flags, struct sockaddr* from,
                    socklen_t* fromlen);

// Waits until a descriptor of the masks is ready (timeout null = no limit).
// The number of ready sockets with the given masks rewritten to the ready
// descriptors, 0 on time-out (masks unchanged), or -1. nfds is not needed.
int socket_select(int nfds, uint32_t* readfds, uint32_t* writefds, uint32_t* exceptfds,
                  const struct timeval* timeout);
// Mask to system set and back.
void fd_copy(fd_set* f, uint32_t in);
void fd_rev_copy(const fd_set* f, uint32_t* in);

}  // namespace tamsel

// ---------------------------------------------------------------------------
// Framing. Records travel as raw bytes; strings with their zero byte.

// First IPv4 address of hostname as dotted text into ip (16 bytes), or null.
char* GetAddressByName(const char* hostname, char* ip);
// A socket bound to every local address at *port (0: the system chooses and
// *port gets its choice); socket_type 1 stream (listening), 2 datagram.
int OpenServerConnection(int socket_type, int* port);
// The same, bound to the loopback address only.
int OpenLocalServerConnection(int socket_type, int* port);
// A connected stream to serverip (dotted text or host name) at port, or -1
// with errno telling why a connect failed.
int OpenClientConnection(const char* serverip, int port);
// One datagram to dest_ip (dotted text) at port: bytes sent, or -1.
int UDPWriteBlock(const char* dest_ip, int port, const void* block, int blocksize);

// Exactly blocksize bytes: blocksize, 0 when the peer closed, or -1.
int SockPut(int sockfd, const void* block, int blocksize);
int SockGet(int sockfd, void* block, int blocksize);
// A string and its zero byte: bytes sent, 0, or -1.
int SockPutS(int sockfd, const char* str);
// One string ended by a zero byte or a newline (a carriage return before it
// dropped) into str of count bytes, always terminated: bytes stored with the
// terminator, or -1 (closed, failed, or the abort byte 0x06). Reads byte by
// byte, never past the end of the string.
int SockGetS(int sockfd, char* str, int count);
// The same two reads bounded as a whole by ms_timeout: as above, or -2 when
// the time ran out first (what arrived is consumed; str stays terminated).
int SockGetWithin(int sockfd, void* block, int blocksize, int ms_timeout);
int SockGetSWithin(int sockfd, char* str, int count, int ms_timeout);
// The same two reads bounded by their idle time: -2 when idle_ms passed
// without a byte, however long the whole read takes.
int SockGetIdle(int sockfd, void* block, int blocksize, int idle_ms);
int SockGetSIdle(int sockfd, char* str, int count, int idle_ms);
// Waits up to ms_timeout (0..999, or -1 for no wait) for the socket to become
// writable, then sends the whole block: blocksize, -2 when not writable in
// time (nothing sent), 0, or -1.
int SockPutNB(int sockfd, const void* block, int blocksize, int ms_timeout);
int SockPutSNB(int sockfd, const char* str, int ms_timeout);
// 1 when fd is readable within ms_timeout, 0 on time-out, -1 on error.
int WaitOnSocket(int fd, int ms_timeout);
// The user owning the socket at the other end of sd, a TCP connection
// within this machine, as the kernel's socket diagnostics tell it: 0 with
// *uid set, or -1 when the kernel does not tell.
int LocalPeerUid(int sd, unsigned* uid);
