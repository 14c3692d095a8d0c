#include "ConsoleWindow.h"

#include "AnalogValueForm.h"
#include "Background.h"
#include "ClockText.h"
#include "CloseBox.h"
#include "ConsoleKeys.h"
#include "FocusMarks.h"
#include "InfoWindow.h"
#include "ModelCommands.h"
#include "ModelIndexes.h"
#include "ModelVariablesDataBase.h"
#include "ProgramWindows.h"
#include "ScreenScale.h"
#include "Tamsel.h"
#include "TextFit.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Browser.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Output.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace orven {

namespace {

constexpr int kClockPeriodNs = 500000000;
// Hand-off keys of value indexes are 0 and up; the framework's own are
// negative.
constexpr long kClockKey = -1;
// The clocks' texts are all this wide (digits are of one width).
constexpr const char* kWidestClock = "000:00:00.000";

// Every console built and not yet deleted (GUI thread).
std::vector<ConsoleWindow*>& Consoles() {
    // Never destroyed, so a console deleted at the program's end can still
    // remove itself from it.
    static auto* consoles = new std::vector<ConsoleWindow*>;
    return *consoles;
}

}  // namespace

// The trace browser as the trace model sees it.
class ConsoleWindow::BrowserView : public TraceView {
  public:
    explicit BrowserView(Fl_Browser* b) : b_(b) {}
    void Add(const std::string& line) override { b_->add(line.c_str()); }
    void Remove(int line) override {
        if (line >= 1 && line <= b_->size()) b_->remove(line);
    }
    void Clear() override { b_->clear(); }
    int Size() const override { return b_->size(); }
    void ColumnWidths(const int* widths) override { b_->column_widths(widths); }
    void ShowLast() override { b_->lineposition(b_->size(), Fl_Browser::BOTTOM); }

  private:
    Fl_Browser* b_;
};

ConsoleWindow::ConsoleWindow(int x, int y, int w, int h, int layoutMode, const char* traceLabel,
                             const char* title)
    : Fl_Double_Window(x, y, w, h, title),
      db_(ModelVariablesDataBase::Instance()),
      layoutMode_(layoutMode),
      wantX_(x),
      wantY_(y) {
    Consoles().push_back(this);
    CloseOnCloseBoxOnly(*this);
    ScreenScale* scale = ScreenScale::Instance();
    sx_ = scale->ScaleX();
    sy_ = scale->ScaleY();
    auto X = [this](int v) { return ScaleBy(sx_, v); };
    auto Y = [this](int v) { return ScaleBy(sy_, v); };
    background_ = new Fl_Box(X(5), Y(25), X(825), Y(640));
    background_->box(FL_DOWN_BOX);
    background_->image(BackgroundTile());
    background_->align(FL_ALIGN_INSIDE);

    if (layoutMode == kBioSysLayout || layoutMode == kEngineLayout) {
        modelList_ = new Fl_Hold_Browser(X(15), Y(200), X(225), Y(275), "Model Names");
        modelList_->box(FL_DOWN_BOX);
        modelList_->color(30);
        modelList_->labelsize(X(14));
        modelList_->labelfont(FL_HELVETICA_BOLD);
        modelList_->labelcolor(96);
        modelList_->textsize(X(13));
        modelList_->textcolor(215);
        modelList_->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);
    }

    traceBrowser_ = new Fl_Browser(X(15), Y(500), X(805), Y(160), traceLabel);
    traceBrowser_->box(FL_EMBOSSED_BOX);
    if (layoutMode != kWeatherLayout) traceBrowser_->column_char('\t');
    traceBrowser_->type(FL_MULTI_BROWSER);
    traceBrowser_->color(fl_rgb_color(42, 66, 90));
    traceBrowser_->textcolor(fl_rgb_color(255, 255, 255));
    traceBrowser_->labelsize(X(14));
    traceBrowser_->labelfont(FL_HELVETICA_BOLD);
    traceBrowser_->labelcolor(96);
    traceBrowser_->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);
    if (layoutMode == kWeatherLayout) {
        // Its lines are the hint statements, read before any console opens.
        std::vector<std::string> statements;
        for (int i = 0; i < kHintStatements; ++i) statements.push_back(db_->HintStatement(i));
        FitListLines(*traceBrowser_, statements);
    } else {
        // The toolkit's own size, scaled like every other list's.
        traceBrowser_->textsize(
            std::max(X(FL_NORMAL_SIZE), ReadableSize(traceBrowser_->textfont())));
    }
    // Its frame, ground and label stand as designed; scrolled to its last
    // line, its top row shows whole (a row cut across left a header's
    // underline alone at the top).
    FitListToWholeRows(*traceBrowser_);

    if (layoutMode != kMasterLayout) {
        frameBox_ = new Fl_Box(X(15), Y(50), X(225), Y(125));
        frameBox_->box(FL_DOWN_BOX);
        frameBox_->color(96);
        frameBox_->labelcolor(7);
        auto clock = [&](int yDesign, const char* label) {
            auto* o = new Fl_Output(X(65), Y(yDesign), X(115), Y(25), label);
            o->color(63);
            o->box(FL_EMBOSSED_BOX);
            o->labelsize(X(15));
            o->labelcolor(7);
            o->textfont(FL_HELVETICA_BOLD);
            o->textsize(X(16));
            FitText(*o, {kWidestClock});
            o->textcolor(32);
            o->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);
            return o;
        };
        elapsed_ = clock(77, "Elapsed Time:");
        countdown_ = clock(132, "Countdown Clock:");
        titleBox_ = new Fl_Box(X(250), Y(45), X(570), Y(450));
        titleBox_->box(FL_BORDER_FRAME);
        titleBox_->labelfont(FL_HELVETICA_BOLD);
        // The toolkit's own size, scaled like every other.
        titleBox_->labelsize(X(FL_NORMAL_SIZE));
        titleBox_->labelcolor(73);
        titleBox_->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);
        titleBox_->color(55);
    }
}

