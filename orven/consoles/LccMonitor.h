// One pass of the Master console's LCC monitor over the launch commit
// criteria: what each LCC output shows (GOOD, FAIL or unchanged) and what
// the pass does to the spoken alert (start the repeating "LCC Violation",
// stop it, speak a requested report), in order. The alert state is the data
// base's, shared with the keys and the panes; everything else is plain data,
// so the pass is tested without a window.
#pragma once

#include "LccSpeech.h"
#include "Limits.h"
#include "ModelVariablesDataBase.h"

#include <string>
#include <vector>

namespace orven {

struct LccInput {
    int valueIndex;
    int id;  // the identifier (the value index as written in the Master block)
    float value;
    Limits limits;
    std::string spokenName;
};

enum class LccShow { Good, Fail, Keep };

struct LccPassResult {
    std::vector<LccShow> shows;  // one per input
    std::vector<LccAction> actions;
};

// Speech is the Master's Speech setting (slot 10). A run of stops with
// nothing between them is given once.
LccPassResult RunLccPass(LccAlertState& alert, bool speechOn, const std::vector<LccInput>& lccs);

}  // namespace orven
