// The screen-fit checks of the consoles' texts: the clocks, the tank's table,
// title, buttons and read-out captions, the schematic panes' first captions,
// the main window's columns and the hold buttons' labels.
#include "ScreenFitKit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace orven::testing::consoles::screen_fit {

namespace {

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

// The relative luminance of a colour, for a contrast ratio of two.
double Luminance(const unsigned char* p) {
    auto lin = [](unsigned char c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p[0]) + 0.7152 * lin(p[1]) + 0.0722 * lin(p[2]);
}

}  // namespace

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

// The tank read-outs' two rows (design (260, 53, 388, 22) and (647, 53,
// 165, 22)) keep their grey frames whole: no read-out's box covers a line.
void ExpectTankReadoutFramesWhole(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                                  const std::string& size) {
    const Rgb grey{192, 192, 192};
    for (const auto& [dx, dw] : {std::pair{260, 388}, std::pair{647, 165}}) {
        const int x = g.x + r.X(dx), y = g.y + r.Y(53), w = r.X(dw), h = r.Y(22);
        const std::vector<unsigned char> row = RegionRgb(shot, x, y, w, h);
        ASSERT_EQ(row.size(), size_t(w) * h * 3) << size;
        auto off = [&](int px, int py) {
            const unsigned char* p = &row[(size_t(py) * w + px) * 3];
            return Rgb{p[0], p[1], p[2]} != grey;
        };
        struct Line {
            const char* side;
            int x0, y0, dx, dy, n;
        };
        for (const Line& l : {Line{"top", 0, 0, 1, 0, w}, Line{"bottom", 0, h - 1, 1, 0, w},
                              Line{"left", 0, 0, 0, 1, h}, Line{"right", w - 1, 0, 0, 1, h}}) {
            int covered = 0, first = -1;
            for (int i = 0; i < l.n; ++i)
                if (off(l.x0 + i * l.dx, l.y0 + i * l.dy)) {
                    ++covered;
                    if (first < 0) first = i;
                }
            EXPECT_EQ(covered, 0) << size << " tank read-out row at x " << x << ": " << covered
                                  << " pixels of its frame's " << l.side << " line covered, from "
                                  << first;
        }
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

}  // namespace orven::testing::consoles::screen_fit
