// Fits of texts to their room on small fixtures, in this process under
// Xvfb: the INTEGRATION console's engine tabs with a data base in which a
// failure low limit gives the widest value, at each screen size; and a list's lines fitted with
// room for its scroll bar down.
// The test framework first: the window system's headers define None and Bool.
#include <gtest/gtest.h>

#include "MasterConsole.h"

#include "ChildProcess.h"
#include "EngineFit.h"
#include "ModelVariablesDataBase.h"
#include "SampleDisplay.h"
#include "ScreenPixels.h"
#include "ScreenScale.h"
#include "TextFit.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Tabs.H>
#include <FL/x.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libX11\nleak:libXft\n";
}

namespace orven::testing {

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(
    new SampleDisplayEnvironment(ORVEN_SAMPLE_DIR, "engine_fit", SampleDisplay::kDataTree, [] {
        setenv("ORVEN_SPEECH", "off", 1);
        fl_open_display();
    }));

int g_screenW = 1280, g_screenH = 1024;
void TestScreen(int& w, int& h) {
    w = g_screenW;
    h = g_screenH;
}

Rgb ColourOf(Fl_Color c) {
    unsigned char r = 0, g = 0, b = 0;
    Fl::get_color(c, r, g, b);
    return {r, g, b};
}

const std::string kDataBase = "Data/ModelVariablesAll/ModelVariablesDataBase.dat";

// The data base with fields of named lines replaced: field numbers count
// from 0 (the index).
struct FieldEdit {
    std::string name;
    int field;
    std::string value;
};
void EditDataBase(const std::vector<FieldEdit>& edits) {
    std::ifstream in(kDataBase);
    std::ostringstream out;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream f(line);
        for (std::string w; f >> w;) fields.push_back(w);
        bool edited = false;
        for (const FieldEdit& e : edits)
            if (line[0] != '#' && fields.size() > size_t(e.field) && fields[3] == e.name) {
                fields[e.field] = e.value;
                edited = true;
            }
        if (!edited) {
            out << line << "\n";
            continue;
        }
        for (size_t i = 0; i < fields.size(); ++i) out << (i ? " " : "") << fields[i];
        out << "\n";
    }
    in.close();
    std::ofstream(kDataBase) << out.str();
}

constexpr int kFailLowField = 21, kFailHighField = 24;
// The engine columns' boxes (design x and width) and their 2-pixel frame.
constexpr int kColumns[3][2] = {{9, 280}, {290, 280}, {571, 256}};
constexpr int kColumnFrame = 2;

constexpr int kUnitField = 10;

// A screen, and units edited for it.
struct FitCase {
    const char* name;
    int w, h;
    std::vector<FieldEdit> units;
};
class EngineFit : public ::testing::TestWithParam<FitCase> {
  protected:
    void TearDown() override { ScreenScale::SetSizeSource(nullptr); }
};

