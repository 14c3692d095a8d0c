/*
 * Builds the list of spoken alert actions, merging repeated stops, and the wording of one
 * measurement's report.
 */
#include "LccSpeech.h"

#include <cstdio>

namespace orven {

void AddLccAction(std::vector<LccAction>& actions, LccAction::Kind kind, std::string text) {
    if (kind == LccAction::kStop && !actions.empty() && actions.back().kind == LccAction::kStop)
        return;
    actions.push_back({kind, std::move(text)});
}

std::string LccReport(const std::string& spokenName, int id, const std::string& state) {
    char digits[16];
    // Pads to at least three digits: 7 gives 007, while 1234 stays whole.
    std::snprintf(digits, sizeof digits, "%03d", id);
    return spokenName + " " + "<pitch middle = '-10'/>" + ".  .  .  Identifier = " + digits +
           ".  .  .  Value = " + state;
}

}  // namespace orven
