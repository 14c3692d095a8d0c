// Every console at each supported screen size, in the real program under
// Xvfb with the real relays against the emulated model host: the clock
// read-outs show their last digit whole, the External Tank pane's
// measurement table stands at its scaled places inside the pane, each value
// and caption in its own column with room between them, its title clear of
// its top border, its GOX buttons' labels read at the readable floor, the
// TORQ 1 and ECLSS panes' first captions read at it too, the main window's
// labels keep to their columns, the weather title lies inside the part of
// its box that shows, a hint statement shows whole in the Weather
// Statements without a scroll bar across, the INTEGRATION console's tab
// labels show whole, each engine tab's values set to ten times their
// failure limits show whole at one size on the three tabs and each unit
// ends inside its column, the BioSys and WEATHER hold buttons' labels read
// on their faces, every console's written description keeps its lines
// inside its window, the weather panel's frames are whole and its
// captions clear of them, an open menu's title has room for its text, the value
// form's "A" stands clear of its left edge, and every window the program
// opens (the value form and the descriptions too) lies on the screen with
// room above it for a title bar. Each console at each size is a test of
// its own, in a program of its own. Each console is shot as it opens, with
// each engine tab and each description, and the open menu. Text heights
// are held to the readable floor's own number, 6 px capitals.
#include "ConsoleRunKit.h"
#include "EngineFit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;

struct Screen {
    int w, h;
};

// The bounds of the pixels of a region that pass a test; none: left > right.
struct Ink {
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    bool any() const { return right >= left; }
};
std::ostream& operator<<(std::ostream& o, const Ink& i) {
    return o << "ink x " << i.left << ".." << i.right << " y " << i.top << ".." << i.bottom;
}