ConsoleWindow::~ConsoleWindow() {
    std::erase(Consoles(), this);
    delete infoWindow_;
    delete valueForm_;
}

int ConsoleWindow::handle(int event) {
    if (event == FL_KEYBOARD) {
        ConsoleKey(*this, Fl::event_key(), [this] { return SpokenReadouts(); });
        // Tab and Shift+Tab move the focus round the console's buttons and
        // tabs, and Space presses the focused one (which takes that key
        // itself). Every other key goes on to the shortcuts.
        if (Fl::event_key() == FL_Tab && !Fl::event_state(FL_CTRL | FL_ALT | FL_META))
            return FocusNextStop(*this, Fl::event_state(FL_SHIFT) ? -1 : 1);
        return 0;
    }
    int r = Fl_Double_Window::handle(event);
    if (event == FL_SHOW || event == FL_HIDE) shown_.store(visible() != 0);
    return r;
}

void ConsoleWindow::show() {
    bool first = !shown();
    Fl_Double_Window::show();
    // The toolkit places a new window a pixel inside the screen's edge; the
    // console stands where its rectangle says (the Master's right edge is
    // the screen's).
    if (first && shown()) XMoveWindow(fl_display, fl_xid(this), wantX_, wantY_);
    shown_.store(visible() != 0);
}

void ConsoleWindow::hide() {
    shown_.store(false);
    Fl_Double_Window::hide();
}

bool ConsoleWindow::CheckShown() {
    if (!Shown()) running_.store(false);
    return running_.load();
}

ConsoleMenuData* ConsoleWindow::MenuData(int code) {
    int slot = SettingsSlot();
    if (slot < 0 || slot >= kSettingSlots) return nullptr;
    for (int c = 0; c < kAccessibilityCodeCount; ++c) {
        if (kAccessibilityCodes[c] != code) continue;
        // Filled when asked: the subclass's kind and slot are known by then.
        menuData_[c][slot] = {Kind(), code, this};
        return &menuData_[c][slot];
    }
    return nullptr;
}

// --- names, hit test, pop-up menu

void ConsoleWindow::SetSelection(int valueIndex, const char* name) {
    selectionIndex_ = valueIndex;
    selectionName_ = name;
}

void ConsoleWindow::FillModelNames() {
    if (modelList_) modelList_->clear();
    std::vector<NameEntry> names = GatherModelNames(*db_, subsystem_);
    SortModelNames(names);
    namesCount_ = static_cast<int>(names.size());
    for (int k = 0; k < namesCount_; ++k) names_[k] = names[k];
    WriteCommandBlock(FreshCommandNames(subsystem_), names);
    bool withIndex = db_->settings.dataIndexesList[SettingsSlot()].load() != 0;
    if (!modelList_) return;
    listWithIndexes_ = withIndex;
    for (const NameEntry& e : names)
        if (ShownInModelList(subsystem_, e.valueIndex))
            modelList_->add(ModelListLine(e, withIndex).c_str());
}

CommandBlock ConsoleWindow::FreshCommandNames(int subsystem) {
    const int size = CommandBlockRows(subsystem);
    commandRowCount_ = std::min(size, static_cast<int>(commandRows_.size()));
    commandRows_.fill(CommandNameRow{});
    return CommandNames();
}

void ConsoleWindow::HitTest(int x, int y) {
    const auto shift = [this](int line) { return ValueShift(line); };
    for (int line : HitModelLines(*db_, subsystem_, x, y, sx_, sy_, shift))
        PopupModelMenu(1, line, x, y);
}

