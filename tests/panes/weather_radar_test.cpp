// The weather radar's frame under a worker's steps and the operator's
// clicks at once: a click that lands while the worker is inside a step is
// never undone by the frame the step stores, so the radar never shows a
// sequence other than its quadrant's and never stops where it should move.
#include "AnimationPane.h"
#include "FrameRules.h"
#include "ModelVariablesDataBase.h"

#include "TamselRecords.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

namespace orven::testing {

namespace {

constexpr int kWeatherType = 5;
constexpr int kClockIndex = 182;
constexpr int kEntries = 420;

// A left press at (x, y) of the pane, as the toolkit hands it over.
void LeftClick(AnimationPane& pane, int x, int y) {
    Fl::e_x = x;
    Fl::e_y = y;
    Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
    pane.handle(FL_PUSH);
}

TEST(WeatherRadar, AClickDuringAFrameStepIsNeverLost) {
    static DVSIndexTableEntry values[kEntries];
    std::memset(values, 0, sizeof values);
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    db->UseSegments(nullptr, values, kEntries);
    AnimationPane::ResetWeatherState();
    AnimationPane pane(0, 0, 560, 400);
    pane.SetModelType(kWeatherType);

    // The worker steps as fast as it can, the model clock always far enough
    // on for the frame to move until its sequence ends.
    std::atomic<bool> stop{false};
    std::atomic<long> steps{0};
    std::thread worker([&] {
        double clock = 0;
        while (!stop.load()) {
            clock += 31;
            std::atomic_ref<double>(values[kClockIndex].Value).store(clock);
            pane.StepFrame();
            steps.fetch_add(1);
        }
    });
    auto stepsPast = [&](long from, long n) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (steps.load() < from + n) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::yield();
        }
        return true;
    };

    // Clicks for a fixed time, and no fewer than a least number, each one
    // checked: a click waits for two worker steps, which a loaded machine
    // slows, so a count of clicks would take as long as the load made it.
    constexpr auto kClicking = std::chrono::seconds(4);
    constexpr int kLeastClicks = 500;
    const auto until = std::chrono::steady_clock::now() + kClicking;
    int lost = 0;
    for (int i = 0; (i < kLeastClicks || std::chrono::steady_clock::now() < until) && lost < 5;
         ++i) {
        const int before = pane.CurrentFrame();
        const int quadrant = pane.Quadrant();
        // Alternately into the top left quadrant and back.
        LeftClick(pane, 10, 10);
        const int want = quadrant == 0 ? 1 : 0;
        ASSERT_EQ(pane.Quadrant(), want);
        // The frame the click landed on is at least where the frame before
        // it leads; a step only moves on from there.
        const int least =
            want == 1 ? frames::EnterQuadrant(before, 1) : frames::LeaveQuadrant(before, 1);
        // The step under way during the click has ended, and one more.
        ASSERT_TRUE(stepsPast(steps.load(), 2)) << "the worker stopped stepping";
        const frames::WeatherSequence s = frames::SequenceOf(want);
        const int frame = pane.CurrentFrame();
        if (frame < least || frame < s.first || frame > s.last) {
            ++lost;
            ADD_FAILURE() << "click " << i << " into quadrant " << want << " from frame " << before
                          << ": frame " << frame << ", at least " << least << " within " << s.first
                          << ".." << s.last;
        }
    }
    stop.store(true);
    worker.join();
    db->UseSegments(nullptr, nullptr, 0);
}

}  // namespace

}  // namespace orven::testing