Ink InkOf(const std::vector<unsigned char>& rgb, int w, int h,
          const std::function<bool(const unsigned char*)>& is) {
    Ink ink;
    if (rgb.size() != size_t(w) * h * 3) return ink;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (is(&rgb[(size_t(y) * w + x) * 3])) {
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// Runs of columns of a region with a pixel that passes a test: one a
// character of a text whose characters stand apart (a text cut between
// two characters has fewer).
int InkRuns(const std::vector<unsigned char>& rgb, int w, int h,
            const std::function<bool(const unsigned char*)>& is) {
    if (rgb.size() != size_t(w) * h * 3) return 0;
    int runs = 0;
    bool inked = false;
    for (int x = 0; x < w; ++x) {
        bool any = false;
        for (int y = 0; y < h && !any; ++y) any = is(&rgb[(size_t(y) * w + x) * 3]);
        runs += any && !inked;
        inked = any;
    }
    return runs;
}

// A clock read-out (design rectangle at (65, y, 115, 25) of the console):
// its dark text on the green field, inside the box's 2-pixel frame, leaves
// a column or row of field at each side (a text cut at the field's edge has
// ink up to it) and shows every character.
void ExpectClockFits(ConsoleRun& r, const std::string& shot, const WindowGeometry& g, int y,
                     const std::string& what) {
    const int inset = 2;
    const int fx = g.x + r.X(65) + inset, fy = g.y + r.Y(y) + inset;
    const int fw = r.X(115) - 2 * inset, fh = r.Y(25) - 2 * inset;
    const std::vector<unsigned char> field = RegionRgb(shot, fx, fy, fw, fh);
    ASSERT_EQ(field.size(), size_t(fw) * fh * 3) << what;
    const Ink ink = InkOf(field, fw, fh, [](const unsigned char* p) { return p[1] < 128; });
    ASSERT_TRUE(ink.any()) << what;
    EXPECT_GT(ink.left, 0) << what << " " << ink;
    EXPECT_LT(ink.right, fw - 1) << what << " " << ink << " of " << fw;
    EXPECT_GT(ink.top, 0) << what << " " << ink;
    EXPECT_LT(ink.bottom, fh - 1) << what << " " << ink << " of " << fh;
    // All thirteen characters of "000:00:00.000" show: a text cut between
    // two characters has ink clear of the edge but fewer runs of inked
    // columns.
    EXPECT_EQ(InkRuns(field, fw, fh, [](const unsigned char* p) { return p[1] < 100; }), 13)
        << what << " " << ink;
}

// The tank pane's table: captions at x 250 and 410, values at 342 and 502
// of the pane's design (y up), a rule at 402 between the columns, the
// panel from 52 to 398 with its title's rule at 383 (the title and rule
// come down where the title needs the room, the rows closing up under
// them, so the test finds them on the screen).
// Columns of background between two texts that read apart.
constexpr int kGap = 2;

bool IsValueGreen(const unsigned char* p) { return p[1] > 160 && p[0] < 90 && p[2] < 90; }
bool IsCaptionWhite(const unsigned char* p) { return p[0] > 170 && p[1] > 170 && p[2] > 170; }

// The panel's top border and its title's rule on the screen: the rows
// white across the title's width, top down.
struct TitleBox {
    int left, w;
    int border;  // the border's lowest white row
    int rule, ruleEnd;  // the rule's highest and lowest
};
bool FindTitleBox(ConsoleRun& r, const std::string& shot, const WindowGeometry& g, TitleBox& box) {
    const int px = g.x + r.X(255), py = g.y + r.Y(75), ph = r.Y(400);
    box.left = px + r.X(250);
    box.w = r.X(130);
    // From the pane's top row: above it lies the read-outs' frame.
    const int top = py, h = ph - r.Y(340);
    const std::vector<unsigned char> area = RegionRgb(shot, box.left, top, box.w, h);
    if (area.size() != size_t(box.w) * h * 3) return false;
    auto across = [&](int y) {
        int n = 0;
        for (int x = 0; x < box.w; ++x) n += IsCaptionWhite(&area[(size_t(y) * box.w + x) * 3]);
        return n >= box.w * 3 / 4;
    };
    int y = 0;
    while (y < h && !across(y)) ++y;
    while (y + 1 < h && across(y + 1)) ++y;
    box.border = top + y;
    ++y;
    while (y < h && !across(y)) ++y;
    box.rule = top + y;
    if (y >= h) return false;
    while (y + 1 < h && across(y + 1)) ++y;
    box.ruleEnd = top + y;
    return true;
}

// The first screen column of each run of columns white over at least
// three quarters of a band's rows, left to right: the upright lines there.
std::vector<int> Uprights(const std::string& shot, int left, int top, int w, int h) {
    std::vector<int> found;
    const std::vector<unsigned char> band = RegionRgb(shot, left, top, w, h);
    if (band.size() != size_t(w) * h * 3) return found;
    bool inRun = false;
    for (int x = 0; x < w; ++x) {
        int n = 0;
        for (int y = 0; y < h; ++y) n += IsCaptionWhite(&band[(size_t(y) * w + x) * 3]);
        const bool white = n >= h * 3 / 4;
        if (white && !inRun) found.push_back(left + x);
        inRun = white;
    }
    return found;
}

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
                          std::vector<TankCell>& cells) {
    cells.clear();
    const int px = g.x + r.X(255), py = g.y + r.Y(75), pw = r.X(560), ph = r.Y(400);
    TitleBox title;
    if (!FindTitleBox(r, shot, g, title)) return "no title rule";
    // From right of the tank's picture (design x 205) to the pane's edge.
    const int top = title.ruleEnd + 2, h = py + ph - r.Y(52) - 2 - top;
    const int scan = px + r.X(205);
    const std::vector<int> lines = Uprights(shot, scan, top, px + pw - scan, h);
    if (lines.size() != 3) return std::to_string(lines.size()) + " upright lines, not 3";
    const size_t rows = 15;
    for (int c = 0; c < 2; ++c) {
        const std::string column = "column " + std::to_string(c + 1);
        const int left = lines[c] + 2, end = lines[c + 1];
        const int captionW = end - 2 - left;
        const std::vector<unsigned char> captions = RegionRgb(shot, left, top, captionW, h);
        if (captions.size() != size_t(captionW) * h * 3) return column + " off the screen";
        // White ink nearer white than yellow: the ground, the outline, the
        // values and their warning and failure boxes are none of it.
        const std::vector<InkRun> texts =
            InkRows(captions, captionW, h, Rgb{255, 255, 0}, Rgb{255, 255, 255});
        if (texts.size() != rows)
            return column + " " + std::to_string(texts.size()) + " caption rows";
        const int right = c == 0 ? end + r.X(8) : px + pw;
        for (size_t i = 0; i < rows; ++i) {
            TankCell cell;
            cell.at = column + " row " + std::to_string(i + 1);
            cell.captionHeight = texts[i].length;
            cell.left = left;
            cell.end = end;
            const int cellTop = top + std::max(0, texts[i].first - 2);
            const int cellH = top + texts[i].first + texts[i].length + 2 - cellTop;
            const int w = right - left;
            const std::vector<unsigned char> ink = RegionRgb(shot, left, cellTop, w, cellH);
            cell.green = InkOf(ink, w, cellH, IsValueGreen);
            cell.digits = InkHeight(ink, w, IsValueGreen);
            cell.white = InkOf(RegionRgb(shot, left, cellTop, captionW, cellH), captionW, cellH,
                               IsCaptionWhite);
            cells.push_back(cell);
        }
    }
    return "";
}

// Each caption stands with capitals at least the readable floor tall; each
// row's value, with digits as tall, lies in its cell right of its caption
// and left of the rule or the edge.
void ExpectTankTable(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                     const std::string& size) {
    std::vector<TankCell> cells;
    const std::string why = ReadTankTable(r, shot, g, cells);
    ASSERT_EQ(why, "") << size << " tank table";
    for (const TankCell& c : cells) {
        const std::string at = size + " " + c.at;
        EXPECT_GE(c.captionHeight, kFloorCapitals) << at << " caption's capitals";
        ASSERT_TRUE(c.green.any()) << at;
        EXPECT_GE(c.digits, kFloorCapitals) << at << " value's digits";
        EXPECT_LT(c.left + c.green.right, c.end) << at << " " << c.green;
        ASSERT_TRUE(c.white.any()) << at;
        // A caption touching its value reads as one word with it.
        EXPECT_LT(c.white.right + kGap, c.green.left)
            << at << " caption " << c.white << " value " << c.green;
    }
}

// The tank table's title, "EXTERNAL TANK" at design (250, 385) of the pane
// (y up), stands clear of the panel's white top border (y 398): below the
// border's lowest white row, two rows of the panel's ground come before
// the title's white or its dark outline; its capitals, above its rule,
// stand at least the readable floor tall.
void ExpectTankTitle(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                     const std::string& size) {
    TitleBox box;
    ASSERT_TRUE(FindTitleBox(r, shot, g, box)) << size << " tank panel's top border and rule";
    const int h = box.rule - box.border - 1;
    ASSERT_GT(h, 2) << size;
    const std::vector<unsigned char> area = RegionRgb(shot, box.left, box.border + 1, box.w, h);
    ASSERT_EQ(area.size(), size_t(box.w) * h * 3) << size;
    auto count = [&](int y, bool (*is)(const unsigned char*)) {
        int n = 0;
        for (int x = 0; x < box.w; ++x) n += is(&area[(size_t(y) * box.w + x) * 3]);
        return n;
    };
    auto white = [](const unsigned char* p) { return IsCaptionWhite(p); };
    auto outline = [](const unsigned char* p) { return std::max({p[0], p[1], p[2]}) < 12; };
    for (int y : {0, 1})
        EXPECT_EQ(count(y, white) + count(y, outline), 0)
            << size << " the tank title or its outline touches the panel's top border (row "
            << y + 1 << " under it, at y " << box.border + 1 + y << ")";
    EXPECT_GE(InkHeight(area, box.w, IsCaptionWhite), kFloorCapitals)
        << size << " tank title's capitals";
}

// The height of the ink `is` finds in columns first..last of a top-down
// RGB strip w pixels wide.
int ColumnsInkHeight(const std::vector<unsigned char>& strip, int w, int first, int last,
                     const std::function<bool(const unsigned char*)>& is) {
    const int lw = last - first + 1, h = static_cast<int>(strip.size() / (size_t(w) * 3));
    std::vector<unsigned char> part;
    for (int cy = 0; cy < h; ++cy) {
        const auto row = strip.begin() + (size_t(cy) * w + first) * 3;
        part.insert(part.end(), row, row + size_t(lw) * 3);
    }
    return InkHeight(part, lw, is);
}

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
                     FirstColumn& c) {
    const int px = g.x + r.X(255), py = g.y + r.Y(50), pw = r.X(560), ph = r.Y(440);
    const int w = pw * 3 / 20, h = ph / 5;
    const std::vector<unsigned char> area = RegionRgb(shot, px, py, w, h);
    if (area.size() != size_t(w) * h * 3) return false;
    int left = 0;
    for (int x = 0; x < w / 3; ++x) {
        int n = 0;
        for (int y = 0; y < h; ++y) n += IsCaptionWhite(&area[(size_t(y) * w + x) * 3]);
        if (n > h * 3 / 4) left = x + 1;
    }
    const int cw = w - left;
    const std::vector<unsigned char> column = RegionRgb(shot, px + left, py, cw, h);
    if (column.size() != size_t(cw) * h * 3) return false;
    c = FirstColumn{px + left, px + w, 0, py, {}, {}};
    for (const InkRun& run : InkRows(column, cw, h, Rgb{255, 255, 0}, Rgb{255, 255, 255}))
        if (run.length > 2 && run.first + run.length < h) c.texts.push_back(run);
    const int half = pw / 2;
    const std::vector<unsigned char> wide = RegionRgb(shot, px, py, half, h);
    if (wide.size() != size_t(half) * h * 3) return false;
    int vw = half;
    for (int x = w; x < half && vw == half; ++x) {
        int n = 0;
        for (int y = 0; y < h; ++y) n += IsCaptionWhite(&wide[(size_t(y) * half + x) * 3]);
        if (n > h * 3 / 4) vw = x;
    }
    c.valuesEnd = px + vw;
    for (const InkRun& t : c.texts) {
        const int top = py + std::max(0, t.first - 2), rows = t.length + 4;
        const std::vector<unsigned char> band = RegionRgb(shot, px + left, top, vw - left, rows);
        c.digits.push_back(InkHeight(band, vw - left, IsValueGreen));
    }
    return true;
}

