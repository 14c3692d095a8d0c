// The LCC monitor's pass over the launch commit criteria, step by step:
// what each output shows, what the pass does to the spoken alert, and how
// F4 and F5 walk the list.
#include "LccMonitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

using A = LccAction;
// With these limits a value above 2800 and below 3200 is good, and one below 2600 or above 3300
// fails. Anything between, the four limits themselves included, changes nothing: 2700 and exactly
// 3300 both give Keep.
const Limits kPc{2600, 2800, 3200, 3300};

// Three LCCs: 183 and 194 fail when `fail` says so, 205 stays good.
std::vector<LccInput> Lccs(bool fail183, bool fail194, float v205 = 3000) {
    // The two failures lie on opposite sides of the limits: 3500 is over 3300 and 2500 is under
    // 2600. The order of the list matters, since F4 and F5 walk it from 183 down to 205.
    return {
        {183, 183, fail183 ? 3500.0f : 3000.0f, kPc, "L C C Engine 1 Chamber"},
        {194, 194, fail194 ? 2500.0f : 3000.0f, kPc, "L C C Engine 2 Fuel Turbine"},
        {205, 205, v205, kPc, "L C C Engine 3 Fuel Turbine"},
    };
}

// Builds the expected text with the same function the pass's reports are compared to, so the step
// tests check which LCC is spoken and in what state; the wording itself is pinned by ReportTexts.
std::string Report(const char* name, int id, const char* state) {
    return LccReport(name, id, state);
}

TEST(LccMonitor, ShowsGoodFailOrKeepsWhatItHad) {
    LccAlertState alert;
    struct Case {
        float v;
        LccShow show;
    } cases[] = {{3000, LccShow::Good}, {3500, LccShow::Fail}, {2500, LccShow::Fail},
                 {2700, LccShow::Keep}, {3250, LccShow::Keep}, {2800, LccShow::Keep},
                 {3200, LccShow::Keep}, {3300, LccShow::Keep}, {2600, LccShow::Keep}};
    for (const Case& c : cases) {
        LccPassResult r = RunLccPass(alert, false, {{183, 183, c.v, kPc, "x"}});
        ASSERT_EQ(r.shows.size(), 1u);
        EXPECT_EQ(r.shows[0], c.show) << c.v;
    }
}

// The identifier is padded to three digits, so 7 is spoken as 007, and the state goes in unchanged
// after "Value = ".
TEST(LccMonitor, ReportTexts) {
    EXPECT_EQ(LccReport("L C C Engine 1 Chamber", 7, "Fail"),
              "L C C Engine 1 Chamber <pitch middle = '-10'/>.  .  .  Identifier = 007.  .  .  "
              "Value = Fail");
}

TEST(LccMonitor, SpeechOffAnnouncesNothingServesNothingAndStopsTheAlert) {
    LccAlertState alert;
    alert.f4Request = 1;
    alert.f5Request = 1;
    LccPassResult r = RunLccPass(alert, false, Lccs(true, true));
    EXPECT_EQ(r.shows, (std::vector<LccShow>{LccShow::Fail, LccShow::Fail, LccShow::Good}));
    // The violations still show as Fail, but the pass asks only for a stop, even though no alert
    // was started here.
    EXPECT_EQ(r.actions, (std::vector<A>{{A::kStop, ""}}));
    // The armed flag and both requests outlive a pass without speech, so a key pressed meanwhile
    // stays pending instead of being lost.
    EXPECT_EQ(alert.armed.load(), 1);
    EXPECT_EQ(alert.f4Request.load(), 1);
    EXPECT_EQ(alert.f5Request.load(), 1);
    EXPECT_EQ(alert.lastSpoken.load(), -1);
}

// One pass of a scripted sequence: the requests pressed before it, the
// failing LCCs, and what the pass must do.
struct Step {
    const char* what;
    int armBefore;  // -1 leave, else set the armed flag
    bool f4, f5;  // pressed before the pass
    bool fail183, fail194;
    std::vector<A> actions;
    // Expected state after the pass. lastSpoken is the identifier of the LCC last reported, or -1
    // when the next request starts from the top; a request still at 1 was not served and carries
    // into the next step.
    int armed, lastSpoken, f4After, f5After;
};

// One alert state runs through all the steps, so each begins with what the one before left and
// their order matters. Requests are only ever set here; clearing them is the pass's work.
void RunSteps(const std::vector<Step>& steps) {
    LccAlertState alert;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.armBefore >= 0) alert.armed = s.armBefore;
        if (s.f4) alert.f4Request = 1;
        if (s.f5) alert.f5Request = 1;
        LccPassResult r = RunLccPass(alert, true, Lccs(s.fail183, s.fail194));
        EXPECT_EQ(r.actions, s.actions);
        EXPECT_EQ(alert.armed.load(), s.armed);
        EXPECT_EQ(alert.lastSpoken.load(), s.lastSpoken);
        EXPECT_EQ(alert.f4Request.load(), s.f4After);
        EXPECT_EQ(alert.f5Request.load(), s.f5After);
        bool started =
            std::find(s.actions.begin(), s.actions.end(), A{A::kStart, ""}) != s.actions.end();
        // The subsystem is checked only in steps that expect a start, as the other steps say
        // nothing about it.
        if (started) { EXPECT_EQ(alert.alertSubsystem.load(), 10); }
    }
}

