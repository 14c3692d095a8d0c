// The text rows the status console's list shows, read from the screen: how
// a test sees that the list has drawn, scrolled and holds still.
#pragma once

#include "OrvenRun.h"
#include "ScreenPixels.h"

#include <ostream>
#include <vector>

namespace orven::testing {

// A text row of the list as it shows: its pixel rows, and how far right its
// text reaches.
struct Row {
    int top, bottom, right;
};

std::ostream& operator<<(std::ostream& o, const std::vector<Row>& rows);

// The text rows the list shows, top down: runs of pixel rows holding a
// colour other than the list's own (its most frequent one).
std::vector<Row> ShownRows(ScreenReader& screen, const WindowGeometry& list);

bool SameRows(const std::vector<Row>& a, const std::vector<Row>& b);

// Reads the rows once they hold still: the same in two reads a moment apart.
bool StillRows(ScreenReader& screen, const WindowGeometry& list, std::vector<Row>& rows);

// The status console's list on the run's screen, and its rows once they
// hold still.
bool StillStatusRows(const OrvenRun& run, ScreenReader& screen, WindowGeometry& list,
                     std::vector<Row>& rows);

// Turns the wheel over the list (notches down, up when negative) and waits
// for it to hold still showing other rows than `before`: the scroll drawn.
bool ScrollDrawn(const OrvenRun& run, ScreenReader& screen, const WindowGeometry& list,
                 const std::vector<Row>& before, int notches);

}  // namespace orven::testing