// The first column's title and captions stand at least the readable floor
// tall, one tight caption holding its style under the floor leaves them
// all short, and so do the values on the captions' rows.
void ExpectPaneCaptionsRead(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                            const std::string& what) {
    FirstColumn c;
    ASSERT_TRUE(ReadFirstColumn(r, shot, g, c)) << what;
    ASSERT_GE(c.texts.size(), 3u) << what << " the first column's title and captions";
    for (size_t i = 0; i < c.texts.size(); ++i) {
        const int y = c.top + c.texts[i].first;
        EXPECT_GE(c.texts[i].length, kFloorCapitals)
            << what << " text at y " << y << " x " << c.left << ".." << c.right;
        if (c.digits[i] > 0) {
            EXPECT_GE(c.digits[i], kFloorCapitals)
                << what << " value at y " << y << " x " << c.left << ".." << c.valuesEnd;
        }
    }
    EXPECT_GE(c.Values(), 2) << what << " the first column's values";
}

// The tank's two GOX buttons, wherever the console lays them between its
// menu bar (design y 25) and its pane (y 75) over the frame's width: each
// one's dark blue label on its grey face has capitals at least the
// readable floor tall. The two labels lie apart by their buttons' faces
// and gap, more than any two of one label's letters.
void ExpectTankButtonsRead(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                           const std::string& size) {
    const int x = g.x + r.X(253), y = g.y + r.Y(25), w = r.X(565), h = r.Y(75) - r.Y(25);
    const std::vector<unsigned char> strip = RegionRgb(shot, x, y, w, h);
    ASSERT_EQ(strip.size(), size_t(w) * h * 3) << size;
    const Rgb label{15, 33, 124}, face{192, 192, 192};
    // Blue, and nearer the label's colour than the face's or the black
    // of the read-outs' fields (the fields' cyan labels are as green as
    // blue).
    const Rgb black{0, 0, 0};
    auto inked = [&](const unsigned char* p) {
        return NearerTo(p, label, face) && NearerTo(p, label, black) && p[2] > p[1] + 40;
    };
    std::vector<int> columns;
    for (int cx = 0; cx < w; ++cx)
        for (int cy = 0; cy < h; ++cy)
            if (inked(&strip[(size_t(cy) * w + cx) * 3])) {
                columns.push_back(cx);
                break;
            }
    ASSERT_GE(columns.size(), 2u) << size << " GOX buttons' labels";
    size_t split = 1;
    for (size_t i = 1; i < columns.size(); ++i)
        if (columns[i] - columns[i - 1] > columns[split] - columns[split - 1]) split = i;
    const int bounds[2][2] = {{columns.front(), columns[split - 1]},
                              {columns[split], columns.back()}};
    for (const auto& [first, last] : bounds) {
        EXPECT_GE(ColumnsInkHeight(strip, w, first, last, inked), kFloorCapitals)
            << size << " GOX button label at x " << x + first << ".." << x + last;
    }
}

// The captions of the tank's top row of read-outs (design y 53, 22 high,
// from x 260 over 388 pixels), cyan on the fields' black: the row's last
// two words, EXTD and RETR, are capitals only, and each one's ink is at
// least the readable floor tall. Words lie apart by more blank columns
// than any word's letters.
void ExpectTankReadoutCaptionsRead(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                                   const std::string& size) {
    const int x = g.x + r.X(260), y = g.y + r.Y(53), w = r.X(388), h = r.Y(22);
    const std::vector<unsigned char> strip = RegionRgb(shot, x, y, w, h);
    ASSERT_EQ(strip.size(), size_t(w) * h * 3) << size;
    auto inked = [](const unsigned char* p) { return p[0] < 100 && p[1] > 120 && p[2] > 120; };
    std::vector<std::pair<int, int>> words;
    int blank = w;
    for (int cx = 0; cx < w; ++cx) {
        bool any = false;
        for (int cy = 0; cy < h && !any; ++cy) any = inked(&strip[(size_t(cy) * w + cx) * 3]);
        if (!any) {
            ++blank;
            continue;
        }
        if (blank >= 3) words.push_back({cx, cx});
        words.back().second = cx;
        blank = 0;
    }
    ASSERT_GE(words.size(), 2u) << size << " tank read-outs' captions";
    for (size_t i = words.size() - 2; i < words.size(); ++i) {
        const auto [first, last] = words[i];
        EXPECT_GE(ColumnsInkHeight(strip, w, first, last, inked), kFloorCapitals)
            << size << " tank read-out caption at x " << x + first << ".." << x + last;
    }
}

