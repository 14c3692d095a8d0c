// The one way the console program opens a data file it is given by name: it
// opens without waiting (a FIFO or device at the name is refused, never
// waited on) and takes only a regular file.
#pragma once

#include <cstddef>
#include <string>
#include <sys/stat.h>

#include "Failure.h"

namespace orven {

// A descriptor open for reading on the regular file at `path`, its reads
// blocking as a regular file's do, and (when given) its size and what
// fstat says of it; the failure when it cannot be opened or is no regular
// file. The caller closes it.
Result<int> OpenRegularFile(const char* path, size_t* size = nullptr, struct stat* file = nullptr);

// The first `cap` bytes of the regular file at `path`, `over` (when given)
// set when it holds more, `file` (when given) what fstat says of the file
// read; the failure when it cannot be opened or read or is no regular file.
Result<std::string> ReadRegularFile(const char* path, size_t cap, bool* over = nullptr,
                                    struct stat* file = nullptr);

}  // namespace orven
