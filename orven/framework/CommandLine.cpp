#include "CommandLine.h"

#include "ConsoleTable.h"
#include "Counts.h"
#include "MessageBox.h"
#include "ModelCommands.h"
#include "ScreenScale.h"
#include "TextFit.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Window.H>

#include <cctype>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <cstdlib>
#include <cstring>

namespace orven {

namespace {

using Decision = CommandDecision;

// A set of subsystems, one bit each.
constexpr unsigned Subsystems(std::initializer_list<int> list) {
    unsigned set = 0;
    for (int s : list) set |= 1u << s;
    return set;
}

bool Allowed(unsigned set, int s) { return s >= 0 && s < 32 && ((set >> s) & 1u) != 0; }

Decision Act(Decision::Action action) {
    Decision d;
    d.action = action;
    return d;
}

Decision Box(Decision::Action action, std::string text) {
    Decision d = Act(action);
    d.text = std::move(text);
    return d;
}

const char* SkipBlanks(const char* p) {
    while (*p == ' ') ++p;
    return p;
}

// The commands that are a whole word: the subsystems they act on, what they
// do, and the rule message elsewhere.
struct WordCommand {
    const char* word;
    unsigned subsystems;
    Decision::Action action;
    const char* rule;
};
constexpr WordCommand kWordCommands[] = {
    {"H", Subsystems({kWeatherConsole, kBioSysConsole}), Decision::kHold,
     "The Hold command is only valid for the BioSys and Weather subsystems."},
    {"RL", Subsystems({kExternalTankConsole}), Decision::kRelief,
     "The ReLief toggle command is only valid for the Tank subsystem."},
    {"RT", Subsystems({kExternalTankConsole}), Decision::kRetract,
     "The ReTract toggle command is only valid for the Tank subsystem."},
};

// A typed index command as its handler reads it: the text after its letter,
// the block's row of its index (null when there is none) and the index.
struct IndexCommand {
    const char* rest;
    const CommandNameRow* entry;
    int valueIndex;
    const std::string& typed;
};

Decision IndexBox(const IndexCommand& c) { return Box(Decision::kIndexBox, c.typed); }
Decision CommandBox(const IndexCommand& c) { return Box(Decision::kCommandBox, c.typed); }

// The action on the variable of the index, or the index box when the block
// has no row for it.
Decision Found(const IndexCommand& c, Decision::Action action) {
    if (!c.entry) return IndexBox(c);
    Decision d = Act(action);
    d.valueIndex = c.valueIndex;
    d.name = c.entry->text + 4;
    return d;
}

// A: one complete finite number, so that nothing can ride along with the
// command, and not below the smallest step.
Decision ApplyValue(const IndexCommand& c) {
    const char* value = SkipBlanks(c.rest);
    if (!c.entry) return IndexBox(c);
    if (!commands::IsOneFiniteNumber(value)) return CommandBox(c);
    if (value[0] != '0' && !(std::strtod(value, nullptr) >= 0.000001)) return CommandBox(c);
    Decision d = Found(c, Decision::kApply);
    d.text = commands::Apply(value, d.name);
    return d;
}

// S ON | S OFF.
Decision SetDiscrete(const IndexCommand& c) {
    const char* p = SkipBlanks(c.rest);
    bool on;
    if (std::strncmp(p, "ON", 2) == 0) {
        on = true;
        p += 2;
    } else if (std::strncmp(p, "OFF", 3) == 0) {
        on = false;
        p += 3;
    } else {
        return IndexBox(c);
    }
    if (*p != '\0') return CommandBox(c);
    return Found(c, on ? Decision::kSetOn : Decision::kSetOff);
}

Decision ShowInfo(const IndexCommand& c) { return Found(c, Decision::kInfo); }
Decision TraceOn(const IndexCommand& c) { return Found(c, Decision::kTraceOn); }
Decision TraceOff(const IndexCommand& c) { return Found(c, Decision::kTraceOff); }

// The commands on a variable's index, by their letter: the subsystems they
// act on, whether they take nothing after the letter, their handler and the
// rule message elsewhere.
struct LetterCommand {
    char letter;
    unsigned subsystems;
    bool bare;
    Decision (*handle)(const IndexCommand&);
    const char* rule;
};
constexpr unsigned kIndexSubsystems =
    Subsystems({kTorq1Console, kTorq2Console, kTorq3Console, kExternalTankConsole, kEclssConsole,
                kMasterLccConsole});
constexpr LetterCommand kLetterCommands[] = {
    {'A', kIndexSubsystems, false, ApplyValue,
     "The Apply command is only valid for the Main Engine, Tank, ECLSS and Master "
     "subsystems."},
    {'M', kIndexSubsystems, true, ShowInfo,
     "The Information command is only valid for the Main Engine, Tank, ECLSS and Master "
     "subsystems."},
    {'T', kIndexSubsystems, true, TraceOn,
     "The Trace On command is only valid for the Main Engine, Tank, ECLSS and Master "
     "subsystems."},
    {'R', kIndexSubsystems, true, TraceOff,
     "The Trace Off/Reset command is only valid for the Main Engine, Tank, ECLSS and "
     "Master subsystems."},
    {'S', Subsystems({kExternalTankConsole, kMasterLccConsole}), false, SetDiscrete,
     "The Set command is only valid for the Tank and Master subsystems."},
};

// The first entry of the block whose three digits are nnn; null at the end
// row or the end of the block.
const CommandNameRow* Lookup(const char* nnn, const CommandNameRow* rows, int count) {
    for (int i = 0; rows && i < count; ++i) {
        if (rows[i].text[0] == 'x') break;
        if (std::strncmp(rows[i].text, nnn, 3) == 0) return &rows[i];
    }
    return nullptr;
}

// The decision on a whole-word command; none for a text that begins as
// none of them does. Any other text after a word's first letter is as
// invalid as any other unknown command.
std::optional<Decision> WordCommandOf(const char* work, int s, const std::string& typed) {
    bool begunAsWord = false;
    for (const WordCommand& c : kWordCommands) {
        if (work[0] != c.word[0]) continue;
        begunAsWord = true;
        if (std::strcmp(work, c.word) != 0) continue;
        return Allowed(c.subsystems, s) ? Act(c.action) : Box(Decision::kRuleBox, c.rule);
    }
    if (begunAsWord) return Box(Decision::kCommandBox, typed);
    return std::nullopt;
}

// NNN, blanks, a letter of kLetterCommands and what that letter takes.
Decision IndexCommandOf(const char* work, int s, const CommandNameRow* rows, int count,
                        const std::string& typed) {
    for (int i = 0; i < 3; ++i)
        if (!std::isdigit(static_cast<unsigned char>(work[i])))
            return Box(Decision::kIndexBox, typed);
    const char nnn[4] = {work[0], work[1], work[2], '\0'};
    const char* letterAt = SkipBlanks(work + 3);
    for (const LetterCommand& c : kLetterCommands) {
        if (*letterAt != c.letter) continue;
        const IndexCommand command{letterAt + 1, Lookup(nnn, rows, count), std::atoi(nnn), typed};
        if (c.bare && *command.rest != '\0') return CommandBox(command);
        if (!Allowed(c.subsystems, s)) return Box(Decision::kRuleBox, c.rule);
        return c.handle(command);
    }
    return Box(Decision::kCommandBox, typed);
}

}  // namespace

char* TrimTrailBlanks(char* text) {
    if (!text) return text;
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') --n;
    text[n] = '\0';
    return text;
}

CommandDecision ParseCommandLine(const char* typed, int s, const CommandNameRow* rows, int count) {
    const std::string asTyped = typed ? typed : "";
    // The work buffer: at most kCommandLineMax characters, trailing blanks
    // removed, upper case.
    char work[kCommandLineMax + 1];
    std::snprintf(work, sizeof work, "%s", asTyped.c_str());
    TrimTrailBlanks(work);
    if (work[0] == '\0') return Act(Decision::kClose);
    for (char* p = work; *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));

