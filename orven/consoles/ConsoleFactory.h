// The console windows that the main window's Display buttons open: one row
// per subsystem with the console's maker and the threads Display starts on
// it.
#pragma once

#include "MainInterface.h"

class OrvenConsoleFactory : public ConsoleFactory {
  public:
    Fl_Window* CreateConsole(int index, int x, int y, int w, int h) override;
    int StartThreads(int index, Fl_Window* console, pthread_t* handles) override;
    Fl_Browser* HintStatementList(Fl_Window* weatherConsole) override;
};
