// The External Tank pane's table laid out without a window, on a small
// panel of two columns and three rows measured with a fixed-width font:
// each cell's value stands at the readable floor with a pixel to spare
// after its caption and inside its column, a value the panel's widening
// cannot hold there stays under it rather than reach into its caption but
// moves right to its column's edge, and
// the first row keeps at least its designed room under the title rule when
// the title or the rows' captions bring it down.
#include "TableLayout.h"

#include <FL/Enumerations.H>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

// The stand-in font: every character 0.6 of the size wide, capitals 0.7
// of it tall; size 9 is the least with 6 px capitals.
constexpr int kFloorSize = 9;
constexpr int kDesignValueSize = 7;
constexpr double kPixelsPerUnit = 20;

TableMeasure FixedWidth() {
    TableMeasure m;
    m.width = [](int, int size, std::string_view text) {
        return static_cast<float>(0.6 * size * text.size());
    };
    m.rise = [](int, int size, std::string_view) { return static_cast<int>(0.7 * size); };
    m.readable = [](int) { return kFloorSize; };
    m.valueSize = [](const std::string&) { return kDesignValueSize; };
    m.pixels = [](float, float) { return std::pair{kPixelsPerUnit, kPixelsPerUnit}; };
    m.rightEdge = [](float, float) { return HUGE_VALF; };
    return m;
}

const LabelStyle kCaption{FL_HELVETICA_BOLD, 12, 1, 1, 1};

// The panel: its top line, title rule and bottom line across x 0..10, a
// left, middle and right upright; a value of "%5.1f" right of each caption.
constexpr float kTop = 10, kRule = 8.5, kBottom = 0;
constexpr float kMiddle = 5, kRight = 10;
struct Panel {
    float titleY;  // the title's baseline
    float firstRowY;  // the first row's baseline, the other rows' at 5 and 2.5
};

struct Cell {
    float captionX;
    std::string caption;
    float valueX;
};
// The left column's caption is the longest: its cell needs the panel
// about 6 % wider.
const std::vector<Cell> kCells = {{0.2f, "GH2 VENT PRS", 3.0f}, {5.2f, "LH2 PRESS", 8.0f}};

// Where a caption ends as shown at the floor, with a blank after it.
double CaptionEnd(const TableLayout& layout, const LabelDraw& caption) {
    return layout.X(caption.x, caption.y) +
           0.6 * kFloorSize * (caption.text.size() + 1) / kPixelsPerUnit;
}

TableInput TankPanel(const Panel& p, const std::vector<Cell>& cells = kCells) {
    TableInput in;
    in.givesWay = true;
    in.tankPanel = true;
    in.unitPixels = kPixelsPerUnit;
    in.labels.push_back({&kCaption, "TANK", 1.0f, p.titleY});
    const auto line = [&](float x0, float y0, float x1, float y1) {
        in.outline.push_back({x0, y0, 0});
        in.outline.push_back({x1, y1, 0});
    };
    for (float y : {kTop, kRule, kBottom}) line(0, y, kRight, y);
    for (float x : {0.0f, kMiddle, kRight}) line(x, kBottom, x, kTop);
    for (float y : {p.firstRowY, 5.0f, 2.5f})
        for (const Cell& c : cells) {
            in.labels.push_back({&kCaption, c.caption, c.captionX, y});
            in.values.push_back({true, c.valueX, y, "%5.1f", false});
        }
    return in;
}

