// The console window base in this process, under an X server of its own:
// its widgets per layout mode and screen size, the names list, Model Name
// Info, the SET commands, the analog value form, every accessibility code,
// and the GUI hand-off of the worker threads.
#include "AnalogValueForm.h"
#include "ChildProcess.h"
#include "ConsoleRecorder.h"
#include "ConsoleWindow.h"
#include "InfoWindow.h"
#include "MessageBox.h"
#include "ModelCommands.h"
#include "SampleDataBase.h"
#include "ScreenPixels.h"
#include "ScreenScale.h"
#include "XServer.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Float_Input.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Return_Button.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

// The font library keeps its caches until the end; no leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    // The leak checker looks this function up by its C name. Each entry drops the leaks whose call
    // stack passes through the named library, so leaks elsewhere are still reported.
    return "leak:libfontconfig\nleak:libX11\nleak:libXft\n";
}

namespace orven::testing {

namespace {

// Owned by the Display environment below: set before the first test and deleted after the last.
// Tests that read pixels connect to the server by its display name.
XServer* g_x = nullptr;

// Runs once around all tests of the program: it starts the X server, connects the toolkit to it
// and loads the sample data base that the tests share.
class Display : public ::testing::Environment {
  public:
    void SetUp() override {
        g_x = new XServer(1280, 1024);
        ASSERT_TRUE(g_x->ok());
        // The toolkit takes the display's name from the environment when it opens the connection,
        // so the variable has to be set before fl_open_display.
        setenv("DISPLAY", g_x->display().c_str(), 1);
        fl_open_display();
        // The first call of Fl::lock, made in the main thread, turns on the toolkit's thread
        // support, which waking the GUI from worker threads depends on.
        Fl::lock();
        ModelVariablesDataBase* sample = ModelVariablesDataBase::Instance();
        // The data base file is read from the working directory. Both steps are fatal on failure,
        // since the tests below count on the sample's records and indexes.
        ASSERT_EQ(chdir(ORVEN_SAMPLE_DIR), 0);
        sample->Clear();
        ASSERT_TRUE(sample->ReadDataBaseFile());
        // Leaves the sample directory again, so that no later relative path resolves inside it.
        ASSERT_EQ(chdir("/"), 0);
    }
    void TearDown() override {
        delete g_x;
        g_x = nullptr;
    }
};
// Registered while the program's globals are initialised, before the tests run. The test framework
// takes ownership of the object, so nothing here deletes it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new Display);

// The screen size told to ScreenScale. The X server itself stays at 1280 x 1024, so a small screen
// is simulated by the scale alone.
int g_width = 1280, g_height = 1024;
void Screen(int& w, int& h) {
    w = g_width;
    h = g_height;
}
// Call it before building a window: a console computes its scaled place and size while it is
// constructed, and TestConsole passes them to its base right there.
void UseScreen(int w, int h) {
    g_width = w;
    g_height = h;
    ScreenScale::SetSizeSource(Screen);
}

// A console of any kind that counts its pane redraws.
class TestConsole : public ConsoleWindow {
  public:
    // Place and size are given in the pixels of the 1280 x 1024 design and scaled per axis: 835
    // wide becomes 668 on a 1024-wide screen. Because the body ends with StartAsNew, building a
    // second console resets the settings of every slot, those of a console already open included.
    TestConsole(int layout, ConsoleKind kind = kSchematicConsoleKind, int subsystem = 1)
        : ConsoleWindow(ScaleBy(ScreenScale::Instance()->ScaleX(), 270),
                        ScaleBy(ScreenScale::Instance()->ScaleY(), 110),
                        ScaleBy(ScreenScale::Instance()->ScaleX(), 835),
                        ScaleBy(ScreenScale::Instance()->ScaleY(), 670), layout, "Model Output",
                        "TEST"),
          kind_(kind) {
        // Comes before the menu and StartAsNew, because SettingsSlot answers with the subsystem
        // for every kind but the master.
        SetSubsystem(subsystem);
        // The base leaves the window open for new children, so the bar becomes one of them and is
        // deleted with the window. The call of end further down closes the group, so that widgets
        // made later do not land in this console.
        auto* bar = new Fl_Menu_Bar(0, 0, 100, 25);
        std::vector<MenuRow> rows;
        AddTraceMenuRows(rows, this);
        rows.push_back({0, "&Accessibility"});
        rows.push_back({1, "Data Indexes"});
        rows.push_back(
            {2, "List", FL_MENU_TOGGLE, AccessibilityMenu_cb, MenuData(kDataIndexesListCode)});
        // Built checked, because blinking is on by default (blinkData is 1); the mark and the
        // setting have to start out alike.
        rows.push_back({1, "Blink Data", FL_MENU_TOGGLE | FL_MENU_VALUE, AccessibilityMenu_cb,
                        MenuData(kBlinkDataCode)});
        AddSpeechMenuRows(rows, this, 1);
        // The bar copies the item array, so the temporary MenuItems may end with this statement.
        // What the items point to is not copied by the toolkit.
        bar->copy(MenuItems(rows).Items());
        end();
        // Has to follow the copy, when the bar holds its final items, and to precede StartAsNew,
        // which brings the marks back to those of the menu as built.
        KeepMenuAsBuilt(bar);
        StartAsNew();
    }
    ConsoleKind Kind() const override { return kind_; }
    // The master uses slot 10 whatever subsystem number it was given, so a master built with
    // subsystem 0 or 1 still reads and writes slot 10.
    int SettingsSlot() const override { return kind_ == kMasterConsoleKind ? 10 : GetSubsystem(); }
    // Counts instead of drawing, so a test can tell whether a menu choice asked for the schematic
    // pane to be redrawn.
    void RedrawPane() override { ++redraws; }
    int redraws = 0;

