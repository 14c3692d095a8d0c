/*
 * Turns a choice in a console's accessibility menu into a change in the data base's settings, and
 * reads those settings back for the items' marks. The item's record travels as callback data and
 * gives both the settings slot and the action; a redraw follows for slots other than 6.
 * AddSpeechMenuRows comes first, then the copy into the menu bar, then RegisterAlertFrequencyItem,
 * whose stored item the speech switch later greys or enables.
 */
#include "Accessibility.h"

#include "ModelVariablesDataBase.h"
#include "ProgramWindows.h"
#include "ScreenScale.h"

#include <FL/Fl_Menu_.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Window.H>

namespace orven {

namespace {

constexpr int kMasterSlot = 10;
constexpr int kBioSysSlot = 6;

// Zero becomes 1 and any other value 0. The load and the store are separate steps, so a flip is
// whole only while no other thread writes the setting.
void Flip(std::atomic<int>& setting) { setting.store(setting.load() ? 0 : 1); }

// A description's text, wrapped at a column. This system's font can be
// wider than the one the column was chosen with: the text takes the largest
// size up to its own at which the column lies inside the text area, beside
// the scroll bar when the text needs one, so that every line shows whole.
class DescriptionText : public Fl_Text_Display {
  public:
    using Fl_Text_Display::Fl_Text_Display;
    void WrapAtColumn(int column) {
        // Setting the wrap lays the text out at the size now set.
        for (;; textsize(textsize() - 1)) {
            wrap_mode(WRAP_AT_COLUMN, column);
            // The wrap is set first, since the layout decides whether a scroll bar narrows
            // text_area. If the column lies at 392 in an area 380 wide, the next smaller size is
            // tried; size 1 ends the loop even when nothing fits.
            if (textsize() <= 1 || col_to_x(column) <= text_area.w) return;
        }
    }
};

}  // namespace

// The kind is tested first, so a Master record needs no console; any other record without one
// falls back to slot 0.
int SettingsSlotOf(const ConsoleMenuData& data) {
    if (data.kind == kMasterConsoleKind) return kMasterSlot;
    return data.console ? data.console->GetSubsystem() : 0;
}

void AccessibilityMenu_cb(Fl_Widget* w, void* data) {
    auto* d = static_cast<ConsoleMenuData*>(data);
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    if (!d || !db) return;
    int s = SettingsSlotOf(*d);
    // The slot indexes the settings arrays, so a number outside them ends the call before anything
    // changes.
    if (s < 0 || s >= kSettingSlots) return;
    AccessibilitySettings& set = db->settings;
    switch (d->code) {
        case kCommandLineCode: Flip(set.commandLine[s]); break;
        case kBlinkDataCode: Flip(set.blinkData[s]); break;
        case kSpeechCode: {
            Flip(set.speech[s]);
            db->alert.armed.store(1);
            // The Alert Frequency item of the console whose Speech item the
            // trainee chose.
            if (Fl_Menu_Item* item = d->console ? d->console->AlertFrequencyItem() : nullptr) {
                if (set.speech[s].load())
                    item->activate();
                else
                    item->deactivate();
            }
            break;
        }
        case kDescriptionCode: OpenDescriptionWindow(s); break;
        case kDataIndexesListCode:
            Flip(set.dataIndexesList[s]);
            if (d->console && d->kind != kMasterConsoleKind) d->console->FillModelNames();
            break;
        case kDataIndexesSchematicCode: Flip(set.dataIndexesSchematic[s]); break;
        case kAlert10Code: set.alertPeriod[s] = 10; break;
        case kAlert30Code: set.alertPeriod[s] = 30; break;
        case kAlert60Code: set.alertPeriod[s] = 60; break;
        case kAlert300Code: set.alertPeriod[s] = 300; break;
        default: break;
    }
    if (s != kBioSysSlot) Redraw2DWindow_cb(w, data);
}

int AccessibilityMark(int code, int slot) {
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    if (!db || slot < 0 || slot >= kSettingSlots) return -1;
    const AccessibilitySettings& set = db->settings;
    auto on = [](const std::atomic<int>& setting) { return setting.load() != 0 ? 1 : 0; };
    // The four items compare one stored number, so at most one is marked: with 30 stored,
    // kAlert30Code gives 1 and the others 0.
    auto period = [&](int seconds) { return set.alertPeriod[slot].load() == seconds ? 1 : 0; };
    switch (code) {
        case kCommandLineCode: return on(set.commandLine[slot]);
        case kBlinkDataCode: return on(set.blinkData[slot]);
        case kSpeechCode: return on(set.speech[slot]);
        case kDataIndexesListCode: return on(set.dataIndexesList[slot]);
        case kDataIndexesSchematicCode: return on(set.dataIndexesSchematic[slot]);
        case kAlert10Code: return period(10);
        case kAlert30Code: return period(30);
        case kAlert60Code: return period(60);
        case kAlert300Code: return period(300);
        default: return -1;
    }
}

void Redraw2DWindow_cb(Fl_Widget*, void* data) {
    auto* d = static_cast<ConsoleMenuData*>(data);
    if (!d || !d->console || d->kind == kMasterConsoleKind) return;
    if (d->console->GetSubsystem() == kBioSysSlot) return;
    d->console->RedrawPane();
}

// With depth 1, "Speech" stands at 1, "On" and "Alert Frequency" at 2 and the periods at 3. The
// console must not be null.
void AddSpeechMenuRows(std::vector<MenuRow>& rows, AccessibleConsole* console, int depth) {
    auto data = [console](int code) { return static_cast<void*>(console->MenuData(code)); };
    rows.push_back({depth, "Speech"});
    rows.push_back({depth + 1, "On", FL_MENU_TOGGLE, AccessibilityMenu_cb, data(kSpeechCode)});
    rows.push_back({depth + 1, "Alert Frequency"});
    rows.push_back({depth + 2, "10 Seconds", FL_MENU_RADIO | FL_MENU_VALUE, AccessibilityMenu_cb,
                    data(kAlert10Code)});
    rows.push_back(
        {depth + 2, "30 Seconds", FL_MENU_RADIO, AccessibilityMenu_cb, data(kAlert30Code)});
    rows.push_back(
        {depth + 2, "1 Minute", FL_MENU_RADIO, AccessibilityMenu_cb, data(kAlert60Code)});
    rows.push_back(
        {depth + 2, "5 Minutes", FL_MENU_RADIO, AccessibilityMenu_cb, data(kAlert300Code)});
}

void RegisterAlertFrequencyItem(Fl_Menu_* bar, AccessibleConsole* console) {
    // The path must match the labels of AddSpeechMenuRows under "&Accessibility". The pointer
    // leads into the bar's own array, so items added to the bar later could move it and leave the
    // pointer stale.
    Fl_Menu_Item* item = FindMenuItem(bar, "&Accessibility/Speech/Alert Frequency");
    if (!item) return;
    item->deactivate();
    console->SetAlertFrequencyItem(item);
}

Fl_Window* OpenDescriptionWindow(int slot) {
    Description d;
    if (!DescriptionOf(slot, d)) return nullptr;
    // The description's own size where the screen holds it, where the
    // console's other notes open, moved onto the screen where it would
    // reach past it.
    ScreenScale* screen = ScreenScale::Instance();
    int x = ScaleBy(screen->ScaleX(), kNoteX), y = ScaleBy(screen->ScaleY(), kNoteY);
    int w = d.w, h = d.h;
    // The size comes first because the position is then corrected for the size the window really
    // gets.
    screen->FitOnScreen(w, h);
    screen->KeepOnScreen(x, y, w, h);
    // The window keeps the title's pointer, not a copy, so the title must outlive this call's
    // Description.
    auto* window = new Fl_Window(x, y, w, h, d.title);
    auto* display = new DescriptionText(0, 0, w, h);
    auto* buffer = new Fl_Text_Buffer(static_cast<int>(d.text.size()) + 1);
    display->buffer(buffer);
    display->insert(d.text.c_str());
    // Follows the insert, because the length of the text decides whether a scroll bar takes width.
    display->WrapAtColumn(49);
    window->end();
    window->show();
    KeepForProgram(window);
    return window;
}

}  // namespace orven
