/*
 * Builds the tabbed console window and runs the two worker passes that keep its outputs current.
 * The tab builders store the outputs in an array indexed by value index, so a pass goes from a
 * record straight to its widget. The passes read the data base on worker threads, choose colours
 * and text, and give closures to the GUI thread through Handoff(). engineTab_ tells the engine
 * pass which tab is in front, while the LCC pass runs whichever tab shows. RunLccPass decides on
 * the alert, and its actions go over the same hand-off.
 */
#include "MasterConsole.h"

#include "Consoles.h"
#include "EngineFit.h"
#include "FocusMarks.h"
#include "ModelNames.h"
#include "Speech.h"
#include "SubsystemMenu.h"
#include "TextFit.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Tabs.H>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace orven {

namespace {

constexpr int kPassNs = 400000000;
constexpr const char* kEngineLabels[3] = {"TORQ 1", "TORQ 2", "TORQ 3"};
// The consoles whose records the engine tabs 1 to 3 show.
constexpr int kEngineConsoles[3] = {kTorq1Console, kTorq2Console, kTorq3Console};

struct SummaryBox {
    const char* label;
    int x, y, w, h;
    Fl_Color colour;
};
constexpr SummaryBox kSummaries[7] = {
    {"WEATHER", 10, 420, 270, 50, 137},      {"BIOSYS", 282, 420, 270, 50, 139},
    {"ECLSS", 555, 420, 270, 50, 156},       {"TORQ 1", 10, 60, 270, 300, 115},
    {"TORQ 2", 282, 60, 270, 300, 8},        {"TORQ 3", 555, 60, 270, 300, 139},
    {"EXTERNAL TANK", 10, 365, 815, 50, 96},
};

// The three boxes behind an engine tab, in its colour.
constexpr int kEngineBoxes[3][4] = {{9, 58, 280, 417}, {290, 58, 280, 417}, {571, 58, 256, 417}};
const Fl_Color kEngineColours[3] = {fl_rgb_color(0, 36, 63), fl_rgb_color(92, 92, 104),
                                    fl_rgb_color(0, 72, 63)};

// Colours of an output; kKeep leaves them as they are.
struct Look {
    bool keep;
    Fl_Color background, text;
};
const Look kKeep{true, 0, 0};
Look Colours(Fl_Color background, Fl_Color text) { return {false, background, text}; }

// An output's colours as built, before the workers' first pass.
constexpr Fl_Color kOutputColour = 32, kOutputText = FL_GREEN;
const Fl_Color kGreen = fl_rgb_color(0, 255, 0);
const Fl_Color kRed = fl_rgb_color(255, 0, 0);
const Fl_Color kYellow = fl_rgb_color(255, 255, 0);

// An engine read-out's text of a value.
std::string EngineText(float value) {
    char text[64];
    // Right-aligns in 13 characters: 1234.5 becomes 1234.50 with six blanks before it.
    // FitEngineTexts measures texts made here, so a change of format can change the fitted font
    // size.
    std::snprintf(text, sizeof text, "%13.2f", value);
    return text;
}

// Whether the record shows on engine tab `tab` (1-3; no other tab shows it).
bool OnEngineTab(const ModelVariableRecord& r, int tab) {
    // The range test has to come first: tab 0, which means no engine tab is in front, would
    // otherwise read kEngineConsoles[-1].
    return tab >= 1 && tab <= 3 && ShowsOn(r, kEngineConsoles[tab - 1]);
}

// The engine tab (1-3) that shows the record, 0 for none.
int EngineTabOf(const ModelVariableRecord& r) {
    for (int tab = 1; tab <= 3; ++tab)
        if (OnEngineTab(r, tab)) return tab;
    return 0;
}

// Called from the closures the passes hand to the GUI thread. With keep set the text still
// changes, so an engine value in the Keep band updates its number in the colours it last had. A
// null output is passed over.
void Apply(Fl_Output* o, const Look& look, const std::string& text) {
    if (!o) return;
    if (!look.keep) {
        o->color(look.background);
        o->textcolor(look.text);
    }
    o->value(text.c_str());
    o->redraw();
}

}  // namespace

