#include "SessionMark.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fstream>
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

namespace {

HoldHook g_holdHook = nullptr;

// The file at `path`, not followed, is the one of `device` and `inode`.
bool Names(const std::string& path, dev_t device, ino_t inode) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == device &&
           st.st_ino == inode;
}

}  // namespace

void SetHoldHook(HoldHook hook) { g_holdHook = hook; }

void AtHoldStep(HoldStep step) {
    if (g_holdHook) g_holdHook(step);
}

bool HeldMark::AtItsName() const { return Held() && Names(path_, device_, inode_); }

void HeldMark::Release() {
    if (!socket_.Held()) return;
    AtHoldStep(HoldStep::kLetGoOfMark);
    // Another console may have made its own mark at the name since (after
    // a writer of the directory removed this one): that one stays.
    if (Names(path_, device_, inode_)) unlink(path_.c_str());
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

bool AddressOf(const char* path, MarkAddress& address) {
    const size_t n = std::strlen(path);
    if (n == 0 || n >= sizeof address.addr.sun_path) return false;
    address.addr.sun_family = AF_UNIX;
    std::memcpy(address.addr.sun_path, path, n + 1);
    address.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + n + 1);
    return true;
}

const sockaddr* Address(const MarkAddress& a) { return reinterpret_cast<const sockaddr*>(&a.addr); }

int NewSocket() { return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

MarkLook Saw(MarkLook::Result result, pid_t holder = 0, uid_t user = 0) {
    return {result, holder, user, false, std::nullopt, false};
}

MarkLook CannotTell(Failure failure) {
    MarkLook look = Saw(MarkLook::kCannotTell);
    look.failure = failure;
    return look;
}

MarkLook CannotTell(int error) { return CannotTell(Failure::System(error)); }

// A look, and whether what it found is a dead mark that a taker may move
// aside: a left-over of this user's, or another user's mark that nothing
// listens at.
struct Found {
    MarkLook look;
    bool dead = false;
    bool busy = false;  // a live mark's backlog is full
    struct stat file {};
};

Found Look(const char* path) {
    Found found{Saw(MarkLook::kFree)};
    MarkAddress address;
    if (!AddressOf(path, address)) {
        found.look = CannotTell(Failure::Of(Failure::Kind::kNameTooLong));
        return found;
    }
    if (lstat(path, &found.file) != 0) {
        if (errno != ENOENT) found.look = CannotTell(errno);
        return found;
    }
    const uid_t owner = found.file.st_uid;
    const bool ours = owner == geteuid();
    // Another user's file at the name that is no dead mark, live or not,
    // is never this process's to remove: the directory counts as held by
    // that user.
    const MarkLook unseen = Saw(MarkLook::kHeld, 0, owner);
    if (!S_ISSOCK(found.file.st_mode)) {
        if (S_ISDIR(found.file.st_mode))
            found.look = CannotTell(Failure::Of(Failure::Kind::kFolder));
        else if (ours)
            found.dead = true;
        else
            found.look = unseen;
        return found;
    }
    const int fd = NewSocket();
    if (fd < 0) {
        found.look = CannotTell(errno);
        return found;
    }
    if (connect(fd, Address(address), address.length) == 0) {
        ucred cred{};
        socklen_t n = sizeof cred;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &n) == 0) {
            found.look = Saw(MarkLook::kHeld, cred.pid, cred.uid);
            found.look.answered = true;
        } else
            found.look = CannotTell(errno);
        close(fd);
        return found;
    }
    const int error = errno;
    close(fd);
    switch (error) {
        case ENOENT: break;  // removed since the lstat
        case ECONNREFUSED:  // no process listens: its holder has ended
            found.dead = true;
            found.look.user = owner;
            break;
        case EAGAIN:  // a live mark whose backlog is full
            found.busy = true;
            found.look = unseen;
            break;
        case EACCES:  // a mark this user may not connect to
        case EPERM: found.look = unseen; break;
        default: found.look = CannotTell(error);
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

// Takes the dead mark at the name away. It is moved aside first and
// removed only once it is found dead there: another taker may have put its
// mark at the name since the look (an inode number alone could name that
// mark too, the left-over's number being free for reuse once it was
// removed). What is not known dead goes back to the name, or stays aside
// when something new stands at the name: nothing live is lost. kFree when
// it is gone (`movedAside` and its owner when this call removed it); kDead
// when this user may not move it; else what was seen.
MarkLook PutAside(const char* path, const Found& dead) {
    const std::string aside = Beside(path, ".left");
    AtHoldStep(HoldStep::kMoveAside);
    if (rename(path, aside.c_str()) != 0) {
        if (errno == ENOENT) return Saw(MarkLook::kFree);  // gone since the look
        if (errno == EPERM || errno == EACCES) return Saw(MarkLook::kDead, 0, dead.file.st_uid);
        return CannotTell(errno);
    }
    AtHoldStep(HoldStep::kLookAside);
    const Found there = Look(aside.c_str());
    AtHoldStep(HoldStep::kEndAside);
    if (there.dead) {
        unlink(aside.c_str());
        MarkLook gone = Saw(MarkLook::kFree, 0, there.file.st_uid);
        gone.movedAside = true;
        return gone;
    }
    if (link(aside.c_str(), path) == 0) unlink(aside.c_str());
    // An empty look came from a file gone since the move: another taker
    // moved it on, and it is theirs to judge.
    if (there.look.result == MarkLook::kFree) return Saw(MarkLook::kFree);
    return there.look;
}

}  // namespace

