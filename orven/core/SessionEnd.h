// The ends of the program that leave their reason on the screen: a start-up
// refusal, and a file the program cannot go on without found unreadable once
// the session is under way. The status console shows the reason from its
// top row, live meanwhile (it redraws and scrolls), before the program ends
// through AbortOrven, its relays stopped.
#pragma once

#include <cstddef>
#include <string>

#include "Failure.h"

namespace orven {

// Shows the status console's last `reasonLines` lines from its top row and
// keeps every window live for kAbortPauseSeconds, or until the operator
// ends the pause: the status console's close box calls `close`, and a main
// window that is up ends it when closed. A stop signal ends the program.
void PauseForReading(size_t reasonLines, void (*close)());

// Ends the session for `reason`, a status line. It goes to the status
// console at once, with the pause's notice under it, and the status console
// comes to the front; at the GUI thread's next turn of its event loop (so a
// draw under way finishes first) the relays are stopped, and the program
// pauses for reading and ends with status 1. A call while the end is under
// way only adds its line.
void EndSessionFor(const std::string& reason);

// Ends the session for the file at `path`, which cannot be read for `why`,
// with the line that names them.
void EndSessionForFile(const char* path, const Failure& why);

// Whether the session is ending: nothing new is started meanwhile.
bool SessionEnding();

}  // namespace orven
