// The screen-fit checks of the INTEGRATION console's tabs: the tab labels
// whole, and each engine tab's failing values whole at one size with each
// unit inside its column.
#include "ScreenFitKit.h"
#include "EngineFit.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace orven::testing::consoles::screen_fit {

using namespace std::chrono_literals;

namespace {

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
// A tab is shown where its middle row shows the shown tab's colour (a
// focus mark may cover its ends).
bool TabShown(const std::function<Rgb(int x, int y)>& pixel, const Span& tab) {
    for (int x = tab.left; x <= tab.right; ++x)
        if (pixel(x, (tab.top + tab.bottom) / 2) == kSelectedTab) return true;
    return false;
}

bool EngineTabDrawn(ConsoleRun& r, const std::string& shot, const WindowGeometry& g,
                    const Span& tab, int engine) {
    if (!TabShown([&](int x, int y) { return Pixel(shot, x, y); }, tab)) return false;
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

}  // namespace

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
        [&] { return TabShown([&](int x, int y) { return r.ScreenPixel(x, y); }, tabs[0]); }, 30s));
}

}  // namespace orven::testing::consoles::screen_fit
