// The one way the programs write a file they name: nothing already at the
// name (a symbolic link, a FIFO or device, another user's file) is followed,
// opened or waited on. A whole file is written into a new file beside the
// name and renamed over it; a log is appended to only when the name is a
// regular file.
#pragma once

#include <string>
#include <string_view>

namespace orven {

// Writes `text` as the file at `path`: a new file in the same folder (mode
// 0666 less the umask, as a created file has), renamed over the name, so a
// reader finds the earlier file or the whole new one. False when it cannot,
// `why` (when given) then saying why; nothing is left behind.
bool ReplaceFile(const char* path, std::string_view text, std::string* why = nullptr);

// A new empty file at `path`, made and renamed over the name as above, open
// for writing; -1 when it cannot be made, `why` (when given) then saying why.
// The caller closes it.
int CreateReplacing(const char* path, std::string* why = nullptr);

// A descriptor open for appending to the regular file at `path`, created
// (0666 less the umask) when nothing is there; -1 for a symbolic link or
// anything other than a regular file at the name, or an open that fails,
// `why` (when given) then saying why. The caller closes it.
int OpenForAppend(const char* path, std::string* why = nullptr);

}  // namespace orven