    if (const std::optional<Decision> d = WordCommandOf(work, s, asTyped)) return *d;
    return IndexCommandOf(work, s, rows, count, asTyped);
}

namespace {

void CloseDialog(CommandDialogData* d) {
    if (!d->dialog) return;
    d->dialog->hide();
    Fl::delete_widget(d->dialog);
    d->dialog = nullptr;
}

void Carry(const CommandDecision& d, CommandTarget* c) {
    switch (d.action) {
        case CommandDecision::kHold: c->ToggleHold(); break;
        case CommandDecision::kRelief: c->ToggleRelief(); break;
        case CommandDecision::kRetract: c->ToggleRetract(); break;
        case CommandDecision::kApply: commands::Send(d.text); break;
        case CommandDecision::kInfo:
            c->SetSelection(d.valueIndex, d.name);
            c->ShowModelNameInfo();
            break;
        case CommandDecision::kTraceOn: c->TraceAddRemove(d.valueIndex, true); break;
        case CommandDecision::kTraceOff: c->TraceAddRemove(d.valueIndex, false); break;
        case CommandDecision::kSetOn:
            c->SetSelection(d.valueIndex, d.name);
            c->SendSetOn();
            break;
        case CommandDecision::kSetOff:
            c->SetSelection(d.valueIndex, d.name);
            c->SendSetOff();
            break;
        default: break;
    }
}

}  // namespace