// Every window on the screen lies on it whole, with room above it for a
// window manager's title bar.
constexpr int kTitleBar = 30;
void ExpectOnScreen(ConsoleRun& r, int w, int h, const std::string& when) {
    for (const ScreenReader::Window& win : r.ShownWindows()) {
        EXPECT_GE(win.x, 0) << when << " window " << win.id;
        EXPECT_GE(win.y, kTitleBar) << when << " window " << win.id << " " << win.w << "x" << win.h;
        EXPECT_LE(win.x + win.w, w)
            << when << " window " << win.id << " at " << win.x << " " << win.w << " wide";
        EXPECT_LE(win.y + win.h, h)
            << when << " window " << win.id << " at " << win.y << " " << win.h << " high";
    }
}

// The main window's rows: each Model Connect label's green text ends
// before its column does (design x 109), and no text stands in the gap
// between the two columns (109 to 112).
void ExpectMainColumns(ConsoleRun& r, const std::string& shot, const std::string& size) {
    auto bright = [](const unsigned char* p) { return std::max({p[0], p[1], p[2]}) > 100; };
    for (MainRow row : {kTorq1, kTorq2, kTorq3, kExtTank, kWeather, kBioSys, kEclss, kMaster}) {
        const std::string at = size + " main window row " + std::to_string(RowY(row));
        const int top = r.main.y + r.Y(RowY(row)), h = r.Y(20);
        const int left = r.main.x + r.X(40), w = r.X(112) - r.X(40);
        const Ink label = InkOf(RegionRgb(shot, left, top, w, h), w, h, IsValueGreen);
        ASSERT_TRUE(label.any()) << at;
        EXPECT_LT(left + label.right, r.main.x + r.X(109)) << at << " " << label;
        const int gap = r.X(112) - r.X(109);
        const Ink between =
            InkOf(RegionRgb(shot, r.main.x + r.X(109), top, gap, h), gap, h, bright);
        EXPECT_FALSE(between.any()) << at << " " << between;
    }
}

// An engine tab's measurement, as the console's data base file gives it:
// its read-out's design box, the unit shown right of it and its failure
// limits.
struct Measure {
    std::string name;
    int x, y, w, h;
    std::string unit;
    double failLow, failHigh;
};
std::vector<Measure> EngineMeasures(int engine) {
    std::ifstream in(std::string(ORVEN_SAMPLE_DIR) +
                     "/Data/ModelVariablesAll/ModelVariablesDataBase.dat");
    std::vector<Measure> out;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        int index = 0, subsystem = 0, alt = 0, cx = 0, cy = 0;
        double skip = 0, low = 0, high = 0;
        Measure m;
        f >> index >> subsystem >> alt >> m.name >> m.x >> m.y >> m.w >> m.h >> cx >> cy >> m.unit;
        // Label, hit and format places of both views, then the limits.
        for (int k = 0; k < 10; ++k) f >> skip;
        f >> m.failLow >> low >> high >> m.failHigh;
        if (f && subsystem == engine && m.name.find("LCC") == std::string::npos) out.push_back(m);
    }
    return out;
}

// The text a read-out shows for a value.
std::string EngineText(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", v);
    return text;
}
// A failing value a measurement is set to: the farthest above its failure
// high limit the console shows whole. (A minus sign at the smallest sizes
// is too faint to tell from the field, so the values checked are the
// positive ones; the widest text of every tab, "385000.00", is among them.
// The low side is a fixture's, in engine_fit_test.cpp.)
double FailingValue(const Measure& m) { return kFailingShownFactor * m.failHigh; }
// A measurement of one engine's tab and its like on the others: its name
// with the engine's digit left out ("T#_HEX_T", "MAL_T#_HYD").
std::string AcrossTabs(std::string name) {
    const size_t t = name.find("T1_") != std::string::npos   ? name.find("T1_")
                     : name.find("T2_") != std::string::npos ? name.find("T2_")
                                                             : name.find("T3_");
    if (t != std::string::npos) name[t + 1] = '#';
    return name;
}

// The engine columns' boxes (design x and width), left to right: a unit
// ends inside its column's box, whose frame is 2 pixels wide.
constexpr int kColumns[3][2] = {{9, 280}, {290, 280}, {571, 256}};
constexpr int kColumnFrame = 2;
int ColumnOf(int x) { return x < 290 ? 0 : x < 571 ? 1 : 2; }

// The Master's tabs, left to right, each the part of the tab row inside
// its frame: the selected one in the tab set's colour, the others in their
// groups'.
struct Span {
    int left, right, top, bottom;
};
const Rgb kSelectedTab{0, 255, 255};
std::vector<Span> TabSpans(ConsoleRun& r, const std::string& shot, const WindowGeometry& g) {
    const int x0 = g.x + r.X(5), w = r.X(825), y0 = g.y + r.Y(30), h = r.Y(20);
    const std::vector<unsigned char> row = RegionRgb(shot, x0, y0, w, h);
    std::vector<Span> spans;
    if (row.size() != size_t(w) * h * 3) return spans;
    auto fill = [&](int x, int y) {
        const unsigned char* p = &row[(size_t(y) * w + x) * 3];
        const Rgb c{p[0], p[1], p[2]};
        return c == Rgb{206, 199, 161} || c == kSelectedTab;
    };
    bool in = false;
    for (int x = 0; x < w; ++x) {
        int top = -1, bottom = -1;
        for (int y = 0; y < h; ++y)
            if (fill(x, y)) {
                if (top < 0) top = y;
                bottom = y;
            }
        if (top >= 0 && !in) spans.push_back({x0 + x, x0 + x, y0 + top, y0 + bottom});
        if (top >= 0) spans.back().right = x0 + x;
        in = top >= 0;
    }
    return spans;
}

bool IsLabelInk(const unsigned char* p) { return std::max({p[0], p[1], p[2]}) < 100; }

