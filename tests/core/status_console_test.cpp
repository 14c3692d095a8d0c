// The status console's lines at each supported screen size (the list's
// design size and text size scaled as the console builds them): every row
// fits beside the scroll bar, so no line needs a horizontal scroll, and a
// broken line keeps every word in order. Under an X server of its own.
#include <gtest/gtest.h>

#include "InfoWindow.h"
#include "XServer.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Window.H>
// After the test framework: the X headers define names it uses.
#include <FL/x.H>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// The font and X libraries keep their caches until the end.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libX11\nleak:libXft\n";
}

namespace orven::testing {

namespace {

// The list's own measures: its widest row and the width beside its frame
// and scroll bar.
struct Probe : Fl_Browser {
    using Fl_Browser::Fl_Browser;
    int Full() const { return full_width(); }
    int Inner() const {
        int x, y, w, h;
        bbox(x, y, w, h);
        return w;
    }
};

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

TEST(StatusConsole, EveryRowFitsTheListAtEachScreenSize) {
    XServer x(1280, 1024);
    ASSERT_TRUE(x.ok());
    setenv("DISPLAY", x.display().c_str(), 1);
    fl_open_display();
    struct Size {
        int w, h, text;
    };
    const std::vector<std::string> lines = {
        " THE MODEL SERVER HAS STOPPED (LINK TO THE MODEL HOST LOST)... VALUES AND COMMANDS ARE "
        "NO LONGER LIVE: RESTART ORVEN",
        " THIS DIRECTORY CANNOT BE LOCKED (ORVEN.lock: Permission denied)... ABORTING ORVEN "
        "STARTUP!",
        " UNABLE TO VERIFY PILVAR STARTUP COMPLETION... ABORTING ORVEN STARTUP!",
        "    PID 19692: GetNameTable: Failed on /_127.0.6.8_2525_0_RIT",
        " CANNOT OPEN Data/ModelVariablesAll/" + std::string(120, 'X') + ".dat",
        " SHORT LINE",
    };
    // 1280x1024, 1024x768, 800x600.
    for (const Size& s : {Size{600, 120, 13}, Size{480, 90, 10}, Size{375, 70, 8}}) {
        SCOPED_TRACE(std::to_string(s.w) + " wide, text size " + std::to_string(s.text));
        Fl_Window window(s.w, s.h);
        Probe list(0, 0, s.w, s.h);
        list.type(FL_MULTI_BROWSER);
        list.box(FL_DOWN_BOX);
        list.textsize(s.text);
        window.end();
        for (const std::string& line : lines) {
            const int before = list.size();
            AddFittingRows(&list, line.c_str());
            std::string joined;
            for (int i = before + 1; i <= list.size(); ++i) joined += list.text(i);
            // Words stay whole and in order; only the unbroken name is cut.
            if (line.find('X') == std::string::npos) {
                EXPECT_EQ(Words(joined), Words(line)) << line;
            }
        }
        EXPECT_EQ(list.text(list.size()), std::string(" SHORT LINE"));
        window.show();
        // The browser measures its rows when it draws them.
        for (int i = 0; i < 100 && list.Full() == 0; ++i) Fl::wait(0.05);
        ASSERT_GT(list.Full(), 0);
        EXPECT_FALSE(list.hscrollbar.visible());
        EXPECT_LE(list.Full(), list.Inner());
        window.hide();
    }
}

}  // namespace

}  // namespace orven::testing
