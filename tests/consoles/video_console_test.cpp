// The External Tank and Weather consoles in this process, under an X
// server of their own: the warning box, the menu items each greys, the
// toggles' commands and labels (a toggle without a reply keeps its state),
// Tab and Space among the toggles, their focus marks clear of their labels,
// the tank read-outs and the weather panel from record values, and the
// pane's picture. And on every screen size, the labels and read-outs of the
// External Tank and BioSys consoles inside their boxes.
#include "AnimationPane.h"
#include "ChildProcess.h"
#include "ConsoleFactory.h"
#include "ConsoleRecorder.h"
#include "ConsoleTable.h"
#include "MessageBox.h"
#include "ModelCommands.h"
#include "ModelVariablesDataBase.h"
#include "SampleDisplay.h"
#include "ScratchDir.h"
#include "ScreenPixels.h"
#include "SchematicConsole.h"
#include "ScreenScale.h"
#include "TextFit.h"
#include "VideoConsole.h"
#include "WeatherPanel.h"
#include "CrewBioPanel.h"
#include "EcgTraceWindow.h"
#include "MasterConsole.h"
#include "FocusMarks.h"
#include "MainInterface.h"
#include "XServer.h"

#include <FL/Fl.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Output.H>
#include <FL/x.H>
#include <gtest/gtest.h>
// After the test framework, whose names the X headers' macros would take.
#include <FL/fl_draw.H>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGL\nleak:libGLX\nleak:libgallium\nleak:swrast\nleak:libLLVM\n"
           "leak:libfontconfig\nleak:libX11\nleak:libXft\nleak:libdrm\n";
}

namespace orven::testing {

namespace {

const auto* g_env = ::testing::AddGlobalTestEnvironment(new SampleDisplayEnvironment(
    ORVEN_SAMPLE_DIR, "video_console", SampleDisplay::kWholeSample, [] {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        Fl::visual(FL_DOUBLE | FL_INDEX);
        Fl::lock();
        ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
        db->Clear();
        ASSERT_TRUE(db->ReadDataBaseFile());
    }));

// The command a toggle sends: its variable as data/commands.tsv names it.
std::string Set(const char* name, bool on) {
    return std::string("SET ") + name + (on ? " ON;" : " OFF;");
}

std::string Shot(const std::string& name) {
    std::string file = ProgramDisplay().dir().file(name + ".png");
    ScreenShot(ProgramDisplay().x().display(), file);
    return file;
}

// Runs `ask` and then the toolkit until the console's pane has drawn again
// and the server shows that picture (DrawShown).
void AwaitPaneDrawn(VideoConsole* c, const std::function<void()>& ask) {
    // A connection of its own each time: none outlives the display.
    ScreenReader screen(ProgramDisplay().x().display());
    AnimationPane* pane = c->Pane();
    int since = 0;
    ASSERT_TRUE(DrawShown(
        screen, fl_xid(pane), fl_display,
        [&] {
            ask();
            since = pane->Updates();
            pane->redraw();
        },
        [&] {
            Fl::wait(0.01);
            return pane->Updates() > since;
        },
        20000))
        << "the pane's picture was not seen on the screen";
}

class VideoConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override { db = ModelVariablesDataBase::Instance(); }
    VideoConsole* Tank() {
        auto* c =
            new VideoConsole(345, 185, 835, 670, kEngineLayout, 5, 1,
                             "Data/ExternalTank/ET_DRAINING_1040x749_composite.avi", "Model Output",
                             "GOX RETR OFF", "GOX RELF OFF", 4, "EXTERNAL TANK Subsystem");
        c->SetSubsystem(4);
        return c;
    }
    VideoConsole* Weather() {
        auto* c = new VideoConsole(370, 210, 835, 670, kWeatherLayout, 2, 0,
                                   "Data/Weather/MultiScreen560x400Cinepak.avi",
                                   "Weather Statements", "LAUNCH HOLD", nullptr, 5, "WEATHER");
        c->SetSubsystem(5);
        return c;
    }
    // The BioSys console at the screen size ScreenScale gives.
    SchematicConsole* BioSys() {
        ScreenScale* scale = ScreenScale::Instance();
        auto* c = new SchematicConsole(scale->X(395), scale->Y(235), scale->X(835), scale->Y(670),
                                       kBioSysLayout, 3, "Model Output", "LAUNCH HOLD", 6,
                                       "OP BIOINSTRUMENTATION SYSTEM");
        c->SetSubsystem(6);
        return c;
    }
    static bool Active(VideoConsole* c, const char* path) {
        const Fl_Menu_Item* item = c->MenuBar()->find_item(path);
        return item && item->active();
    }
    ModelVariablesDataBase* db = nullptr;
    ConsoleRecorder recorder;
};

TEST_F(VideoConsoleTest, TankWarnsFirstAndGreysOnlyAlertFrequency) {
    VideoConsole* c = Tank();
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].caption, "ORVEN WARNING");
    EXPECT_EQ(recorder.boxes[0].text,
              "The ET console may not run properly unless an TORQ console is also running.");
    // Widgets built after the box still belong to the console.
    EXPECT_EQ(c->FirstButton()->window(), c);
    EXPECT_EQ(c->Readout(121)->window(), c);
    EXPECT_FALSE(Active(c, "&Accessibility/Speech/Alert Frequency"));
    for (const char* on : {"&CTrace", "&Accessibility/Data Indexes", "&Accessibility/Blink Data",
                           "&Window/3D System Display"})
        EXPECT_TRUE(Active(c, on)) << on;
    delete c;
}