void ConsoleWindow::PaneRightClick(void* console, int x, int y) {
    static_cast<ConsoleWindow*>(console)->HitTest(x, y);
}

void ConsoleWindow::PopupModelMenu(int kind, int n, int x, int y) {
    if (n < 0 || n >= kModelRecords) return;
    int line = kind == 1 ? n : db_->inverseLineTable[n];
    const ModelVariableRecord& r = db_->records[db_->lineTable[line]];
    SetSelection(r.index, r.name);
    std::vector<MenuRow> rows = {{0, r.name, FL_MENU_DIVIDER}};
    if (r.discrete) {
        rows.push_back({0, "Set"});
        rows.push_back({1, "ON", 0, SendSetOn_cb, this});
        rows.push_back({1, "OFF", 0, SendSetOff_cb, this});
    } else {
        rows.push_back({0, "Apply", 0, OpenValueForm_cb, this});
    }
    rows.push_back({0, "Trace", 0, TraceSelection_cb, this});
    rows.push_back({0, "Reset Trace", 0, ResetTraceSelection_cb, this});
    rows.push_back({0, "Model Name Info", 0, ShowModelNameInfo_cb, this});
    MenuItems(rows).Popup(x, y);
}

int ConsoleWindow::SendSetOn() { return commands::Send(commands::Set(selectionName_, true)); }
int ConsoleWindow::SendSetOff() { return commands::Send(commands::Set(selectionName_, false)); }

void ConsoleWindow::ShowModelNameInfo() {
    // The previous window stays open; it is only no longer this console's.
    KeepForProgram(infoWindow_);
    infoWindow_ = new InfoWindow(ScaleBy(sx_, kNoteX), ScaleBy(sy_, kNoteY), ScaleBy(sx_, 230),
                                 ScaleBy(sy_, 120), 1, "Model Name Info");
    infoWindow_->color(fl_rgb_color(236, 233, 216));
    const char* type = "Analog";
    const char* mode = "Input";
    for (int line = 0; line < kModelRecords; ++line) {
        const ModelVariableRecord& r = db_->records[db_->lineTable[line]];
        if (r.index != selectionIndex_) continue;
        if (r.discrete == 1) type = "Discrete";
        if (r.output == 1) mode = "Output";
    }
    std::string text = std::string("Model Variable Name: \n") +
                       (selectionName_ ? selectionName_ : "") + "\n\nType: " + type +
                       "\nMode: " + mode + "\n\nDVS Index: " + std::to_string(selectionIndex_);
    infoWindow_->SetNote(text.c_str());
    infoWindow_->show();
}

// --- trace, clocks, threads

void ConsoleWindow::TraceAddRemove(int valueIndex, bool add) { trace_.AddRemove(valueIndex, add); }
void ConsoleWindow::TraceSelection() { TraceAddRemove(selectionIndex_, true); }
void ConsoleWindow::ResetTraceSelection() { TraceAddRemove(selectionIndex_, false); }

void ConsoleWindow::TraceTick(const char* clockText) {
    BrowserView view(traceBrowser_);
    trace_.Tick(clockText ? clockText : "", *db_, view);
}

void ConsoleWindow::KeepMenuAsBuilt(Fl_Menu_Bar* bar) {
    menuBar_ = bar;
    menuFlagsAsBuilt_.clear();
    for (int i = 0; bar && i < bar->size(); ++i) menuFlagsAsBuilt_.push_back(bar->menu()[i].flags);
}

void ConsoleWindow::StartAsNew() {
    running_.store(true);
    // Changes that the threads left waiting belong to the closed console:
    // drop them.
    handoff_.Discard();
    // The browser's width table points into the trace's own: it goes back
    // to the browser's default before the trace is replaced.
    static const int kNoColumns[] = {0};
    traceBrowser_->column_widths(kNoColumns);
    traceBrowser_->clear();
    trace_ = TraceModel();
    traceEnabled_.store(true);
    SetSelection(0, nullptr);
    db_->ResetSettings();
    ResetOwnState();
    if (menuBar_) {
        // Check marks and greyed items as built, whatever was chosen since.
        for (int i = 0; i < static_cast<int>(menuFlagsAsBuilt_.size()) && i < menuBar_->size(); ++i)
            menuBar_->mode(i, menuFlagsAsBuilt_[i]);
        RegisterAlertFrequencyItem(menuBar_, this);
    }
    // The reset covered every subsystem, so every open console shows the
    // new settings.
    for (ConsoleWindow* c : Consoles()) c->ShowSettings();
}

