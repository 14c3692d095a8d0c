#include "CommandLine.h"

#include "ConsoleWindow.h"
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
#include <string_view>
#include <cstdlib>
#include <cstring>

namespace orven {

namespace {

using Decision = CommandDecision;

bool AnyOf(int s, std::initializer_list<int> allowed) {
    for (int a : allowed)
        if (s == a) return true;
    return false;
}

// Subsystems of the A, M, T and R commands.
bool IndexCommandAllowed(int s) { return AnyOf(s, {1, 2, 3, 4, 7, 10}); }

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

// The rule message of a command not allowed on the subsystem.
const char* RuleMessage(std::string_view command) {
    struct Rule {
        const char* command;
        const char* message;
    };
    static constexpr Rule kRules[] = {
        {"H", "The Hold command is only valid for the BioSys and Weather subsystems."},
        {"RL", "The ReLief toggle command is only valid for the Tank subsystem."},
        {"RT", "The ReTract toggle command is only valid for the Tank subsystem."},
        {"A",
         "The Apply command is only valid for the Main Engine, Tank, ECLSS and Master "
         "subsystems."},
        {"M",
         "The Information command is only valid for the Main Engine, Tank, ECLSS and Master "
         "subsystems."},
        {"T",
         "The Trace On command is only valid for the Main Engine, Tank, ECLSS and Master "
         "subsystems."},
        {"R",
         "The Trace Off/Reset command is only valid for the Main Engine, Tank, ECLSS and "
         "Master subsystems."},
        {"S", "The Set command is only valid for the Tank and Master subsystems."},
    };
    for (const Rule& r : kRules)
        if (command == r.command) return r.message;
    return "";
}

// The first entry of the block whose three digits are nnn; null at the end
// row or the end of the block.
const CommandNameRow* Lookup(const char* nnn, const CommandNameRow* rows, int count) {
    for (int i = 0; rows && i < count; ++i) {
        if (rows[i].text[0] == 'x') break;
        if (std::strncmp(rows[i].text, nnn, 3) == 0) return &rows[i];
    }
    return nullptr;
}

const char* SkipBlanks(const char* p) {
    while (*p == ' ') ++p;
    return p;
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
    // The work buffer: at most 98 characters, trailing blanks removed,
    // upper case.
    char work[kCommandTextMax + 1];
    std::snprintf(work, sizeof work, "%s", asTyped.c_str());
    TrimTrailBlanks(work);
    if (work[0] == '\0') return Act(Decision::kClose);
    for (char* p = work; *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));

    const Decision indexBox = Box(Decision::kIndexBox, asTyped);
    const Decision commandBox = Box(Decision::kCommandBox, asTyped);

    if (work[0] == 'H') {
        if (work[1] != '\0') return commandBox;
        if (!AnyOf(s, {5, 6})) return Box(Decision::kRuleBox, RuleMessage("H"));
        return Act(Decision::kHold);
    }
    if (work[0] == 'R') {
        char second = work[1];
        // Any other text after R is as invalid as any other unknown command.
        if (second != 'L' && second != 'T') return commandBox;
        if (work[2] != '\0') return commandBox;
        if (s != 4) return Box(Decision::kRuleBox, RuleMessage(second == 'L' ? "RL" : "RT"));
        return Act(second == 'L' ? Decision::kRelief : Decision::kRetract);
    }

    for (int i = 0; i < 3; ++i)
        if (!std::isdigit(static_cast<unsigned char>(work[i]))) return indexBox;
    const char nnn[4] = {work[0], work[1], work[2], '\0'};
    const char* letterAt = SkipBlanks(work + 3);
    const char letter = *letterAt;
    const char* rest = letterAt + (letter ? 1 : 0);
    const CommandNameRow* entry = Lookup(nnn, rows, count);
    auto found = [&](Decision::Action action) {
        Decision d = Act(action);
        d.valueIndex = std::atoi(nnn);
        d.name = entry->text + 4;
        return d;
    };

    switch (letter) {
        case 'A': {
            if (!IndexCommandAllowed(s)) return Box(Decision::kRuleBox, RuleMessage("A"));
            const char* value = SkipBlanks(rest);
            if (!entry) return indexBox;
            // One complete finite number, so that nothing can ride along
            // with the command, and not below the smallest step.
            if (!commands::IsOneFiniteNumber(value)) return commandBox;
            if (value[0] != '0' && !(std::strtod(value, nullptr) >= 0.000001)) return commandBox;
            Decision d = found(Decision::kApply);
            d.text = commands::Apply(value, d.name);
            return d;
        }
        case 'S': {
            if (!AnyOf(s, {4, 10})) return Box(Decision::kRuleBox, RuleMessage("S"));
            const char* p = SkipBlanks(rest);
            if (*p != 'O') return indexBox;
            ++p;
            bool on;
            if (*p == 'N') {
                if (p[1] != '\0') return commandBox;
                on = true;
            } else if (p[0] == 'F' && p[1] == 'F') {
                if (p[2] != '\0') return commandBox;
                on = false;
            } else {
                return indexBox;
            }
            if (!entry) return indexBox;
            return found(on ? Decision::kSetOn : Decision::kSetOff);
        }
        case 'T':
        case 'R':
        case 'M': {
            if (*rest != '\0') return commandBox;
            if (!IndexCommandAllowed(s))
                return Box(Decision::kRuleBox, RuleMessage(std::string_view(&letter, 1)));
            if (!entry) return indexBox;
            return found(letter == 'T'   ? Decision::kTraceOn
                         : letter == 'R' ? Decision::kTraceOff
                                         : Decision::kInfo);
        }
        default: return commandBox;
    }
}

namespace {

void CloseDialog(CommandDialogData* d) {
    if (!d->dialog) return;
    d->dialog->hide();
    Fl::delete_widget(d->dialog);
    d->dialog = nullptr;
}

void Carry(const CommandDecision& d, ConsoleWindow* c) {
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

Fl_Window* OpenCommandDialog(ConsoleWindow* console) {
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
