// The one way the programs write a file they name: nothing already at the
// name (a symbolic link, a FIFO or device, another user's file) is followed,
// opened or waited on, and another user's file there is never replaced. A
// whole file is written into a new file beside the name and renamed over
// it; a log is appended to only when the name is a regular file of ours
// with no other name.
#pragma once

#include <cstdint>
#include <string_view>

#include "Failure.h"

namespace orven {

// Writes `text` as the file at `path`: a new file in the same folder, named
// NAME.new and 16 hex digits while it is written, renamed over the name, so
// a reader finds the earlier file or the whole new one. The new file has
// the replaced regular file's permission bits, else the mode a created file
// has (0666 less the umask). Not synced to disk: a crash of the system may
// lose the write, a crash of the program never leaves part of it. The
// failure when it cannot, or when a folder or another user's file is at the
// name; nothing is left behind then. Once it has written the name it
// removes the new files of earlier writes of this name by this user that no
// live writer holds (a writer killed before its rename leaves one).
Result<void> ReplaceFile(const char* path, std::string_view text);

// A new empty file at `path`, made and renamed over the name as above, open
// for writing; the failure when it cannot be made. Unlike ReplaceFile's,
// the file is at the name from the start: a reader finds it empty and then
// holding what has been written so far, as a log is read. The caller
// closes it.
Result<int> CreateReplacing(const char* path);

// A descriptor open for appending to the regular file at `path`, created
// (0666 less the umask) when nothing is there; the failure for a symbolic
// link, anything other than a regular file, another user's file or a file
// with other names at the name, or an open that fails. The caller closes it.
Result<int> OpenForAppend(const char* path);

// The source of the 16 hex digits of the new files' names; tests set one
// that repeats to make names collide. Gives the one it replaces.
using NewNameSource = uint64_t (*)();
NewNameSource SetNewNameSource(NewNameSource source);

// Called by OpenForAppend between its look at the name and its open, with
// the path; tests put something at the name there. Null (the default) for
// none; gives the one it replaces.
using BetweenLookAndOpen = void (*)(const char* path);
BetweenLookAndOpen SetBetweenLookAndOpen(BetweenLookAndOpen hook);

}  // namespace orven
