// The console's hold on its working directory: a flock(2) on its lock file,
// which works whichever user runs the program, and the directory's session
// mark beside it.
#pragma once

#include "SessionMark.h"

#include <initializer_list>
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
    std::string why;  // then why not
};
LockFile OpenLockFile(const char* path);

// A flock(2) held through a descriptor this object owns: released when the
// object is destroyed.
using HeldLock = HeldDescriptor;

// Takes the working directory without blocking: a flock on the lock file `lockFile` (see OpenLockFile) and the session
// mark at `markFile` (see TakeSessionMark). Either one held by another
// process, of any user, keeps this one out; the mark does so even after
// the lock file was removed or replaced. After flock, and again after the
// mark is taken, the name must still refer to the locked file, else the
// file now at the name is locked again: so two holds never both take the
// mark. The files named in `sessionFiles` belong to the session: one of
// another user's belongs to that user's session, live or not (one whose
// mark this process cannot see, from another namespace say), and keeps
// this process out; they are looked at once no live mark is seen, before
// any file is made, and again once the directory is held. The directory is held by `lock` and `mark` for as long
// as the caller keeps them (at most for the process's life); a call that
// did not take both keeps neither, so a later call starts afresh. Both
// descriptors are close-on-exec.
struct DirectoryHold {
    enum Result {
        kHeld,
        kHeldByAnother,
        kCannotLock,  // the lock file cannot be locked
        kCannotMark,  // whether the mark is held cannot be told
        kAnotherUsersFile,  // a session file is another user's
    } result;
    std::string why;  // why it cannot be locked or marked; the session file
    HeldLock lock;  // held with kHeld
    HeldMark mark;  // held with kHeld
    // With kHeldByAnother, what the mark showed: its holder's pid (0 when
    // none answered) and its user; `marked` false when no mark was there
    // (the lock alone is held). With kAnotherUsersFile, the file's owner.
    pid_t holder = 0;
    uid_t user = 0;
    bool marked = false;
};
DirectoryHold HoldWorkingDirectory(const char* lockFile, const char* markFile,
                                   std::initializer_list<const char*> sessionFiles = {});

}  // namespace orven::process
