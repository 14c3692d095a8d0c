// Starting and stopping the helper programs of the console.
#pragma once

#include <string>
#include <sys/types.h>

namespace process {

// Full path of a program given by its bare name: the folder of the running
// program first, then each folder of PATH. Empty when none holds it.
std::string FindProgram(const std::string& name);

// Starts the program at path with no arguments beyond its bare name, the
// caller's environment and working directory, and standard input read from
// /dev/null. The process id, or -1.
pid_t Spawn(const std::string& path, const std::string& name);

// Asks the process to end (SIGTERM), waits up to waitMs for it, then kills
// it (SIGKILL) and collects it. Its exit status when it ended by itself,
// 128 + signal when a signal ended it, -1 when pid is no child of ours.
int Stop(pid_t pid, int waitMs = 1000);

}  // namespace process
