// The menu bar of the subsystem consoles (schematic and video): trace on
// and off, the window items with the 2D and 3D views, and the accessibility
// items whose records sit at the console's settings slot.
#pragma once

#include <FL/Fl_Widget.H>

class Fl_Menu_Bar;

namespace orven {

class ConsoleWindow;

// The bar at (5, 0, 825, 25) of the design inside the console being built,
// in the consoles' box, colour and text size, without items.
Fl_Menu_Bar* NewConsoleMenuBar(ConsoleWindow* console);
// Builds the bar at (5, 0, 825, 25) of the design inside the console being
// built, with show2D/show3D (user data the console) for the view items.
// "3D System Display" is greyed unless the layout mode is 2.
Fl_Menu_Bar* AddSubsystemMenu(ConsoleWindow* console, Fl_Callback* show2D, Fl_Callback* show3D);

}  // namespace orven