void ConsoleWindow::ShowSettings() {
    const int slot = SettingsSlot();
    for (int i = 0; menuBar_ && i < menuBar_->size(); ++i) {
        const Fl_Menu_Item& item = menuBar_->menu()[i];
        // A greyed item (Blink Data on Weather and BioSys) keeps its mark as built.
        if (item.callback() != AccessibilityMenu_cb || !item.user_data() || !item.active())
            continue;
        const int mark =
            AccessibilityMark(static_cast<const ConsoleMenuData*>(item.user_data())->code, slot);
        if (mark < 0) continue;
        menuBar_->mode(i, mark ? item.flags | FL_MENU_VALUE : item.flags & ~FL_MENU_VALUE);
    }
    if (alertFrequencyItem_) {
        if (AccessibilityMark(kSpeechCode, slot) == 1)
            alertFrequencyItem_->activate();
        else
            alertFrequencyItem_->deactivate();
    }
    if (modelList_ && listWithIndexes_ != (AccessibilityMark(kDataIndexesListCode, slot) == 1))
        FillModelNames();
}

void ConsoleWindow::RestoreGeometry() {
    auto [x, y, w, h] = saved_;
    if (x && y && w && h) fullscreen_off(x, y, w, h);
}

void ConsoleWindow::ClockLoop() {
    ThreadCount counted(this);
    handoff_.Append([this] { trace_.Start(); });
    while (running_.load()) {
        std::string elapsed = clocktext::Format(db_->ReadValue(kElapsedIndex));
        if (layoutMode_ != kMasterLayout) {
            std::string countdown = clocktext::Format(std::fabs(db_->ReadValue(kCountdownIndex)));
            handoff_.Put(kClockKey, [this, elapsed, countdown] {
                elapsed_->value(elapsed.c_str());
                countdown_->value(countdown.c_str());
            });
        }
        // The Weather browser shows hint statements, never a trace.
        if (traceEnabled_.load() && layoutMode_ != kWeatherLayout)
            handoff_.Append([this, elapsed] { TraceTick(elapsed.c_str()); });
        nsec_sleep(kClockPeriodNs);
    }
}

void ConsoleWindow::RunWorker(const std::function<void()>& pass, int periodNs) {
    ThreadCount counted(this);
    running_.store(true);
    do {
        CheckShown();
        pass();
        nsec_sleep(periodNs);
    } while (running_.load());
}

void ConsoleWindow::HintLoop() {
    RunWorker([this] { db_->CheckHintTriggers(subsystem_); }, ModelVariablesDataBase::kHintLookNs);
}

void* ConsoleWindow::ClockThread(void* console) {
    static_cast<ConsoleWindow*>(console)->ClockLoop();
    return nullptr;
}

void* ConsoleWindow::HintThread(void* console) {
    static_cast<ConsoleWindow*>(console)->HintLoop();
    return nullptr;
}

// --- value form

void ConsoleWindow::OpenValueForm() {
    KeepForProgram(valueForm_);
    valueForm_ = new AnalogValueForm(ScaleBy(sx_, 415), ScaleBy(sy_, 60),
                                     "                               Analog Value Form");
    valueForm_->color(fl_rgb_color(236, 233, 216));
    valueForm_->SetVariable(selectionName_);
    // Its place is fixed in screen pixels; on a smaller screen it keeps to
    // the screen.
    int x = 600, y = 150;
    ScreenScale::Instance()->KeepOnScreen(x, y, valueForm_->w(), valueForm_->h());
    valueForm_->position(x, y);
    valueForm_->SetSubsystem(subsystem_);
    valueForm_->show();
}

// --- callbacks

namespace {
ConsoleWindow* Console(void* data) { return static_cast<ConsoleWindow*>(data); }
}  // namespace

void SendSetOn_cb(Fl_Widget*, void* c) { Console(c)->SendSetOn(); }
void SendSetOff_cb(Fl_Widget*, void* c) { Console(c)->SendSetOff(); }
void TraceSelection_cb(Fl_Widget*, void* c) { Console(c)->TraceSelection(); }
void ResetTraceSelection_cb(Fl_Widget*, void* c) { Console(c)->ResetTraceSelection(); }
void ShowModelNameInfo_cb(Fl_Widget*, void* c) { Console(c)->ShowModelNameInfo(); }
void OpenValueForm_cb(Fl_Widget*, void* c) { Console(c)->OpenValueForm(); }
void ToggleTrace_cb(Fl_Widget*, void* c) { Console(c)->ToggleTrace(); }
void RestoreGeometry_cb(Fl_Widget*, void* c) { Console(c)->RestoreGeometry(); }

void AddTraceMenuRows(std::vector<MenuRow>& rows, ConsoleWindow* console) {
    rows.push_back({0, "&CTrace"});
    rows.push_back({1, "On", 0, ToggleTrace_cb, console});
    rows.push_back({1, "Off", 0, ToggleTrace_cb, console});
}

}  // namespace orven
