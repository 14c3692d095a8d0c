// Which video frame the External Tank and Weather panes show, as plain
// functions of the model values, so the rules are tested without a window.
#pragma once

namespace orven::frames {

// The tank video follows the hydrogen mass: 0 shows frame 100, a full tank
// (kFullTank) frame 0. False (frame kept) for a value outside 0..kFullTank,
// NaN, or once the current frame has reached the frame count.
bool StepTankFrame(int& current, int frameCount, double mass);

// The weather radar video: an overview sequence and one per quadrant.
// Quadrant 0 none, 1 top left, 2 top right, 3 bottom left, 4 bottom right.
struct WeatherSequence {
    int first, last, offset;  // offset: its first frame minus the overview's
};
WeatherSequence SequenceOf(int quadrant);

// The quadrant a left click at (x, y) of a w x h pane picks (pane pixels,
// halves by integer division, bounds exclusive); 0 on a middle line or
// outside.
int QuadrantAt(int x, int y, int w, int h);

// One step with the model clock: the frame advances by one when the clock
// has passed the threshold, which then lies 30 further on. A sequence
// stops at its last frame. False when the frame stays.
bool StepWeatherFrame(int& current, int quadrant, double clock, int& threshold);

// A click: from the overview into the quadrant's sequence (landing inside
// it), or back from a quadrant to the overview.
int EnterQuadrant(int current, int quadrant);
int LeaveQuadrant(int current, int quadrant);

}  // namespace orven::frames
