// Label and read-out sizes that fit their boxes. A console gives a text
// the size of its design scaled with the screen; this system's fonts can
// be wider than the ones the design was measured with, so a text that would
// run past its box takes the largest smaller size at which it fits.
#pragma once

#include <FL/Enumerations.H>

#include <functional>
#include <initializer_list>

class Fl_Widget;
class Fl_Input_;

// The largest size from `size` down to 1 at which `fits` holds, asked with
// the font set at each size in turn.
int LargestFittingSize(Fl_Font font, int size, const std::function<bool()>& fits);
// Lowers the widget's label size until its label fits inside its box.
void FitLabel(Fl_Widget& widget);
// Lowers the read-out's text size until each of the texts it will show
// (its widest ones) fits inside its box.
void FitText(Fl_Input_& readout, std::initializer_list<const char*> widest);
