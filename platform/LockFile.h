// The working directory's hold: its lock file, locked by flock(2) whoever
// runs the program, and the directory's session mark beside it.
#pragma once

#include "SessionMark.h"

#include <string>
#include <sys/types.h>

namespace process {

// Opens the lock file `path`, which any user may open, for a lock of
// flock(2): without waiting, and only when the name is a regular file of
// its own (not a link of either kind, a folder, a FIFO or a device), so
// that nothing planted in a shared folder can hang the caller or move its
// lock elsewhere; for writing where the user may write the file, as a
// lock on NFS needs, read-only otherwise. An existing file is opened
// without O_CREAT, which a sticky folder refuses on another user's file
// where regular files are protected; a file made here is readable by all,
// whatever the umask. The file returned is the one the name names, never
// one removed or replaced meanwhile. The descriptor closes itself at an exec.
struct LockFile {
    int fd;  // -1 when it cannot be opened
    std::string why;  // then why not
};
LockFile OpenLockFile(const char* path);

// A lock of flock(2) held through a descriptor this object owns: it holds
// while the object lives, and closing the descriptor lets it go.
using HeldLock = HeldDescriptor;

// Takes the working directory, without waiting, through the lock of its
// lock file `lockFile` (see OpenLockFile) and the directory's session mark
// (see TakeSessionMark): a process of another user holding either keeps
// this one out too, and the mark does so whatever became of the lock file.
// The lock is held on the name: once locked, the file must still be the
// one the name names, else the name's file is locked again. What holds the
// directory is `lock` and `mark`, for as long as the caller keeps them (and
// at most for the process's life); a call that did not take both keeps
// nothing, so a later one tries afresh. Their descriptors close themselves
// at an exec.
struct DirectoryHold {
    enum Result {
        kHeld,
        kHeldByAnother,
        kCannotLock,  // the lock file cannot be locked
        kCannotMark,  // whether the mark is held cannot be told
    } result;
    std::string why;  // why it cannot be locked or marked
    HeldLock lock;  // held with kHeld
    HeldDescriptor mark;  // held with kHeld
    pid_t holder = 0;  // with kHeldByAnother, the mark's holder when known
};
DirectoryHold HoldWorkingDirectory(const char* lockFile);

}  // namespace process
