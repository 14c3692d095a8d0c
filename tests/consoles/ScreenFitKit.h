// The pieces of the screen-fit test: what they share of reading a shot, and
// the checks each piece holds by concern (screen_fit_texts.cpp,
// screen_fit_windows.cpp, screen_fit_weather.cpp, screen_fit_tabs.cpp).
#pragma once

#include "ConsoleRunKit.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace orven::testing::consoles::screen_fit {

struct Screen {
    int w, h;
};

// The bounds of the pixels of a region that pass a test; none: left > right.
struct Ink {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    bool any() const { return right >= left; }
};
std::ostream& operator<<(std::ostream& o, const Ink& i);

Ink InkOf(const std::vector<unsigned char>& rgb, int w, int h,
          const std::function<bool(const unsigned char*)>& is);

// Runs of columns of a region with a pixel that passes a test: one a
// character of a text whose characters stand apart (a text cut between
// two characters has fewer).
int InkRuns(const std::vector<unsigned char>& rgb, int w, int h,
            const std::function<bool(const unsigned char*)>& is);

// A label's dark text.
bool IsLabelInk(const unsigned char* p);

// A read-out's field inside its 2-pixel frame, on the screen.
struct Field {
    int x, y, w, h;
};

// A design box of a console.
struct Box {
    int x, y, w, h;
};

// A console as the test opens it.
struct Console {
    MainRow row;
    const char* title;
    const char* shot;
    bool clocks;
    // The title of its written description's window, and the Downs to the
    // last item of its "&Accessibility" menu that opens it (greyed items
    // are passed over).
    const char* description;
    int downs;
    // Its LAUNCH HOLD button's design box, where it has one.
    const Box* hold;
};

// Reading the shot of a console drawn (screen_fit_texts.cpp).

// The tank panel's left border, column rule and right border, found on
// the screen (on the smaller screens the panel widens to the left), and
// in each column each caption's run of white rows, one a table row, with
// the ink of its cell: the caption's white, and the value's green up to
// the next column's captions or the pane's edge, so that a value beyond
// its rule is seen. Empty with the reason where the table cannot be read.
struct TankCell {
    std::string at;
    int captionHeight = 0, digits = 0;
    int left = 0, end = 0;  // the cell's left, and its rule or edge
    Ink white, green;
};
std::string ReadTankTable(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                          std::vector<TankCell>& cells);
// A schematic pane's (design (255, 50, 560, 440) of the console) first
// column: over its top fifth, clear of the pictures, the left of the
// column right of its outline's upright (rows white down most of it), its
// title and the captions under it: each run of white rows there taller
// than a line of the outline, and not cut by the region's bottom. On each
// one's row, the height of the green value's digits up to the column's
// next upright (or half the pane), 0 where none shows: the title's row.
struct FirstColumn {
    int left = 0, right = 0, valuesEnd = 0;  // on the screen
    int top = 0;  // the screen row the texts' rows count from
    std::vector<InkRun> texts;
    std::vector<int> digits;  // by text
    int Values() const {
        return static_cast<int>(
            std::count_if(digits.begin(), digits.end(), [](int d) { return d > 0; }));
    }
};
bool ReadFirstColumn(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                     FirstColumn& c);

// The texts' fits (screen_fit_texts.cpp).
void ExpectClockFits(ConsoleRun& r, const std::string& shot, const WindowGeometry& g, int y,
                     const std::string& what);
void ExpectTankTable(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                     const std::string& size);
void ExpectTankTitle(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                     const std::string& size);
void ExpectTankButtonsRead(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                           const std::string& size);
void ExpectTankReadoutCaptionsRead(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                                   const std::string& size);
void ExpectTankReadoutFramesWhole(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                                  const std::string& size);
void ExpectPaneCaptionsRead(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                            const std::string& what);
void ExpectMainColumns(ConsoleRun& r, const std::string& shot, const std::string& size);
void ExpectHoldReads(ConsoleRun& r, const std::string& shot, const WindowGeometry& g, const Box& b,
                     const std::string& what);

// The windows' frames on the screen (screen_fit_windows.cpp).
void ExpectOnScreen(ConsoleRun& r, int w, int h, const std::string& when);
void ExpectDescription(ConsoleRun& r, const Console& c, const WindowGeometry& g, const Screen& s,
                       const std::string& size);
void ExpectMenuAndValueForm(ConsoleRun& r, const Screen& s, const std::string& size);
void ExpectCommandDialog(ConsoleRun& r, const WindowGeometry& g, const std::string& size);

// The weather panel (screen_fit_weather.cpp).
void ExpectWeatherTitle(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                        const std::string& size);
void ExpectWeatherPanelFrames(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                              const std::string& size);
void ExpectWeatherStatements(ConsoleRun& r, const WindowGeometry& g, const std::string& size);

// The INTEGRATION console's tabs (screen_fit_tabs.cpp).
void ExpectMasterTabs(ConsoleRun& r, const WindowGeometry& g, const std::string& size);

}  // namespace orven::testing::consoles::screen_fit