  private:
    ConsoleKind kind_;
};

// The data base is one object for the whole program, so each test begins by resetting its
// settings. The recorder is new for each test and outlives the consoles, which are locals of the
// test bodies.
class ConsoleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseScreen(1280, 1024);
        db = ModelVariablesDataBase::Instance();
        db->ResetSettings();
        // A fixed starting value. Tests that check arming set it to 0 first, so that a 1
        // afterwards can come only from the choice they make.
        db->alert.armed = 1;
    }
    // Drops the test's size source, so a size left by one test does not reach code that runs
    // between tests.
    void TearDown() override { ScreenScale::SetSizeSource(nullptr); }
    ModelVariablesDataBase* db = nullptr;
    ConsoleRecorder recorder;
};

// Comparison and printing exist for the EXPECT macros: a mismatch prints both rectangles instead
// of raw bytes. Positions are relative to the window that holds the widget.
struct Rect {
    int x, y, w, h;
    bool operator==(const Rect&) const = default;
};
Rect Of(const Fl_Widget* w) { return {w->x(), w->y(), w->w(), w->h()}; }
std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}

TEST_F(ConsoleTest, WidgetsOfEachLayoutMode) {
    struct Case {
        int layout;
        bool list, clocks;
    } cases[] = {{kBioSysLayout, true, true},
                 {kWeatherLayout, false, true},
                 {kEngineLayout, true, true},
                 {kMasterLayout, false, false}};
    // Weather has the clocks but no names list, and the master has neither. The accessors answer
    // null for a widget that its layout lacks, so callers have to test for it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        TestConsole console(c.layout);
        EXPECT_EQ(console.ModelList() != nullptr, c.list);
        EXPECT_EQ(console.ElapsedOutput() != nullptr, c.clocks);
        EXPECT_EQ(console.CountdownOutput() != nullptr, c.clocks);
        EXPECT_EQ(console.TitleBox() != nullptr, c.clocks);
        // The toolkit's own separator is the tab too, which Weather keeps.
        EXPECT_EQ(console.TraceBrowser()->column_char(), '\t');
        // The list stands inside its frame, as high as its whole rows; the
        // frame carries the label.
        const Rect list = Of(console.TraceBrowser());
        // The frame is {15, 500, 805, 160} with a border of 2 pixels: x is 15 + 2, y is 500 + 2
        // and the width is 805 - 4. The height may fall short of 160 - 4 = 156, since a part of a
        // row is left off.
        EXPECT_EQ(list.x, 17);
        EXPECT_EQ(list.y, 502);
        EXPECT_EQ(list.w, 801);
        EXPECT_LE(list.h, 156);
        const Fl_Widget* framed = nullptr;
        // The frame is found by its exact rectangle among the window's children, and the list
        // inside it cannot match, being smaller.
        for (int i = 0; i < console.children(); ++i)
            if (Of(console.child(i)) == Rect{15, 500, 805, 160}) framed = console.child(i);
        ASSERT_TRUE(framed);
        EXPECT_STREQ(framed->label(), "Model Output");
        EXPECT_STREQ(console.label(), "TEST");
        EXPECT_EQ(console.type(), FL_DOUBLE_WINDOW);
    }
}

