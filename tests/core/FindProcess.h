// Finds a program started by another process (the relays the console
// starts): the one of that name running in a given working directory.
#pragma once

#include "Process.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace orven::testing {

// The pid of the one process running `program` with working directory
// `dir`, or -1 when there is none (or more than one).
inline pid_t FindProcess(const std::string& program, const std::string& dir) {
    const std::vector<pid_t> found = process::FindInDirectory(program, dir);
    return found.size() == 1 ? found.front() : -1;
}

}  // namespace orven::testing
