// The program's main window, as the services under it see it: the
// session's end waits on it and the relay watch raises it, without knowing
// its kind.
#pragma once

class Fl_Window;

namespace orven {

// Null until the main window is made; it lives to the program's end.
Fl_Window* MainWindow();
void SetMainWindow(Fl_Window* window);

}  // namespace orven