// Widths scale by the screen's width and heights by its height, each cut to a whole pixel. At 1024
// x 768 the factors are 0.8 and 0.75, so the names list is 225 * 0.8 = 180 wide and 275 * 0.75 =
// 206.25, cut to 206, high. At 800 x 600 the width 225 gives 140.6, cut to 140.
TEST_F(ConsoleTest, ScaledLayoutOnTheSmallScreens) {
    struct Case {
        int w, h;
        Rect list, elapsed, trace;
        int listLabel;
    } cases[] = {
        {1280, 1024, {15, 200, 225, 275}, {65, 77, 115, 25}, {15, 500, 805, 160}, 14},
        {1024, 768, {12, 150, 180, 206}, {52, 57, 92, 18}, {12, 375, 644, 120}, 11},
        {800, 600, {9, 117, 140, 161}, {40, 45, 71, 14}, {9, 292, 503, 93}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        UseScreen(c.w, c.h);
        TestConsole console(kEngineLayout);
        EXPECT_EQ(Of(console.ModelList()), c.list);
        EXPECT_EQ(console.ModelList()->labelsize(), c.listLabel);
        EXPECT_EQ(Of(console.ElapsedOutput()), c.elapsed);
        // The trace's list inside its 2-pixel frame, whole rows high.
        const Rect list = Of(console.TraceBrowser());
        // The border stays 2 pixels at every screen size; it is not scaled with the rest.
        EXPECT_EQ(list.x, c.trace.x + 2);
        EXPECT_EQ(list.y, c.trace.y + 2);
        EXPECT_EQ(list.w, c.trace.w - 4);
        EXPECT_LE(list.h, c.trace.h - 4);
    }
}

// The trace as it shows at each screen size: its text scales with the
// window, so the list shows as many rows as at 1280x1024 less one at most
// (a row's height is a whole number of pixels); and however far the trace
// has scrolled, the list's top row shows whole: its first ink is as tall as
// a row's, never the foot of a row cut across (a header's underline alone).
TEST_F(ConsoleTest, TraceRowsScaleWithTheWindowAndShowWholeAsTheTraceScrolls) {
    // Any ink: a third of the way from the ground to the text's white (the
    // round digits' anti-aliased tops and feet are faint at the small sizes).
    const Rgb ground{42, 66, 90}, faint{113, 129, 145};
    ScreenReader screen(g_x->display());
    ASSERT_TRUE(screen.ok());
    struct Size {
        int w, h;
    };
    // Filled by the first pass, so 1280 x 1024 has to stay first in the loop: the smaller sizes
    // are measured against it.
    int rowsAtDesign = 0;
    for (const Size s : {Size{1280, 1024}, Size{1024, 768}, Size{800, 600}}) {
        const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
        SCOPED_TRACE(size);
        UseScreen(s.w, s.h);
        TestConsole console(kEngineLayout);
        console.show();
        // The list inside the trace's design frame (2 pixels), left of its
        // scroll bar.
        ScreenScale& scale = *ScreenScale::Instance();
        const int frame = 2, x = scale.X(15) + frame, y = scale.Y(500) + frame;
        // The scroll bar is left out, because its marks would count as ink. Its width comes from
        // the toolkit and does not follow the screen scale.
        const int w = scale.X(805) - 2 * frame - Fl::scrollbar_size(), h = scale.Y(160) - 2 * frame;
        console.SetSelection(6, db->records[6].name);
        console.TraceSelection();
        int most = 0;
        // Half a second of model time per tick: tick 3 gives 000:00:01.500. Forty ticks carry the
        // trace well past the rows that fit, so the list is checked both while it fills and while
        // it scrolls. The test calls TraceTick itself, so no clock thread is needed.
        for (int tick = 0; tick < 40; ++tick) {
            char clock[32];
            std::snprintf(clock, sizeof clock, "000:00:%02d.%03d", tick / 2, tick % 2 * 500);
            console.TraceTick(clock);
            std::vector<unsigned char> pixels;
            // Drawing takes several turns: wait handles the events, flush draws what is damaged,
            // and XSync holds until the server has done it. The pixels are accepted once no damage
            // is left and the picture is a drawn one; reading sooner could catch a half-drawn
            // list.
            ASSERT_TRUE(WaitFor(
                [&] {
                    Fl::wait(0.01);
                    Fl::flush();
                    XSync(fl_display, False);
                    pixels = screen.OwnPixels(fl_xid(&console));
                    return !console.damage() && DrawnPicture(pixels);
                },
                10000, 5));
            // Three bytes to a pixel: 835 x 670 at the design size makes 1678350. The cropping
            // below works out its offsets from this layout, so a picture of another size would be
            // read askew.
            ASSERT_EQ(pixels.size(), size_t(console.w()) * console.h() * 3);
            std::vector<unsigned char> list;
            for (int row = y; row < y + h; ++row)
                list.insert(list.end(), &pixels[(size_t(row) * console.w() + x) * 3],
                            &pixels[(size_t(row) * console.w() + x + w) * 3]);
            const std::vector<InkRun> runs = InkRows(list, w, h, ground, faint);
            // Fatal, because the front of an empty vector is read below.
            ASSERT_FALSE(runs.empty()) << "tick " << tick;
            // Most rows are lines of values: the height their run takes
            // most often is a row's. An underline is a run of its own,
            // lower than half of it.
            std::map<int, int> heights;
            for (const InkRun& r : runs) ++heights[r.length];
            // The comparison is on how often a height occurs, not on the height itself: with one
            // run of 1 pixel and eight runs of 9, the result is 9. On a tie the smaller height
            // wins, as the map is in ascending order and max_element keeps the first.
            const int letters =
                std::max_element(heights.begin(), heights.end(), [](auto a, auto b) {
                    return a.second < b.second;
                })->first;
            EXPECT_GE(runs.front().length, letters)
                << "tick " << tick << ": the list's top shows a run of ink " << runs.front().length
                << " rows tall at row " << runs.front().first << " of " << h << ", a row's "
                << letters;
            // Keeps the largest number of rows seen over all ticks. A run counts from half a row's
            // height on: with rows of 9 pixels, a run of 5 counts and an underline of 1 does not.
            most = std::max(most, static_cast<int>(std::count_if(
                                      runs.begin(), runs.end(),
                                      [&](const InkRun& r) { return 2 * r.length >= letters; })));
        }
        if (s.w == 1280) rowsAtDesign = most;
        // One row less is allowed, because text sizes and row heights are rounded to whole pixels
        // and do not shrink exactly as the frame does.
        EXPECT_GE(most, rowsAtDesign - 1)
            << most << " rows shown, " << rowsAtDesign << " at 1280x1024; text size "
            << console.TraceBrowser()->textsize();
        console.hide();
    }
}

TEST_F(ConsoleTest, ModelNamesListShowsTheChosenVariablesWithOrWithoutIndexes) {
    TestConsole console(kEngineLayout);
    console.FillModelNames();
    // Two different counts: 62 names go into the block that typed indexes are looked up in, while
    // the list shows a chosen 18 of them.
    EXPECT_EQ(console.NamesCount(), 62);
    Fl_Hold_Browser* list = console.ModelList();
    ASSERT_EQ(list->size(), 18);
    bool found = false;
    // Lines of the toolkit's browser are numbered from 1, so the loop runs up to and including its
    // size.
    for (int i = 1; i <= list->size(); ++i) found |= std::strcmp(list->text(i), "T1_OPB_PC") == 0;
    EXPECT_TRUE(found);

    // The callback works from the menu data alone, so no widget is passed. It refills the list at
    // once: the same 18 lines, now led by their three-digit index.
    AccessibilityMenu_cb(nullptr, console.MenuData(kDataIndexesListCode));
    ASSERT_EQ(list->size(), 18);
    found = false;
    for (int i = 1; i <= list->size(); ++i)
        found |= std::strcmp(list->text(i), "009 T1_OPB_PC") == 0;
    EXPECT_TRUE(found);
    // The end row follows the last name, so 62 names fill rows 0 to 61 and row 62 carries the x.
    // Showing indexes in the list leaves the block as it was.
    EXPECT_EQ(console.CommandNames().rows[62].text[0], 'x');
}

TEST_F(ConsoleTest, BioSysListStaysEmptyWhileItsBlockIsFilled) {
    TestConsole console(kBioSysLayout, kSchematicConsoleKind, 6);
    console.FillModelNames();
    // The list widget exists in this layout but gets no lines, while the block still takes all 166
    // names and its end row.
    EXPECT_EQ(console.ModelList()->size(), 0);
    EXPECT_EQ(console.NamesCount(), 166);
    EXPECT_NE(console.CommandNames().rows[0].text[0], 'x');
    EXPECT_EQ(console.CommandNames().rows[166].text[0], 'x');
}

// Types a command into a console's F1 dialog and presses Return.
void TypeCommand(ConsoleWindow& console, const char* text) {
    // The checks here are fatal for this helper alone: when one fails, the helper returns and the
    // calling test goes on to its own checks.
    Fl_Window* dialog = OpenCommandDialog(&console);
    ASSERT_NE(dialog, nullptr);
    auto* input = dynamic_cast<Fl_Input*>(dialog->child(0));
    ASSERT_NE(input, nullptr);
    input->value(text);
    // Runs the input's callback directly, with the dialog data of this console's slot. Data of
    // another slot would make the command act for another console.
    CmdDlg_cb(input, &console.CommandDialogs().data[console.SettingsSlot()]);
}

TEST_F(ConsoleTest, EachEngineConsoleLooksItsIndexesUpInItsOwnNames) {
    // Opened in this order, as a trainee opens them side by side.
    TestConsole torq1(kEngineLayout, kSchematicConsoleKind, 1);
    TestConsole torq2(kEngineLayout, kSchematicConsoleKind, 2);
    TestConsole torq3(kEngineLayout, kSchematicConsoleKind, 3);
    // All three are filled before any command is typed, so a block shared between them would hold
    // the names of TORQ 3 and the cases for the first two would fail.
    for (TestConsole* c : {&torq1, &torq2, &torq3}) c->FillModelNames();
    // This is the room of the block, not its number of names: TORQ 1 has 62 names and the rest is
    // spare.
    EXPECT_EQ(torq1.CommandNames().count, 94);

    struct Case {
        TestConsole* console;
        const char* typed;
        std::string sent;  // "" when refused with the index box
    } cases[] = {
        {&torq1, "007 a 12.5", "APPLY 12.5 TO T1_HPOT_DT;"},
        {&torq1, "063 A 12.5", ""},  // TORQ 3's only
        {&torq3, "063 A 12.5", "APPLY 12.5 TO T3_HPOT_DT;"},
        {&torq3, "007 A 12.5", ""},
        {&torq2, "035 A 1", "APPLY 1 TO T2_HPOT_DT;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The recorder gathers over the whole test, so it is emptied before each command to let
        // the checks below see that command alone.
        recorder.sent.clear();
        recorder.boxes.clear();
        TypeCommand(*c.console, c.typed);
        if (c.sent.empty()) {
            EXPECT_TRUE(recorder.sent.empty());
            ASSERT_EQ(recorder.boxes.size(), 1u);
            EXPECT_EQ(recorder.boxes[0].caption, "Invalid Model Name Index - Please Try Again");
            EXPECT_EQ(recorder.boxes[0].text, c.typed);
        } else {
            EXPECT_EQ(recorder.sent, std::vector<std::string>{c.sent});
            EXPECT_TRUE(recorder.boxes.empty());
        }
        // A refused command leaves its dialog open: cancelled for the next.
        const int slot = c.console->SettingsSlot();
        // The dialog pointer is still set after a refusal, and null once the dialog has closed.
        // Cancelling lets the next case on the same console open a fresh one.
        if (c.console->CommandDialogs().data[slot].dialog)
            CmdDlgCancel_cb(nullptr, &c.console->CommandDialogs().buttons[slot]);
    }
}

TEST_F(ConsoleTest, ModelNameInfoNamesTypeModeAndIndex) {
    TestConsole console(kEngineLayout);
    console.SetSelection(42, db->records[42].name);
    console.ShowModelNameInfo();
    InfoWindow* info = console.LastInfoWindow();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->label(), "Model Name Info");
    std::string text = info->textBox->label();
    // The whole label is compared, so the line breaks count too. The blank before the first break
    // belongs to the text.
    EXPECT_EQ(text, std::string("Model Variable Name: \n") + db->records[42].name +
                        "\n\nType: Analog\nMode: Input\n\nDVS Index: 42");
    info->hide();
}

// The note's window is as large as its text and OK button need, never
// smaller than its design, and its text keeps the consoles' size however
// long the name.
TEST_F(ConsoleTest, ModelNameInfoHoldsItsTextAndOkButton) {
    TestConsole console(kEngineLayout);
    // The cast makes both items const char*: a list in braces needs one type, and the record's
    // name would otherwise give a plain char pointer.
    for (const char* name : {static_cast<const char*>(db->records[42].name),
                             "A_MODEL_VARIABLE_NAME_LONGER_THAN_ITS_BOX"}) {
        SCOPED_TRACE(name);
        console.SetSelection(42, name);
        console.ShowModelNameInfo();
        InfoWindow* info = console.LastInfoWindow();
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->x(), 600);
        EXPECT_EQ(info->y(), 150);
        EXPECT_GE(info->w(), 230);
        EXPECT_GE(info->h(), 120);
        EXPECT_EQ(info->textBox->labelsize(), 12);
        // A width of 0 going in asks for the text's natural size without wrapping, so a text that
        // fits only when wrapped would fail the checks below.
        int tw = 0, th = 0;
        info->textBox->measure_label(tw, th);
        const Fl_Widget* text = info->textBox;
        const Fl_Widget* ok = info->okButton;
        EXPECT_LE(tw, text->w());
        EXPECT_LE(th, text->h());
        // A child's position counts from the window's own corner, so it is compared with the
        // window's width and height without adding the window's place.
        EXPECT_LE(text->x() + text->w(), info->w());
        EXPECT_LE(text->y() + text->h(), ok->y());
        EXPECT_GE(ok->x(), 0);
        EXPECT_LE(ok->x() + ok->w(), info->w());
        EXPECT_LE(ok->y() + ok->h(), info->h());
        EXPECT_STREQ(ok->label(), "OK");
        info->hide();
    }
}

