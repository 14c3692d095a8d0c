/*
 * Opens IPv4 listeners and moves bytes over blocking sockets. ListenOn yields the descriptor that
 * AcceptOn waits on, and the read and write helpers work on what AcceptOn returns. Calls
 * interrupted by a signal are repeated, and short reads or writes continue where they stopped. The
 * helpers share no state, and closing a connection is left to the caller.
 */
#include "Wire.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace orven::modelhost {

int ListenOn(const std::string& address, int& port, int rcvbuf) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
        // inet_pton returns 0 for malformed text without setting errno, so a reason is supplied
        // for callers that print it.
        errno = EINVAL;
        return -1;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // Set on the listener so that accepted connections start with it.
    if (rcvbuf > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) < 0 || listen(fd, 64) < 0) {
        // close may overwrite errno, so the cause of the failed bind or listen is kept across it.
        int e = errno;
        close(fd);
        errno = e;
        return -1;
    }
    socklen_t len = sizeof sa;
    getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    port = ntohs(sa.sin_port);
    return fd;
}

int AcceptOn(int listener) {
    for (;;) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0 || errno != EINTR) return fd;
    }
}

bool ReadString(int fd, std::string& out, std::size_t max, char* term) {
    out.clear();
    for (;;) {
        char c;
        ssize_t n = recv(fd, &c, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (c == '\0' || c == '\n') {
            if (term) *term = c;
            return true;
        }
        // Past max the characters are dropped but reading goes on, so the next read starts after
        // the terminator.
        if (out.size() < max) out.push_back(c);
    }
}

bool ReadExact(int fd, void* buf, std::size_t n) {
    auto* p = static_cast<char*>(buf);
    while (n > 0) {
        ssize_t r = recv(fd, p, n, 0);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const void* buf, std::size_t n) {
    auto* p = static_cast<const char*>(buf);
    while (n > 0) {
        ssize_t r = send(fd, p, n, MSG_NOSIGNAL);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool WriteString(int fd, const std::string& s) { return WriteAll(fd, s.c_str(), s.size() + 1); }

void SetSendTimeout(int fd, int ms) {
    // 1500 ms becomes 1 s and 500000 us; 0 means no timeout.
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace orven::modelhost
