// Fits of texts to their room on small fixtures, in this process under
// Xvfb: the INTEGRATION console's engine tabs with a data base in which a
// failure low limit gives the widest value, at each screen size; and a list's lines fitted with
// room for its scroll bar down.
// The test framework first: the window system's headers define None and Bool.
#include <gtest/gtest.h>

#include "MasterConsole.h"

#include "EngineFit.h"
#include "ModelVariablesDataBase.h"
#include "SampleDisplay.h"
#include "ScreenScale.h"
#include "TextFit.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Output.H>
#include <FL/fl_draw.H>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\nleak:libX11\nleak:libXft\n";
}

namespace {

orven::testing::SampleDisplay* g_display = nullptr;

class Display : public ::testing::Environment {
  public:
    void SetUp() override {
        setenv("ORVEN_SPEECH", "off", 1);
        g_display = new orven::testing::SampleDisplay(1280, 1024, ORVEN_SAMPLE_DIR, "engine_fit");
        ASSERT_TRUE(g_display->ok());
        fl_open_display();
    }
    void TearDown() override { delete g_display; }
};
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Display);

int g_screenW = 1280, g_screenH = 1024;
void TestScreen(int& w, int& h) {
    w = g_screenW;
    h = g_screenH;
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

struct Size {
    int w, h;
};
class EngineFit : public ::testing::TestWithParam<Size> {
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
    EditDataBase({{"T2_MCC_PC", kFailLowField, "-99999999"}, {"T2_MCC_PC", kFailHighField, "10"}});
    g_screenW = GetParam().w;
    g_screenH = GetParam().h;
    ScreenScale::SetSizeSource(TestScreen);
    ScreenScale& scale = *ScreenScale::Instance();
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    db->Clear();
    db->ReadDataBaseFile();
    auto console = std::make_unique<MasterConsole>(0, 0, scale.X(835), scale.Y(670), kMasterLayout,
                                                   99, "Model Output", nullptr, "INTEGRATION");
    const std::string at = std::to_string(g_screenW) + "x" + std::to_string(g_screenH);
    std::set<int> unitSizes;
    int values = 0, units = 0;
    for (int v : db->otherIndexes) {
        const ModelVariableRecord& r = db->records[v];
        Fl_Output* o = console->Output(v);
        Fl_Box* unit = console->UnitLabel(v);
        if (r.subsystem < 1 || r.subsystem > 3 || !o || !unit) continue;
        const std::string what = at + " " + r.name;
        // Each failing value shows whole inside the field's frame.
        fl_font(o->textfont(), o->textsize());
        for (float limit : {r.failLow, r.failHigh}) {
            char text[64];
            std::snprintf(text, sizeof text, "%13.2f", kFailingShownFactor * limit);
            int dx = 0, dy = 0, tw = 0, th = 0;
            fl_text_extents(text, dx, dy, tw, th);
            const int inner = o->w() - Fl::box_dw(o->box());
            EXPECT_LT(dx + tw, inner) << what << " \"" << text << "\" at size " << o->textsize()
                                      << " in a field " << inner << " wide inside its frame";
            ++values;
        }
        if (std::string(unit->label()) == " ") continue;
        // Each unit is drawn right of its field and ends a pixel clear of
        // its column's frame.
        ++units;
        unitSizes.insert(unit->labelsize());
        const int column = r.masterX < 290 ? 0 : r.masterX < 571 ? 1 : 2;
        const int frame =
            scale.X(kColumns[column][0]) + scale.X(kColumns[column][1]) - kColumnFrame;
        fl_font(unit->labelfont(), unit->labelsize());
        int dx = 0, dy = 0, tw = 0, th = 0;
        fl_text_extents(unit->label(), dx, dy, tw, th);
        const int start = unit->x() + unit->w() + 3;
        EXPECT_LT(start + dx + tw, frame)
            << what << " unit \"" << unit->label() << "\" at size " << unit->labelsize()
            << " from x " << start << ", its column's frame at x " << frame;
        EXPECT_GE(start, o->x() + o->w()) << what;
    }
    EXPECT_GT(values, 60) << at;
    EXPECT_GT(units, 30) << at;
    // One size for every unit, no less than three quarters of the design's.
    ASSERT_EQ(unitSizes.size(), 1u) << at;
    EXPECT_GE(*unitSizes.begin(), std::lround(scale.X(12) * 0.75)) << at;
    console.reset();
    db->Clear();
}

INSTANTIATE_TEST_SUITE_P(Screens, EngineFit,
                         ::testing::Values(Size{1280, 1024}, Size{1024, 768}, Size{800, 600}),
                         [](const auto& info) {
                             return std::to_string(info.param.w) + "x" +
                                    std::to_string(info.param.h);
                         });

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
