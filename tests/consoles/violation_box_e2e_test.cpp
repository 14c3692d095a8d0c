// A failing value of six characters on TORQ 1, in the real program against
// the emulated model host, at each screen size: the red box of a blink-on
// frame spans the text that the blink-off frame shows in red, its last
// digit too, the text stands at a size a trainee reads, and its digits have
// one shape in both phases.
#include "ConsoleRunKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;

// The span of the red in a pane region that the region did not hold
// before: its columns, its rows, how many pixels, and whether a row is red
// from the span's first column to its last, as a box's edge is and a
// text's row never is.
struct RedSpan {
    int first = -1, last = -1;
    int top = -1, bottom = -1;
    int count = 0;
    bool solidRow = false;
    bool Found() const { return count > 0; }
};

bool Red(const unsigned char* p) { return p[0] >= 128 && p[1] < 64 && p[2] < 64; }

RedSpan NewRed(const std::vector<unsigned char>& now, const std::vector<unsigned char>& before,
               int w, int h) {
    RedSpan s;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t at = (size_t(y) * w + x) * 3;
            if (!Red(&now[at]) || Red(&before[at])) continue;
            if (!s.Found() || x < s.first) s.first = x;
            if (!s.Found() || x > s.last) s.last = x;
            if (!s.Found()) s.top = y;
            s.bottom = y;
            ++s.count;
        }
    for (int y = s.top; s.Found() && y <= s.bottom && !s.solidRow; ++y) {
        int x = s.first;
        for (; x <= s.last; ++x) {
            const size_t at = (size_t(y) * w + x) * 3;
            if (!Red(&now[at]) || Red(&before[at])) break;
        }
        s.solidRow = x > s.last;
    }
    return s;
}

struct Region {
    int x, y, w, h;
};

// The two frames of a failing value's blink in a region: the one with the
// most new red in a box (a solid row) and the one with the least new red
// and no box, with their red spans.
struct Phases {
    RedSpan box, text;
    std::vector<unsigned char> boxFrame, textFrame;
};

bool WaitBothPhases(ScreenReader& screen, const Region& at,
                    const std::vector<unsigned char>& before, Phases& p) {
    return WaitForS(
        [&] {
            std::vector<unsigned char> now = screen.Region(at.x, at.y, at.w, at.h);
            if (now.size() != before.size()) return false;
            const RedSpan s = NewRed(now, before, at.w, at.h);
            if (!s.Found()) return false;
            if (s.solidRow && s.count > p.box.count) {
                p.box = s;
                p.boxFrame = now;
            }
            if (!s.solidRow && (!p.text.Found() || s.count < p.text.count)) {
                p.text = s;
                p.textFrame = std::move(now);
            }
            return p.box.Found() && p.text.Found();
        },
        std::chrono::seconds(30));
}

struct BoxCase {
    const char* name;
    const char* address;
    int w, h;
    const char* variable;
    float sceneY;  // its baseline on the TORQ 1 pane
    const char* value;  // beyond a fail limit
};

class ViolationBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ViolationBox, SpansTheWholeSixCharacterTextOfAFailingValueReadInBothPhases) {
    const BoxCase& c = GetParam();
    ConsoleRun r(c.address, c.w, c.h);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    ASSERT_TRUE(r.Open(kTorq1, "TORQ 1 Subsystem", r.console)) << r.run.Output();
    ASSERT_TRUE(r.WaitDrawn(r.console, 60s));
    ScreenReader screen(r.run.x.display());
    ASSERT_TRUE(screen.ok());
    // The pane's rows from a unit and a quarter over the value's baseline
    // down to half-way to the next row's (1.25 units apart, in units of
    // the pane's 2-degree view at 500): new red of values changing above
    // or below is no part of it.
    const int x = r.ConsoleX(255), w = r.X(560), paneH = r.Y(440);
    const double unit = paneH / (1000 * std::tan(M_PI / 180));
    const int top = std::max(0, static_cast<int>(paneH / 2 - (c.sceneY + 1.25) * unit));
    const int y = r.ConsoleY(50) + top;
    const int h = static_cast<int>(paneH / 2 - (c.sceneY - 0.625) * unit) - top;
    const std::vector<unsigned char> before = screen.Region(x, y, w, h);
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(r.Control(std::string("set ") + c.variable + " " + c.value), "OK");
    // Blink-on: a red box with black text; blink-off: red text. A text
    // fills so much of its box at the smallest size that their red counts
    // come close, so the box is told by its solid edge.
    Phases phases;
    ASSERT_TRUE(WaitBothPhases(screen, {x, y, w, h}, before, phases))
        << "box " << phases.box.count << " text " << phases.text.count;
    const RedSpan &box = phases.box, &text = phases.text;
    r.Shot(std::string("violation_box_") + c.name);
    EXPECT_LT(box.first, text.first);
    EXPECT_GE(box.last, text.last)
        << "the box ends at column " << box.last << ", the text at column " << text.last;
    EXPECT_LE(box.top, text.top);
    EXPECT_GE(box.bottom, text.bottom);
    // The text is lowered, where the pane's font is wider than the design's,
    // to no less than three quarters of its design size, 13 scaled: the
    // digits of the pane's font stand 0.73 of its size.
    const int readable = static_cast<int>(0.75 * 0.73 * 13 * c.w / 1280.0);
    EXPECT_GE(text.bottom - text.top + 1, readable)
        << "the digits stand " << text.bottom - text.top + 1 << " pixels";
    // The digits keep one shape in both phases: each pixel stands as far
    // from the red box towards black in one as from the black box towards
    // red in the other, at the levels the panes' glyph test holds (a pixel
    // within two steps of 255 of a level counts as either side of it).
    int pixels = 0;
    std::ostringstream differ;
    for (const double level : {0.25, 0.5, 0.75}) {
        int n = 0;
        for (int row = text.top; row <= text.bottom; ++row)
            for (int col = text.first; col <= text.last; ++col) {
                const size_t at = (size_t(row) * w + col) * 3;
                const double on = 1 - phases.boxFrame[at] / 255.0;
                const double off = phases.textFrame[at] / 255.0;
                const double lo = std::min(on, off), hi = std::max(on, off);
                n += lo < level - 2 / 255.0 && hi >= level + 2 / 255.0;
                pixels += level == 0.5 && off >= 0.5;
            }
        if (n > 0) differ << " " << n << " pixels at level " << level << ";";
    }
    EXPECT_GT(pixels, 0);
    EXPECT_TRUE(differ.str().empty()) << "the digits differ between the phases:" << differ.str();
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

// The sample's failing chamber pressure (%6.0f, fail limits 2600 and
// 3300), the widest six digits, and a short value in a table cell: the
// fuel pump's vibration (%5.1f, fail high 7.5).
INSTANTIATE_TEST_SUITE_P(
    Screens, ViolationBox,
    ::testing::Values(
        BoxCase{"2500_1280x1024", "127.0.0.122", 1280, 1024, "T1_MCC_PC", 7, "2500"},
        BoxCase{"888888_1280x1024", "127.0.0.123", 1280, 1024, "T1_MCC_PC", 7, "888888"},
        BoxCase{"888888_1024x768", "127.0.0.124", 1024, 768, "T1_MCC_PC", 7, "888888"},
        BoxCase{"888888_800x600", "127.0.0.125", 800, 600, "T1_MCC_PC", 7, "888888"},
        BoxCase{"vib_1280x1024", "127.0.21.4", 1280, 1024, "T1_VIB_HPF", -4.25f, "8.3"},
        BoxCase{"vib_1024x768", "127.0.21.5", 1024, 768, "T1_VIB_HPF", -4.25f, "8.3"},
        BoxCase{"vib_800x600", "127.0.21.6", 800, 600, "T1_VIB_HPF", -4.25f, "8.3"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace orven::testing
