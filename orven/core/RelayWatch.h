// What the console's live values and commands depend on once start-up is
// done: both relays and the model server's ready flag. The trainer does not
// reconnect; the operator restarts it, so each thing found gone is named
// once on the status console and from then on stays gone.
#pragma once

class StatusSink;

namespace relaywatch {

// Looks once, on the GUI thread: null while everything lives, else the
// first thing found gone.
const char* Check();

// Where the lines go (the status console in the program).
void SetStatusSink(StatusSink* sink);

}  // namespace relaywatch
