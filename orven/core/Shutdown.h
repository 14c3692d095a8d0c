// The relay programs that the console starts, and the program's ends.
#pragma once

#include <functional>

#include <string>
#include <vector>

class StatusSink;

// Starts the program of that bare name into child slot 0 (Noxel) or 1
// (Pilvar). False when it cannot be found or started, with `why` (when
// given) saying so in the status console's words. Its output passes
// through this program to standard output, and its last lines are kept.
bool StartChildProgram(const char* name, int slot, std::string* why = nullptr);

// True once the child of that slot, started earlier, has ended.
bool ChildEnded(int slot);

// When the child of that slot has ended: collects it (no zombie stays) and
// gives the lines that say how it ended, its exit status or the signal
// that ended it, and its last lines of output; true. False while it runs,
// or when none was started.
bool CollectEndedChild(int slot, std::vector<std::string>& how);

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

// Stops the started children, slot 0 first: a close request, up to 1000 ms
// of waiting, then a kill. Then lets go of the working directory: every
// end calls it before its pause, so a console started during the pause
// takes the directory, and nothing of its session is touched by this one.
void StopChildPrograms();

// Every abort of the console ends here: the relays it started are stopped,
// then the program ends with the status.
[[noreturn]] void AbortOrven(int status);

// A stop signal (SIGTERM, SIGINT, SIGHUP) ends the program whatever box, nested
// event loop or wait is open: the GUI thread takes it in every event loop
// and in every PauseOrStop; `say` runs first (the shut-down lines), then
// the program ends as AbortOrven does, with the stop status (see
// SetStopStatus). One ignored when the program starts (nohup, a background
// job) stays ignored.
void CatchStopSignals(void (*say)());

// What a stop signal does, for other ways the operator asks for the end.
[[noreturn]] void EndAsStopped();

// The status a stop signal ends the program with from now on (0 at first).
void SetStopStatus(int status);

// Pauses the calling thread for ms (without limit when negative) or until
// fd, when given, has input; on the GUI thread a stop signal ends the
// program instead.
void PauseOrStop(int ms, int fd = -1);

// Pauses the GUI thread for ms, or until `over` says so, while its windows
// stay live: events, redraws and timeouts are handled, and a stop signal
// ends the program.
void PauseHandlingEvents(int ms, const std::function<bool()>& over = {});