TEST_F(VideoConsoleTest, WeatherGreysTraceIndexesBlinkAnd3D) {
    VideoConsole* c = Weather();
    EXPECT_TRUE(recorder.boxes.empty());
    for (const char* off : {"&CTrace", "&Accessibility/Data Indexes", "&Accessibility/Blink Data",
                            "&Window/3D System Display", "&Accessibility/Speech/Alert Frequency"})
        EXPECT_FALSE(Active(c, off)) << off;
    EXPECT_FALSE(c->MenuBar()->find_item("&Accessibility/Blink Data")->value());
    EXPECT_EQ(db->settings.blinkData[5].load(), 0);
    EXPECT_NE(c->Panel(), nullptr);
    EXPECT_EQ(c->SecondButton(), nullptr);
    delete c;
}

TEST_F(VideoConsoleTest, TogglesSendOnThenOffAndKeepTheirStateWithoutAReply) {
    VideoConsole* c = Tank();
    c->ToggleButton1();
    EXPECT_STREQ(c->FirstButton()->label(), "GOX RETR ON");
    c->ToggleButton1();
    EXPECT_STREQ(c->FirstButton()->label(), "GOX RETR OFF");
    c->ToggleGoxRelief();
    EXPECT_STREQ(c->SecondButton()->label(), "GOX RELF ON");
    recorder.sendResult = commands::kNoReply;
    c->ToggleGoxRelief();
    EXPECT_STREQ(c->SecondButton()->label(), "GOX RELF ON");
    EXPECT_EQ(recorder.sent,
              (std::vector<std::string>{Set(kRetractCmdName, true), Set(kRetractCmdName, false),
                                        Set(kReliefCmdName, true), Set(kReliefCmdName, false)}));
    delete c;

    recorder.sent.clear();
    recorder.sendResult = commands::kReplied;
    VideoConsole* w = Weather();
    w->ToggleButton1();
    EXPECT_EQ(w->FirstButton()->labelcolor(), 88u);
    w->ToggleButton1();
    EXPECT_EQ(w->FirstButton()->labelcolor(), 63u);
    w->ToggleGoxRelief();  // no second button on the Weather console
    EXPECT_EQ(recorder.sent, (std::vector<std::string>{Set(kWeatherHoldCmdName, true),
                                                       Set(kWeatherHoldCmdName, false)}));
    // Neither toggle acts for another subsystem number.
    recorder.sent.clear();
    w->SetSubsystem(3);
    w->ToggleButton1();
    w->ToggleGoxRelief();
    EXPECT_TRUE(recorder.sent.empty());
    delete w;
}

// A key as the toolkit delivers it to the console: to the focus first,
// then up through its parents.
void Press(ConsoleWindow* c, int key, int state = 0) {
    static char text[2] = {0, 0};
    text[0] = key == ' ' ? ' ' : 0;
    Fl::e_keysym = Fl::e_original_keysym = key;
    Fl::e_state = state;
    Fl::e_text = text;
    Fl::e_length = text[0] ? 1 : 0;
    Fl::handle(FL_KEYBOARD, c);
}

// A console of the main window's row as Display builds it, on the screen
// size ScreenScale gives.
std::function<ConsoleWindow*()> FromFactory(int row) {
    return [row] {
        ScreenScale* scale = ScreenScale::Instance();
        OrvenConsoleFactory factory;
        return static_cast<ConsoleWindow*>(
            factory.CreateConsole(row, scale->X(345), scale->Y(185), scale->X(835), scale->Y(670)));
    };
}

// The first read-out of a group or its groups.
Fl_Widget* FirstReadout(Fl_Group& g) {
    for (int i = 0; i < g.children(); ++i) {
        if (dynamic_cast<Fl_Output*>(g.child(i))) return g.child(i);
        if (Fl_Group* inner = g.child(i)->as_group())
            if (Fl_Widget* found = FirstReadout(*inner)) return found;
    }
    return nullptr;
}

