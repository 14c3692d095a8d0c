#include "MainWindow.h"

namespace orven {

namespace {
Fl_Window* g_window = nullptr;  // the GUI thread's only
}  // namespace

Fl_Window* MainWindow() { return g_window; }

void SetMainWindow(Fl_Window* window) { g_window = window; }

}  // namespace orven