MasterConsole::MasterConsole(int x, int y, int w, int h, int layoutMode, int,
                             const char* traceLabel, const char*, const char* title)
    : ConsoleWindow(x, y, w, h, layoutMode, traceLabel, title) {
    KeepMenuAsBuilt(BuildMenu());
    StartAsNew();
    // FLTK adds each new widget to the current group, so the four tab groups are built before
    // tabs_->end(). FitEngineTexts comes after the last of them because the three engine tabs
    // share one value size and one unit size.
    tabs_ = new FocusTabs(ScaledX(5), ScaledY(30), ScaledX(825), ScaledY(450));
    tabs_->box(FL_DOWN_BOX);
    tabs_->color(fl_rgb_color(211, 205, 170));
    tabs_->selection_color(6);
    tabs_->callback(TabChanged_cb, this);
    BuildLccTab();
    for (int engine = 1; engine <= 3; ++engine) BuildEngineTab(engine);
    FitEngineTexts();
    FitTabLabels(*tabs_);
    tabs_->end();
    end();
}

Fl_Menu_Bar* MasterConsole::BuildMenu() {
    auto* bar = NewConsoleMenuBar(this);
    bar->labelsize(ScaledX(13));
    // The records are filled at the Master's slot, which MenuData takes
    // from SettingsSlot(): set it first.
    subsystemNumber_ = kSlot;
    auto data = [this](int code) { return static_cast<void*>(MenuData(code)); };
    std::vector<MenuRow> rows;
    AddTraceMenuRows(rows, this);
    rows.push_back({0, "&Window"});
    rows.push_back({1, "Norm Display Mode", 0, RestoreGeometry_cb, this});
    rows.push_back({1, "2D System Display", FL_MENU_RADIO | FL_MENU_VALUE});
    rows.push_back({1, "3D System Display", FL_MENU_RADIO});
    rows.push_back({0, "&Accessibility"});
    rows.push_back({1, "Command Line", FL_MENU_TOGGLE | FL_MENU_VALUE, AccessibilityMenu_cb,
                    data(kCommandLineCode)});
    AddSpeechMenuRows(rows, this, 1);
    rows.push_back(
        {1, "Display Console Description", 0, AccessibilityMenu_cb, data(kDescriptionCode)});
    bar->copy(MenuItems(rows).Items());
    if (Fl_Menu_Item* item = FindMenuItem(bar, "&Window/3D System Display")) item->deactivate();
    return bar;
}

void MasterConsole::ResetOwnState() {
    // The LCC Monitor tab shows first; the outputs are empty until the
    // workers' first pass.
    if (tabs_) tabs_->value(groups_[0]);
    // Fl_Tabs::value() does not run the tab callback, so engineTab_ is cleared by hand; without
    // this the engine worker would go on filling a tab that is no longer in front.
    engineTab_.store(0);
    for (Fl_Output* o : outputs_) {
        if (!o) continue;
        o->value("");
        o->color(kOutputColour);
        o->textcolor(kOutputText);
    }
}