// A new state is armed. Starting the alert disarms it, so further failures add no second start
// until the flag is set to 1 again.
TEST(LccMonitor, ArmedAlertStartsOnceAndRepeatsUntilStopped) {
    RunSteps({
        {"all good: nothing", -1, false, false, false, false, {}, 1, -1, 0, 0},
        {"first failure starts the alert",
         -1,
         false,
         false,
         true,
         false,
         {{A::kStart, ""}},
         0,
         -1,
         0,
         0},
        {"disarmed: no new start", -1, false, false, true, true, {}, 0, -1, 0, 0},
        {"back to good: the repetition is not stopped",
         -1,
         false,
         false,
         false,
         false,
         {},
         0,
         -1,
         0,
         0},
        {"F3 arms again: the next failure starts anew",
         1,
         false,
         false,
         false,
         true,
         {{A::kStart, ""}},
         0,
         -1,
         0,
         0},
    });
}

// Each F4 looks for the next failing LCC after lastSpoken: -1 gives 183, then 183 gives 194. After
// 194 none is left, so that pass speaks nothing, puts lastSpoken back to -1 and keeps the request,
// which the next pass serves with 183 without another key press.
TEST(LccMonitor, F4CyclesThroughTheFailingLccs) {
    const std::string r183 = Report("L C C Engine 1 Chamber", 183, "Fail");
    const std::string r194 = Report("L C C Engine 2 Fuel Turbine", 194, "Fail");
    RunSteps({
        {"alert started", -1, false, false, true, true, {{A::kStart, ""}}, 0, -1, 0, 0},
        {"F4: 183", -1, true, false, true, true, {{A::kStop, ""}, {A::kSpeak, r183}}, 0, 183, 0, 0},
        {"F4 again: 194",
         -1,
         true,
         false,
         true,
         true,
         {{A::kStop, ""}, {A::kSpeak, r194}},
         0,
         194,
         0,
         0},
        {"F4 a third time: nothing further, start again",
         -1,
         true,
         false,
         true,
         true,
         {},
         0,
         -1,
         1,
         0},
        {"one pass later: 183",
         -1,
         false,
         false,
         true,
         true,
         {{A::kStop, ""}, {A::kSpeak, r183}},
         0,
         183,
         0,
         0},
        {"F4 with nothing failing stays pending", -1, true, false, false, false, {}, 0, -1, 1, 0},
        {"until an LCC fails",
         -1,
         false,
         false,
         false,
         true,
         {{A::kStop, ""}, {A::kSpeak, r194}},
         0,
         194,
         0,
         0},
    });
}

// Both happen in one pass and in this order: the armed alert starts first, then the request stops
// it so that the report can be spoken.
TEST(LccMonitor, F4WhileArmedStartsTheAlertAndServesFromTheTop) {
    const std::string r183 = Report("L C C Engine 1 Chamber", 183, "Fail");
    RunSteps({
        {"F4 while armed",
         1,
         true,
         false,
         true,
         true,
         {{A::kStart, ""}, {A::kStop, ""}, {A::kSpeak, r183}},
         0,
         183,
         0,
         0},
    });
}

// Unlike F4, F5 also reports good LCCs, and it words a failing one "Fail.  In Violation". The
// first step disarms the alert, as otherwise the failing 194 would add a start to the expected
// actions.
TEST(LccMonitor, F5SpeaksEveryLccInTurn) {
    const std::string good183 = Report("L C C Engine 1 Chamber", 183, "Good");
    const std::string fail194 = Report("L C C Engine 2 Fuel Turbine", 194, "Fail.  In Violation");
    const std::string good205 = Report("L C C Engine 3 Fuel Turbine", 205, "Good");
    RunSteps({
        {"F5: the first LCC, good",
         0,
         false,
         true,
         false,
         true,
         {{A::kStop, ""}, {A::kSpeak, good183}},
         0,
         183,
         0,
         0},
        {"F5: the next, in violation",
         -1,
         false,
         true,
         false,
         true,
         {{A::kStop, ""}, {A::kSpeak, fail194}},
         0,
         194,
         0,
         0},
        {"F5: the last",
         -1,
         false,
         true,
         false,
         true,
         {{A::kStop, ""}, {A::kSpeak, good205}},
         0,
         205,
         0,
         0},
        {"F5: past the end, from the top next pass", -1, false, true, false, true, {}, 0, -1, 0, 1},
        {"from the top",
         -1,
         false,
         false,
         false,
         true,
         {{A::kStop, ""}, {A::kSpeak, good183}},
         0,
         183,
         0,
         0},
    });
}

// Serving a request clears the armed flag even when no alert has started, so the failure in the
// second step stays silent and lastSpoken remains 183.
TEST(LccMonitor, ServingARequestDisarmsAndStopsARunningAlert) {
    const std::string good183 = Report("L C C Engine 1 Chamber", 183, "Good");
    RunSteps({
        {"F5 while armed and all good",
         1,
         false,
         true,
         false,
         false,
         {{A::kStop, ""}, {A::kSpeak, good183}},
         0,
         183,
         0,
         0},
        {"disarmed: a failure now starts nothing", -1, false, false, true, false, {}, 0, 183, 0, 0},
    });
}

}  // namespace

}  // namespace orven::testing