// On the screen, a name longer than the note's design width shows whole:
// the window has grown past its 230 pixels to hold it, its ink reaches no
// edge.
TEST_F(ConsoleTest, ModelNameInfoShowsALongNameWholeOnTheScreen) {
    TestConsole console(kEngineLayout);
    const char* name = "A_MODEL_VARIABLE_NAME_LONGER_THAN_ITS_BOX";
    console.SetSelection(42, name);
    console.ShowModelNameInfo();
    InfoWindow* info = console.LastInfoWindow();
    ASSERT_NE(info, nullptr);
    ScreenReader screen(g_x->display());
    ASSERT_TRUE(screen.ok());
    const Rgb note{236, 233, 216}, ink{0, 0, 0};
    // The note's window as the X server has it, and the columns of its
    // second line of text (the name), right of the icon.
    constexpr int kRightOfIcon = 45;
    // Starts with width 0, which keeps the loop waiting until a window at (600, 150) is seen. The
    // note is recognised by its place, so no other window may be shown there.
    ScreenReader::Window shown{};
    std::vector<InkRun> letters;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        Fl::wait(0.05);
        for (const auto& w : screen.ShownWindows())
            if (w.x == 600 && w.y == 150) shown = w;
        if (shown.w <= kRightOfIcon) continue;
        const int w = shown.w - kRightOfIcon;
        const std::vector<unsigned char> all =
            screen.Region(shown.x + kRightOfIcon, shown.y, w, shown.h);
        const std::vector<InkRun> lines = InkRows(all, w, shown.h, note, ink);
        if (lines.size() < 2) continue;
        const std::vector<unsigned char> line =
            screen.Region(shown.x + kRightOfIcon, shown.y + lines[1].first, w, lines[1].length);
        letters = InkColumns(line, w, lines[1].length, note, ink);
        if (!letters.empty()) break;
    }
    ASSERT_FALSE(letters.empty()) << "no name on the screen";
    // The width of a text is measured in the current font, so the label's own font and size have
    // to be chosen first.
    fl_font(info->textBox->labelfont(), info->textBox->labelsize());
    const int nameW = static_cast<int>(fl_width(name));
    // The runs count from the cropped region's left edge, so the 45 pixels left out are added back
    // to get columns of the window.
    const int left = kRightOfIcon + letters.front().first;
    const int right = kRightOfIcon + letters.back().first + letters.back().length;
    EXPECT_GT(shown.w, 230);
    // Ink may begin and end slightly inside the measured width of a text, so 2 pixels are allowed.
    // A name cut by even one letter would fall short by more than that.
    EXPECT_GE(right - left, nameW - 2) << "the name is cut";
    EXPECT_GE(left, 50);
    EXPECT_LE(right, shown.w - 10);
    info->hide();
}

