#include "LccMonitor.h"

#include <cstdio>

namespace {

constexpr int kMasterSlot = 10;

void Add(std::vector<LccAction>& actions, LccAction::Kind kind, std::string text = {}) {
    if (kind == LccAction::kStop && !actions.empty() && actions.back().kind == LccAction::kStop)
        return;
    actions.push_back({kind, std::move(text)});
}

}  // namespace

std::string LccReport(const std::string& spokenName, int id, const std::string& state) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03d", id);
    return spokenName + " " + "<pitch middle = '-10'/>" + ".  .  .  Identifier = " + digits +
           ".  .  .  Value = " + state;
}

LccPassResult RunLccPass(LccAlertState& alert, bool speechOn, const std::vector<LccInput>& lccs) {
    LccPassResult r;
    r.shows.reserve(lccs.size());
    for (const LccInput& lcc : lccs) {
        LimitBand band = ClassifyLimits(lcc.value, lcc.limits);
        bool fail = band == LimitBand::Failure;
        r.shows.push_back(band == LimitBand::Normal ? LccShow::Good
                          : fail                    ? LccShow::Fail
                                                    : LccShow::Keep);
        if (alert.armed.load()) alert.lastSpoken.store(-1);
        if (!speechOn) Add(r.actions, LccAction::kStop);
        if (fail && speechOn) {
            int armed = 1;
            if (alert.armed.compare_exchange_strong(armed, 0)) {
                alert.alertSubsystem.store(kMasterSlot);
                Add(r.actions, LccAction::kStart);
            }
            if (alert.lastSpoken.load() < lcc.id && alert.f4Request.load()) {
                alert.lastSpoken.store(lcc.id);
                alert.armed.store(0);
                Add(r.actions, LccAction::kStop);
                alert.f4Request.store(0);
                Add(r.actions, LccAction::kSpeak, LccReport(lcc.spokenName, lcc.id, "Fail"));
            }
        }
        if (alert.f5Request.load() && speechOn && alert.lastSpoken.load() < lcc.id) {
            alert.lastSpoken.store(lcc.id);
            alert.armed.store(0);
            Add(r.actions, LccAction::kStop);
            alert.f5Request.store(0);
            Add(r.actions, LccAction::kSpeak,
                LccReport(lcc.spokenName, lcc.id, fail ? "Fail.  In Violation" : "Good"));
        }
    }
    // Nothing further matched a pending request: the next pass starts again
    // from the top of the list.
    if (alert.f4Request.load() || alert.f5Request.load()) alert.lastSpoken.store(-1);
    return r;
}
