// The heart trace's sweep without a window: beat lengths by heart rate
// (35, 70, 140 beats a minute and the flat-line and clamped cases), the
// beat shape and the flat line between beats, and the pacing by an
// injected clock (a sweep of 390 samples in about 2.6 s at any rate).
#include "EcgSweep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace orven::testing {

namespace {

TEST(BeatSamples, FollowTheHeartRate) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct {
        double rate;
        int samples;
    } cases[] = {
        {70, 128},
        {140, 64},
        {35, 256},
        {84, 106},
        {8960, 1},
        // No beat: a flat line.
        {0, 0},
        {-70, 0},
        {nan, 0},
        {8961, 0},
        {1e9, 0},
        {inf, 0},
        // A beat longer than a minute is clamped to a minute.
        {1, kLongestBeat},
        {0.5, kLongestBeat},
        {1e-300, kLongestBeat},
        {5e-324, kLongestBeat},
    };
    for (const auto& c : cases) EXPECT_EQ(BeatSamples(c.rate), c.samples) << c.rate;
}

// A beat whose sample i draws at 150 + i (every sample told apart).
std::vector<float> Ramp() {
    std::vector<float> beat(kEcgSamples);
    for (int i = 0; i < kEcgSamples; ++i) beat[i] = (150.0f + i) / kEcgScale;
    return beat;
}

std::vector<float> Heights(const EcgSweep& s) {
    std::vector<float> y;
    for (size_t i = 1; i < s.Points().size(); ++i) y.push_back(s.Points()[i].y);
    return y;
}

TEST(EcgSweep, BeatShapeAndFlatLineByRate) {
    struct {
        double rate;
        int period;  // samples until the beat repeats
    } cases[] = {{70, 128}, {140, 64}, {35, 256}};
    for (const auto& c : cases) {
        EcgSweep s;
        std::vector<float> beat = Ramp();
        s.SetBeat(beat.data());
        const int beatLength = BeatSamples(c.rate);
        for (int i = 0; i < kSweepSamples; ++i) s.Step(beatLength);
        std::vector<float> y = Heights(s);
        ASSERT_EQ(y.size(), static_cast<size_t>(kSweepSamples));
        for (int i = 0; i < kSweepSamples; ++i) {
            int k = i % c.period;
            float want = k < kEcgSamples ? 150.0f + k : kEcgFlatY;
            ASSERT_FLOAT_EQ(y[i], want) << c.rate << " sample " << i;
        }
        EXPECT_TRUE(s.Complete());
        EXPECT_EQ(s.Position(), kSweepEnd);
    }
}

TEST(EcgSweep, NoBeatIsAFlatLineAtTheFirstSample) {
    for (double rate : {0.0, -5.0, std::nan("")}) {
        EcgSweep s;
        std::vector<float> beat = Ramp();
        s.SetBeat(beat.data());
        for (int i = 0; i < 20; ++i) s.Step(BeatSamples(rate));
        for (float y : Heights(s)) EXPECT_FLOAT_EQ(y, 150.0f) << rate;
    }
}

TEST(EcgSweep, FirstSegmentStartsAtXZeroAtItsOwnHeight) {
    EcgSweep s;
    std::vector<float> beat = Ramp();
    s.SetBeat(beat.data());
    s.Step(128);
    s.Step(128);
    ASSERT_EQ(s.Points().size(), 3u);
    EXPECT_FLOAT_EQ(s.Points()[0].x, 0.0f);
    EXPECT_FLOAT_EQ(s.Points()[0].y, 150.0f);
    EXPECT_FLOAT_EQ(s.Points()[1].x, 2.0f);
    EXPECT_FLOAT_EQ(s.Points()[2].x, 4.0f);
}

// Runs a sweep on a clock that ticks by stepMs; the time it took and the
// samples it drew.
struct Timed {
    uint64_t ms;
    int samples;
};
Timed SweepOnClock(double rate, uint64_t startMs, uint64_t stepMs, EcgSweep& s) {
    uint64_t now = startMs;
    while (!s.AdvanceTo(now, rate)) now += stepMs;
    return {now - startMs, s.Samples()};
}