TEST_F(ConsoleTest, SetCommandsOfTheSelection) {
    TestConsole console(kEngineLayout);
    console.SetSelection(215, "LCC_WX_HOLD");
    EXPECT_EQ(console.SendSetOn(), commands::kReplied);
    // From here on the recorder answers that no reply came. The result is passed on to the caller,
    // and the command still counts as sent.
    recorder.sendResult = commands::kNoReply;
    EXPECT_EQ(console.SendSetOff(), commands::kNoReply);
    EXPECT_EQ(recorder.sent,
              (std::vector<std::string>{"SET LCC_WX_HOLD ON;", "SET LCC_WX_HOLD OFF;"}));
}

// Record 183 is LCC_T1_PC. The form takes its variable when it opens, so moving the selection
// afterwards must not redirect a value typed into it; the cases check that every accepted text
// still names LCC_T1_PC.
TEST_F(ConsoleTest, ValueFormSendsOneFiniteNumberToItsOwnVariable) {
    TestConsole console(kMasterLayout, kMasterConsoleKind);
    console.SetSelection(183, db->records[183].name);
    console.OpenValueForm();
    AnalogValueForm* form = console.LastValueForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->x(), 600);
    EXPECT_EQ(form->y(), 150);
    EXPECT_EQ(form->w(), 415);
    EXPECT_EQ(form->h(), 60);
    EXPECT_STREQ(form->ValueInput()->value(), "0.0");
    // The selection moves on; the form keeps its variable.
    console.SetSelection(184, db->records[184].name);

    struct Case {
        const char* value;
        const char* sent;  // null: refused, nothing sent
    } cases[] = {
        {"12.5", "APPLY 12.5 TO LCC_T1_PC;"},
        {"-5", "APPLY -5 TO LCC_T1_PC;"},
        {"1e5e5", nullptr},
        {"--", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        recorder.sent.clear();
        recorder.boxes.clear();
        form->ValueInput()->value(c.value);
        // SendValue reads the input as it stands. A refused value yields a box and kRefused and
        // never reaches the sender; an accepted one goes out exactly as typed, without
        // reformatting.
        int r = form->SendValue();
        if (c.sent) {
            EXPECT_EQ(r, commands::kReplied);
            EXPECT_EQ(recorder.sent, std::vector<std::string>{c.sent});
            EXPECT_TRUE(recorder.boxes.empty());
        } else {
            EXPECT_EQ(r, commands::kRefused);
            EXPECT_TRUE(recorder.sent.empty());
            ASSERT_EQ(recorder.boxes.size(), 1u);
            EXPECT_EQ(recorder.boxes[0].caption, "Invalid Command - Please Try Again");
        }
    }

    // Through the data base's own sender a 25-digit value makes a text over
    // 31 characters: the too-long box, nothing posted.
    commands::SetSender(nullptr);
    // The recorder still catches the boxes, though no longer the commands. The 25 digits are one
    // finite number and so pass the number rule, but APPLY, the value and the name together make
    // 45 characters. The caption is the same for both refusals, so the text has to tell them
    // apart.
    recorder.boxes.clear();
    form->ValueInput()->value("1234567890123456789012345");
    EXPECT_EQ(form->SendValue(), commands::kRefused);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    EXPECT_EQ(recorder.boxes[0].caption, "Invalid Command - Please Try Again");
    EXPECT_NE(recorder.boxes[0].text.find("too long"), std::string::npos);
}

TEST_F(ConsoleTest, ValueFormOnTheSmallScreen) {
    UseScreen(800, 600);
    TestConsole console(kMasterLayout, kMasterConsoleKind);
    console.SetSelection(183, db->records[183].name);
    console.OpenValueForm();
    // The form scales like the consoles: 415 * 0.625 = 259.4 and 60 * 600 / 1024 = 35.2, both cut.
    // Its y stays 150, unscaled.
    EXPECT_EQ(console.LastValueForm()->w(), 259);
    EXPECT_EQ(console.LastValueForm()->h(), 35);
    // Its place (600, 150) would leave 59 pixels off the screen: it keeps
    // to the screen's right edge, as far inside as the toolkit keeps it.
    EXPECT_EQ(console.LastValueForm()->x(), 800 - kToolkitEdge - 259);
    EXPECT_EQ(console.LastValueForm()->y(), 150);
}

