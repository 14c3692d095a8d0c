/*
 * Turns model values and clicks into video frame numbers. The functions hold no state: the caller
 * keeps the current frame and the clock threshold and passes them in, and the weather functions
 * share one table of frame ranges.
 */
#include "FrameRules.h"

#include "CheckedConversion.h"
#include "ModelIndexes.h"

#include <algorithm>
#include <cstdint>

namespace orven::frames {

namespace {

constexpr int kWeatherStep = 30;
constexpr WeatherSequence kSequences[5] = {
    {0, 128, 0}, {257, 384, 257}, {513, 641, 513}, {129, 256, 129}, {385, 512, 385},
};

}  // namespace

bool StepTankFrame(int& current, int frameCount, double mass) {
    if (current == frameCount) return false;
    int m = 0;
    if (!checked::ToInt(mass, m) || m < 0 || m > kFullTank) return false;
    // Half a tank gives 100 - 50 = frame 50.
    current = 100 - static_cast<int>(100.0 * mass / kFullTank);
    return true;
}

WeatherSequence SequenceOf(int quadrant) {
    return quadrant >= 1 && quadrant <= 4 ? kSequences[quadrant] : kSequences[0];
}

int QuadrantAt(int x, int y, int w, int h) {
    const int hw = w / 2, hh = h / 2;
    const bool left = x > 0 && x<hw, right = x> hw && x < w;
    const bool top = y > 0 && y<hh, bottom = y> hh && y < h;
    if (left && top) return 1;
    if (right && top) return 2;
    if (left && bottom) return 3;
    if (right && bottom) return 4;
    return 0;
}

bool StepWeatherFrame(int& current, int quadrant, double clock, int& threshold) {
    const WeatherSequence s = SequenceOf(quadrant);
    if (current >= s.last) return false;
    int c = 0;
    if (!checked::ToInt(clock, c) || c <= threshold) return false;
    // A frame that lies before the sequence jumps to its first frame.
    current = std::max(current + 1, s.first);
    // Stops at INT32_MAX instead of overflowing. Clock 45 sets the threshold to 75.
    threshold = c > INT32_MAX - kWeatherStep ? INT32_MAX : c + kWeatherStep;
    return true;
}

int EnterQuadrant(int current, int quadrant) {
    const WeatherSequence s = SequenceOf(quadrant);
    // The overview is one frame longer than quadrant 1, so 128 + 257 = 385 is cut to 384.
    return std::clamp(current + s.offset, s.first, s.last);
}

int LeaveQuadrant(int current, int quadrant) {
    const WeatherSequence o = SequenceOf(0);
    return std::clamp(current - SequenceOf(quadrant).offset, o.first, o.last);
}

}  // namespace orven::frames
