/*
 * Classifies each launch commit criterion against its limits and turns the outcome, with the alert
 * state, into display marks and speech actions. The pass touches no widget and no timer:
 * MasterConsole::LccMonitorPass carries out what it returns. Between passes, lastSpoken and armed
 * remember how far the reports have got and whether a failure may start the alert.
 */
#include "LccMonitor.h"

namespace orven {

namespace {

constexpr int kMasterSlot = 10;

}  // namespace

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
        if (!speechOn) AddLccAction(r.actions, LccAction::kStop);
        if (fail && speechOn) {
            int armed = 1;
            // The exchange lets one failure start the alert: once armed is 0, later failures add
            // no further start.
            if (alert.armed.compare_exchange_strong(armed, 0)) {
                alert.alertSubsystem.store(kMasterSlot);
                AddLccAction(r.actions, LccAction::kStart);
            }
            // Each F4 request reports the next failing LCC: with 5 and 9 failing, the first speaks
            // 5 and the next 9. This needs the ids in ascending order.
            if (alert.lastSpoken.load() < lcc.id && alert.f4Request.load()) {
                alert.lastSpoken.store(lcc.id);
                alert.armed.store(0);
                AddLccAction(r.actions, LccAction::kStop);
                alert.f4Request.store(0);
                AddLccAction(r.actions, LccAction::kSpeak,
                             LccReport(lcc.spokenName, lcc.id, "Fail"));
            }
        }
        if (alert.f5Request.load() && speechOn && alert.lastSpoken.load() < lcc.id) {
            alert.lastSpoken.store(lcc.id);
            alert.armed.store(0);
            AddLccAction(r.actions, LccAction::kStop);
            alert.f5Request.store(0);
            AddLccAction(r.actions, LccAction::kSpeak,
                         LccReport(lcc.spokenName, lcc.id, fail ? "Fail.  In Violation" : "Good"));
        }
    }
    // Nothing further matched a pending request: the next pass starts again
    // from the top of the list.
    if (alert.f4Request.load() || alert.f5Request.load()) alert.lastSpoken.store(-1);
    return r;
}

}  // namespace orven