// Every accessibility code on every kind of console, from the defaults.
TEST_F(ConsoleTest, EveryAccessibilityCode) {
    // The four on-off settings flip from their defaults, so speech and the two index settings go
    // to 1, and command line and blink go to 0. The alert codes store their period instead. An
    // unknown code changes no setting listed here, yet still asks an engine console to redraw. The
    // master and subsystem 6 are never asked.
    struct Case {
        int code;
        ConsoleKind kind;
        int subsystem;  // the console's subsystem number
        std::atomic<int> (AccessibilitySettings::*setting)[kSettingSlots];  // or null
        int value;  // its value afterwards at the console's slot
        int redraws;
    } cases[] = {
        {kCommandLineCode, kSchematicConsoleKind, 1, &AccessibilitySettings::commandLine, 0, 1},
        {kBlinkDataCode, kVideoConsoleKind, 4, &AccessibilitySettings::blinkData, 0, 1},
        {kSpeechCode, kSchematicConsoleKind, 7, &AccessibilitySettings::speech, 1, 1},
        {kDataIndexesListCode, kSchematicConsoleKind, 2, &AccessibilitySettings::dataIndexesList, 1,
         1},
        {kDataIndexesSchematicCode, kSchematicConsoleKind, 3,
         &AccessibilitySettings::dataIndexesSchematic, 1, 1},
        {kAlert10Code, kSchematicConsoleKind, 1, &AccessibilitySettings::alertPeriod, 10, 1},
        {kAlert30Code, kSchematicConsoleKind, 1, &AccessibilitySettings::alertPeriod, 30, 1},
        {kAlert60Code, kVideoConsoleKind, 4, &AccessibilitySettings::alertPeriod, 60, 1},
        {kAlert300Code, kMasterConsoleKind, 0, &AccessibilitySettings::alertPeriod, 300, 0},
        {kSpeechCode, kMasterConsoleKind, 0, &AccessibilitySettings::speech, 1, 0},
        {kCommandLineCode, kMasterConsoleKind, 0, &AccessibilitySettings::commandLine, 0, 0},
        {kBlinkDataCode, kSchematicConsoleKind, 6, &AccessibilitySettings::blinkData, 0, 0},
        {99, kSchematicConsoleKind, 1, nullptr, 0, 1},
        {99, kSchematicConsoleKind, 6, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " kind " + std::to_string(c.kind) + " subsystem " +
                     std::to_string(c.subsystem));
        db->ResetSettings();
        // Set after the reset and before the choice, so the check for the speech code sees the
        // callback's own effect.
        db->alert.armed = 0;
        TestConsole console(kEngineLayout, c.kind, c.subsystem);
        // Built by hand rather than taken from the console's menu, so that code 99, which stands
        // in no menu row, can be passed as well. It has to live only as long as the call below.
        ConsoleMenuData data{c.kind, c.code, &console};
        AccessibilityMenu_cb(nullptr, &data);
        int slot = c.kind == kMasterConsoleKind ? 10 : c.subsystem;
        EXPECT_EQ(console.redraws, c.redraws);
        // Every other slot keeps its defaults.
        for (int s = 0; s < kSettingSlots; ++s) {
            if (s == slot) continue;
            EXPECT_EQ(db->settings.speech[s].load(), 0) << s;
            EXPECT_EQ(db->settings.alertPeriod[s].load(), 10) << s;
            EXPECT_EQ(db->settings.commandLine[s].load(), 1) << s;
        }
        if (c.code == kSpeechCode) { EXPECT_EQ(db->alert.armed.load(), 1); }
        // The member pointer picks the array first and the slot indexes it afterwards; the
        // parentheses are needed because indexing binds tighter.
        if (c.setting) { EXPECT_EQ((db->settings.*c.setting)[slot].load(), c.value); }
    }
}

TEST_F(ConsoleTest, SpeechOnActivatesTheAlertFrequencyOfItsOwnConsole) {
    TestConsole first(kEngineLayout, kSchematicConsoleKind, 1);
    TestConsole last(kEngineLayout, kSchematicConsoleKind, 2);
    ASSERT_NE(first.AlertFrequencyItem(), nullptr);
    EXPECT_FALSE(first.AlertFrequencyItem()->active());
    EXPECT_FALSE(last.AlertFrequencyItem()->active());
    db->alert.armed = 0;
    // Chosen on the console opened first, so a menu item remembered for the newest console alone
    // would activate the wrong one.
    AccessibilityMenu_cb(nullptr, first.MenuData(kSpeechCode));
    EXPECT_TRUE(first.AlertFrequencyItem()->active());
    EXPECT_FALSE(last.AlertFrequencyItem()->active());
    EXPECT_EQ(db->alert.armed.load(), 1);
    // The same code a second time switches speech off again, and the item greys with it.
    AccessibilityMenu_cb(nullptr, first.MenuData(kSpeechCode));
    EXPECT_FALSE(first.AlertFrequencyItem()->active());
    EXPECT_EQ(db->settings.speech[1].load(), 0);
}