void MasterConsole::BuildLccTab() {
    Fl_Group* g = new Fl_Group(ScaledX(5), ScaledY(50), ScaledX(825), ScaledY(430), "LCC Monitor");
    g->selection_color(fl_rgb_color(206, 199, 161));
    g->labelsize(ScaledX(FL_NORMAL_SIZE));
    groups_[0] = g;
    for (int i = 0; i < 7; ++i) {
        const SummaryBox& s = kSummaries[i];
        Fl_Box* b = new Fl_Box(ScaledX(s.x), ScaledY(s.y), ScaledX(s.w), ScaledY(s.h), s.label);
        b->box(FL_DOWN_BOX);
        b->color(s.colour);
        b->labelfont(FL_HELVETICA_BOLD);
        b->labelsize(ScaledX(FL_NORMAL_SIZE));
        b->labelcolor(6);
        b->align(FL_ALIGN_INSIDE | FL_ALIGN_TOP | FL_ALIGN_LEFT);
        summary_[i] = b;
    }
    CommandBlock block = FreshCommandNames(kSlot);
    std::vector<NameEntry> entries;
    for (int v : db_->lccIndexes) {
        // The index is used on fixed arrays of kModelRecords entries, so one outside them is
        // dropped here and in each later loop over the lists.
        if (v < 0 || v >= kModelRecords) continue;
        const ModelVariableRecord& r = db_->records[v];
        NameEntry e{};
        std::snprintf(e.name, sizeof e.name, "%s", r.name);
        e.valueIndex = v;
        entries.push_back(e);
        std::string label = IndexDigits(v) + " " + r.name;
        auto* o = new Fl_Output(ScaledX(r.masterX), ScaledY(r.masterY), ScaledX(r.masterW),
                                ScaledY(r.masterH));
        // label() would keep only the pointer, and the string dies at the end of this turn of the
        // loop, so the output needs its own copy.
        o->copy_label(label.c_str());
        o->color(kOutputColour);
        o->labelfont(FL_HELVETICA_BOLD);
        o->labelsize(ScaledX(12));
        o->labelcolor(7);
        o->textfont(FL_HELVETICA_BOLD);
        o->textsize(ScaledX(12));
        o->textcolor(kOutputText);
        outputs_[v] = o;
    }
    // The Master block holds the identifiers the command line and the
    // monitor use, ended after its last entry.
    WriteCommandBlock(block, entries);
    g->end();
}

void MasterConsole::BuildEngineTab(int engine) {
    Fl_Group* g = new Fl_Group(ScaledX(5), ScaledY(50), ScaledX(825), ScaledY(430),
                               kEngineLabels[engine - 1]);
    g->selection_color(fl_rgb_color(206, 199, 161));
    g->labelsize(ScaledX(FL_NORMAL_SIZE));
    groups_[engine] = g;
    for (int k = 0; k < 3; ++k) {
        const int* r = kEngineBoxes[k];
        // FLTK draws a group's children in the order they were added, so the boxes are made before
        // the fields and units that lie on top of them.
        Fl_Box* b = new Fl_Box(ScaledX(r[0]), ScaledY(r[1]), ScaledX(r[2]), ScaledY(r[3]));
        b->box(FL_DOWN_BOX);
        b->color(kEngineColours[engine - 1]);
        engineBackground_[3 * (engine - 1) + k] = b;
    }
    for (int v : db_->otherIndexes) {
        if (v < 0 || v >= kModelRecords) continue;
        const ModelVariableRecord& r = db_->records[v];
        if (!OnEngineTab(r, engine)) continue;
        int rx = ScaledX(r.masterX), ry = ScaledY(r.masterY), rw = ScaledX(r.masterW),
            rh = ScaledY(r.masterH);
        // The unit is the outside label of an empty box over the same rectangle as the field,
        // because the field's own label already carries the name. Both must keep the same right
        // edge, or the unit drifts away from its value.
        auto* unit = new Fl_Box(rx, ry, rw, rh);
        unit->copy_label(std::strcmp(r.unit, "*") == 0 ? " " : r.unit);
        unit->box(FL_NO_BOX);
        unit->labelfont(FL_HELVETICA_BOLD);
        unit->labelsize(ScaledX(12));
        unit->labelcolor(94);
        unit->align(FL_ALIGN_RIGHT);
        units_[v] = unit;
        auto* o = new Fl_Output(rx, ry, rw, rh);
        o->copy_label(r.name);
        o->color(kOutputColour);
        o->labelfont(FL_HELVETICA_BOLD);
        o->labelsize(ScaledX(12));
        o->labelcolor(7);
        o->textfont(FL_HELVETICA_BOLD);
        o->textsize(ScaledX(13));
        o->textcolor(kOutputText);
        outputs_[v] = o;
    }
    g->end();
    g->hide();
}

