// The consoles, the status console and the main window close through their
// close box only. The toolkit calls a window's callback for its close box
// and also for an Escape no widget took, and its default callback hides the
// window either way: a trainee backing out of a menu with one Escape too
// many would lose the console, or end the trainer. A close request that
// comes while a menu is open closes the menu and then acts.
#pragma once

class Fl_Window;

namespace orven {

// Gives the window the callback that leaves it open on Escape and, for its
// close box, hides it or calls `close` when given.
void CloseOnCloseBoxOnly(Fl_Window& window, void (*close)() = nullptr);

}  // namespace orven
