#include "SessionMark.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orven::process {

HeldDescriptor& HeldDescriptor::operator=(HeldDescriptor&& other) noexcept {
    if (this != &other) {
        Release();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void HeldDescriptor::Release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

namespace {

struct MarkName {
    sockaddr_un addr{};
    socklen_t length = 0;
};

// The abstract socket name of dir's mark (a leading NUL byte: no file in
// the file system); false with `why` when stat(dir) fails.
bool NameOf(const char* dir, MarkName& name, std::string& why) {
    struct stat st {};
    if (stat(dir, &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    name.addr.sun_family = AF_UNIX;
    const int n = std::snprintf(
        name.addr.sun_path + 1, sizeof name.addr.sun_path - 1, "orven-session/%llx/%llx",
        static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino));
    name.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
    return true;
}

int NewSocket() { return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

const sockaddr* Address(const MarkName& name) {
    return reinterpret_cast<const sockaddr*>(&name.addr);
}

// The pid of the mark's holder, read with SO_PEERCRED over a connection
// to its socket; 0 when no connection can be made (it is not listening
// yet, or its backlog is full).
pid_t HolderOf(const MarkName& name) {
    const int fd = NewSocket();
    if (fd < 0) return 0;
    pid_t holder = 0;
    if (connect(fd, Address(name), name.length) == 0) {
        ucred cred{};
        socklen_t n = sizeof cred;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &n) == 0) holder = cred.pid;
    }
    close(fd);
    return holder;
}

// Binds a new socket to the mark's name: its descriptor, or -1 with `look`
// set to kHeld (EADDRINUSE) or kCannotTell.
int Bind(const MarkName& name, MarkLook& look) {
    const int fd = NewSocket();
    if (fd < 0) {
        look = {MarkLook::kCannotTell, 0, std::strerror(errno)};
        return -1;
    }
    if (bind(fd, Address(name), name.length) == 0) return fd;
    const int error = errno;
    close(fd);
    if (error == EADDRINUSE)
        look = {MarkLook::kHeld, HolderOf(name), {}};
    else
        look = {MarkLook::kCannotTell, 0, std::strerror(error)};
    return -1;
}

}  // namespace

MarkLook TakeSessionMark(const char* dir, HeldDescriptor& mark) {
    MarkName name;
    MarkLook look{MarkLook::kFree, 0, {}};
    if (!NameOf(dir, name, look.why)) return {MarkLook::kCannotTell, 0, look.why};
    const int fd = Bind(name, look);
    if (fd < 0) return look;
    // A listening socket accepts the connections through which looks learn
    // the holder's pid.
    if (listen(fd, SOMAXCONN) != 0) {
        look = {MarkLook::kCannotTell, 0, std::strerror(errno)};
        close(fd);
        return look;
    }
    mark = HeldDescriptor(fd);
    return look;
}

MarkLook LookAtSessionMark(const char* dir) {
    MarkName name;
    MarkLook look{MarkLook::kFree, 0, {}};
    if (!NameOf(dir, name, look.why)) return {MarkLook::kCannotTell, 0, look.why};
    if (const pid_t holder = HolderOf(name); holder > 0) return {MarkLook::kHeld, holder, {}};
    // No holder answered: the name is free only if a bind to it succeeds.
    const int fd = Bind(name, look);
    if (fd >= 0) close(fd);
    return look;
}

pid_t SessionMarkHolder(const char* dir) {
    MarkName name;
    std::string why;
    return NameOf(dir, name, why) ? HolderOf(name) : 0;
}

void TurnAwayLooks(const HeldDescriptor& mark) {
    if (!mark.Held()) return;
    for (int fd; (fd = accept4(mark.Fd(), nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) close(fd);
}

std::string WhyNotARelayHere(const char* relay) {
    const MarkLook look = LookAtSessionMark(".");
    const std::string name = relay;
    switch (look.result) {
        case MarkLook::kFree: return {};
        case MarkLook::kCannotTell:
            return name + ": whether a console runs in this directory cannot be told (" + look.why +
                   "); " + name + " ends";
        case MarkLook::kHeld: break;
    }
    if (look.holder > 0 && look.holder == getppid()) return {};
    const std::string who = look.holder > 0 ? " (pid " + std::to_string(look.holder) + ")" : "";
    return name + ": a console" + who +
           " that did not start this program runs in this directory; " + name + " ends";
}

}  // namespace orven::process