TEST(EcgSweep, PacedByTheClockNotByTheDraws) {
    // Redrawn every millisecond or every 40 ms: the same sweep time. At 70
    // a minute a beat lasts 60/70 s and a sweep of 390 samples 2.6 s.
    for (uint64_t step : {1u, 7u, 40u}) {
        for (double rate : {70.0, 35.0, 140.0, 0.0}) {
            EcgSweep s;
            std::vector<float> beat = Ramp();
            s.SetBeat(beat.data());
            Timed t = SweepOnClock(rate, 1000, step, s);
            EXPECT_EQ(t.samples, kSweepSamples);
            EXPECT_NEAR(static_cast<double>(t.ms), 2605.0, step + 1.0) << rate << " " << step;
        }
    }
}

TEST(EcgSweep, ABeatAt70LastsSixSeventhsOfASecond) {
    EcgSweep s;
    std::vector<float> beat = Ramp();
    s.SetBeat(beat.data());
    // Sample 128 is the second beat's first.
    uint64_t now = 0;
    while (s.Samples() < 129) s.AdvanceTo(++now, 70);
    EXPECT_NEAR(static_cast<double>(now), 60000.0 / 70.0, 2.0);
    EXPECT_FLOAT_EQ(Heights(s)[128], 150.0f);
}

TEST(EcgSweep, NextSweepsFollowWithoutDrift) {
    EcgSweep s;
    std::vector<float> beat = Ramp();
    s.SetBeat(beat.data());
    uint64_t now = 500;
    for (int sweep = 0; sweep < 5; ++sweep) {
        while (!s.AdvanceTo(now, 70)) ++now;
        EXPECT_NEAR(static_cast<double>(now - 500), (sweep + 1) * 2611.6 - 6.7, 3.0) << sweep;
        s.Restart(now, 70);
        EXPECT_EQ(s.Samples(), 0);
        EXPECT_EQ(s.Position(), 0);
    }
}

TEST(EcgSweep, GainsAPointExactlyWhenDue) {
    // A trace is redrawn when NextDueMs falls due: the sweep must gain its
    // next point then, and not a millisecond before, through 60 sweeps
    // (the sample and millisecond grids meet again every 56 samples).
    for (uint64_t start : {0u, 1u, 333u, 1000u}) {
        EcgSweep s;
        std::vector<float> beat = Ramp();
        s.SetBeat(beat.data());
        uint64_t now = start;
        s.AdvanceTo(now, 70);
        for (int sweep = 0; sweep < 60; ++sweep) {
            while (!s.Complete()) {
                const uint64_t due = s.NextDueMs();
                ASSERT_GT(due, now) << start << " " << sweep << " " << s.Samples();
                const int before = s.Samples();
                s.AdvanceTo(due - 1, 70);
                ASSERT_EQ(s.Samples(), before) << start << " " << sweep;
                now = due;
                s.AdvanceTo(now, 70);
                ASSERT_EQ(s.Samples(), before + 1) << start << " " << sweep;
            }
            now = s.NextDueMs();
            s.Restart(now, 70);
            s.AdvanceTo(now, 70);
            ASSERT_EQ(s.Samples(), 1) << start << " " << sweep;
        }
    }
}

TEST(EcgSweep, RestartKeepsTheBeatPhaseUnlessPastTheBeat) {
    EcgSweep s;
    std::vector<float> beat = Ramp();
    s.SetBeat(beat.data());
    uint64_t now = 0;
    while (!s.AdvanceTo(now, 70)) ++now;
    // 390 = 3 x 128 + 6: the next sweep goes on at sample 6 of the beat.
    EXPECT_EQ(s.Counter(), 6);
    s.Restart(now, 70);
    EXPECT_EQ(s.Counter(), 6);
    // At a faster rate the counter is past the beat and starts again.
    while (!s.AdvanceTo(now, 35)) ++now;
    EXPECT_GT(s.Counter(), BeatSamples(140));
    s.Restart(now, 140);
    EXPECT_EQ(s.Counter(), 0);
}

TEST(EcgSweep, ATraceHeldUpStartsAgainFromNow) {
    EcgSweep s;
    std::vector<float> beat = Ramp();
    s.SetBeat(beat.data());
    uint64_t now = 0;
    while (!s.AdvanceTo(now, 70)) ++now;
    // The GUI thread was busy for 20 s: no burst of sweeps afterwards.
    now += 20000;
    s.Restart(now, 70);
    s.AdvanceTo(now, 70);
    EXPECT_EQ(s.Samples(), 1);
    EXPECT_GE(s.NextDueMs(), now);
}

}  // namespace

}  // namespace orven::testing
