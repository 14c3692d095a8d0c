#include "SessionMark.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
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

HeldMark& HeldMark::operator=(HeldMark&& other) noexcept {
    if (this != &other) {
        Release();
        socket_ = std::move(other.socket_);
        path_ = std::move(other.path_);
        device_ = other.device_;
        inode_ = other.inode_;
    }
    return *this;
}

void HeldMark::Release() {
    if (!socket_.Held()) return;
    // Another console may have made its own mark at the name since (after
    // a writer of the directory removed this one): that one stays.
    struct stat st {};
    if (lstat(path_.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == device_ &&
        st.st_ino == inode_)
        unlink(path_.c_str());
    socket_.Release();
}

namespace {

// Looks refused for a full backlog are tried again for this long.
constexpr auto kBusyFor = std::chrono::seconds(2);
constexpr auto kBusyStep = std::chrono::milliseconds(10);
// Connections TurnAwayLooks closes in one call.
constexpr int kLooksPerTurn = 64;

struct MarkAddress {
    sockaddr_un addr{};
    socklen_t length = 0;
};

bool AddressOf(const char* path, MarkAddress& address, std::string& why) {
    const size_t n = std::strlen(path);
    if (n == 0 || n >= sizeof address.addr.sun_path) {
        why = "its path is longer than a socket's name may be";
        return false;
    }
    address.addr.sun_family = AF_UNIX;
    std::memcpy(address.addr.sun_path, path, n + 1);
    address.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + n + 1);
    return true;
}

const sockaddr* Address(const MarkAddress& a) { return reinterpret_cast<const sockaddr*>(&a.addr); }

int NewSocket() { return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

// A look, and whether what it found is a left-over mark of this user's
// that a taker may remove.
struct Found {
    MarkLook look;
    bool leftOver = false;
    bool busy = false;  // a live mark's backlog is full
    struct stat file {};
};

Found Look(const char* path) {
    Found found{{MarkLook::kFree, 0, 0, {}}};
    MarkAddress address;
    if (!AddressOf(path, address, found.look.why)) {
        found.look.result = MarkLook::kCannotTell;
        return found;
    }
    if (lstat(path, &found.file) != 0) {
        if (errno != ENOENT) found.look = {MarkLook::kCannotTell, 0, 0, std::strerror(errno)};
        return found;
    }
    const uid_t owner = found.file.st_uid;
    const bool ours = owner == geteuid();
    // Another user's file at the name, live or not, is never this
    // process's to remove: the directory counts as held by that user.
    const MarkLook unseen{MarkLook::kHeld, 0, owner, {}};
    if (!S_ISSOCK(found.file.st_mode)) {
        if (S_ISDIR(found.file.st_mode))
            found.look = {MarkLook::kCannotTell, 0, 0, "a folder stands at its name"};
        else if (ours)
            found.leftOver = true;
        else
            found.look = unseen;
        return found;
    }
    const int fd = NewSocket();
    if (fd < 0) {
        found.look = {MarkLook::kCannotTell, 0, 0, std::strerror(errno)};
        return found;
    }
    if (connect(fd, Address(address), address.length) == 0) {
        ucred cred{};
        socklen_t n = sizeof cred;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &n) == 0)
            found.look = {MarkLook::kHeld, cred.pid, cred.uid, {}};
        else
            found.look = {MarkLook::kCannotTell, 0, 0, std::strerror(errno)};
        close(fd);
        return found;
    }
    const int error = errno;
    close(fd);
    switch (error) {
        case ENOENT: break;  // removed since the lstat
        case ECONNREFUSED:  // no process listens: its holder has ended
            if (ours)
                found.leftOver = true;
            else
                found.look = unseen;
            break;
        case EAGAIN:  // a live mark whose backlog is full
            found.busy = true;
            found.look = unseen;
            break;
        case EACCES:  // a mark this user may not connect to
        case EPERM: found.look = unseen; break;
        default: found.look = {MarkLook::kCannotTell, 0, 0, std::strerror(error)};
    }
    return found;
}

// A look that waits a moment while a live mark's backlog is full, so that
// it learns the holder once the holder has turned those looks away.
MarkLook LookWhileBusy(const char* path) {
    const auto until = std::chrono::steady_clock::now() + kBusyFor;
    for (;;) {
        const Found found = Look(path);
        if (!found.busy || std::chrono::steady_clock::now() >= until) return found.look;
        std::this_thread::sleep_for(kBusyStep);
    }
}