// Each tab's label lies inside its tab, and a "TORQ" label shows the tail of
// its Q below its T: a label the row cuts at its baseline reads "TORO".
void ExpectTabLabels(const std::string& shot, const std::vector<Span>& tabs,
                     const std::string& size) {
    for (size_t i = 0; i < tabs.size(); ++i) {
        const std::string at = size + " tab " + std::to_string(i);
        const Span& s = tabs[i];
        const int w = s.right - s.left + 1, h = s.bottom - s.top + 1;
        const std::vector<unsigned char> tab = RegionRgb(shot, s.left, s.top, w, h);
        const Ink ink = InkOf(tab, w, h, IsLabelInk);
        ASSERT_TRUE(ink.any()) << at;
        EXPECT_GT(ink.left, 0) << at << " " << ink << " of " << w;
        EXPECT_LT(ink.right, w - 1) << at << " " << ink << " of " << w;
        if (i == 0) continue;
        // The T: the first run of inked columns.
        auto inked = [&](int x) {
            for (int y = 0; y < h; ++y)
                if (IsLabelInk(&tab[(size_t(y) * w + x) * 3])) return true;
            return false;
        };
        int tRight = ink.left;
        while (tRight + 1 < w && inked(tRight + 1)) ++tRight;
        const int tw = tRight - ink.left + 1;
        const Ink t = InkOf(RegionRgb(shot, s.left + ink.left, s.top, tw, h), tw, h, IsLabelInk);
        EXPECT_GT(ink.bottom, t.bottom) << at << " label " << ink << ", its T " << t;
    }
}

// A read-out's field inside its 2-pixel frame, on the screen.
struct Field {
    int x, y, w, h;
};
constexpr int kInset = 2;
// A field ends short of its design box where its column gave its unit the
// fields' blank margin: at the last column of the field's colour (its left
// end is blank) along its middle row.
Field FieldOf(ConsoleRun& r, const std::string& shot, const WindowGeometry& g, const Measure& m) {
    Field f{g.x + r.X(m.x) + kInset, g.y + r.Y(m.y) + kInset, r.X(m.w) - 2 * kInset,
            r.Y(m.h) - 2 * kInset};
    const std::vector<unsigned char> row = RegionRgb(shot, f.x, f.y + f.h / 2, f.w, 1);
    if (row.size() != size_t(f.w) * 3) return f;
    auto blank = [&](int x) { return std::equal(&row[x * 3], &row[x * 3] + 3, &row[0]); };
    int last = f.w - 1;
    while (last > 0 && !blank(last)) --last;
    f.w = last + 1;
    return f;
}
// The text of a read-out: what differs from the field's colour at its left
// (the value stands right, after blanks).
std::function<bool(const unsigned char*)> OffField(const std::vector<unsigned char>& field,
                                                   const Field& f) {
    const unsigned char* bg = &field[(size_t(f.h / 2) * f.w) * 3];
    return [bg](const unsigned char* p) {
        return std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 150;
    };
}
Ink ValueInk(const std::string& shot, const Field& f) {
    const std::vector<unsigned char> field = RegionRgb(shot, f.x, f.y, f.w, f.h);
    if (field.size() != size_t(f.w) * f.h * 3) return {};
    return InkOf(field, f.w, f.h, OffField(field, f));
}
// The characters of a read-out's text that show.
int ValueRuns(const std::string& shot, const Field& f) {
    const std::vector<unsigned char> field = RegionRgb(shot, f.x, f.y, f.w, f.h);
    if (field.size() != size_t(f.w) * f.h * 3) return 0;
    return InkRuns(field, f.w, f.h, OffField(field, f));
}

// An engine tab is shown, and every read-out on it shows as many
// characters as the text of the failing value it was set to.
bool EngineTabDrawn(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                    const Span& tab, int engine) {
    if (Pixel(shot, tab.left, (tab.top + tab.bottom) / 2) != kSelectedTab) return false;
    for (const Measure& m : EngineMeasures(engine))
        if (ValueRuns(shot, FieldOf(r, shot, g, m)) != int(EngineText(FailingValue(m)).size()))
            return false;
    return true;
}

// The ink of a value on a tab, by its measurement across the tabs.
struct ValueShown {
    std::string text;
    Ink ink;
};
using TabValues = std::map<std::string, ValueShown>;

// An engine tab's read-outs, each set to its failing value: each value
// whole inside its field (a text too wide is cut at the field's right), and
// each unit right of its read-out ending inside its column's box, clear of
// the box's frame (and the tab's border beyond the last column).
void ExpectEngineTab(ConsoleRun& r, const std::string& shot, const WindowGeometry& g, int engine,
                     const std::string& size, TabValues& shown) {
    const std::vector<Measure> measures = EngineMeasures(engine);
    ASSERT_FALSE(measures.empty());
    for (const Measure& m : measures) {
        const std::string at = size + " TORQ " + std::to_string(engine) + " " + m.name;
        const Field f = FieldOf(r, shot, g, m);
        const Ink value = ValueInk(shot, f);
        const std::string text = EngineText(FailingValue(m));
        ASSERT_TRUE(value.any()) << at;
        EXPECT_GT(value.left, 0) << at << " value " << value;
        EXPECT_LT(value.right, f.w - 1) << at << " value " << value << " of " << f.w;
        EXPECT_EQ(ValueRuns(shot, f), int(text.size())) << at << " \"" << text << "\" " << value;
        shown[AcrossTabs(m.name)] = {text, value};
        if (m.unit == "*") continue;
        const int column = ColumnOf(m.x);
        const int end = g.x + r.X(kColumns[column][0]) + r.X(kColumns[column][1]) - kColumnFrame;
        // Looked for up to the next column's frame, or the window's edge.
        const int ux = f.x + f.w + kInset, uy = g.y + r.Y(m.y);
        const int lookEnd =
            column < 2 ? g.x + r.X(kColumns[column + 1][0]) + kColumnFrame : g.x + g.w;
        const int uw = lookEnd - ux, uh = r.Y(m.h);
        const Ink unit = InkOf(RegionRgb(shot, ux, uy, uw, uh), uw, uh,
                               [](const unsigned char* p) { return p[0] > 160 && p[2] < 90; });
        ASSERT_TRUE(unit.any()) << at;
        EXPECT_LT(ux + unit.right, end)
            << at << " unit " << unit << " from x " << ux << ", its column's frame from x " << end;
    }
}

