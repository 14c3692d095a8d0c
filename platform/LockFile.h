// The console's hold on its working directory: a flock(2) on its lock file,
// which works whichever user runs the program, and the directory's session
// mark beside it.
#pragma once

#include "SessionMark.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <sys/types.h>

namespace orven::process {

// Opens the lock file `path` for flock(2). It never blocks and takes only a
// regular file with a single hard link (no symbolic link, folder, FIFO or
// device), so that nothing planted in a shared folder can hang the caller
// or move its lock elsewhere. It opens read-write where the user may write
// the file (NFS locks need that), read-only otherwise. An existing file is
// opened without O_CREAT, which a sticky folder with protected_regular
// refuses on another user's file. The file is readable by its user, and by
// the group and the others only where they may write the folder (and so
// run a console there), whatever the umask: a user who could not run a
// console there cannot open it to keep a console out. A file of this
// user's found with other modes gets these. The file returned is the one
// the name refers to now, never one removed or replaced meanwhile. The
// descriptor is close-on-exec.
struct LockFile {
    int fd;  // -1 when it cannot be opened
    std::optional<Failure> failure;  // then why not
};
LockFile OpenLockFile(const char* path);

// A flock(2) held through a descriptor this object owns: released when the
// object is destroyed.
using HeldLock = HeldDescriptor;

// Takes the working directory without blocking: a flock on the lock file
// `lockFile` (see OpenLockFile) and the session mark at `markFile` (see
// TakeSessionMark). The steps (HoldStep names each):
//  1. a live mark keeps this process out before it makes or locks a file,
//     and so does another user's file among `sessionFiles` (the files of a
//     session: one of another user's belongs to that user's session, live
//     or not);
//  2. the lock file is opened and flocked; another's flock keeps this
//     process out, named by the mark when there is one;
//  3. the name must still refer to the locked file, else the file now at
//     the name is opened and locked again (other consoles lock that one);
//  4. the mark is taken; a mark held or put there meanwhile keeps this
//     process out, a mark let go meanwhile sends it round again;
//  5. the lock file's name is checked again: another hold that locked a
//     file renamed in after this one's may have looked at the mark before
//     this one linked it, so this one lets go and goes round;
//  6. the session files are looked at again, as a file may have come since
//     the first look.
// kHeld, and then only, means `lock` and `mark` are both held (the mark at
// its name when it was taken); a call that did not take both keeps
// neither, so a later call starts afresh. Both are held for as long as the
// caller keeps them (at most for the process's life). Both descriptors are
// close-on-exec.
struct DirectoryHold {
    enum Result {
        kHeld,
        kHeldByAnother,
        kCannotLock,  // the lock file cannot be locked: `failure`
        kCannotMark,  // whether the mark is held cannot be told: `failure`
        kAnotherUsersFile,  // the session file `file` is another user's
        // The mark is `user`'s and nothing listens at it, but this user may
        // not move it aside (a sticky folder): `user` or the folder's owner
        // must remove it.
        kDeadMark,
    } result;
    std::optional<Failure> failure;  // with kCannotLock and kCannotMark
    std::string file;  // with kAnotherUsersFile
    HeldLock lock;  // held with kHeld
    HeldMark mark;  // held with kHeld
    // With kHeldByAnother, what the mark showed (see MarkLook): its
    // holder's pid and user, and whether it `answered`; `marked` false when
    // no mark was there (the lock alone is held). With kAnotherUsersFile,
    // the file's owner;
    // with kDeadMark, the mark's; with kHeld and `deadMarkMoved`, the owner
    // of another user's dead mark that was moved aside.
    pid_t holder = 0;
    uid_t user = 0;
    bool marked = false;
    bool answered = false;
    bool deadMarkMoved = false;
};
DirectoryHold HoldWorkingDirectory(const char* lockFile, const char* markFile,
                                   std::initializer_list<const char*> sessionFiles = {});

}  // namespace orven::process