struct MarkTaker {
    static MarkLook Take(const char* path, HeldMark& mark) {
        AtHoldStep(HoldStep::kTakeLook);
        const Found found = Look(path);
        std::optional<uid_t> deadOwner;  // of another user's dead mark moved aside
        if (found.dead) {
            const MarkLook gone = PutAside(path, found);
            if (gone.result != MarkLook::kFree) return gone;
            if (gone.movedAside && gone.user != geteuid()) deadOwner = gone.user;
        } else if (found.look.result != MarkLook::kFree) {
            return found.look;
        }
        const std::string made = Beside(path, ".new");
        MarkAddress address;
        if (!AddressOf(made.c_str(), address))
            return CannotTell(Failure::Of(Failure::Kind::kNameTooLong));
        AtHoldStep(HoldStep::kMakeMark);
        HeldDescriptor socket(NewSocket());
        if (!socket.Held()) return CannotTell(errno);
        unlink(made.c_str());  // an earlier process's of this pid
        // Connect needs write.
        const mode_t mode = ForTheFoldersWriters(path, S_IRUSR | S_IWUSR, S_IWOTH);
        if (bind(socket.Fd(), Address(address), address.length) != 0) return CannotTell(errno);
        struct stat st {};
        int error = 0;
        if (lstat(made.c_str(), &st) != 0) error = errno;
        const std::optional<gid_t> group = TheFoldersGroup(path, mode, st.st_gid);
        // If the group cannot be given, its users cannot connect and see
        // the directory as held by a mark that does not answer.
        if (error == 0 && group) (void)lchown(made.c_str(), static_cast<uid_t>(-1), *group);
        if (error == 0 && (chmod(made.c_str(), mode) != 0 || listen(socket.Fd(), SOMAXCONN) != 0))
            error = errno;
        if (error == 0) {
            AtHoldStep(HoldStep::kLinkMark);
            if (link(made.c_str(), path) != 0) error = errno;
        }
        unlink(made.c_str());
        // Another process made a file at the name since the look: what is
        // there now, which this process does not hold.
        if (error == EEXIST) {
            AtHoldStep(HoldStep::kLookAfterLink);
            return LookWhileBusy(path);
        }
        if (error == EPERM || error == EOPNOTSUPP)
            return CannotTell(Failure::Of(Failure::Kind::kNoHardLinks));
        if (error != 0) return CannotTell(error);
        HeldMark held;
        held.path_ = path;
        held.device_ = st.st_dev;
        held.inode_ = st.st_ino;
        held.socket_ = std::move(socket);
        mark = std::move(held);
        MarkLook taken = Saw(MarkLook::kTaken, 0, deadOwner.value_or(geteuid()));
        taken.movedAside = deadOwner.has_value();
        return taken;
    }
};

std::string FolderOf(const char* path) {
    const std::string p = path;
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

std::optional<gid_t> TheFoldersGroup(const char* path, mode_t mode, gid_t has) {
    struct stat folder {};
    if (!(mode & (S_IRWXG)) || stat(FolderOf(path).c_str(), &folder) != 0 || folder.st_gid == has)
        return std::nullopt;
    return folder.st_gid;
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

std::string UserWords(uid_t user) {
    uid_t overflow = 65534;
    std::ifstream("/proc/sys/kernel/overflowuid") >> overflow;
    if (user != overflow) return "user " + std::to_string(user);
    std::ifstream map("/proc/self/uid_map");
    for (unsigned long inside = 0, outside = 0, count = 0; map >> inside >> outside >> count;)
        if (user >= inside && user - inside < count) return "user " + std::to_string(user);
    return "another user";
}

std::string WhyNotARelayHere(const char* relay, const char* path) {
    const MarkLook look = LookAtSessionMark(path);
    const std::string name = relay;
    switch (look.result) {
        case MarkLook::kFree:
        case MarkLook::kTaken:
        case MarkLook::kDead: return {};
        case MarkLook::kCannotTell:
            return name + ": whether a console runs in this directory cannot be told (" +
                   look.failure->Words() + "); " + name + " ends";
        case MarkLook::kHeld: break;
    }
    if (look.holder > 0 && look.holder == getppid()) return {};
    const std::string ofUser = look.user == geteuid() ? "" : " of " + UserWords(look.user);
    const std::string ends = "; " + name + " ends";
    // A holder in a pid namespace this one cannot see into answers with
    // no pid.
    if (look.holder == 0 && look.answered)
        return name + ": a session of " + UserWords(look.user) +
               " (in a process this program cannot see) runs in this directory" + ends;
    if (look.holder == 0)
        return name + ": the session mark" + ofUser + " in this directory does not answer" + ends;
    return name + ": a console (pid " + std::to_string(look.holder) + ")" + ofUser +
           " that did not start this program runs in this directory" + ends;
}

}  // namespace orven::process
