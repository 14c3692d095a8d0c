// The program's ends: aborts, stop signals, and the pauses a stop signal
// ends.
#pragma once

#include <functional>

namespace orven {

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

}  // namespace orven
