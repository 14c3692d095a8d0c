// The accessibility menu every console carries: per vehicle subsystem it
// switches the command line, blinking of failed data, speech, the value
// indexes in the Model Names list and on the schematic, and the period of
// the spoken "LCC Violation" alert, and it opens the written descriptions.
// The settings live in the data base (AccessibilitySettings).
#pragma once

#include "MenuBuilder.h"

#include <FL/Fl_Widget.H>

#include <string>
#include <vector>

class Fl_Menu_;
class Fl_Menu_Item;
class Fl_Window;

namespace orven {

enum ConsoleKind { kSchematicConsoleKind = 0, kVideoConsoleKind = 1, kMasterConsoleKind = 2 };

// Where a console's notes (Model Name Info, its description) open, in
// design pixels: clear of the main window's hint pane.
inline constexpr int kNoteX = 600, kNoteY = 150;

struct ConsoleMenuData;

// What the accessibility items act on: the console whose menu holds them.
// The console implements it, so that this menu needs nothing else of it.
class AccessibleConsole {
  public:
    virtual ~AccessibleConsole() = default;
    virtual int GetSubsystem() const = 0;
    // Refills the Model Names list with the settings as they are.
    virtual void FillModelNames() = 0;
    virtual void RedrawPane() = 0;
    // The record of an accessibility code at the console's slot; null for
    // another code.
    virtual ConsoleMenuData* MenuData(int code) = 0;
    virtual Fl_Menu_Item* AlertFrequencyItem() const = 0;
    virtual void SetAlertFrequencyItem(Fl_Menu_Item* item) = 0;
};

// The user data of an accessibility item and of "Redraw 2D System Display".
struct ConsoleMenuData {
    ConsoleKind kind;
    int code;
    AccessibleConsole* console;
};

// Item codes of AccessibilityMenu_cb.
enum AccessibilityCode {
    kCommandLineCode = 0,
    kBlinkDataCode = 2,
    kSpeechCode = 3,
    kDescriptionCode = 5,
    kDataIndexesListCode = 11,
    kDataIndexesSchematicCode = 12,
    kAlert10Code = 41,
    kAlert30Code = 42,
    kAlert60Code = 43,
    kAlert300Code = 44,
};
constexpr int kAccessibilityCodes[] = {0, 2, 3, 5, 11, 12, 41, 42, 43, 44};
constexpr int kAccessibilityCodeCount = 10;

// The settings slot a menu record acts on: the Master's 10, else the
// console's subsystem number.
int SettingsSlotOf(const ConsoleMenuData& data);

void AccessibilityMenu_cb(Fl_Widget* w, void* data);

// Whether the item of a code shows its mark (1) or not (0) with the
// settings of a slot as they are; -1 for a code whose item has no mark.
int AccessibilityMark(int code, int slot);
void Redraw2DWindow_cb(Fl_Widget* w, void* data);

// The written description of a subsystem's slot, as its window shows it:
// title, size and text; false for slots without one (0, 8, 9).
struct Description {
    const char* title;
    int w, h;
    std::string text;
};
bool DescriptionOf(int slot, Description& d);
// Opens a new description window of the slot (never deleted); null when
// the slot has none.
Fl_Window* OpenDescriptionWindow(int slot);

// "Speech" with "On" and the greyed "Alert Frequency" radio items, at
// `depth` (1 under "&Accessibility").
void AddSpeechMenuRows(std::vector<MenuRow>& rows, AccessibleConsole* console, int depth);
// After the rows are copied into the console's menu bar: the copied
// "Alert Frequency" item becomes the console's and is greyed until Speech
// is switched on.
void RegisterAlertFrequencyItem(Fl_Menu_* bar, AccessibleConsole* console);

}  // namespace orven