// The three tabs' values take one size: a text shown on two tabs has the
// same ink.
void ExpectOneValueSize(const TabValues (&tabs)[3], const std::string& size) {
    for (int a = 1; a < 3; ++a)
        for (const auto& [name, v] : tabs[a]) {
            const auto first = tabs[0].find(name);
            if (first == tabs[0].end() || first->second.text != v.text) continue;
            const Ink& i = first->second.ink;
            EXPECT_EQ(v.ink.right - v.ink.left, i.right - i.left)
                << size << " " << name << " \"" << v.text << "\" on TORQ " << a + 1 << " " << v.ink
                << ", on TORQ 1 " << i;
            EXPECT_EQ(v.ink.bottom - v.ink.top, i.bottom - i.top)
                << size << " " << name << " \"" << v.text << "\" on TORQ " << a + 1 << " " << v.ink
                << ", on TORQ 1 " << i;
        }
}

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

// A description window: its text on the white of its text field, which
// reaches down to the window's frame (no scroll bar across: nothing to
// scroll sideways to), and every line ends clear of where a line too long
// is cut, short of the field's right edge (the frame or the scroll bar).
void ExpectDescriptionFits(const std::string& shot, const WindowGeometry& d,
                           const std::string& what) {
    const std::vector<unsigned char> win = RegionRgb(shot, d.x, d.y, d.w, d.h);
    ASSERT_EQ(win.size(), size_t(d.w) * d.h * 3) << what;
    auto white = [&](int x, int y) {
        const unsigned char* p = &win[(size_t(y) * d.w + x) * 3];
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    };
    const int frame = 2;
    int right = d.w - 1, bottom = d.h - 1;
    while (right > 0 && !white(right, frame)) --right;
    while (bottom > 0 && !white(frame + 1, bottom)) --bottom;
    EXPECT_GE(bottom, d.h - 1 - frame)
        << what << " text field ends at y " << bottom << " of " << d.h;
    const int w = right - frame + 1, h = bottom - frame + 1;
    ASSERT_GT(w, 0) << what;
    ASSERT_GT(h, 0) << what;
    const Ink ink =
        InkOf(RegionRgb(shot, d.x + frame, d.y + frame, w, h), w, h, [](const unsigned char* p) {
            return std::max({p[0], p[1], p[2]}) < 128;
        });
    ASSERT_TRUE(ink.any()) << what;
    // The toolkit cuts a line at its text area, its right margin (3
    // columns) inside the field: a line that ends there may be cut.
    EXPECT_LT(ink.right, w - 1 - 3) << what << " text " << ink << " in a field " << w << " wide";
}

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

// A design box of a console.
struct Box {
    int x, y, w, h;
};

// The relative luminance of a colour, for a contrast ratio of two.
double Luminance(const unsigned char* p) {
    auto lin = [](unsigned char c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
}

// A hold button's label reads on its face: inside its frame, the label's
// most distant colour from the face (the commonest colour there) has a
// contrast ratio of at least 4.5 with it.
constexpr double kReadableContrast = 4.5;
void ExpectHoldReads(ConsoleRun& r, const std::string& shot, const WindowGeometry& g, const Box& b,
                     const std::string& what) {
    const int frame = 3;
    const int x = g.x + r.X(b.x) + frame, y = g.y + r.Y(b.y) + frame;
    const int w = r.X(b.w) - 2 * frame, h = r.Y(b.h) - 2 * frame;
    const std::vector<unsigned char> face = RegionRgb(shot, x, y, w, h);
    ASSERT_EQ(face.size(), size_t(w) * h * 3) << what;
    // The face: the commonest colour inside the frame.
    std::map<std::array<unsigned char, 3>, int> counts;
    for (size_t i = 0; i < face.size(); i += 3) ++counts[{face[i], face[i + 1], face[i + 2]}];
    auto commonest = counts.begin();
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it->second > commonest->second) commonest = it;
    const unsigned char* bg = commonest->first.data();
    const unsigned char* label = bg;
    int far = 0;
    for (size_t i = 0; i < face.size(); i += 3) {
        const int d = std::abs(face[i] - bg[0]) + std::abs(face[i + 1] - bg[1]) +
                      std::abs(face[i + 2] - bg[2]);
        if (d > far) {
            far = d;
            label = &face[i];
        }
    }
    const double a = Luminance(bg) + 0.05, l = Luminance(label) + 0.05;
    EXPECT_GE(std::max(a, l) / std::min(a, l), kReadableContrast)
        << what << " hold button: label " << Rgb{label[0], label[1], label[2]} << " on "
        << Rgb{bg[0], bg[1], bg[2]};
    // Its capitals stand at least the readable floor tall: read over the
    // whole button (it grows for them), a row inked across it being the
    // frame's.
    const Rgb ink{label[0], label[1], label[2]}, ground{bg[0], bg[1], bg[2]};
    auto inked = [&](const unsigned char* p) { return NearerTo(p, ink, ground); };
    const int ty = g.y + r.Y(b.y) - 3, th = r.Y(b.h) + 6;
    std::vector<unsigned char> button = RegionRgb(shot, x, ty, w, th);
    ASSERT_EQ(button.size(), size_t(w) * th * 3) << what;
    for (int row = 0; row < th; ++row) {
        unsigned char* p = &button[size_t(row) * w * 3];
        int n = 0;
        for (int i = 0; i < w; ++i) n += inked(p + 3 * i);
        if (n > w * 9 / 10)
            for (int i = 0; i < w; ++i) std::copy(bg, bg + 3, p + 3 * i);
    }
    EXPECT_GE(InkHeight(button, w, inked), kFloorCapitals) << what << " hold button's label";
}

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
const Box kBioSysHold{275, 55, 90, 20}, kWeatherHold{263, 55, 80, 19};
const Console kConsoles[] = {
    {kExtTank, "EXTERNAL TANK Subsystem", "tank", true, "Skyrane External Tank", 5, nullptr},
    {kTorq1, "TORQ 1 Subsystem", "torq1", true, "Skyrane Main Engine", 5, nullptr},
    {kTorq2, "TORQ 2 Subsystem", "torq2", true, "Skyrane Main Engine", 5, nullptr},
    {kTorq3, "TORQ 3 Subsystem", "torq3", true, "Skyrane Main Engine", 5, nullptr},
    {kWeather, "WEATHER", "weather", true, "Weather", 3, &kWeatherHold},
    {kBioSys, "OP BIOINSTRUMENTATION SYSTEM", "biosys", true, "Skyrane BioSys", 3, &kBioSysHold},
    {kEclss, "ECLSS", "eclss", true, "Skyrane Environmental Control and Life Support System", 5,
     nullptr},
    {kMaster, "INTEGRATION", "master", false, "Skyrane Integration", 3, nullptr},
};