// Tab and Shift+Tab move the focus round every console's buttons and
// tabs, and Space presses the focused one: from a known start, each
// step's Space sends its button's command or shows its tab. The console's
// own keys still act meanwhile.
TEST_F(VideoConsoleTest, TabMovesAmongTheButtonsAndSpacePressesTheFocusedOne) {
    constexpr int kShift = FL_SHIFT;
    const std::string retrOn = Set(kRetractCmdName, true), retrOff = Set(kRetractCmdName, false),
                      relfOn = Set(kReliefCmdName, true), relfOff = Set(kReliefCmdName, false),
                      holdOn = Set(kWeatherHoldCmdName, true),
                      holdOff = Set(kWeatherHoldCmdName, false), bioOn = Set(kBioHoldCmdName, true),
                      bioOff = Set(kBioHoldCmdName, false);
    struct Step {
        int state;  // of the Tab before the Space; -1: no Tab
        std::string sent;  // "" for a tab
        int shownTab;  // INTEGRATION's tab shown after the Space
    };
    enum Start { kFirstButton, kWindow, kNamesList, kReadout };
    struct Case {
        const char* what;
        std::function<ConsoleWindow*()> build;
        Start start;
        std::vector<Step> steps;
    };
    constexpr int kLcc = MasterConsole::kLccTab;
    const Case cases[] = {
        {"tank from RETR",
         [this] { return Tank(); },
         kFirstButton,
         {{-1, retrOn, 0},
          {0, relfOn, 0},
          {0, retrOff, 0},
          {kShift, relfOff, 0},
          {kShift, retrOn, 0}}},
        {"tank, Tab from the window",
         [this] { return Tank(); },
         kWindow,
         {{0, retrOn, 0}, {0, relfOn, 0}}},
        {"tank, Shift+Tab from the window",
         [this] { return Tank(); },
         kWindow,
         {{kShift, relfOn, 0}, {kShift, retrOn, 0}}},
        {"weather from LAUNCH HOLD",
         [this] { return Weather(); },
         kFirstButton,
         {{-1, holdOn, 0}, {0, holdOff, 0}, {kShift, holdOn, 0}}},
        {"weather, Tab from the window", [this] { return Weather(); }, kWindow, {{0, holdOn, 0}}},
        {"BioSys, Tab from its Model Names",
         FromFactory(kBioSysRow),
         kNamesList,
         {{0, bioOn, 0}, {0, bioOff, 0}, {kShift, bioOn, 0}}},
        {"TORQ 1 has no stop: Tab from its Model Names moves nothing",
         FromFactory(kTorq1Row),
         kNamesList,
         {}},
        {"INTEGRATION, Tab from the window",
         FromFactory(kMasterLccRow),
         kWindow,
         {{0, "", kLcc}, {0, "", 1}, {0, "", 2}, {0, "", 3}, {0, "", kLcc}, {kShift, "", 3}}},
        {"INTEGRATION, Shift+Tab from a read-out clicked",
         FromFactory(kMasterLccRow),
         kReadout,
         {{kShift, "", 3}, {kShift, "", 2}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ConsoleWindow* c = k.build();
        if (!c->shown()) c->show();
        auto* master = dynamic_cast<MasterConsole*>(c);
        switch (k.start) {
            case kFirstButton:
                ASSERT_TRUE(static_cast<VideoConsole*>(c)->FirstButton()->take_focus());
                break;
            case kWindow: Fl::focus(c); break;
            case kNamesList: ASSERT_TRUE(c->ModelList()->take_focus()); break;
            case kReadout: {
                ASSERT_TRUE(master);
                Fl_Widget* readout = FirstReadout(*master->TabGroup(0));
                ASSERT_TRUE(readout);
                // A left click on it, as the toolkit delivers one.
                Fl::e_x = readout->x() + readout->w() / 2;
                Fl::e_y = readout->y() + readout->h() / 2;
                Fl::e_x_root = c->x_root() + Fl::e_x;
                Fl::e_y_root = c->y_root() + Fl::e_y;
                Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
                Fl::e_state = FL_BUTTON1;
                Fl::handle(FL_PUSH, c);
                Fl::e_state = 0;
                Fl::handle(FL_RELEASE, c);
                break;
            }
        }
        recorder.sent.clear();
        for (const Step& step : k.steps) {
            if (step.state >= 0) Press(c, FL_Tab, step.state);
            const size_t before = recorder.sent.size();
            Press(c, ' ');
            if (!step.sent.empty()) {
                ASSERT_EQ(recorder.sent.size(), before + 1) << "Space pressed nothing";
                EXPECT_EQ(recorder.sent.back(), step.sent);
            }
            if (master) { EXPECT_EQ(master->ShownTab(), step.shownTab); }
        }
        if (k.steps.empty()) {
            Fl_Widget* focused = Fl::focus();
            Press(c, FL_Tab);
            Press(c, ' ');
            EXPECT_EQ(Fl::focus(), focused);
            EXPECT_TRUE(recorder.sent.empty());
        }
        // F3 arms and disarms the LCC alert with a button focused; the focus
        // stays.
        Fl_Widget* focused = Fl::focus();
        const int armed = db->alert.armed.load();
        Press(c, FL_F + 3);
        EXPECT_NE(db->alert.armed.load(), armed);
        Press(c, FL_F + 3);
        EXPECT_EQ(db->alert.armed.load(), armed);
        EXPECT_EQ(Fl::focus(), focused);
        delete c;
    }
}

// A console shown again has its toggles off, as a new console has: the
// first press sends ON; the Weather console keeps its own Blink Data off.
TEST_F(VideoConsoleTest, StartingAsNewTurnsTheTogglesOffAndTheWeathersBlinkData) {
    VideoConsole* c = Tank();
    Fl_Output* gox = c->Readout(121);
    const Fl_Color colour = gox->color(), text = gox->textcolor();
    c->ToggleButton1();
    c->ToggleGoxRelief();
    // What a pass left: a failing pressure's text and colours.
    gox->value("  99.9");
    gox->color(88);
    gox->textcolor(56);
    c->StartAsNew();
    EXPECT_STREQ(c->FirstButton()->label(), "GOX RETR OFF");
    EXPECT_STREQ(c->SecondButton()->label(), "GOX RELF OFF");
    EXPECT_STREQ(gox->value(), "");
    EXPECT_EQ(gox->color(), colour);
    EXPECT_EQ(gox->textcolor(), text);
    recorder.sent.clear();
    c->ToggleButton1();
    c->ToggleGoxRelief();
    EXPECT_EQ(recorder.sent,
              (std::vector<std::string>{Set(kRetractCmdName, true), Set(kReliefCmdName, true)}));
    delete c;

    VideoConsole* w = Weather();
    w->ToggleButton1();
    db->settings.blinkData[5] = 1;
    w->StartAsNew();
    EXPECT_EQ(db->settings.blinkData[5].load(), 0);
    EXPECT_EQ(db->settings.blinkData[4].load(), 1);
    recorder.sent.clear();
    w->ToggleButton1();
    EXPECT_EQ(recorder.sent, (std::vector<std::string>{Set(kWeatherHoldCmdName, true)}));
    delete w;
}

// Closed while zoomed into a quadrant, a Weather console shown again or
// built again shows the overview, and its first click zooms.
TEST_F(VideoConsoleTest, AWeatherConsoleOpenedAgainStartsUnzoomed) {
    auto click = [](VideoConsole* c) {
        c->Pane()->SetModelType(kWeatherConsole);
        Fl::e_x = 10;
        Fl::e_y = 10;
        Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
        c->Pane()->handle(FL_PUSH);
        return c->Pane()->Quadrant();
    };
    for (bool builtAgain : {false, true}) {
        SCOPED_TRACE(builtAgain ? "built again" : "shown again");
        AnimationPane::ResetWeatherState();
        VideoConsole* closed = Weather();
        ASSERT_EQ(click(closed), 1);
        VideoConsole* opened = closed;
        if (builtAgain)
            opened = Weather();
        else
            closed->StartAsNew();
        EXPECT_EQ(opened->Pane()->Quadrant(), 0);
        EXPECT_EQ(opened->Pane()->CurrentFrame(), 0);
        EXPECT_EQ(click(opened), 1);
        if (opened != closed) delete opened;
        delete closed;
    }
}

TEST_F(VideoConsoleTest, TankPaneShowsTheVideoUnderItsOverlay) {
    VideoConsole* c = Tank();
    c->show();
    c->Pane()->SetModelType(4);
    ASSERT_NO_FATAL_FAILURE(AwaitPaneDrawn(c, [c] {
        c->TankPass();
        c->Handoff().RunPending();
    }));
    std::string shot = Shot("video_console_tank");
    std::string colours = RegionColours(shot, 345 + 255, 185 + 75, 560, 400);
    EXPECT_NE(colours.find("#FFFFFF"), std::string::npos) << colours;
    delete c;
}

TEST_F(VideoConsoleTest, WeatherPanelShowsTheRecordsWordsAndKeepsUnlistedCodes) {
    VideoConsole* c = Weather();
    WeatherPanel* panel = c->Panel();
    const double values[] = {78.25, 68.126, 30.02, 12.4, 11.25, 1.9, 0};
    for (int i = 404; i <= 410; ++i) db->StoreRecordValue(i, static_cast<float>(values[i - 404]));
    panel->update(WeatherPanel::kFirstIndex, WeatherPanel::kLastIndex);
    EXPECT_STREQ(panel->Readout(404)->value(), "       78.2");
    EXPECT_STREQ(panel->Readout(407)->value(), "         12");
    EXPECT_STREQ(panel->Readout(408)->value(), "       NNE");
    EXPECT_STREQ(panel->Readout(409)->value(), "      Scattered Clouds");
    EXPECT_STREQ(panel->Readout(410)->value(), "");  // empty before a listed code
    db->StoreRecordValue(409, 3);
    db->StoreRecordValue(410, 10.5f);
    panel->update(WeatherPanel::kFirstIndex, WeatherPanel::kLastIndex);
    EXPECT_STREQ(panel->Readout(409)->value(), "      Scattered Clouds");
    EXPECT_STREQ(panel->Readout(410)->value(), "        Thunderstorms");
    delete c;
}

// F6 speaks the read-outs' texts as shown, blanks and all; the weather
// captions' labels lead their utterances.
TEST_F(VideoConsoleTest, F6ReadoutsAreTheShownTexts) {
    VideoConsole* t = Tank();
    const std::pair<int, const char*> tank[] = {
        {118, "45"}, {125, " 7"}, {123, "OFF"}, {124, "ON"}, {121, "  21.5"}};
    for (const auto& [index, text] : tank) t->Readout(index)->value(text);
    EXPECT_EQ(t->SpokenReadouts(),
              (std::vector<std::string>{"Arm Orientation 45 degrees",
                                        "Bean E Cap Orientation  7 degrees", "Arm Extend is OFF",
                                        "Arm Retract is ON", "GOX Pressure   21.5 P S I"}));
    delete t;

    VideoConsole* w = Weather();
    const double values[] = {78.25, 68.126, 30.02, 12.4, 11.25, 1.9, 10.5};
    for (int i = 404; i <= 410; ++i) db->StoreRecordValue(i, static_cast<float>(values[i - 404]));
    w->Panel()->update(WeatherPanel::kFirstIndex, WeatherPanel::kLastIndex);
    EXPECT_EQ(w->SpokenReadouts(),
              (std::vector<std::string>{
                  "Temperature        78.2 degrees Farenheit", "Humidity %       68.13",
                  "Pressure       30.02 inches Mercury", "Wind Speed          12 knots",
                  "Wind Direction North Northeast", "Sky Condition       Scattered Clouds",
                  "Weather         Thunderstorms"}));
    // Another subsystem number speaks no read-outs.
    w->SetSubsystem(3);
    EXPECT_TRUE(w->SpokenReadouts().empty());
    delete w;
}

// "3D System Display" shows the tank scene in the pane; "2D System
// Display" brings the video back.
TEST_F(VideoConsoleTest, TankPaneSwitchesBetweenVideoAnd3DScene) {
    VideoConsole* c = Tank();
    c->show();
    c->Pane()->SetModelType(4);
    ASSERT_NO_FATAL_FAILURE(AwaitPaneDrawn(c, [] {}));
    std::string video = Shot("tank_console_2d");
    ASSERT_NO_FATAL_FAILURE(AwaitPaneDrawn(c, [c] { VideoConsole::Show3D_cb(nullptr, c); }));
    EXPECT_EQ(c->Pane()->ViewMode(), 1);
    std::string scene = Shot("tank_console_3d");
    auto pane = [](const std::string& png) {
        return RegionColours(png, 345 + 255, 185 + 75, 560, 400);
    };
    EXPECT_NE(pane(video), pane(scene));
    // The lit scene: many shades.
    std::string shades = pane(scene);
    EXPECT_GT(std::count(shades.begin(), shades.end(), '\n'), 50);
    ASSERT_NO_FATAL_FAILURE(AwaitPaneDrawn(c, [c] { VideoConsole::Show2D_cb(nullptr, c); }));
    EXPECT_EQ(c->Pane()->ViewMode(), 0);
    EXPECT_NE(pane(Shot("tank_console_2d_again")).find("#FFFFFF"), std::string::npos);
    delete c;
}

// Whether a text in a font lies inside a widget's box: its width, and the
// height of its capitals and digits.
bool InsideBox(const Fl_Widget& w, Fl_Font font, int size, const std::string& text) {
    fl_font(font, size);
    const int inner = w.w() - Fl::box_dw(w.box()), high = w.h() - Fl::box_dh(w.box());
    return fl_width(text.c_str()) <= inner && fl_height() - fl_descent() <= high;
}

int g_screenW = 1280, g_screenH = 1024;
void FakeScreen(int& w, int& h) {
    w = g_screenW;
    h = g_screenH;
}

// Runs `check` with ScreenScale at each supported screen size, named
// ("800x600"), and the real screen's size after.
void AtEveryScreenSize(const std::function<void(const std::string&)>& check) {
    ScreenScale::SetSizeSource(FakeScreen);
    for (auto [w, h] : {std::pair{1280, 1024}, std::pair{1024, 768}, std::pair{800, 600}}) {
        g_screenW = w;
        g_screenH = h;
        check(std::to_string(w) + "x" + std::to_string(h));
    }
    ScreenScale::SetSizeSource(nullptr);
}

// The colour a toolkit colour index shows.
Rgb RgbOf(Fl_Color c) {
    unsigned char r = 0, g = 0, b = 0;
    Fl::get_color(c, r, g, b);
    return {r, g, b};
}

// At each screen size the toggles' labels (both of each toggle's texts),
// the tank read-outs with the texts the model's range gives, the BioSys hold
// button and the vital signs at their limits lie inside their boxes, in
// sizes scaled with the screen (at most the design's size scaled, smaller
// only where this system's font is wider than the box).
TEST_F(VideoConsoleTest, LabelsAndReadoutsFitTheirBoxesAtEveryScreenSize) {
    ScreenScale::SetSizeSource(FakeScreen);
    for (auto [w, h] : {std::pair{1280, 1024}, std::pair{1024, 768}, std::pair{800, 600}}) {
        g_screenW = w;
        g_screenH = h;
        const std::string screen = std::to_string(w) + "x" + std::to_string(h);
        const float sx = ScreenScale::Instance()->ScaleX();
        // A lone button's label keeps the readable floor, its box growing
        // for it.
        auto label = [&](Fl_Widget* b, int designSize, bool lone = false) {
            const int floor = lone ? ReadableSize(b->labelfont()) : 0;
            EXPECT_LE(b->labelsize(), std::max(floor, ScaleBy(sx, designSize)))
                << screen << " " << b->label();
            EXPECT_GE(b->labelsize(), std::max(floor, ScaleBy(sx, designSize) * 2 / 3))
                << screen << b->label();
            EXPECT_TRUE(InsideBox(*b, b->labelfont(), b->labelsize(), b->label()))
                << screen << " " << b->label() << " at " << b->labelsize() << " in " << b->w()
                << "x" << b->h();
        };
        auto texts = [&](Fl_Output* o, int designSize, const std::vector<std::string>& shown) {
            EXPECT_LE(o->textsize(), ScaleBy(sx, designSize)) << screen;
            EXPECT_GE(o->textsize(), ScaleBy(sx, designSize) * 2 / 3) << screen;
            for (const std::string& t : shown)
                EXPECT_TRUE(InsideBox(*o, o->textfont(), o->textsize(), t))
                    << screen << " '" << t << "' at " << o->textsize() << " in " << o->w() << "x"
                    << o->h();
        };

        VideoConsole* t = Tank();
        // The tank's buttons leave its full row for a line of their own
        // where their labels need it.
        for (Fl_Button* b : {t->FirstButton(), t->SecondButton()}) label(b, 11, true);
        t->ToggleButton1();
        t->ToggleGoxRelief();
        for (Fl_Button* b : {t->FirstButton(), t->SecondButton()}) label(b, 11, true);
        auto tank = [&](int index, std::initializer_list<float> values) {
            const ModelVariableRecord& r = db->records[index];
            std::vector<std::string> shown;
            for (float v : values) {
                TankReadoutLook look =
                    TankReadoutFor(index, v, {r.failLow, r.low, r.high, r.failHigh});
                if (!look.keep) shown.push_back(look.text);
            }
            ASSERT_FALSE(shown.empty()) << index;
            texts(t->Readout(index), 15, shown);
        };
        tank(118, {5, 85});
        tank(125, {5, 55});
        tank(123, {0, 1});
        tank(124, {0, 1});
        const ModelVariableRecord& gox = db->records[121];
        tank(121, {gox.failLow, gox.failHigh});
        delete t;

        SchematicConsole* bio = BioSys();
        label(bio->HoldButton(), 11, true);
        for (int v = 157; v <= 178; ++v) {
            Fl_Output* o = bio->BioPanel()->Readout(v);
            if (!o) continue;
            const ModelVariableRecord& r = db->records[v];
            texts(o, 30, {CrewBioPanel::Format(v, r.failLow), CrewBioPanel::Format(v, r.failHigh)});
        }
        delete bio;
    }
    ScreenScale::SetSizeSource(nullptr);
}

// The weather panel's captions and its title show capitals at least 6
// pixels tall at every screen size, inside what shows of their boxes:
// measured on the screen, the first letter of each line of ink.
TEST_F(VideoConsoleTest, WeatherCaptionsShowReadableCapitalsAtEveryScreenSize) {
    ScreenReader screen(ProgramDisplay().x().display());
    ASSERT_TRUE(screen.ok());
    AtEveryScreenSize([&](const std::string& at) {
        VideoConsole* c = Weather();
        WeatherPanel* panel = c->Panel();
        ASSERT_TRUE(panel) << at;
        std::vector<unsigned char> pixels;
        auto read = [&] {
            pixels = screen.Region(panel->x_root(), panel->y_root(), panel->w(), panel->h());
            return pixels.size() == size_t(panel->w()) * panel->h() * 3;
        };
        // The capital height of each line of ink in a part of the panel.
        auto capitals = [&](int x, int y, int rw, int rh, const Rgb& ink, const Rgb& ground) {
            std::vector<unsigned char> region;
            for (int row = y; row < y + rh; ++row)
                region.insert(region.end(), &pixels[(size_t(row) * panel->w() + x) * 3],
                              &pixels[(size_t(row) * panel->w() + x + rw) * 3]);
            std::vector<int> heights;
            for (const InkRun& line : InkRows(region, rw, rh, ground, ink)) {
                const std::vector<unsigned char> rows(
                    region.begin() + size_t(line.first) * rw * 3,
                    region.begin() + size_t(line.first + line.length) * rw * 3);
                const std::vector<InkRun> letters = InkColumns(rows, rw, line.length, ground, ink);
                if (letters.empty()) continue;
                std::vector<unsigned char> first;
                for (int row = 0; row < line.length; ++row)
                    first.insert(
                        first.end(), &rows[(size_t(row) * rw + letters[0].first) * 3],
                        &rows[(size_t(row) * rw + letters[0].first + letters[0].length) * 3]);
                heights.push_back(InkHeight(first, letters[0].length, [&](const unsigned char* p) {
                    return NearerTo(p, ink, ground);
                }));
            }
            return heights;
        };
        // Each caption's box and the colours of its text and ground; the
        // part where its text shows: above its read-out, the title above
        // the first caption, inside what shows of its box.
        struct Part {
            std::string text;
            int size, x, y, w, h;
            Rgb ink, ground;
        };
        std::vector<Part> parts;
        for (int i = 0; i + 1 < panel->children(); ++i) {
            Fl_Widget* b = panel->child(i);
            if (!b->label() || dynamic_cast<Fl_Output*>(b) || b->labeltype() == FL_NO_LABEL)
                continue;
            const int dx = Fl::box_dx(b->box()), dy = Fl::box_dy(b->box());
            const int x = b->x() + dx, y = b->y() + dy;
            const int below = panel->child(i + 1)->y();
            parts.push_back({b->label(), b->labelsize(), x, y,
                             std::min(b->x() + b->w() - Fl::box_dw(b->box()) + dx, panel->w()) - x,
                             std::min(b->h() - Fl::box_dh(b->box()), below - y),
                             RgbOf(b->labelcolor()), RgbOf(b->color())});
        }
        ASSERT_EQ(parts.size(), 8u) << at;
        std::vector<std::vector<int>> heights;
        // Once the panel shows every text.
        EXPECT_TRUE(WaitFor(
            [&] {
                Fl::wait(0.05);
                if (!read()) return false;
                heights.clear();
                for (const Part& p : parts)
                    heights.push_back(capitals(p.x, p.y, p.w, p.h, p.ink, p.ground));
                return std::none_of(heights.begin(), heights.end(),
                                    [](const std::vector<int>& h) { return h.empty(); });
            },
            10000, 10))
            << at;
        Shot("weather_panel_" + at);
        for (size_t i = 0; i < parts.size() && i < heights.size(); ++i)
            for (int height : heights[i])
                EXPECT_GE(height, 6)
                    << at << " \"" << parts[i].text << "\" at size " << parts[i].size;
        delete c;
    });
}

// The Weather Statements list scrolled to its last line, as a new
// statement leaves it, shows its first line whole at every screen size:
// of many lines of one text, the first shown has as many rows of ink as
// the others.
TEST_F(VideoConsoleTest, WeatherStatementsShowTheirFirstLineWhole) {
    ScreenReader screen(ProgramDisplay().x().display());
    ASSERT_TRUE(screen.ok());
    AtEveryScreenSize([&](const std::string& at) {
        VideoConsole* c = Weather();
        Fl_Browser* list = c->TraceBrowser();
        for (int i = 0; i < 30; ++i) list->add("Lightning within five miles of the pad, Tg");
        list->lineposition(list->size(), Fl_Browser::BOTTOM);
        const Rgb ink = RgbOf(list->textcolor()), ground = RgbOf(list->color());
        // Inside its frame, left of its scroll bar.
        const int x = list->x() + Fl::box_dx(list->box()), y = list->y() + Fl::box_dy(list->box());
        const int rw = list->w() - Fl::box_dw(list->box()) - Fl::scrollbar_size();
        const int rh = list->h() - Fl::box_dh(list->box());
        std::vector<InkRun> lines;
        ASSERT_TRUE(WaitFor(
            [&] {
                Fl::wait(0.05);
                if (!c->shown() || c->damage() || list->damage()) return false;
                const std::vector<unsigned char> px =
                    screen.Region(c->x_root() + x, c->y_root() + y, rw, rh);
                if (px.size() != size_t(rw) * rh * 3) return false;
                lines = InkRows(px, rw, rh, ground, ink);
                return lines.size() >= 3;
            },
            10000, 10))
            << at;
        Shot("weather_statements_" + at);
        for (size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(lines[0].length, lines[i].length)
                << at << " line " << i + 1 << " of " << lines.size()
                << " shown, the first from row " << lines[0].first;
        delete c;
    });
}

// Every console's stops of the focus, built as Display builds them, at
// every screen size: each stop's mark is seen at a glance and touches no
// letter. Seen: a line at least 2 pixels thick (a 2x2 square of changed
// pixels at each of its points) along at least the stop's inner height,
// each of its pixels at 3:1 contrast or more against what it covers (the
// floor for marks that are not text). Clear: no pixel that focus changes
// lies on or beside a pixel of the label's ink as the stop shows
// unfocused. The table names each console's stops, so a console whose
// button or tab the keyboard cannot reach fails.
TEST_F(VideoConsoleTest, EveryConsolesFocusMarksAreSeenAndClearOfTheirLabels) {
    ScreenReader screen(ProgramDisplay().x().display());
    ASSERT_TRUE(screen.ok());
    const std::vector<std::string> tabs = {"LCC Monitor", "TORQ 1", "TORQ 2", "TORQ 3"};
    struct Case {
        const char* what;
        std::function<ConsoleWindow*()> build;
        std::vector<std::string> stops;  // their labels, in Tab's order
    };
    const Case cases[] = {
        {"TORQ 1", FromFactory(kTorq1Row), {}},
        {"TORQ 2", FromFactory(kTorq2Row), {}},
        {"TORQ 3", FromFactory(kTorq3Row), {}},
        {"ECLSS", FromFactory(kEclssRow), {}},
        {"EXTERNAL TANK", FromFactory(kExternalTankRow), {"GOX RETR OFF", "GOX RELF OFF"}},
        {"EXTERNAL TANK, both ON",
         [this] {
             VideoConsole* t = Tank();
             t->ToggleButton1();
             t->ToggleGoxRelief();
             return t;
         },
         {"GOX RETR ON", "GOX RELF ON"}},
        {"EXTERNAL TANK, labels that take a line of their own",
         [] {
             ScreenScale* scale = ScreenScale::Instance();
             auto* c = new VideoConsole(
                 scale->X(345), scale->Y(185), scale->X(835), scale->Y(670), kEngineLayout, 5, 1,
                 "Data/ExternalTank/ET_DRAINING_1040x749_composite.avi", "Model Output",
                 "GOX VENT RETRACT OFF", "GOX PRESS RELIEF OFF", 4, "EXTERNAL TANK Subsystem");
             c->SetSubsystem(4);
             return c;
         },
         {"GOX VENT RETRACT OFF", "GOX PRESS RELIEF OFF"}},
        {"WEATHER", FromFactory(kWeatherRow), {"LAUNCH HOLD"}},
        {"BioSys", FromFactory(kBioSysRow), {"LAUNCH HOLD"}},
        {"BioSys, hold on",
         [&] {
             auto* c = static_cast<SchematicConsole*>(FromFactory(kBioSysRow)());
             c->ToggleBioHold();
             return c;
         },
         {"LAUNCH HOLD"}},
        {"INTEGRATION", FromFactory(kMasterLccRow), tabs},
    };
    for (const Case& k : cases) {
        AtEveryScreenSize([&](const std::string& at) {
            recorder.boxes.clear();
            ConsoleWindow* c = k.build();
            if (!c->shown()) c->show();
            const std::vector<FocusStop> stops = FocusStops(*c);
            std::vector<std::string> labels;
            for (const FocusStop& s : stops)
                labels.push_back(s.tab < 0
                                     ? s.widget->label()
                                     : static_cast<FocusTabs*>(s.widget)->child(s.tab)->label());
            EXPECT_EQ(labels, k.stops) << k.what << " " << at;
            for (size_t n = 0; n < stops.size() && n < k.stops.size(); ++n) {
                const FocusStop& stop = stops[n];
                const std::string what = std::string(k.what) + " " + at + " " + labels[n];
                auto* tabSet = stop.tab < 0 ? nullptr : static_cast<FocusTabs*>(stop.widget);
                Fl_Widget* tab = tabSet ? tabSet->child(stop.tab) : nullptr;
                // The stop's rectangle, its frame, its label's ink and ground.
                int sx = stop.widget->x(), sy = stop.widget->y(), sw = stop.widget->w(),
                    sh = stop.widget->h();
                if (tabSet) { ASSERT_TRUE(tabSet->TabBox(stop.tab, sx, sy, sw, sh)) << what; }
                const Fl_Boxtype box = stop.widget->box();
                const int dx = Fl::box_dx(box), dy = Fl::box_dy(box);
                const int right = sw - (tabSet ? dx : Fl::box_dw(box) - dx);
                const int bottom = tabSet ? sh : sh - (Fl::box_dh(box) - dy);
                auto focusIt = [&] {
                    if (tabSet)
                        tabSet->FocusTab(stop.tab);
                    else
                        stop.widget->take_focus();
                };
                auto focused = [&] {
                    return Fl::focus() == stop.widget &&
                           (!tabSet || tabSet->FocusedTab() == stop.tab);
                };
                auto drawn = [&](bool on, std::vector<unsigned char>& px,
                                 const std::vector<unsigned char>& other) {
                    return WaitFor(
                        [&] {
                            Fl::wait(0.05);
                            if (on && !focused()) focusIt();
                            if (!on && Fl::focus() != c) Fl::focus(c);
                            if (on != focused() || stop.widget->damage() || c->damage())
                                return false;
                            px = screen.Region(c->x_root() + sx, c->y_root() + sy, sw, sh);
                            return px.size() == size_t(sw) * sh * 3 && px != other;
                        },
                        10000, 10);
                };
                std::vector<unsigned char> plain, marked;
                ASSERT_TRUE(drawn(false, plain, {})) << what;
                ASSERT_TRUE(drawn(true, marked, plain)) << what << " shows no focus mark";
                Shot("focus_" + at + "_" + std::to_string(&k - cases) + "_" + std::to_string(n));
                const bool shownTab = tab && tab->visible();
                const Rgb ink = RgbOf(tab ? (shownTab ? tabSet->labelcolor() : tab->labelcolor())
                                          : stop.widget->labelcolor());
                const Rgb ground =
                    RgbOf(tab ? (shownTab ? tabSet->selection_color() : tab->selection_color())
                              : stop.widget->color());
                auto px = [&](const std::vector<unsigned char>& img, int x, int y) {
                    return &img[(size_t(y) * sw + x) * 3];
                };
                auto inside = [&](int x, int y) {
                    return x >= dx && x < right && y >= dy && y < bottom;
                };
                // The label lies inside the frame: ink is what is nearer its
                // colour than the ground's there.
                auto inkNear = [&](int x, int y) {
                    for (int ny = y - 1; ny <= y + 1; ++ny)
                        for (int nx = x - 1; nx <= x + 1; ++nx)
                            if (inside(nx, ny) && NearerTo(px(plain, nx, ny), ink, ground))
                                return true;
                    return false;
                };
                auto strong = [&](int x, int y) {
                    if (x >= sw || y >= sh) return false;
                    const unsigned char *a = px(plain, x, y), *b = px(marked, x, y);
                    return !std::equal(a, a + 3, b) &&
                           ContrastRatio(Luminance(a), Luminance(b)) >= 3.0;
                };
                int touching = 0, solid = 0;
                for (int y = 0; y < sh; ++y)
                    for (int x = 0; x < sw; ++x) {
                        if (std::equal(px(plain, x, y), px(plain, x, y) + 3, px(marked, x, y)))
                            continue;
                        touching += inkNear(x, y);
                        solid += strong(x, y) && strong(x + 1, y) && strong(x, y + 1) &&
                                 strong(x + 1, y + 1);
                    }
                EXPECT_EQ(touching, 0)
                    << what << " in " << sw << "x" << sh << ": its focus mark touches its letters";
                EXPECT_GE(solid, bottom - dy) << what << " in " << sw << "x" << sh
                                              << ": its focus mark is not seen at a glance";
            }
            delete c;
        });
    }
}

struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
    bool Overlaps(const Rect& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};
std::ostream& operator<<(std::ostream& os, const Rect& r) {
    return os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}
Rect RectOf(const Fl_Widget& w) { return {w.x(), w.y(), w.w(), w.h()}; }

// What the panel shows a trainee besides its traces: every read-out, every
// widget with a text or a picture (a label drawn above its box included),
// with a name to tell it by. Frames and unlabelled groups show nothing.
void Shown(Fl_Group& g, std::vector<std::pair<std::string, Rect>>& out) {
    for (int i = 0; i < g.children(); ++i) {
        Fl_Widget& w = *g.child(i);
        if (dynamic_cast<const EcgTraceWindow*>(&w)) continue;
        Rect r = RectOf(w);
        std::string name;
        if (dynamic_cast<const Fl_Output*>(&w)) {
            name = "read-out";
        } else if (w.label() && *w.label()) {
            name = std::string("\"") + w.label() + "\"";
            if ((w.align() & FL_ALIGN_TOP) && !(w.align() & FL_ALIGN_INSIDE)) {
                int lw = 0, lh = 0;
                w.measure_label(lw, lh);
                r = {r.x, r.y - lh, r.w, r.h + lh};
            }
        } else if (w.image()) {
            name = "picture";
        }
        if (!name.empty()) out.push_back({name, r});
        if (Fl_Group* child = w.as_group()) Shown(*child, out);
    }
}

// The heart traces lie inside the panel over none of its read-outs, texts
// or pictures at every screen size, and at 1280x1024 keep their design
// pixels.
TEST_F(VideoConsoleTest, HeartTracesCoverNothingOfTheBioPanelAtEveryScreenSize) {
    ScreenScale::SetSizeSource(FakeScreen);
    for (auto [w, h] : {std::pair{1280, 1024}, std::pair{1024, 768}, std::pair{800, 600}}) {
        g_screenW = w;
        g_screenH = h;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        SchematicConsole* bio = BioSys();
        CrewBioPanel& panel = *bio->BioPanel();
        std::vector<std::pair<std::string, Rect>> shown;
        Shown(panel, shown);
        // The walk reaches into the groups: the twelve read-outs and both
        // captions are there.
        auto has = [&](const std::string& name) {
            return std::count_if(shown.begin(), shown.end(),
                                 [&](const auto& s) { return s.first == name; });
        };
        ASSERT_EQ(has("read-out"), 12);
        ASSERT_EQ(has("\"Astronaut 1 OBS Data\""), 1);
        ASSERT_EQ(has("\"Astronaut 2 OBS Data\""), 1);
        for (int crew = 0; crew < 2; ++crew) {
            const Rect trace = RectOf(*panel.Trace(crew));
            SCOPED_TRACE(::testing::Message() << "trace " << crew + 1 << " at " << trace);
            if (w == 1280) {
                EXPECT_EQ(trace, (Rect{163, 5 + 200 * crew, kEcgTraceW, kEcgTraceH}));
            }
            EXPECT_GE(trace.x, 0);
            EXPECT_GE(trace.y, 0);
            EXPECT_LE(trace.x + trace.w, panel.w());
            EXPECT_LE(trace.y + trace.h, panel.h());
            for (const auto& [name, r] : shown) EXPECT_FALSE(trace.Overlaps(r)) << name << " " << r;
        }
        delete bio;
    }
    ScreenScale::SetSizeSource(nullptr);
}

}  // namespace

}  // namespace orven::testing
