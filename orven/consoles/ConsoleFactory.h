// The console windows that the main window's Display buttons open: one row
// per subsystem with the console's builder, the set-up Display gives it and
// the threads Display starts on it. A closed console whose threads have all
// ended is set up again rather than built anew.
#pragma once

#include "MainInterface.h"

namespace orven {

class OrvenConsoleFactory : public ConsoleFactory {
  public:
    Fl_Window* CreateConsole(int index, int x, int y, int w, int h) override;
    bool Reopen(int index, Fl_Window* console) override;
    int StartThreads(int index, Fl_Window* console, pthread_t* handles) override;
    Fl_Browser* HintStatementList(Fl_Window* weatherConsole) override;
};

}  // namespace orven