bool Drawn(ConsoleRun& r, const std::string& shot, const WindowGeometry& g, const Console& c) {
    if (Pixel(shot, g.x + r.X(600), g.y + r.Y(580)) != Rgb{42, 66, 90}) return false;
    auto darkInk = [](const unsigned char* p) { return p[1] < 128; };
    auto inked = [&](int x, int y, int w, int h,
                     const std::function<bool(const unsigned char*)>& is) {
        return InkOf(RegionRgb(shot, x, y, w, h), w, h, is).any();
    };
    // A clock's field is green with dark text.
    if (c.clocks)
        for (int y : {77, 132}) {
            const int fx = g.x + r.X(65) + 2, fy = g.y + r.Y(y) + 2;
            if (Pixel(shot, fx, fy + r.Y(25) / 2 - 2) != Rgb{0, 255, 0} ||
                !inked(fx, fy, r.X(115) - 4, r.Y(25) - 4, darkInk))
                return false;
        }
    // TORQ 1 and ECLSS: a value on every caption's row of the first
    // column's top, which the captions' check reads. The overlay draws its
    // values one by one.
    if (c.row == kTorq1 || c.row == kEclss) {
        FirstColumn column;
        return ReadFirstColumn(r, shot, g, column) && column.texts.size() >= 3 &&
               column.Values() == static_cast<int>(column.texts.size()) - 1;
    }
    // The tank: a value in every cell of its table.
    if (c.row == kExtTank) {
        std::vector<TankCell> cells;
        return ReadTankTable(r, shot, g, cells).empty() &&
               std::all_of(cells.begin(), cells.end(),
                           [](const TankCell& cell) { return cell.green.any(); });
    }
    return true;
}

