// What a pass over measurements does to the spoken LCC alert, shared by the
// Master console's monitor and the panes' overlay: start the repeating
// "LCC Violation", stop it, or speak a requested report.
#pragma once

#include <string>
#include <vector>

namespace orven {

struct LccAction {
    enum Kind {
        kStop,  // remove the alert timeout
        kStart,  // remove it, speak "LCC Violation" at once and repeat it
        kSpeak,  // speak `text` in mode 1
    };
    Kind kind;
    std::string text;
    bool operator==(const LccAction&) const = default;
};

// Appends an action; a run of stops with nothing between them is kept once.
void AddLccAction(std::vector<LccAction>& actions, LccAction::Kind kind, std::string text = {});

// "<spoken name> <pitch middle = '-10'/>.  .  .  Identifier = NNN.  .  .  Value = <state>"
std::string LccReport(const std::string& spokenName, int id, const std::string& state);

}  // namespace orven
