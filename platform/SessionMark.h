// The mark of a live console session in a directory: a listening unix
// socket bound at a file of that directory. Only a user who may write the
// directory, and so could run a console there, can make the file; the
// file is found by its path from any network namespace; and the socket
// lets connect only the users who may write the directory (mode 0600 plus
// write for the group and the others where they may write the directory),
// so no one else can flood it. A connection learns the holder's pid and
// user from the kernel (SO_PEERCRED) and nothing else. The kernel ends
// the listening when the holder ends, however it ends; a mark file left
// with no listener is a left-over, which only its own user removes.
#pragma once

#include <string>
#include <sys/types.h>

namespace orven::process {

// Owns a file descriptor and closes it on destruction: a flock held
// through the descriptor is released then.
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

// A session mark this process holds: the listening socket and the file it
// is bound at. Release closes the socket and removes the file while the
// name still refers to it.
class HeldMark {
  public:
    HeldMark() = default;
    ~HeldMark() { Release(); }
    HeldMark(HeldMark&& other) noexcept { *this = std::move(other); }
    HeldMark& operator=(HeldMark&& other) noexcept;
    HeldMark(const HeldMark&) = delete;
    HeldMark& operator=(const HeldMark&) = delete;

    bool Held() const { return socket_.Held(); }
    int Fd() const { return socket_.Fd(); }
    void Release();

  private:
    friend struct MarkTaker;
    HeldDescriptor socket_;
    std::string path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

struct MarkLook {
    enum Result {
        kFree,  // nothing at the name, or a left-over mark of this user's
        // A live mark; or another user's file at the name whose holder this
        // process cannot see (holder 0 then), which it must not remove.
        kHeld,
        kCannotTell,
    } result;
    pid_t holder = 0;  // with kHeld, the listening process, when it answered
    uid_t user = 0;  // with kHeld, the holder's user, else the file's owner
    std::string why;  // with kCannotTell
};

// Takes the mark at `path` into `mark` when no live mark is there (kFree
// then means this process holds it now), first removing a left-over mark
// of this user's. The caller makes sure no other console takes it at the
// same time (it holds the directory's lock). The socket is close-on-exec,
// so programs this one starts do not hold the mark.
MarkLook TakeSessionMark(const char* path, HeldMark& mark);

// Who holds the mark at `path`, without taking or removing anything.
MarkLook LookAtSessionMark(const char* path);

// The folder that holds `path`.
std::string FolderOf(const char* path);

// The mode bits `own` for the file's user, and `writers` (given as the
// others' bits, S_IROTH say) for the group and for the others where they
// may write the folder that holds `path`, and so could run a console there.
mode_t ForTheFoldersWriters(const char* path, mode_t own, mode_t writers);

// Accepts and closes a bounded number of the connections that looks left
// in a held mark's backlog, so that later looks still learn the holder
// and no number of connections holds its caller up. Never blocks.
void TurnAwayLooks(const HeldMark& mark);

// For a relay at its start: empty when it may go on in its working
// directory, whose session mark is at `path` (no console holds the mark,
// or the console that holds it is the relay's parent, which started it);
// else why not, a line of its own.
std::string WhyNotARelayHere(const char* relay, const char* path);

}  // namespace orven::process
