// The one way the console program opens a data file it is given by name: it
// opens without waiting (a FIFO or device at the name is refused, never
// waited on) and takes only a regular file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace orven {

// The reason given for a file that is no regular file.
inline constexpr const char* kNotRegularFile = "not a regular file";
// The reason given for a symbolic link at a name that is written.
inline constexpr const char* kSymbolicLink = "a symbolic link (not followed)";

// A descriptor open for reading on the regular file at `path`, its reads
// blocking as a regular file's do, and (when given) its size; -1 when it
// cannot be opened or is no regular file, `why` (when given) then saying so.
// The caller closes it.
int OpenRegularFile(const char* path, std::string* why = nullptr, size_t* size = nullptr);

// The first `cap` bytes of the regular file at `path`, `over` (when given)
// set when it holds more; none when it cannot be opened or read or is no
// regular file, `why` (when given) then saying so.
std::optional<std::string> ReadRegularFile(const char* path, size_t cap, bool* over = nullptr,
                                           std::string* why = nullptr);

}  // namespace orven