void CmdDlg_cb(Fl_Widget* w, void* data) {
    auto* d = static_cast<CommandDialogData*>(data);
    auto* input = static_cast<Fl_Input*>(w);
    // A dialog that is no longer its slot's (closed already) does nothing.
    if (!d || !input || !d->console || !d->dialog || input->window() != d->dialog) return;
    const CommandBlock block = d->console->CommandNames();
    const std::string typed = input->value() ? input->value() : "";
    CommandDecision decision =
        ParseCommandLine(typed.c_str(), d->subsystem, block.rows, block.count);
    switch (decision.action) {
        case CommandDecision::kIndexBox:
            msgbox::Show(kInvalidIndexCaption, decision.text.c_str());
            return;
        case CommandDecision::kCommandBox:
            msgbox::Show(kInvalidCommandCaption, decision.text.c_str());
            return;
        case CommandDecision::kRuleBox:
            msgbox::Show(kInvalidCommandCaption, decision.text.c_str());
            break;
        default: Carry(decision, d->console); break;
    }
    CloseDialog(d);
}

void CmdDlgSubmit_cb(Fl_Widget*, void* data) {
    auto* b = static_cast<CommandDialogButtonData*>(data);
    if (b && b->input) CmdDlg_cb(b->input, b->data);
}

void CmdDlgCancel_cb(Fl_Widget*, void* data) {
    auto* b = static_cast<CommandDialogButtonData*>(data);
    if (!b || !b->input) return;
    b->input->value("");
    CmdDlg_cb(b->input, b->data);
}

Fl_Window* OpenCommandDialog(CommandTarget* console) {
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    const int s = console ? console->SettingsSlot() : -1;
    if (!db || s < 0 || s >= kSettingSlots || !db->settings.commandLine[s].load()) return nullptr;
    CommandDialogSlots& slots = console->CommandDialogs();
    CommandDialogData& d = slots.data[s];
    // One dialog per console: a second F1 brings the open one forward.
    if (d.dialog) {
        d.dialog->show();
        return d.dialog;
    }
    Fl_Group* current = Fl_Group::current();
    Fl_Group::current(nullptr);
    // At the screen's top left, with room for a title bar.
    int x = 0, y = 0;
    ScreenScale::Instance()->KeepOnScreen(x, y, 250, 105);
    auto* dialog = new Fl_Window(x, y, 250, 105, "Enter a Command");
    auto* input = new Fl_Input(80, 10, 150, 25, "Command:");
    // Its label stands left of it, in the room the window leaves there.
    FitLabel(*input);
    input->callback(CmdDlg_cb, &d);
    input->when(FL_WHEN_ENTER_KEY_ALWAYS);
    d = {dialog, console->Kind(), s, console};
    CommandDialogButtonData& b = slots.buttons[s];
    b = {&d, input};
    auto* submit = new Fl_Button(20, 70, 60, 25, "Submit");
    submit->callback(CmdDlgSubmit_cb, &b);
    auto* cancel = new Fl_Button(170, 70, 60, 25, "Cancel");
    cancel->callback(CmdDlgCancel_cb, &b);
    dialog->end();
    Fl_Group::current(current);
    dialog->show();
    return dialog;
}

}  // namespace orven