// The INTEGRATION console's tabs, then each engine tab shown in turn with
// every engine measurement failing, then the LCC Monitor again.
void ExpectMasterTabs(ConsoleRun& r, const WindowGeometry& g, const std::string& size) {
    std::string shot = r.Shot(size + "_master_tabs");
    const std::vector<Span> tabs = TabSpans(r, shot, g);
    ASSERT_EQ(tabs.size(), 4u) << size;
    ExpectTabLabels(shot, tabs, size);
    Doing step("every engine measurement set failing");
    for (int engine = 1; engine <= 3; ++engine)
        for (const Measure& m : EngineMeasures(engine))
            ASSERT_EQ(r.Control("set " + m.name + " " + EngineText(FailingValue(m))), "OK")
                << m.name;
    TabValues values[3];
    for (int engine = 1; engine <= 3; ++engine) {
        r.run.Click((tabs[engine].left + tabs[engine].right) / 2, tabs[engine].bottom - 2);
        const std::string name = size + "_master_torq" + std::to_string(engine);
        step.Then("the TORQ " + std::to_string(engine) + " tab shown with them");
        EXPECT_TRUE(WaitForS(
            [&] {
                shot = r.Shot(name);
                return EngineTabDrawn(r, shot, g, tabs[engine], engine);
            },
            30s))
            << name;
        ExpectEngineTab(r, shot, g, engine, size, values[engine - 1]);
    }
    ExpectOneValueSize(values, size);
    step.Then("the LCC Monitor tab shown again");
    r.run.Click((tabs[0].left + tabs[0].right) / 2, tabs[0].bottom - 2);
    ASSERT_TRUE(WaitForS(
        [&] {
            return r.ScreenPixel(tabs[0].left, (tabs[0].top + tabs[0].bottom) / 2) == kSelectedTab;
        },
        30s));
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

// A console's written description, opened from its menu, shot and closed.
void ExpectDescription(ConsoleRun& r, const Console& c, const WindowGeometry& g, const Screen& s,
                       const std::string& size) {
    r.Focus(g);
    std::vector<std::string> keys(c.downs, "Down");
    keys.push_back("Return");
    ASSERT_TRUE(r.ThroughMenu([&] { r.KeyAt(g, 100, 600, "alt+a"); }, keys)) << c.title;
    WindowGeometry d;
    ASSERT_TRUE(r.WaitShown(c.description, d, 20s)) << c.description;
    // Its text is measured in the shot: once all of it has drawn.
    ASSERT_TRUE(r.WaitStill(d, 20s)) << c.description;
    const std::string text = r.Shot(size + "_" + c.shot + "_description");
    ExpectDescriptionFits(text, d, size + " " + c.description);
    ExpectOnScreen(r, s.w, s.h, size + " with " + c.description + " open");
    r.run.Click(d.x + d.w / 2, d.y + d.h / 2);
    r.run.Key(d.x + d.w / 2, d.y + d.h / 2, "Escape");
    const Doing step("\"" + std::string(c.description) + "\" closed with Escape");
    ASSERT_TRUE(WaitForS([&] { return !r.run.FindWindow(c.description, d); }, 20s))
        << c.description;
}

// The Master open: an open menu's title is a window of its own over the
// bar, as high as the toolkit makes it from the bar's box, with room for
// the bar's text (the toolkit's size, scaled); and the value form (Apply on
// LCC_T1_PC's menu, click point (240, 96)) lies on the screen.
void ExpectMenuAndValueForm(ConsoleRun& r, const Screen& s, const std::string& size) {
    WindowGeometry g;
    ASSERT_TRUE(r.run.FindWindow("INTEGRATION", g));
    std::vector<unsigned long> before;
    for (const ScreenReader::Window& w : r.ShownWindows()) before.push_back(w.id);
    ASSERT_TRUE(r.ThroughMenu([&] { r.run.Key(g.x + r.X(400), g.y + r.Y(600), "alt+a"); }, {}));
    ASSERT_FALSE(r.StillMenuPicture().empty());
    r.Shot(size + "_menu");
    std::vector<ScreenReader::Window> menu;
    for (const ScreenReader::Window& w : r.ShownWindows())
        if (std::find(before.begin(), before.end(), w.id) == before.end()) menu.push_back(w);
    ASSERT_EQ(menu.size(), 2u) << "the title and the menu";
    const ScreenReader::Window title = menu[0].y < menu[1].y ? menu[0] : menu[1];
    EXPECT_GE(title.h, r.X(14)) << size << " menu title " << title.w << "x" << title.h;
    ASSERT_TRUE(r.CloseMenu());
    ASSERT_TRUE(r.ThroughMenu([&] { r.Click(g, 240, 96, 3); }, {"Down", "Down", "Return"}));
    WindowGeometry form;
    ASSERT_TRUE(r.WaitShown("                               Analog Value Form", form, 20s));
    ASSERT_TRUE(r.WaitStill(form, 20s));
    const std::string shot = r.Shot(size + "_value_form");
    ExpectOnScreen(r, s.w, s.h, size + " with the value form open");
    // Its "A" left of the value field, clear of the form's left edge.
    const int aw = r.X(22), ay = form.y + r.Y(5), ah = r.Y(25);
    const Ink a = InkOf(RegionRgb(shot, form.x, ay, aw, ah), aw, ah, IsLabelInk);
    ASSERT_TRUE(a.any()) << size << " value form";
    EXPECT_GT(a.left, 0) << size << " value form's A " << a;
}

// The console's command dialog (F1): its "Command:" left of the field,
// clear of the dialog's left edge.
void ExpectCommandDialog(ConsoleRun& r, const WindowGeometry& g, const std::string& size) {
    const char* const title = "Enter a Command";
    r.Focus(g);
    r.KeyAt(g, 400, 600, "F1");
    WindowGeometry d;
    ASSERT_TRUE(r.WaitShown(title, d, 20s)) << size;
    ASSERT_TRUE(r.WaitStill(d, 20s)) << size;
    const std::string shot = r.Shot(size + "_command_dialog");
    const int lw = 80, ly = d.y + 10, lh = 25;  // the dialog's own pixels, left of its field
    const Ink label = InkOf(RegionRgb(shot, d.x, ly, lw, lh), lw, lh, IsLabelInk);
    ASSERT_TRUE(label.any()) << size << " command dialog";
    EXPECT_GT(label.left, 0) << size << " command dialog's Command: " << label;
    r.run.Click(d.x + 200, d.y + 82);  // its Cancel
    const Doing step(std::string("\"") + title + "\" closed with Cancel");
    ASSERT_TRUE(WaitForS([&] { return !r.run.FindWindow(title, d); }, 20s)) << size;
}

// One console at one screen size, in a program of its own at an address of
// its own: 127.0.4.11 to .18 at 1280x1024, .21 to .28 at 1024x768, .31 to
// .38 at 800x600, in the consoles' order.
struct Case {
    Screen screen;
    const Console* console;
    std::string address;
};
std::vector<Case> Cases() {
    const Screen screens[] = {{1280, 1024}, {1024, 768}, {800, 600}};
    std::vector<Case> cases;
    for (size_t s = 0; s < std::size(screens); ++s)
        for (size_t c = 0; c < std::size(kConsoles); ++c)
            cases.push_back(
                {screens[s], &kConsoles[c], "127.0.4." + std::to_string(10 * (s + 1) + c + 1)});
    return cases;
}

class ScreenFit : public ::testing::TestWithParam<Case> {};

// Each check is a step of its own, named in the test limit's line.
TEST_P(ScreenFit, EveryTextAndWindowOfTheConsoleFits) {
    const Screen& s = GetParam().screen;
    const Console& c = *GetParam().console;
    const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
    const std::string at = size + " " + c.title;
    ConsoleRun r(GetParam().address.c_str(), s.w, s.h);
    ASSERT_NO_FATAL_FAILURE(r.Start(c.row));
    WindowGeometry g;
    ASSERT_TRUE(r.Open(c.row, c.title, g)) << c.title;
    // The checks read the shot in which the console is drawn: its trace
    // browser, its clocks' texts and the tank's values.
    Doing step(at + ": a shot of it drawn");
    std::string shot;
    WaitForS(
        [&] {
            shot = r.Shot(size + "_" + c.shot);
            return Drawn(r, shot, g, c);
        },
        kSlowBuild ? 120s : 60s);
    if (c.clocks) {
        step.Then(at + ": its clocks");
        ExpectClockFits(r, shot, g, 77, at + " Elapsed Time");
        ExpectClockFits(r, shot, g, 132, at + " Countdown Clock");
    }
    if (c.row == kExtTank) {
        step.Then(at + ": its table, title, buttons and read-out captions");
        ExpectTankTable(r, shot, g, size);
        ExpectTankTitle(r, shot, g, size);
        ExpectTankButtonsRead(r, shot, g, size);
        ExpectTankReadoutCaptionsRead(r, shot, g, size);
    }
    if (c.row == kTorq1 || c.row == kEclss) {
        step.Then(at + ": its pane's captions");
        ExpectPaneCaptionsRead(r, shot, g, at + " pane");
    }
    if (c.row == kTorq1) {
        step.Then(at + ": the main window's columns");
        ExpectMainColumns(r, shot, size);
        step.Then(at + ": its command dialog");
        ASSERT_NO_FATAL_FAILURE(ExpectCommandDialog(r, g, size));
    }
    if (c.hold) {
        step.Then(at + ": its hold button");
        ExpectHoldReads(r, shot, g, *c.hold, at);
    }
    if (c.row == kMaster) {
        step.Then(at + ": its tabs");
        ASSERT_NO_FATAL_FAILURE(ExpectMasterTabs(r, g, size));
    }
    step.Then(at + ": its windows on the screen");
    ExpectOnScreen(r, s.w, s.h, "with " + at + " open");
    if (c.row == kWeather) {
        step.Then(at + ": its title and statements");
        ExpectWeatherTitle(r, shot, g, size);
        ASSERT_NO_FATAL_FAILURE(ExpectWeatherPanelFrames(r, shot, g, size));
        ASSERT_NO_FATAL_FAILURE(ExpectWeatherStatements(r, g, size));
    }
    step.Then(at + ": its description");
    ASSERT_NO_FATAL_FAILURE(ExpectDescription(r, c, g, s, size));
    if (c.row == kMaster) {
        step.Then(at + ": its menu and the value form");
        ASSERT_NO_FATAL_FAILURE(ExpectMenuAndValueForm(r, s, size));
    }
    step.Then(at + ": the program's end");
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFit, ::testing::ValuesIn(Cases()), [](const auto& info) {
    return std::to_string(info.param.screen.w) + "x" + std::to_string(info.param.screen.h) + "_" +
           info.param.console->shot;
});

}  // namespace

}  // namespace orven::testing