// A closed console shown again is what a new console is, whatever the
// trainee chose on it before.
TEST_F(ConsoleTest, StartingAsNewGivesBackANewConsolesSettingsMenuMarksAndTrace) {
    TestConsole console(kEngineLayout, kSchematicConsoleKind, 1);
    TestConsole later(kEngineLayout, kSchematicConsoleKind, 2);
    ASSERT_NE(console.AlertFrequencyItem(), nullptr);
    // The flags of each menu item, check marks and greying included, as they are before anything
    // is chosen.
    std::vector<int> built;
    for (int i = 0; i < console.MenuBar()->size(); ++i) built.push_back(console.MenuBar()->mode(i));
    for (int code : {kSpeechCode, kAlert60Code, kDataIndexesListCode, kDataIndexesSchematicCode,
                     kBlinkDataCode, kCommandLineCode})
        AccessibilityMenu_cb(nullptr, console.MenuData(code));
    // The marks the menu itself sets when the items are chosen.
    FindMenuItem(console.MenuBar(), "&Accessibility/Speech/On")->set();
    FindMenuItem(console.MenuBar(), "&Accessibility/Speech/Alert Frequency/1 Minute")->setonly();
    ASSERT_TRUE(console.AlertFrequencyItem()->active());
    // Slot 7 belongs to neither console here: starting as new has to reset all slots, not just its
    // own.
    db->settings.alertPeriod[7] = 300;
    console.ToggleTrace();
    console.SetSelection(7, "T1_HPOT_DT");

    console.StartAsNew();
    for (int i = 0; i < console.MenuBar()->size(); ++i)
        EXPECT_EQ(console.MenuBar()->mode(i), built[i]) << console.MenuBar()->menu()[i].label();
    for (int s = 0; s < kSettingSlots; ++s) {
        EXPECT_EQ(db->settings.blinkData[s].load(), 1) << s;
        EXPECT_EQ(db->settings.commandLine[s].load(), 1) << s;
        EXPECT_EQ(db->settings.dataIndexesList[s].load(), 0) << s;
        EXPECT_EQ(db->settings.dataIndexesSchematic[s].load(), 0) << s;
        EXPECT_EQ(db->settings.speech[s].load(), 0) << s;
        EXPECT_EQ(db->settings.alertPeriod[s].load(), 10) << s;
    }
    EXPECT_FALSE(console.AlertFrequencyItem()->active());
    EXPECT_TRUE(console.TraceEnabled());
    EXPECT_EQ(console.SelectionIndex(), 0);
    EXPECT_EQ(console.SelectionName(), nullptr);
}

// Opening a console resets every subsystem's settings: a console open
// before then shows them as they are, and its next pick acts from there.
TEST_F(ConsoleTest, AnOpenConsoleShowsTheSettingsAnotherConsolesOpeningLeaves) {
    TestConsole open(kEngineLayout, kSchematicConsoleKind, 1);
    open.FillModelNames();
    ASSERT_GT(open.ModelList()->size(), 0);
    // Copied into a string, because the pointer the browser hands out does not outlast the
    // refilling of the list.
    const std::string plain = open.ModelList()->text(1);
    Fl_Menu_Bar* bar = open.MenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(open.AlertFrequencyItem(), nullptr);
    // Greyed and unchecked, as Weather and BioSys build it: it keeps that look.
    Fl_Menu_Item* blink = FindMenuItem(bar, "&Accessibility/Blink Data");
    ASSERT_NE(blink, nullptr);
    // Makes the item's look differ from its setting, which is 1. A refresh that simply copied
    // settings into marks would check it again and fail the comparison below.
    blink->clear();
    blink->deactivate();
    std::vector<int> fresh;
    for (int i = 0; i < bar->size(); ++i) fresh.push_back(bar->mode(i));
    // Picked as the trainee picks them: the menu sets its own marks.
    auto pick = [bar](const char* path) {
        const Fl_Menu_Item* item = FindMenuItem(bar, path);
        ASSERT_NE(item, nullptr) << path;
        bar->picked(item);
    };
    const char* const speech = "&Accessibility/Speech/On";
    // A fatal check inside the lambda leaves the lambda alone; this wrapper makes the test stop
    // there too. Speech goes first because the alert frequency is greyed until it is on.
    ASSERT_NO_FATAL_FAILURE(pick(speech));
    ASSERT_NO_FATAL_FAILURE(pick("&Accessibility/Speech/Alert Frequency/5 Minutes"));
    ASSERT_NO_FATAL_FAILURE(pick("&Accessibility/Data Indexes/List"));
    ASSERT_TRUE(open.AlertFrequencyItem()->active());
    ASSERT_NE(open.ModelList()->text(1), plain);

    // Nothing is called on the first console: constructing this one has to bring its marks, its
    // greyed item and its list up to date.
    TestConsole opened(kEngineLayout, kSchematicConsoleKind, 7);
    for (int i = 0; i < bar->size(); ++i)
        EXPECT_EQ(bar->mode(i), fresh[i]) << bar->menu()[i].label();
    EXPECT_EQ(open.ModelList()->text(1), plain);
    // Shows that mark and setting were reset together. A mark left on would be cleared by this
    // pick while the setting went from 0 to 1, and the two would then stay opposite.
    ASSERT_NO_FATAL_FAILURE(pick(speech));
    EXPECT_EQ(db->settings.speech[1].load(), 1);
    EXPECT_TRUE(FindMenuItem(bar, speech)->value());
    EXPECT_TRUE(open.AlertFrequencyItem()->active());
}