// A failure low limit far below zero: ten times it is the widest value of
// the tabs. (The third column's "DEG-R" is too long for its column at the
// readable floor: its fields give it their blank margin.)
TEST_P(EngineFit, ValuesAndUnitsOfTheEngineTabsFitTheirRoom) {
    const std::string original = [] {
        std::ifstream in(kDataBase);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    struct Restore {
        const std::string& text;
        ~Restore() { std::ofstream(kDataBase) << text; }
    } restore{original};
    std::vector<FieldEdit> edits = {{"T2_MCC_PC", kFailLowField, "-99999999"},
                                    {"T2_MCC_PC", kFailHighField, "10"}};
    edits.insert(edits.end(), GetParam().units.begin(), GetParam().units.end());
    EditDataBase(edits);
    g_screenW = GetParam().w;
    g_screenH = GetParam().h;
    ScreenScale::SetSizeSource(TestScreen);
    ScreenScale& scale = *ScreenScale::Instance();
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    db->Clear();
    ASSERT_TRUE(db->ReadDataBaseFile());
    auto console = std::make_unique<MasterConsole>(0, 0, scale.X(835), scale.Y(670), kMasterLayout,
                                                   99, "Model Output", nullptr, "INTEGRATION");
    const std::string at = std::to_string(g_screenW) + "x" + std::to_string(g_screenH);
    // The widest text of a field, measured as it draws.
    auto inkEnd = [](const char* text) {
        int dx = 0, dy = 0, tw = 0, th = 0;
        fl_text_extents(text, dx, dy, tw, th);
        return dx + tw;
    };
    std::set<int> unitSizes;
    // By column: how far its units would run past its frame one size up,
    // and the room its fields have left to give (their blank margin and
    // the room left of their names).
    std::map<int, int> unitsOverOneUp, fieldsRoom;
    std::set<int> valueSizes;
    bool valuesRoomForMore = true;
    struct Drawn {
        Fl_Box* unit;
        int column, frame;
        std::string what;
    };
    std::vector<Drawn> drawn;
    int values = 0;
    for (int v : db->otherIndexes) {
        const ModelVariableRecord& r = db->records[v];
        Fl_Output* o = console->Output(v);
        Fl_Box* unit = console->UnitLabel(v);
        if (r.subsystem < 1 || r.subsystem > 3 || !o || !unit) continue;
        const std::string what = at + " " + r.name;
        // Each failing value shows whole inside the field's frame, at the
        // largest size at which every one does.
        const int inner = o->w() - Fl::box_dw(o->box());
        valueSizes.insert(o->textsize());
        std::vector<std::string> failing;
        for (float limit : {r.failLow, r.failHigh}) {
            char text[64];
            std::snprintf(text, sizeof text, "%13.2f", kFailingShownFactor * limit);
            failing.push_back(text);
            fl_font(o->textfont(), o->textsize());
            EXPECT_LT(inkEnd(text), inner)
                << what << " \"" << text << "\" at size " << o->textsize() << " in a field "
                << inner << " wide inside its frame";
            fl_font(o->textfont(), o->textsize() + 1);
            // One size up with a pixel clear at each side.
            if (inkEnd(text) >= inner - 1) valuesRoomForMore = false;
            ++values;
        }
        if (std::string(unit->label()) == " ") continue;
        // Each unit is drawn right of its field and ends as far clear of
        // its own column's frame as it stands from its field, all at the
        // largest size at which every column's units do with the room its
        // fields can give.
        const int column = r.masterX < 290 ? 0 : r.masterX < 571 ? 1 : 2;
        unitSizes.insert(unit->labelsize());
        const int frame =
            scale.X(kColumns[column][0]) + scale.X(kColumns[column][1]) - kColumnFrame;
        const int start = unit->x() + unit->w() + 3;
        fl_font(unit->labelfont(), unit->labelsize());
        EXPECT_LE(start + inkEnd(unit->label()), frame - kLabelGap)
            << what << " unit \"" << unit->label() << "\" at size " << unit->labelsize()
            << " from x " << start << ", its column's frame at x " << frame;
        fl_font(unit->labelfont(), unit->labelsize() + 1);
        unitsOverOneUp[column] =
            std::max(unitsOverOneUp[column], start + inkEnd(unit->label()) - (frame - kLabelGap));
        const int room = SpareWidth(*o, {failing[0].c_str(), failing[1].c_str()}) +
                         LeftLabelSlack(*o, *console->EngineBackground(r.subsystem, column));
        fieldsRoom[column] = fieldsRoom.count(column) ? std::min(fieldsRoom[column], room) : room;
        EXPECT_GE(start, o->x() + o->w()) << what;
        drawn.push_back({unit, column, frame, what});
    }
    EXPECT_GT(values, 60) << at;
    ASSERT_GT(drawn.size(), 30u) << at;
    ASSERT_EQ(valueSizes.size(), 1u) << at;
    EXPECT_TRUE(*valueSizes.begin() == scale.X(13) || !valuesRoomForMore)
        << at << " values at size " << *valueSizes.begin() << " would fit one size up";
    ASSERT_EQ(unitSizes.size(), 1u) << at << " units of more than one size";
    bool roomForMore = true;
    for (const auto& [column, over] : unitsOverOneUp)
        if (over > fieldsRoom[column]) roomForMore = false;
    EXPECT_TRUE(*unitSizes.begin() == std::max(scale.X(12), ReadableSize(FL_HELVETICA_BOLD)) ||
                !roomForMore)
        << at << " units at size " << *unitSizes.begin() << " would fit one size up";
    // Drawn in a window, each tab's units show capitals at least the
    // readable floor tall.
    console->show();
    ScreenReader screen(ProgramDisplay().x().display());
    ASSERT_TRUE(screen.ok());
    const Rgb ink = ColourOf(drawn.front().unit->labelcolor());
    for (int engine = 1; engine <= 3; ++engine) {
        auto* tabs =
            static_cast<Fl_Tabs*>(console->EngineBackground(engine, 0)->parent()->parent());
        tabs->value(console->EngineBackground(engine, 0)->parent());
        // Read once the window has drawn the tab: marked undrawn first.
        std::vector<unsigned char> pixels;
        ASSERT_TRUE(WaitFor(
            [&] {
                Fl::wait(0.05);
                return console->shown() && screen.MarkUndrawn(fl_xid(console.get()));
            },
            10000, 10))
            << at;
        ASSERT_TRUE(WaitFor(
            [&] {
                Fl::wait(0.05);
                pixels = screen.OwnPixels(fl_xid(console.get()));
                return DrawnPicture(pixels);
            },
            10000, 10))
            << at << " tab " << engine << " never drawn";
        ASSERT_EQ(pixels.size(), size_t(console->w()) * console->h() * 3) << at;
        for (const Drawn& d : drawn) {
            if (d.unit->parent() != tabs->value()) continue;
            const Rgb ground = ColourOf(console->EngineBackground(engine, d.column)->color());
            const int x = d.unit->x() + d.unit->w() + 3, w = std::min(24, console->w() - x);
            std::vector<unsigned char> region;
            for (int y = d.unit->y(); y < d.unit->y() + d.unit->h(); ++y)
                region.insert(region.end(), &pixels[(size_t(y) * console->w() + x) * 3],
                              &pixels[(size_t(y) * console->w() + x + w) * 3]);
            const std::string text = d.unit->label();
            if (text.find_first_of("/abcdefghijklmnopqrstuvwxyz") != std::string::npos) continue;
            EXPECT_GE(InkHeight(region, w,
                                [&](const unsigned char* p) { return NearerTo(p, ink, ground); }),
                      kFloorCapitals)
                << d.what << " unit \"" << text << "\" at size " << d.unit->labelsize();
        }
        // On the screen, each unit's ink, its faint edge too, ends with as
        // many blank columns before its column's frame as the gap between
        // it and its field (kLabelGap).
        for (const Drawn& d : drawn) {
            if (d.unit->parent() != tabs->value()) continue;
            const Rgb ground = ColourOf(console->EngineBackground(engine, d.column)->color());
            const Rgb edge{(2 * ground.r + ink.r) / 3, (2 * ground.g + ink.g) / 3,
                           (2 * ground.b + ink.b) / 3};
            const int x = d.unit->x() + d.unit->w(), w = d.frame - x;
            int last = -1;
            for (int y = d.unit->y(); y < d.unit->y() + d.unit->h(); ++y)
                for (int cx = 0; cx < w; ++cx)
                    if (NearerTo(&pixels[(size_t(y) * console->w() + x + cx) * 3], edge, ground))
                        last = std::max(last, cx);
            EXPECT_GE(w - 1 - last, kLabelGap)
                << d.what << " unit \"" << d.unit->label() << "\" at size " << d.unit->labelsize()
                << ": its ink ends at x " << x + last << ", its column's frame at x " << d.frame;
        }
    }
    console->hide();
    console.reset();
    db->Clear();
}

// The sample's units; and a unit longer than the sample's (the middle
// column's "LB/S" as "LBM/SECOND"), which keeps the design size at the two
// larger screens only where its column's fields give it the room left of
// their names as well as their blank margin.
const std::vector<FieldEdit> kLongUnit = {{"T1_FUEL_FLW", kUnitField, "LBM/SECOND"}};
INSTANTIATE_TEST_SUITE_P(Screens, EngineFit,
                         ::testing::Values(FitCase{"1280x1024", 1280, 1024, {}},
                                           FitCase{"1024x768", 1024, 768, {}},
                                           FitCase{"800x600", 800, 600, {}},
                                           FitCase{"1280x1024_long_unit", 1280, 1024, kLongUnit},
                                           FitCase{"1024x768_long_unit", 1024, 768, kLongUnit}),
                         [](const auto& info) { return std::string(info.param.name); });

// A list whose lines would fit beside its frame alone takes a size at which
// they fit beside its scroll bar down too: once drawn, it has no scroll bar
// across.
TEST(ListFit, LinesFitBesideTheScrollBarDown) {
    Fl_Double_Window win(10, 10, 320, 120);
    Fl_Browser list(10, 10, 300, 100);
    win.end();
    list.box(FL_DOWN_BOX);
    list.textsize(14);
    const int bar = Fl::scrollbar_size();
    // Lines a few pixels narrower than the room beside the frame alone at
    // size 14, and wider than the room beside the bar.
    fl_font(list.textfont(), 14);
    std::string line;
    const int roomFrameOnly = list.w() - Fl::box_dw(list.box()) - kListRowMargin;
    while (fl_width((line + "W").c_str()) < roomFrameOnly) line += "W";
    ASSERT_GT(fl_width(line.c_str()), roomFrameOnly - bar);
    std::vector<std::string> lines;
    for (int i = 0; i < 12; ++i) lines.push_back(line);
    FitListLines(list, lines);
    for (const std::string& l : lines) list.add(l.c_str());
    win.show();
    for (int i = 0; i < 50 && (!win.shown() || win.damage() || list.damage()); ++i) Fl::wait(0.05);
    Fl::flush();
    ASSERT_TRUE(win.shown());
    EXPECT_TRUE(list.scrollbar.visible()) << "the fixture's lines make the list scroll down";
    EXPECT_FALSE(list.hscrollbar.visible())
        << "lines at size " << list.textsize() << " scroll the list sideways";
    win.hide();
}

}  // namespace

}  // namespace orven::testing
