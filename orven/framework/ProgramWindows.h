// Windows that, once opened, live until the program ends (description
// windows, and information windows and value forms no longer referenced):
// held here so that they stay owned, never freed and never touched again.
#pragma once

class Fl_Window;

namespace orven {

void KeepForProgram(Fl_Window* window);

}  // namespace orven
