#include "EcgSweep.h"

#include "CheckedConversion.h"

#include <algorithm>
#include <cmath>

namespace orven {

namespace {

constexpr double kSampleMs = 60000.0 / kEcgSamplesPerMinute;
constexpr double kSweepMs = kSweepSamples * kSampleMs;

}  // namespace

int BeatSamples(double rate) {
    if (!(rate > 0.0)) return 0;
    const float length = static_cast<float>(128.0 / (rate * 0.014285714285714285));
    if (!(length >= 1.0f)) return 0;
    if (length > static_cast<float>(kLongestBeat)) return kLongestBeat;
    int samples = 0;
    return checked::ToInt(length, samples) ? samples : 0;
}

void EcgSweep::SetBeat(const float* real) { std::copy(real, real + kEcgSamples, beat_); }

void EcgSweep::Step(int beat) {
    position_ += 2;
    float y = points_.empty() ? 0.0f : points_.back().y;
    if (counter_ < beat) {
        if (counter_ < kEcgSamples) y = beat_[counter_] * kEcgScale;
        ++counter_;
    } else {
        counter_ = 0;
        y = beat_[0] * kEcgScale;
        counter_ = 1;
    }
    if (counter_ > kEcgSamples) y = kEcgFlatY;
    // The sweep's first segment starts at x 0 at its own height.
    if (points_.empty()) points_.push_back({0.0f, y});
    points_.push_back({static_cast<float>(position_), y});
}

int EcgSweep::DueSamples(uint64_t nowMs) const {
    const double since = static_cast<double>(nowMs) - startMs_;
    return since < 0.0 ? 0 : std::min(kSweepSamples, static_cast<int>(since / kSampleMs) + 1);
}

bool EcgSweep::AdvanceTo(uint64_t nowMs, double rate) {
    if (!started_) {
        started_ = true;
        startMs_ = static_cast<double>(nowMs);
    }
    const int due = DueSamples(nowMs);
    const int beat = BeatSamples(rate);
    while (Samples() < due && !Complete()) Step(beat);
    return Complete();
}

void EcgSweep::Restart(uint64_t nowMs, double rate) {
    if (counter_ >= BeatSamples(rate)) counter_ = 0;
    position_ = 0;
    points_.clear();
    // The next sweep starts when its first sample falls due; a trace held
    // up for longer than a sweep starts again from now.
    const double next = startMs_ + kSweepMs;
    startMs_ = static_cast<double>(nowMs) > next + kSweepMs ? static_cast<double>(nowMs) : next;
    started_ = true;
}

uint64_t EcgSweep::NextDueMs() const {
    if (!started_) return 0;
    if (Complete()) return static_cast<uint64_t>(std::ceil(startMs_ + kSweepMs));
    // Where the sample grid meets a whole millisecond, rounding can put the
    // next sample a millisecond later than its product says; the due time is
    // the one at which AdvanceTo adds it, so a redraw then always has it.
    auto due = static_cast<uint64_t>(std::ceil(startMs_ + Samples() * kSampleMs));
    while (DueSamples(due) <= Samples()) ++due;
    return due;
}

}  // namespace orven
