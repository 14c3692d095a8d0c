// The screen-fit checks of the WEATHER console's panel: its title inside its
// box, its boxes' frames whole with the captions clear of them, and a hint
// statement whole in the Weather Statements.
#include "ScreenFitKit.h"

#include <algorithm>
#include <string>
#include <vector>

namespace orven::testing::consoles::screen_fit {

using namespace std::chrono_literals;

namespace {

// The Weather Statements list (design place (15, 500, 805, 160) of the
// console, a 2-pixel frame) with a statement in it: the statement's white
// text, and no scroll bar across (the toolkit's grey along the list's
// bottom, where the blue list and its white text have none).
constexpr int kListFrame = 2;
Field StatementList(ConsoleRun& r, const WindowGeometry& g) {
    return {g.x + r.X(15) + kListFrame, g.y + r.Y(500) + kListFrame, r.X(805) - 2 * kListFrame,
            r.Y(160) - 2 * kListFrame};
}
Ink StatementInk(const std::string& shot, const Field& l) {
    return InkOf(RegionRgb(shot, l.x, l.y, l.w, l.h), l.w, l.h, [](const unsigned char* p) {
        return std::min({p[0], p[1], p[2]}) > 200;
    });
}
void ExpectStatementsWhole(const std::string& shot, const Field& l, const std::string& size) {
    const int bar = 16;
    const std::vector<unsigned char> bottom = RegionRgb(shot, l.x, l.y + l.h - bar, l.w, bar);
    const Ink grey = InkOf(bottom, l.w, bar, [](const unsigned char* p) {
        return p[0] == p[1] && p[1] == p[2] && p[0] > 100 && p[0] < 240;
    });
    EXPECT_FALSE(grey.any()) << size << " Weather Statements: a scroll bar across, " << grey;
    const Ink text = StatementInk(shot, l);
    ASSERT_TRUE(text.any()) << size;
    EXPECT_LT(text.right, l.w - bar) << size << " Weather Statements " << text << " of " << l.w;
}

}  // namespace

// The weather panel's title (design place (15, 190) of the console, the
// panel scaled): its box keeps its pixel size, (2, 3, 222, 41) of the
// panel, and shows up to the panel's right edge and its first caption's
// top (design y 44). The title's dark text lies inside that part, wrapped:
// a title on one line runs out of it at both sides.
void ExpectWeatherTitle(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                        const std::string& size) {
    const int px = g.x + r.X(15), py = g.y + r.Y(190);
    const int x = px + 2, y = py + 3;
    const int w = std::min(222, r.X(225) - 2), h = std::min(41, r.Y(44) - 3);
    const Ink ink = InkOf(RegionRgb(shot, x, y, w, h), w, h, IsLabelInk);
    const std::string at = size + " weather title";
    ASSERT_TRUE(ink.any()) << at;
    EXPECT_GT(ink.left, 0) << at << " " << ink << " of " << w << "x" << h;
    EXPECT_LT(ink.right, w - 1) << at << " " << ink << " of " << w << "x" << h;
    EXPECT_GT(ink.top, 0) << at << " " << ink << " of " << w << "x" << h;
    EXPECT_LT(ink.bottom, h - 1) << at << " " << ink << " of " << w << "x" << h;
}

// The weather panel's boxes (design place (15, 190) of the console, the
// panel scaled) read from the shot: the title box (2, 3, 222, 41 of the
// panel, unscaled) closes its frame at its right where the panel cuts it,
// its last column one colour between its corners, down to the first
// caption's top (design y 44), where its face is shaded top to bottom; each
// caption box (the design table, a 2-pixel frame) has frames of one colour
// each from top to bottom at both sides (a read-out over a frame breaks
// it), and its caption at least 2 px clear of the frame at its left, right
// and top. A caption's rows run from inside its box's top to the top of its
// read-out's design place; a frame column is one unlike the paper in all
// of them. The boxes of a row of two may share the row otherwise than the
// design, so each box's frames are found from its middle.
constexpr int kCaptionClear = 2;
void ExpectWeatherPanelFrames(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                              const std::string& size) {
    const int px = g.x + r.X(15), py = g.y + r.Y(190), pw = r.X(225), ph = r.Y(275);
    const std::vector<unsigned char> panel = RegionRgb(shot, px, py, pw, ph);
    ASSERT_EQ(panel.size(), size_t(pw) * ph * 3) << size;
    auto at = [&](int x, int y) {
        const unsigned char* p = &panel[(size_t(y) * pw + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    };
    const Rgb paper{225, 216, 188};
    auto oneColour = [&](int x, int top, int bottom) {
        for (int y = top; y <= bottom; ++y)
            if (at(x, y) != at(x, top)) return false;
        return true;
    };
    const int titleRight = std::min(2 + 222, pw) - 1, captionTop = r.Y(44);
    EXPECT_TRUE(oneColour(titleRight, 3 + 4, captionTop - 4))
        << size << " weather title: no frame line at its right, panel column " << titleRight;
    struct Quantity {
        const char* caption;
        int x, y, w, h, readoutTop;
    };
    const Quantity quantities[] = {
        {"Temperature F", 2, 44, 111, 46, 63},      {"Humidity %", 113, 44, 111, 46, 63},
        {"Pressure inHg", 2, 90, 222, 46, 108},     {"Wind Speed kts", 2, 136, 111, 46, 154},
        {"Wind Direction", 113, 136, 111, 46, 154}, {"Sky Condition", 2, 182, 222, 46, 200},
        {"Weather", 2, 228, 222, 46, 246},
    };
    const int frame = 2;
    for (const Quantity& q : quantities) {
        const std::string what = size + " \"" + q.caption + "\"";
        const int top = r.Y(q.y), bottom = std::min(top + r.Y(q.h), ph) - 1;
        const int bandTop = top + frame, bandBottom = r.Y(q.readoutTop) - 1;
        auto isFrame = [&](int x) {
            for (int y = bandTop; y <= bandBottom; ++y)
                if (at(x, y) == paper) return false;
            return true;
        };
        int left = r.X(q.x) + r.X(q.w) / 2, right = left;
        while (left > 0 && !isFrame(left)) --left;
        while (right < pw - 1 && !isFrame(right)) ++right;
        ASSERT_TRUE(left > 0 && right < pw - 1) << what << " box frames not found";
        for (int x : {left - 1, left, right, right + 1})
            EXPECT_TRUE(oneColour(x, top + frame, bottom - frame))
                << what << " box's frame broken at panel column " << x;
        Ink ink;
        for (int y = top + frame; y <= bandBottom; ++y)
            for (int x = left + 1; x < right; ++x)
                if (at(x, y) != paper) {
                    ink.left = std::min(ink.left, x);
                    ink.right = std::max(ink.right, x);
                    ink.top = std::min(ink.top, y);
                    ink.bottom = std::max(ink.bottom, y);
                }
        ASSERT_TRUE(ink.any()) << what;
        EXPECT_GE(ink.left - left - 1, kCaptionClear) << what << " at the left " << ink;
        EXPECT_GE(right - ink.right - 1, kCaptionClear) << what << " at the right " << ink;
        EXPECT_GE(ink.top - (top + frame), kCaptionClear) << what << " at the top " << ink;
    }
}

// Lightning plays a hint, whose statement the Weather Statements show.
void ExpectWeatherStatements(ConsoleRun& r, const WindowGeometry& g, const std::string& size) {
    ASSERT_EQ(r.Control("set WX_LIGHTNING 1"), "OK");
    const Field list = StatementList(r, g);
    std::string listed;
    const Doing step("lightning's statement in the list");
    EXPECT_TRUE(WaitForS(
        [&] {
            listed = r.Shot(size + "_weather_statements");
            return StatementInk(listed, list).any();
        },
        60s))
        << size << " a hint statement in the Weather Statements";
    ExpectStatementsWhole(listed, list, size);
    ASSERT_EQ(r.Control("set WX_LIGHTNING 0"), "OK");
}

}  // namespace orven::testing::consoles::screen_fit