void MasterConsole::FitEngineTexts() {
    // The values of the three tabs take one size, at which every value a
    // failing measurement can show (EngineFit.h) shows whole: a failing
    // value is the one a trainee most needs. The units take one size, the
    // largest at which each ends inside its column's own box (the same
    // rectangle on each tab) once its column has given the room it can,
    // and no less than the readable floor. A column whose units run past
    // its box takes the room from its fields' blank margin, and what that
    // cannot give from the room left of its names, its fields moving left.
    const int designUnit = ScaledX(12);
    int size = ScaledX(13);
    struct Engine {
        Fl_Output* value;
        Fl_Box* unit;
        int column;
        std::string low, high;
    };
    std::vector<Engine> engines;
    for (int v : db_->otherIndexes) {
        if (v < 0 || v >= kModelRecords || !outputs_[v] || !units_[v]) continue;
        const ModelVariableRecord& r = db_->records[v];
        const int tab = EngineTabOf(r);
        if (!tab) continue;
        // Measures both ends of the range, because the low end can be the wider text: limits of
        // -500 and 120 give -5000.00 and 1200.00.
        Engine e{outputs_[v], units_[v], -1, EngineText(kFailingShownFactor * r.failLow),
                 EngineText(kFailingShownFactor * r.failHigh)};
        FitText(*e.value, {e.low.c_str(), e.high.c_str()});
        size = std::min<int>(size, e.value->textsize());
        for (int k = 0; k < 3; ++k) {
            const Fl_Box* b = engineBackground_[3 * (tab - 1) + k];
            // A field belongs to the column whose box holds its left edge. At design size the
            // boxes begin at 9, 290 and 571, so a field at x 300 is in column 1. One in no box
            // stays out of the column work, though its size has already counted toward the common
            // one.
            if (e.value->x() >= b->x() && e.value->x() < b->x() + b->w()) e.column = k;
        }
        if (e.column >= 0) engines.push_back(e);
    }
    // Set before the margins are measured below, so that they are taken with the final font.
    for (Engine& e : engines) e.value->textsize(size);
    // Each column's units, and the room its fields can give them: their
    // blank margin, then the room left of their names.
    struct Column {
        std::vector<const Engine*> engines;
        std::vector<LabelArea> units;
        // The smallest of the column's fields, since all of them are cut and moved by the same
        // amount. A column with no fields keeps INT_MAX in both, and adding them would overflow,
        // so the size loop tests units.empty() first.
        int spare = INT_MAX, slack = INT_MAX;
    };
    Column columns[3];
    for (const Engine& e : engines) {
        Column& c = columns[e.column];
        c.engines.push_back(&e);
        c.units.push_back({e.unit, engineBackground_[e.column]});
        c.spare = std::min(c.spare, SpareWidth(*e.value, {e.low.c_str(), e.high.c_str()}));
        c.slack = std::min(c.slack, LeftLabelSlack(*e.value, *engineBackground_[e.column]));
    }
    // How far each of a column's units runs past its box at a size.
    const auto over = [](Column& c, int unitSize) {
        for (const LabelArea& u : c.units) u.label->labelsize(unitSize);
        return FitLabelsInside(c.units, unitSize);
    };
    const auto need = [](const std::vector<int>& over) {
        return over.empty() ? 0 : *std::max_element(over.begin(), over.end());
    };
    const int floor = ReadableFloor(FL_HELVETICA_BOLD, designUnit);
    int unitSize = std::max(designUnit, floor);
    // Goes down to the first size at which each column's overrun fits in its spare plus its slack;
    // the floor is accepted untested. Measuring also sets the label size, and a failing column
    // ends all_of early, so columns may differ in size until the loop below measures them all
    // again.
    for (; unitSize > floor; --unitSize)
        if (std::all_of(std::begin(columns), std::end(columns), [&](Column& c) {
                return c.units.empty() || need(over(c, unitSize)) <= c.spare + c.slack;
            }))
            break;
    for (Column& c : columns) {
        const int n = need(over(c, unitSize));
        // The blank margin is used up before anything moves. With an overrun of 9, a spare of 6
        // and a slack of 5, the fields lose 6 in width and move 3 left, so their right edge, and
        // the units after it, moves 9. With an overrun of 14 the shift stops at 5 and 3 pixels
        // still run over.
        const int cut = std::min(n, c.spare), shift = std::clamp(n - cut, 0, c.slack);
        if (cut <= 0 && shift <= 0) continue;
        for (const Engine* e : c.engines) {
            e->value->resize(e->value->x() - shift, e->value->y(), e->value->w() - cut,
                             e->value->h());
            e->unit->resize(e->unit->x() - shift, e->unit->y(), e->unit->w() - cut, e->unit->h());
        }
    }
}

