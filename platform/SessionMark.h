// The mark of a live console session in a directory: a listening socket
// bound to an abstract unix socket name made of the directory's device and
// inode numbers. An abstract name has no file, so no user can remove or
// replace it, and every process on the machine can connect to it; only one
// socket can be bound to a name at a time, and the kernel frees the name
// when its holder ends, however it ends. It stands beside the lock file,
// which another user may remove.
#pragma once

#include <string>
#include <sys/types.h>

namespace orven::process {

// Owns a file descriptor and closes it on destruction: a flock or a session
// mark held through the descriptor is released then.
class HeldDescriptor {
  public:
    HeldDescriptor() = default;
    explicit HeldDescriptor(int fd) : fd_(fd) {}
    ~HeldDescriptor() { Release(); }
    HeldDescriptor(HeldDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    HeldDescriptor& operator=(HeldDescriptor&& other) noexcept;
    HeldDescriptor(const HeldDescriptor&) = delete;
    HeldDescriptor& operator=(const HeldDescriptor&) = delete;

    bool Held() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    void Release();

  private:
    int fd_ = -1;
};

struct MarkLook {
    enum Result {
        kFree,  // no process holds it
        kHeld,
        kCannotTell,
    } result;
    pid_t holder = 0;  // with kHeld, as the kernel names it; 0 when it cannot be learnt
    std::string why;  // with kCannotTell
};

// Takes the mark of the directory `dir` into `mark` when no process holds
// it (kFree then means this process holds it now). The descriptor is
// close-on-exec, so programs this one starts do not hold the mark.
MarkLook TakeSessionMark(const char* dir, HeldDescriptor& mark);

// Who holds the mark of `dir`, without keeping it. When no holder answers,
// the look binds the name for a moment to tell a free name: a console
// taking the mark in that moment finds it held.
MarkLook LookAtSessionMark(const char* dir);

// The pid of the mark's holder; 0 when none answers (the mark is free, or
// its holder is not listening yet). Unlike LookAtSessionMark it never binds
// the name.
pid_t SessionMarkHolder(const char* dir);

// Accepts and closes the connections that looks left in a held mark's
// backlog, so that the backlog never fills and later looks still learn the
// holder. Never blocks.
void TurnAwayLooks(const HeldDescriptor& mark);

// For a relay at its start: empty when it may go on in the working
// directory (no console holds its mark, or the console that holds it is
// the relay's parent, which started it); else why not, a line of its own.
std::string WhyNotARelayHere(const char* relay);

}  // namespace orven::process
