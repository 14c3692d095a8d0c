// The sweep of one heart trace, without any drawing: the beat samples (the
// inverse transform of the model's 2 x 64 spectral values), the beat length
// that follows the heart rate, and the points of the sweep so far.
//
// A sweep is 390 samples, two drawing units apart (x 2 to 780). A beat at r
// beats a minute is 8960 / r samples (128 at 70), its first 128 the beat
// shape, the rest the flat line at 186. Samples are paced by the clock, not
// by how often the window is drawn: 8960 samples a minute, so a beat at r
// lasts 60 / r s and a sweep about 2.6 s. The points of the whole sweep are
// kept, so every draw can draw them all again.
#pragma once

#include <cstdint>
#include <vector>

namespace orven {

constexpr int kEcgSamples = 128;
constexpr int kEcgBins = 64;
constexpr int kSweepSamples = 390;
constexpr int kSweepEnd = 2 * kSweepSamples;  // drawing units
constexpr float kEcgFlatY = 186.0f;
constexpr float kEcgScale = 250.0f;
constexpr double kEcgSamplesPerMinute = 128.0 * 70.0;
// The longest beat: one a minute.
constexpr int kLongestBeat = static_cast<int>(kEcgSamplesPerMinute);

// The beat length in samples at a heart rate: 128 / (r x 0.0142857...),
// truncated; 0 when the rate gives no beat (0, negative, NaN, or a beat
// shorter than one sample, drawn as a flat line); a longer beat than
// kLongestBeat is clamped to it.
int BeatSamples(double rate);

struct EcgPoint {
    float x, y;
};

class EcgSweep {
  public:
    // The beat: 128 samples of the transformed spectral values.
    void SetBeat(const float* real);
    // Brings the sweep to the time now (ms of a monotonic clock) at the
    // given heart rate: adds the samples due since the sweep began, up to
    // its end. True when the sweep is complete; the caller then takes a new
    // beat and calls Restart.
    bool AdvanceTo(uint64_t nowMs, double rate);
    // Starts the next sweep where the last one ended in time (beat phase
    // kept unless it is past the beat length at this rate).
    void Restart(uint64_t nowMs, double rate);
    // One sample step at a beat length in samples (0: no beat).
    void Step(int beat);
    // When the next sample (or, after a complete sweep, the next sweep)
    // falls due; 0 before the first advance.
    uint64_t NextDueMs() const;

    const std::vector<EcgPoint>& Points() const { return points_; }
    int Samples() const { return static_cast<int>(points_.size()) - (points_.empty() ? 0 : 1); }
    bool Complete() const { return position_ >= kSweepEnd; }
    int Position() const { return position_; }
    int Counter() const { return counter_; }

  private:
    // Samples due by the time now in the sweep begun at startMs_.
    int DueSamples(uint64_t nowMs) const;

    float beat_[kEcgSamples] = {};
    std::vector<EcgPoint> points_;
    int position_ = 0;  // drawing units
    int counter_ = 0;  // sample of the beat
    bool started_ = false;
    double startMs_ = 0.0;  // when the sweep's first sample was due
};

}  // namespace orven
