// The console's claim on its working directory: the lock file and the
// session mark that hold it, the start-up refusals of the claim, and the
// policy for relays found running there.
#pragma once

class StatusSink;

// Takes the working directory for this console through its lock file and
// its session mark (which no other user can remove): false, after a line
// saying why, when fewer descriptors are allowed than the relays need,
// while another console (of any user) holds either, when it cannot be
// locked or written or whether the mark is held cannot be told, when a
// relay of a live program runs there, or when a relay left there by an
// earlier run cannot be held or cannot be stopped. Only while this console
// holds the directory are the relays found running there whose parent has
// ended left over (adopted by the system's first process or a subreaper):
// each is named and stopped. A relay whose parent is a console, or works in
// the directory, is a live program's. A console that refuses lets go of the
// directory first.
bool ClaimWorkingDirectory(StatusSink& status);

// Lets go of the directory (its lock and its mark), once the relays are
// stopped: a console started from now on may take it, and this one touches
// nothing there any more. Nothing happens when it is not held.
void LetGoOfTheWorkingDirectory();
