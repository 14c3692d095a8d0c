// Label and read-out sizes that fit their boxes. A console gives a text
// the size of its design scaled with the screen; this system's fonts can
// be wider than the ones the design was measured with, so a text that would
// run past its room takes the largest smaller size at which it fits.
#pragma once

#include <FL/Enumerations.H>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class Fl_Browser;
class Fl_Widget;
class Fl_Input_;
class Fl_Tabs;

// The largest size from `size` down to 1 at which `fits` holds, asked with
// the font set at each size in turn.
int LargestFittingSize(Fl_Font font, int size, const std::function<bool()>& fits);
// Lowers the widget's label size until its label fits inside its box.
void FitLabel(Fl_Widget& widget);
// Gives the widgets' labels one size, the largest up to the smallest size
// they have at which every label fits its room: inside its box, or, for a
// label outside at the left or right, between the widget and the edge of
// its group, where the toolkit draws it. The widgets are in their groups.
void FitLabels(const std::vector<Fl_Widget*>& widgets);
// The same for labels outside at the right of their widgets that must end
// inside `area` (a box they stand on, its frame left clear) instead of
// their group.
void FitLabelsInside(const std::vector<Fl_Widget*>& widgets, const Fl_Widget& area);
// Lowers the read-out's text size until each of the texts it will show
// (its widest ones) fits inside its box.
void FitText(Fl_Input_& readout, std::initializer_list<const char*> widest);
// Lowers the list's text size until each of the lines it will show fits
// its width, with room for its scroll bar down: the list then never
// scrolls sideways for them.
void FitListLines(Fl_Browser& list, const std::vector<std::string>& lines);
// Gives the tabs' labels one size at which each one shows whole: the
// toolkit centres a tab's label on a box that reaches below the row of
// tabs and cuts it at the row's height. Once the tabs' groups are added.
void FitTabLabels(Fl_Tabs& tabs);
