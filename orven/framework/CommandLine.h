// The console command line: the "Enter a Command" dialog that F1 opens, the
// language typed into it, and its three message boxes.
//
//   H                  hold toggle (BioSys, Weather)
//   RL, RT             relief and retract toggles (External Tank)
//   NNN A value        apply a value to the variable of index NNN
//   NNN M | T | R      its information window, trace on, trace off
//   NNN S ON | OFF     set a discrete variable (External Tank, Master)
//
// NNN is three digits, looked up in the console's command name block. The
// parser is a plain function that returns what to do; CmdDlg_cb carries it
// out on the console of the dialog.
#pragma once

#include "Accessibility.h"
#include "ModelNames.h"
#include "ModelVariablesDataBase.h"

#include <string>

class Fl_Input;
class Fl_Widget;
class Fl_Window;

namespace orven {

class CommandTarget;

// The input field's user data: which dialog, console and block.
struct CommandDialogData {
    Fl_Window* dialog;
    ConsoleKind kind;
    int subsystem;
    CommandTarget* console;
};

// The Submit and Cancel buttons' user data.
struct CommandDialogButtonData {
    CommandDialogData* data;
    Fl_Input* input;
};

// A console's dialog records, one per settings slot; F1 uses its own slot.
struct CommandDialogSlots {
    CommandDialogData data[kSettingSlots] = {};
    CommandDialogButtonData buttons[kSettingSlots] = {};
};

// The console a command line acts on, through the calls its dialog makes,
// so that the command line does not depend on the console window.
class CommandTarget {
  public:
    virtual ~CommandTarget() = default;
    virtual ConsoleKind Kind() const = 0;
    virtual int SettingsSlot() const = 0;
    virtual CommandBlock CommandNames() = 0;
    virtual CommandDialogSlots& CommandDialogs() = 0;
    virtual void ToggleHold() = 0;
    virtual void ToggleRetract() = 0;
    virtual void ToggleRelief() = 0;
    virtual void SetSelection(int valueIndex, const char* name) = 0;
    virtual void ShowModelNameInfo() = 0;
    virtual void TraceAddRemove(int valueIndex, bool add) = 0;
    virtual int SendSetOn() = 0;
    virtual int SendSetOff() = 0;
};

inline constexpr const char* kInvalidCommandCaption = "Invalid Command - Please Try Again";
inline constexpr const char* kInvalidIndexCaption = "Invalid Model Name Index - Please Try Again";

// What a typed command asks for.
struct CommandDecision {
    enum Action {
        kClose,  // close the dialog, nothing else
        kRuleBox,  // rule message (text), then close
        kIndexBox,  // the typed text, caption kInvalidIndexCaption; stays open
        kCommandBox,  // the typed text, caption kInvalidCommandCaption; stays open
        kHold,
        kRelief,
        kRetract,
        kApply,  // text is the model command
        kInfo,
        kTraceOn,
        kTraceOff,
        kSetOn,
        kSetOff,
    };
    Action action = kClose;
    std::string text;
    int valueIndex = -1;
    const char* name = nullptr;  // points into the block
};

// Decides what the typed text asks of a console of subsystem s whose
// command name block is given (rows up to count, or an 'x' row).
CommandDecision ParseCommandLine(const char* typed, int subsystem, const CommandNameRow* rows,
                                 int count);

// Removes the blanks at the end of text in place; returns text.
char* TrimTrailBlanks(char* text);

// Opens the console's dialog for its slot, or raises the one already open;
// nothing when Command Line is off for the slot. Returns the dialog, or null.
Fl_Window* OpenCommandDialog(CommandTarget* console);

void CmdDlg_cb(Fl_Widget* w, void* data);
void CmdDlgSubmit_cb(Fl_Widget* w, void* data);
void CmdDlgCancel_cb(Fl_Widget* w, void* data);

}  // namespace orven
