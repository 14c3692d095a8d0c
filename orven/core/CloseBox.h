// The consoles and the main window close through their close box only. The
// toolkit calls a window's callback for its close box and also for an
// Escape no widget took, and its default callback hides the window either
// way: a trainee backing out of a menu with one Escape too many would lose
// the console, or end the trainer.
#pragma once

class Fl_Window;

// Gives the window the callback that closes it for its close box and
// leaves it open on Escape.
void CloseOnCloseBoxOnly(Fl_Window& window);
