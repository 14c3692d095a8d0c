// A failing value of six characters on TORQ 1, in the real program against
// the emulated model host, at each screen size: the red box of a blink-on
// frame spans the text that the blink-off frame shows in red, its last
// digit too, and the text stands at a size a trainee reads.
#include "ConsoleRunKit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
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

struct BoxCase {
    const char* name;
    const char* address;
    int w, h;
    const char* value;  // T1_MCC_PC, shown with the format %6.0f
};

class ViolationBox : public ::testing::TestWithParam<BoxCase> {};

TEST_P(ViolationBox, SpansTheWholeSixCharacterTextOfAFailingValue) {
    const BoxCase& c = GetParam();
    ConsoleRun r(c.address, c.w, c.h);
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    ASSERT_TRUE(r.Open(kTorq1, "TORQ 1 Subsystem", r.console)) << r.run.Output();
    ASSERT_TRUE(r.WaitDrawn(r.console, 60s));
    ScreenReader screen(r.run.x.display());
    ASSERT_TRUE(screen.ok());
    // The pane's rows down to half-way to the next measurement's (T1_MCC_PC
    // stands at scene y 7, the next one at 5.75, in units of the pane's
    // 2-degree view at 500): new red of values changing below is no part
    // of it.
    const int x = r.ConsoleX(255), y = r.ConsoleY(50), w = r.X(560), paneH = r.Y(440);
    const double unit = paneH / (1000 * std::tan(M_PI / 180));
    const int h = static_cast<int>(paneH / 2 - (7 - 0.625) * unit);
    const std::vector<unsigned char> before = screen.Region(x, y, w, h);
    ASSERT_FALSE(before.empty());
    // Beyond the fail limits of 2600 and 3300.
    ASSERT_EQ(r.Control(std::string("set T1_MCC_PC ") + c.value), "OK");
    // Blink-on: a red box with black text; blink-off: red text. A text
    // fills so much of its box at the smallest size that their red counts
    // come close, so the box is told by its solid edge.
    RedSpan box, text;
    ASSERT_TRUE(WaitForS(
        [&] {
            const std::vector<unsigned char> now = screen.Region(x, y, w, h);
            if (now.size() != before.size()) return false;
            const RedSpan s = NewRed(now, before, w, h);
            if (!s.Found()) return false;
            if (s.solidRow && s.count > box.count) box = s;
            if (!s.solidRow && (!text.Found() || s.count < text.count)) text = s;
            return box.Found() && text.Found();
        },
        30s))
        << "box " << box.count << " text " << text.count;
    r.Shot(std::string("six_character_failure_") + c.name);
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
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

// The sample's failing chamber pressure, and the widest six digits.
INSTANTIATE_TEST_SUITE_P(
    Screens, ViolationBox,
    ::testing::Values(BoxCase{"2500_1280x1024", "127.0.0.122", 1280, 1024, "2500"},
                      BoxCase{"888888_1280x1024", "127.0.0.123", 1280, 1024, "888888"},
                      BoxCase{"888888_1024x768", "127.0.0.124", 1024, 768, "888888"},
                      BoxCase{"888888_800x600", "127.0.0.125", 800, 600, "888888"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace orven::testing
