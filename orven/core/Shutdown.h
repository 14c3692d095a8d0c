// The relay programs that the console starts, and the program's ends.
#pragma once

class StatusSink;

// Starts the program of that bare name into child slot 0 (Noxel) or 1
// (Pilvar). False when it cannot be found or started.
bool StartChildProgram(const char* name, int slot);

// True once the child of that slot, started earlier, has ended.
bool ChildEnded(int slot);

// Takes the working directory for this console: false, after a line naming
// it, while another console runs there or when a relay left there by an
// earlier run cannot be stopped. Such a relay is named and stopped.
bool ClaimWorkingDirectory(StatusSink& status);

// Stops the started children, slot 0 first: a close request, up to 1000 ms
// of waiting, then a kill.
void StopChildPrograms();

// Every abort of the console ends here: the relays it started are stopped,
// then the program ends with the status.
[[noreturn]] void AbortOrven(int status);
