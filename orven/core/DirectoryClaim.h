// The console's claim on its working directory: the lock file and the
// session mark that hold it, the start-up refusals of the claim, and the
// policy for relays found running there.
#pragma once

#include <sys/stat.h>

namespace orven {

class StatusSink;

// Takes the working directory for this console through its lock file and
// its session mark. False, after a line saying why, when: fewer
// descriptors are allowed than the relays need; another process, of any
// user, holds the lock or the mark (named by what the mark shows of it),
// or a console seen working here holds a lock file of this directory,
// whatever became of its name;
// the directory cannot be locked or written, or whether the mark is held
// cannot be told; a session file is another user's (named left over when
// no session of that user is seen);
// a relay of a live program runs there; or a relay left by an earlier run
// cannot be held by a pidfd or cannot be stopped. Relays running there are
// judged only once the directory is held: one whose parent has ended
// (reparented to init or a subreaper) is left over, and is named and
// stopped; one whose parent is a live console, or works in the directory,
// belongs to a live program. A console that refuses releases the
// directory before it says why. While it holds the directory, a console
// whose lock file or mark is removed from its name takes it back.
bool ClaimWorkingDirectory(StatusSink& status);

// A state file that this session's relay made, as fstat saw it: the session
// removes it when it lets go of the directory, if its name still refers
// to that file then. Nothing is kept while the directory is not held.
void KeepForTheSessionsEnd(const char* path, const struct stat& file);

// Releases the directory (its lock and its mark) once the relays are
// stopped, first removing the session's state files (see
// KeepForTheSessionsEnd): a console started from then on may take it, and
// this one touches nothing there any more. Does nothing when it is not
// held.
void LetGoOfTheWorkingDirectory();

}  // namespace orven