Fl_Output* MasterConsole::Output(int v) const {
    return v >= 0 && v < kModelRecords ? outputs_[v] : nullptr;
}

Fl_Box* MasterConsole::UnitLabel(int v) const {
    return v >= 0 && v < kModelRecords ? units_[v] : nullptr;
}

int MasterConsole::ShownTab() const {
    Fl_Widget* shown = tabs_->value();
    if (shown == groups_[0]) return kLccTab;
    for (int engine = 1; engine <= 3; ++engine)
        if (shown == groups_[engine]) return engine;
    return 0;
}

void MasterConsole::TabChanged_cb(Fl_Widget*, void* console) {
    auto* c = static_cast<MasterConsole*>(console);
    // Runs on the GUI thread, which owns the tabs; the worker sees just the stored number. The LCC
    // tab is stored as 0, which makes EngineTabPass return at once.
    int tab = c->ShownTab();
    c->engineTab_.store(tab == kLccTab ? 0 : tab);
}

int MasterConsole::handle(int event) {
    if (event == FL_PUSH) {
        switch (Fl::event_button()) {
            case FL_RIGHT_MOUSE: HitTest(Fl::event_x(), Fl::event_y(), ShownTab()); return 1;
            case FL_LEFT_MOUSE: return ConsoleWindow::handle(event);
            default: return 0;
        }
    }
    return ConsoleWindow::handle(event);
}

void MasterConsole::HitTest(int x, int y, int tab) {
    const std::vector<int>& list = tab == kLccTab ? db_->lccIndexes : db_->otherIndexes;
    // With tab 0 the loop finds nothing, since OnEngineTab is false for it. Where click points
    // overlap, each record hit gets its own menu, in list order.
    std::vector<int> hits;
    for (int v : list) {
        if (v < 0 || v >= kModelRecords) continue;
        const ModelVariableRecord& r = db_->records[v];
        if (tab != kLccTab && !OnEngineTab(r, tab)) continue;
        if (HitsClickPoint(x, y, r.masterHitX, r.masterHitY, ScaleX(), ScaleY())) hits.push_back(v);
    }
    for (int v : hits) PopupModelMenu(0, v, x, y);
}

// --- engine tabs

void MasterConsole::EngineTabPass() {
    // Read once, so a tab change during the pass cannot mix two tabs; the next pass picks it up.
    int tab = engineTab_.load();
    if (tab < 1 || tab > 3) return;
    for (int v : db_->otherIndexes) {
        if (v < 0 || v >= kModelRecords || !OnEngineTab(db_->records[v], tab)) continue;
        const ModelVariableRecord& r = db_->records[v];
        float value = 0.0f;
        db_->GetValue(v, value);
        Limits limits{r.failLow, r.low, r.high, r.failHigh};
        Look look = kKeep;
        switch (ShownBand(value, limits)) {
            case LimitBand::Normal: look = Colours(FL_BLACK, kGreen); break;
            case LimitBand::Warning: look = Colours(kYellow, FL_BLACK); break;
            case LimitBand::Failure:
                // A failure blinks: the flag is shared with the panes.
                look =
                    db_->FlipBlinkFlag(v) == 0 ? Colours(kRed, FL_BLACK) : Colours(FL_BLACK, kRed);
                break;
            case LimitBand::Keep: break;
        }
        Fl_Output* o = outputs_[v];
        // The closure carries the pointer, colours and text by value, since it may run after this
        // pass has moved on to another record.
        Handoff().Put(v, [o, look, t = EngineText(value)] { Apply(o, look, t); });
    }
}

