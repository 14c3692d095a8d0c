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

#include "Failure.h"

#include <cstdint>
#include <optional>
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
    // The mark's file is still at its name.
    bool AtItsName() const;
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
        // Nothing at the name, or a left-over: a mark nothing listens at (of
        // `user`), or another file of this user's.
        kFree,
        kTaken,  // TakeSessionMark only: this process holds the mark now
        // A live mark; or another user's file at the name whose holder this
        // process cannot see (holder 0 then), which it must not remove.
        kHeld,
        // Another user's mark that nothing listens at, which this user may
        // not move aside (a sticky folder of another user's).
        kDead,
        kCannotTell,
    } result;
    // With kHeld, the listening process: 0 when it answered from a pid
    // namespace this one cannot see into, or did not answer (`answered`).
    pid_t holder = 0;
    // With kHeld and kDead the holder's user, else the file's owner; with
    // kTaken and `movedAside`, the owner of another user's dead mark that
    // was moved aside and removed first.
    uid_t user = 0;
    bool movedAside = false;
    std::optional<Failure> failure;  // with kCannotTell
    // With kHeld, a process listens at the mark and was connected to (its
    // `holder` and `user` are the kernel's); else another user's file that
    // could not be connected to (`user` is its owner).
    bool answered = false;
};

// Takes the mark at `path` into `mark` when no live mark is there; the
// caller makes sure no other console takes it at the same time (it holds
// the directory's lock). The steps:
//  1. look at the name: a live mark, or another user's file that is not a
//     dead mark, keeps this process out (kHeld);
//  2. a dead mark (this user's, or another's that this user may move) is
//     moved aside, looked at there, removed when it is dead and put back
//     otherwise (kHeld, or kCannotTell when that look cannot tell);
//  3. a new socket listens under a name of this process's own, with the
//     mode of ForTheFoldersWriters and the folder's group;
//  4. it is hard-linked at the name, which fails when anything is there:
//     so the name never shows a socket that does not listen yet.
// kTaken, and then only, means `mark` is held. A file put at the name
// after step 1 gives what a look sees there now, which is never kTaken:
// kFree then means the name was let go meanwhile and nothing is held. A
// file system without hard links gives kCannotTell (Failure kNoHardLinks):
// a hold without its mark would let a second console past a replaced lock
// file. The socket is close-on-exec, so programs this one starts do not
// hold the mark.
MarkLook TakeSessionMark(const char* path, HeldMark& mark);

// Who holds the mark at `path`, without taking or removing anything.
MarkLook LookAtSessionMark(const char* path);

// The folder that holds `path`.
std::string FolderOf(const char* path);

// The group a file of this user's at `path`, of group `has`, with `mode`
// should get: the folder's, where the folder's group may write the folder
// (`mode` then has group bits) and it is not `has` already.
std::optional<gid_t> TheFoldersGroup(const char* path, mode_t mode, gid_t has);

// The steps of a hold (HoldWorkingDirectory and TakeSessionMark), each
// announced before it runs, so that a test can pause a taker between any
// two of them.
enum class HoldStep : uint8_t {
    kLookAtMark,  // a look at the mark before the lock is taken
    kLookAtSessionFiles,  // before the lock is taken
    kOpenLock,  // the lock file is opened when there
    kCreateLock,  // or made when not
    kCheckOpenedLock,  // its name still names the opened file
    kFlock,
    kCheckLockName,  // after flock
    kTakeLook,  // the mark is looked at under the lock
    kMoveAside,  // a dead mark is moved aside
    kLookAside,  // and looked at there
    kEndAside,  // and removed, or put back
    kMakeMark,  // a socket listens under a name of its own
    kLinkMark,  // and is linked at the mark's name
    kLookAfterLink,  // at what stood at the name when the link failed
    kCheckLockNameAgain,  // after the mark is taken
    kLookAtSessionFilesAgain,  // once held
    kLetGoOfMark,
    kLetGoOfLock,
};
using HoldHook = void (*)(HoldStep);
// Sets the hook called before each step of a hold (none when null, as in
// the programs).
void SetHoldHook(HoldHook hook);
// Calls the hook, if any, before `step`.
void AtHoldStep(HoldStep step);

// The mode bits `own` for the file's user, and `writers` (given as the
// others' bits, S_IROTH say) for the group and for the others where they
// may write the folder that holds `path`, and so could run a console there.
mode_t ForTheFoldersWriters(const char* path, mode_t own, mode_t writers);

// Accepts and closes a bounded number of the connections that looks left
// in a held mark's backlog, so that later looks still learn the holder
// and no number of connections holds its caller up. Never blocks.
void TurnAwayLooks(const HeldMark& mark);

// `user` as a line names it, in lower case: "user <uid>", or "another
// user" where this process's user namespace does not map it (the kernel
// shows such a uid as the overflow uid, which names no one here).
std::string UserWords(uid_t user);

// For a relay at its start: empty when it may go on in its working
// directory, whose session mark is at `path` (no console holds the mark,
// or the console that holds it is the relay's parent, which started it);
// else why not, a line of its own.
std::string WhyNotARelayHere(const char* relay, const char* path);

}  // namespace orven::process
