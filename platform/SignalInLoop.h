// Signals handled by the toolkit's event loop: the signal handler only
// writes a byte to a pipe the loop watches, and `handler` runs on the GUI
// thread between events. The bytes stay in the pipe: a handler that returns
// without reading them is called again. A signal ignored when the handler
// is installed stays ignored. The signals are unblocked in the calling
// thread, and so in the threads it starts later.
#pragma once

#include <FL/Fl.H>

#include <initializer_list>

namespace orven {

// The pipe's read end, for waits outside the loop to watch too; -1 when no
// pipe could be made, and nothing is then changed. GUI thread.
int HandleSignalsInLoop(std::initializer_list<int> signals, Fl_FD_Handler handler);

}  // namespace orven
