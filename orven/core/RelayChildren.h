// The relay programs that the console starts: their start, their output
// passed through and its last lines kept, how each ended, and their stop.
#pragma once

#include <string>
#include <vector>

namespace orven {

// Starts the program of that bare name into child slot 0 (Noxel) or 1
// (Pilvar). False when it cannot be found or started, with `why` (when
// given) saying so in the status console's words. Its output passes
// through this program to standard output, and its last lines are kept.
bool StartChildProgram(const char* name, int slot, std::string* why = nullptr);

// True once the child of that slot, started earlier, has ended.
bool ChildEnded(int slot);

// When the child of that slot has ended: reaps it (no zombie stays), puts
// into `how` the lines that say how it ended (its exit status or the signal
// that ended it, and its last lines of output) and returns true. False
// while it runs, or when none was started.
bool CollectEndedChild(int slot, std::vector<std::string>& how);

// Stops the started children, slot 0 first: SIGTERM, up to 1000 ms of
// waiting, then SIGKILL. Then releases the working directory. Every end of
// the program calls this before its pause, so a console started during the
// pause can take the directory, and this one touches nothing of its
// session.
void StopChildPrograms();

}  // namespace orven
