// The mark of a live console session in a directory: an abstract unix
// socket whose name holds the directory's device and inode numbers. It has
// no file, so no user can remove or replace it, and every process on the
// machine (of any user) finds it; only one socket at a time can be bound to
// a name, and the name goes with the process that holds it, however that
// ends. It stands beside the lock file, which another user may remove.
#pragma once

#include <string>
#include <sys/types.h>

namespace process {

// A descriptor this object owns, closed when the object goes: a lock or a
// mark taken through it holds as long, and closing it lets them go.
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
// it (kFree then means it is this process's now). The descriptor closes
// itself at an exec, so no program this one starts holds it on.
MarkLook TakeSessionMark(const char* dir, HeldDescriptor& mark);

// Who holds the mark of `dir`, taking nothing. A mark that is being taken
// at that moment may be held for a moment by the look itself.
MarkLook LookAtSessionMark(const char* dir);

// The process that holds the mark of `dir`, as the kernel names it; 0 when
// none can be named (none holds it, or it is not answering yet). Unlike
// LookAtSessionMark it never holds the mark itself, not even for a moment.
pid_t SessionMarkHolder(const char* dir);

// Closes the connections that looks have left waiting at a held mark, so
// that later looks still learn its holder. Never waits.
void TurnAwayLooks(const HeldDescriptor& mark);

// For a relay at its start: empty when it may go on in the working
// directory (no console holds its mark, or the console that holds it is
// the relay's parent, which started it); else why not, a line of its own.
std::string WhyNotARelayHere(const char* relay);

}  // namespace process