TEST_F(ConsoleTest, DescriptionWindows) {
    struct Case {
        int slot;
        const char* title;
        int w, h;
        const char* opening;
    } cases[] = {
        {1, "Skyrane Main Engine", 350, 400,
         "This is a description of the Skyrane Main Engine, known as the TORQ.  "},
        {4, "Skyrane External Tank", 350, 400,
         "This is a description of the Skyrane External Tank.  "},
        {5, "Weather", 370, 600, "This is a description of the ORVEN Weather Display.  "},
        {6, "Skyrane BioSys", 350, 400,
         "This is a description of the Skyrane's Operational Bio med Bioinstrumentation System, "
         "also known as the OBS.  "},
        {7, "Skyrane Environmental Control and Life Support System", 350, 500,
         "This is a description of the Skyrane Orbiter's Environmental Control and Life Support "
         "System, known as ECLSS.  "},
        {10, "Skyrane Integration", 350, 180,
         "This is a description of the ORVEN Master Console.  The ORVEN Master Console displays a "
         "Good or Fail summary status of all major launch systems.  This includes important "
         "measurements on each of the three main engines.  It also includes fuel, oxidizer and "
         "gaseous oxygen measurements for the External Tank.  A Hold status is displayed for the "
         "Weather and Bio Med subsystems and a status is displayed for the Orbiter's cabin "
         "temperature."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        Description d;
        ASSERT_TRUE(DescriptionOf(c.slot, d));
        EXPECT_STREQ(d.title, c.title);
        EXPECT_EQ(d.w, c.w);
        EXPECT_EQ(d.h, c.h);
        // Searching backwards from position 0 can match at the very start alone, so this tests
        // that the text begins with the given words. Slot 10 is compared in full below.
        EXPECT_EQ(d.text.rfind(c.opening, 0), 0u);
        if (c.slot == 10) { EXPECT_EQ(d.text, c.opening); }
        Fl_Window* w = OpenDescriptionWindow(c.slot);
        ASSERT_NE(w, nullptr);
        EXPECT_STREQ(w->label(), c.title);
        EXPECT_EQ(w->w(), c.w);
        w->hide();
    }
    // Slots without a description: the lookup answers false and no window is made, so callers must
    // expect null.
    for (int slot : {0, 8, 9}) {
        Description d;
        EXPECT_FALSE(DescriptionOf(slot, d));
        EXPECT_EQ(OpenDescriptionWindow(slot), nullptr);
    }
}

TEST_F(ConsoleTest, DescriptionOpensWhereTheConsolesNotesDo) {
    // The main window and its hint pane take the screen's left 250 design
    // pixels; Model Name Info opens at (600, 150), scaled. The weather's
    // description (370 x 600) is moved up onto the smaller screens.
    struct Case {
        int w, h, slot;
        int x, y;
    } cases[] = {
        {1280, 1024, 1, 600, 150}, {1024, 768, 1, 480, 112}, {800, 600, 1, 375, 87},
        {1280, 1024, 5, 600, 150}, {1024, 768, 5, 480, 112}, {800, 600, 5, 375, 30},
    };
    // The place is scaled and cut: 600 * 0.8 = 480 and 150 * 0.75 = 112.5, giving 112. For the
    // weather at 800 x 600 the scaled y would be 87, and the window is moved up to 30 instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " slot " + std::to_string(c.slot));
        UseScreen(c.w, c.h);
        Fl_Window* w = OpenDescriptionWindow(c.slot);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->x(), c.x);
        EXPECT_EQ(w->y(), c.y);
        w->hide();
    }
    UseScreen(1280, 1024);
}

// Put replaces a waiting change of the same key, while Append keeps each change in its order. The
// changes write to latest and ran without a lock, because they run in this thread; the worker
// merely posts them.
TEST_F(ConsoleTest, HandoffRunsTheLatestKeyedChangesAndOrderedOnesInOrder) {
    GuiHandoff handoff;
    std::vector<int> ran;
    int latest = -1;
    std::thread worker([&] {
        for (int i = 0; i < 5000; ++i) {
            handoff.Put(1, [&latest, i] { latest = i; });
            if (i % 100 == 0) handoff.Append([&ran, i] { ran.push_back(i); });
        }
    });
    // While this thread waits in join it runs no toolkit callbacks, so everything posted is still
    // waiting when the counts are checked.
    worker.join();
    // One callback asked for, however many changes wait.
    EXPECT_EQ(handoff.Wakeups(), 1);
    // One change is left under key 1 out of 5000, and 50 were appended, for i = 0, 100 and so on
    // up to 4900.
    EXPECT_EQ(handoff.Waiting(), 51u);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (handoff.Waiting() > 0 && std::chrono::steady_clock::now() < deadline) Fl::wait(0.05);
    EXPECT_EQ(latest, 4999);
    ASSERT_EQ(ran.size(), 50u);
    for (int k = 0; k < 50; ++k) EXPECT_EQ(ran[k], k * 100);
    // Posting again asks for a new callback.
    handoff.Put(1, [&latest] { latest = 0; });
    // The first callback emptied the hand-off, so the next change has to ask again; without that
    // it would wait for ever.
    EXPECT_EQ(handoff.Wakeups(), 2);
    // Runs what waits at once in the calling thread, without a turn of the event loop.
    handoff.RunPending();
    EXPECT_EQ(latest, 0);
}

TEST_F(ConsoleTest, AHandoffGoneBeforeItsCallbackIsNotTouched) {
    bool ran = false;
    {
        // Ends with a change still waiting and its callback already asked for. The change is
        // dropped with it.
        GuiHandoff gone;
        gone.Put(1, [&ran] { ran = true; });
    }
    // Gives the late callback several turns to arrive. If it still reached for the hand-off, it
    // would touch an object that has ended.
    for (int i = 0; i < 5; ++i) Fl::wait(0.02);
    EXPECT_FALSE(ran);
}

TEST_F(ConsoleTest, ClockAndHintThreadsEndOnceTheWindowIsHidden) {
    TestConsole console(kEngineLayout);
    console.show();
    pthread_t t;
    // Both threads get the bare console pointer and share one handle variable, so they are not
    // joined here. LiveThreads is what tells when they have ended.
    ASSERT_EQ(tamsel::pthread_create(&t, nullptr, ConsoleWindow::ClockThread, &console), 0);
    ASSERT_EQ(tamsel::pthread_create(&t, nullptr, ConsoleWindow::HintThread, &console), 0);
    // The clock read-outs and the trace fill through the hand-off.
    auto until = [](const std::function<bool()>& done, int seconds) {
        // The waiting is done through Fl::wait, because what the threads post runs only when this
        // thread turns the event loop. A plain sleep would leave the read-outs and the trace
        // empty.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done() && std::chrono::steady_clock::now() < deadline) Fl::wait(0.05);
        return done();
    };
    EXPECT_TRUE(until([&] { return console.TraceBrowser()->size() >= 3; }, 20));
    EXPECT_STREQ(console.ElapsedOutput()->value(), "000:00:00.000");
    // The codes before the heading are the browser's own: a colour, centring and underlining. The
    // tab ends the column.
    EXPECT_STREQ(console.TraceBrowser()->text(1), "@C255@c@uMODEL CLOCK\t");
    EXPECT_EQ(console.LiveThreads(), 2);
    console.hide();
    // The threads hold a pointer to the console, which is a local of this test, so they have to be
    // gone before it is destroyed.
    EXPECT_TRUE(until([&] { return console.LiveThreads() == 0; }, 20));
    EXPECT_FALSE(console.Running());
    // Runs changes the threads may have posted just before they ended, while the console's widgets
    // still exist.
    console.Handoff().RunPending();
}

}  // namespace

}  // namespace orven::testing