void MasterConsole::EngineTabLoop() {
    RunWorker([this] { EngineTabPass(); }, kPassNs);
}

void* MasterConsole::EngineTabThread(void* console) {
    static_cast<MasterConsole*>(console)->EngineTabLoop();
    return nullptr;
}

// --- LCC monitor and alert

void MasterConsole::LccMonitorPass() {
    std::vector<LccInput> inputs;
    inputs.reserve(db_->lccIndexes.size());
    for (int v : db_->lccIndexes) {
        if (v < 0 || v >= kModelRecords) continue;
        const ModelVariableRecord& r = db_->records[v];
        float value = 0.0f;
        db_->GetValue(v, value);
        // The value index is also the identifier, so the spoken reports step through the criteria
        // by value index.
        inputs.push_back({v, v, value, {r.failLow, r.low, r.high, r.failHigh}, r.spokenName});
    }
    bool speech = db_->settings.speech[kSlot].load() != 0;
    LccPassResult pass = RunLccPass(db_->alert, speech, inputs);
    // shows lines up with inputs, not with lccIndexes, from which out-of-range indexes have been
    // dropped.
    for (size_t i = 0; i < inputs.size(); ++i) {
        Look look = kKeep;
        std::string text;
        switch (pass.shows[i]) {
            case LccShow::Good:
                look = Colours(FL_BLACK, kGreen);
                text = "GOOD";
                break;
            case LccShow::Fail:
                look = Colours(FL_RED, FL_BLACK);
                text = "  FAIL";
                break;
            // Leaves the last word standing: a criterion that goes from failure to warning still
            // shows FAIL until it is back in its normal band.
            case LccShow::Keep: continue;
        }
        Fl_Output* o = outputs_[inputs[i].valueIndex];
        Handoff().Put(inputs[i].valueIndex, [o, look, text] { Apply(o, look, text); });
    }
    // The timeout and the speech are the GUI thread's; a start is one
    // change: remove the old timeout, speak, arm the new one.
    for (const LccAction& a : pass.actions) {
        // The order of the actions counts. A first failure with an F4 request already waiting
        // gives start, stop, speak in one pass; if the stop were queued ahead of the start, the
        // repeating alert would run on after the report.
        switch (a.kind) {
            case LccAction::kStop:
                Handoff().Append([] { Fl::remove_timeout(SpeakLccViolation); });
                break;
            case LccAction::kStart:
                Handoff().Append([] {
                    Fl::remove_timeout(SpeakLccViolation);
                    SpeakLccViolation(nullptr);
                });
                break;
            case LccAction::kSpeak:
                Handoff().Append([text = a.text] { speech::Speak(1, text.c_str()); });
                break;
        }
    }
}

void MasterConsole::LccMonitorThread() {
    RunWorker([this] { LccMonitorPass(); }, kPassNs);
}

void* MasterConsole::LccMonitorEntry(void* console) {
    static_cast<MasterConsole*>(console)->LccMonitorThread();
    return nullptr;
}

// Speaks first, then arms itself again, reading slot and period each time, so a changed setting
// takes effect from the next repeat. The period is in seconds; a setting of 0 or less becomes 10,
// since a zero delay would repeat without pause. A slot out of range falls back to the Master's,
// and with no data base the period is 10.
void MasterConsole::SpeakLccViolation(void*) {
    speech::Speak(2, "LCC Violation");
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    int s = db ? db->alert.alertSubsystem.load() : kSlot;
    if (s < 0 || s >= kSettingSlots) s = kSlot;
    int period = db ? db->settings.alertPeriod[s].load() : 10;
    Fl::repeat_timeout(period > 0 ? period : 10, SpeakLccViolation);
}

}  // namespace orven