// A name beside the mark's for this process's own use.
std::string Beside(const char* path, const char* what) {
    return std::string(path) + "." + std::to_string(getpid()) + what;
}

// Takes the left-over at the mark's name away. It is moved aside first
// and removed only if what was moved is no live mark: another taker may
// have put its mark there since the look (an inode number alone could
// name that mark too, the left-over's number being free for reuse once it
// was removed), and that mark goes back.
void PutAside(const char* path) {
    const std::string aside = Beside(path, ".left");
    if (rename(path, aside.c_str()) != 0) return;
    if (Look(aside.c_str()).look.result == MarkLook::kHeld) (void)link(aside.c_str(), path);
    unlink(aside.c_str());
}

}  // namespace

struct MarkTaker {
    // The mark is made listening under a name of its own and then linked
    // at the mark's name, which fails when anything is there: so the name
    // never refers to a live taker's socket that does not listen yet,
    // which a look would take for a left-over.
    static MarkLook Take(const char* path, HeldMark& mark) {
        const Found found = Look(path);
        if (found.look.result != MarkLook::kFree) return found.look;
        if (found.leftOver) PutAside(path);
        const std::string made = Beside(path, ".new");
        MarkAddress address;
        std::string why;
        if (!AddressOf(made.c_str(), address, why)) return {MarkLook::kCannotTell, 0, 0, why};
        HeldDescriptor socket(NewSocket());
        if (!socket.Held()) return {MarkLook::kCannotTell, 0, 0, std::strerror(errno)};
        unlink(made.c_str());  // an earlier process's of this pid
        // Connect needs write.
        const mode_t mode = ForTheFoldersWriters(path, S_IRUSR | S_IWUSR, S_IWOTH);
        int error = 0;
        if (bind(socket.Fd(), Address(address), address.length) != 0) {
            error = errno;
        } else if (chmod(made.c_str(), mode) != 0 || listen(socket.Fd(), SOMAXCONN) != 0 ||
                   link(made.c_str(), path) != 0) {
            error = errno;
            unlink(made.c_str());
        }
        // Another process made a file at the name since the look.
        if (error == EEXIST) return Look(path).look;
        if (error != 0) return {MarkLook::kCannotTell, 0, 0, std::strerror(error)};
        struct stat st {};
        HeldMark held;
        held.path_ = path;
        if (lstat(made.c_str(), &st) == 0) {
            held.device_ = st.st_dev;
            held.inode_ = st.st_ino;
        }
        unlink(made.c_str());
        held.socket_ = std::move(socket);
        mark = std::move(held);
        return {MarkLook::kFree, 0, 0, {}};
    }
};

std::string FolderOf(const char* path) {
    const std::string p = path;
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

mode_t ForTheFoldersWriters(const char* path, mode_t own, mode_t writers) {
    struct stat folder {};
    mode_t mode = own;
    if (stat(FolderOf(path).c_str(), &folder) == 0) {
        if (folder.st_mode & S_IWGRP) mode |= writers << 3;
        if (folder.st_mode & S_IWOTH) mode |= writers;
    }
    return mode;
}

MarkLook TakeSessionMark(const char* path, HeldMark& mark) { return MarkTaker::Take(path, mark); }

MarkLook LookAtSessionMark(const char* path) { return LookWhileBusy(path); }

void TurnAwayLooks(const HeldMark& mark) {
    if (!mark.Held()) return;
    for (int n = 0; n < kLooksPerTurn; ++n) {
        const int fd = accept4(mark.Fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return;
        close(fd);
    }
}

std::string WhyNotARelayHere(const char* relay, const char* path) {
    const MarkLook look = LookAtSessionMark(path);
    const std::string name = relay;
    switch (look.result) {
        case MarkLook::kFree: return {};
        case MarkLook::kCannotTell:
            return name + ": whether a console runs in this directory cannot be told (" + look.why +
                   "); " + name + " ends";
        case MarkLook::kHeld: break;
    }
    if (look.holder > 0 && look.holder == getppid()) return {};
    const std::string user = look.user == geteuid() ? "" : " of user " + std::to_string(look.user);
    if (look.holder == 0)
        return name + ": the session mark" + user + " in this directory does not answer; " + name +
               " ends";
    return name + ": a console (pid " + std::to_string(look.holder) + ")" + user +
           " that did not start this program runs in this directory; " + name + " ends";
}

}  // namespace orven::process
