// What the console's live values and commands depend on once start-up is
// done: both relays and the model server's ready flag. The trainer does not
// reconnect; the operator restarts it, so each thing found gone is named
// once on the status console and from then on stays gone. The line of the
// first loss (the cause) stays the last row, and the status console and the
// main window come to the front. The working directory removed is named
// the same way; what is mapped from it stays live, so it counts as no loss.
#pragma once

namespace orven {

class StatusSink;

namespace relaywatch {

// Looks once, on the GUI thread: null while both relays run and the model
// server, once seen ready, stays ready; else the first thing found gone.
const char* Check();

// Where the lines go (the status console in the program).
void SetStatusSink(StatusSink* sink);

// The working directory has been removed while the program runs in it:
// it has no links left, or a look at it finds it gone (no such file, a
// stale handle). A look that fails otherwise (no permission, an I/O error)
// does not say it is gone.
bool WorkingDirectoryGone();

// Raises the status console and the main window, keeping a box that waits
// for the operator above them.
void ToTheFront();

}  // namespace relaywatch

}  // namespace orven