TEST(TankTable, EachValueReadsWithAPixelToSpareAfterItsCaption) {
    const TableInput in = TankPanel({9.0f, 7.5f});
    const TableMeasure m = FixedWidth();
    const TableLayout layout(in, m);
    // The widest of the values' texts, "000.0", at the floor.
    const double reach = std::max(1.3, 0.6 * kFloorSize * 5 / kPixelsPerUnit);
    for (size_t line = 0; line < in.values.size(); ++line) {
        const TableValue& v = in.values[line];
        const LabelDraw& caption = in.labels[1 + line];
        SCOPED_TRACE(caption.text + " at " + std::to_string(v.y));
        EXPECT_GE(layout.ValueSize(static_cast<int>(line)), kFloorSize);
        float x = v.x, y = v.y;
        layout.Place(static_cast<int>(line), x, y);
        // The caption at the floor with its blank, then the value's box,
        // 0.1 left of its text.
        EXPECT_GE(((x - 0.1) - CaptionEnd(layout, caption)) * kPixelsPerUnit, 1 - 1e-3);
        // The box ends as far inside its column as it starts right of the
        // value's place.
        const float edge = layout.X(v.x < kMiddle ? kMiddle : kRight, v.y);
        EXPECT_LE(x + reach + 0.1, edge + 1e-4);
    }
    // The right edge stays.
    EXPECT_FLOAT_EQ(layout.X(kRight, 5), kRight);
    EXPECT_LT(layout.X(0, 5), 0);
}

TEST(TankTable, AValueTheWideningCannotHoldGivesWayToItsCaption) {
    // A caption a 13 % wider panel would hold beside its value; it may
    // widen by 10 %.
    const std::vector<Cell> cells = {{0.25f, "GH2 VENT PRES", 3.0f}, {5.2f, "LH2 PRESS", 8.0f}};
    const TableInput in = TankPanel({9.0f, 7.5f}, cells);
    const TableLayout layout(in, FixedWidth());
    for (size_t line = 0; line < in.values.size(); ++line) {
        const TableValue& v = in.values[line];
        const LabelDraw& caption = in.labels[1 + line];
        SCOPED_TRACE(caption.text + " at " + std::to_string(v.y));
        float x = v.x, y = v.y;
        layout.Place(static_cast<int>(line), x, y);
        const int size = layout.ValueSize(static_cast<int>(line));
        EXPECT_EQ(size, v.x < kMiddle ? kDesignValueSize : kFloorSize);
        // Raised above its design size, a value's box starts clear of its
        // caption at the floor. Kept at its design size, it moves right
        // until its box ends at its column's edge, which leaves its caption
        // all the room the column has: at its place its box would start
        // 0.85 units inside the caption's end.
        if (size > kDesignValueSize) {
            EXPECT_GE((x - 0.1) - CaptionEnd(layout, caption), 0);
        } else {
            const double reach = std::max(1.3, 0.6 * kDesignValueSize * 5 / kPixelsPerUnit);
            EXPECT_NEAR(x + reach + 0.1, layout.X(kMiddle, v.y), 1e-4);
            EXPECT_GT(x, layout.X(v.x, v.y) + 0.5f);
        }
    }
}

TEST(TankTable, FirstRowKeepsItsDesignedRoomUnderTheRule) {
    struct Case {
        const char* what;
        Panel panel;
    };
    // A title whose capitals need it lower in its box (6 px capitals, the
    // outline and 2 clear rows under the top line); a first row too near
    // the rule for its own capitals and outline.
    const Case cases[] = {{"title comes down", {9.7f, 7.5f}},
                          {"rows close up under the rule", {9.0f, 8.3f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TableLayout layout(TankPanel(c.panel), FixedWidth());
        const float x = kCells[0].valueX;
        const double designed = (kRule - c.panel.firstRowY) * kPixelsPerUnit;
        const double title = (kTop - layout.Y(x, c.panel.titleY)) * kPixelsPerUnit;
        const double room = (layout.Y(x, kRule) - layout.Y(x, c.panel.firstRowY)) * kPixelsPerUnit;
        EXPECT_GE(title, 6 + 1 + 2) << "title's capitals under the top line";
        EXPECT_GE(room, designed - 1e-3);
        EXPECT_GE(room, 6 + 1) << "first row's capitals under the rule";
        // The last row stays.
        EXPECT_FLOAT_EQ(layout.Y(x, 2.5f), 2.5f);
    }
}

}  // namespace

}  // namespace orven::testing
