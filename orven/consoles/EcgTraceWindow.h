// One heart trace of the BioSys console: a GL window that draws the sweep
// of EcgSweep in white on black. At the end of every sweep it takes a new
// beat: the 2 x 64 spectral values of the model through ZUFFT's inverse
// transform of 128 points.
//
// Everything here runs on the GUI thread (draw, prepare); the console's
// heart-trace thread only asks for redraws, when NextDueMs says a sample is
// due.
#pragma once

#include "EcgSweep.h"
#include "ZuFFT.h"

#include <FL/Fl_Gl_Window.H>

#include <atomic>
#include <cstdint>

namespace orven {

// A trace's design size in pixels: at this size one pixel is two drawing
// units; a window of another size draws the same picture scaled to it.
constexpr int kEcgTraceW = 390;
constexpr int kEcgTraceH = 90;

class EcgTraceWindow : public Fl_Gl_Window {
  public:
    EcgTraceWindow(int x, int y, int w, int h, const char* label = nullptr);
    ~EcgTraceWindow() override;

    // Builds one beat for crew 0 or 1 from the model's spectral values.
    void prepare(int crew);
    void draw() override;
    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;

    bool Prepared() const { return prepared_.load(); }
    // When the trace has something new to draw (monotonic ms); 0 means
    // now.
    uint64_t NextDueMs() const { return nextDue_.load(); }
    // The heart rate that paces the beat (value index 157 or 168).
    double HeartRate() const;
    const EcgSweep& Sweep() const { return sweep_; }
    const float* Real() const { return real_; }

  private:
    EcgSweep sweep_;
    int crew_ = 0;
    ZuFFTHandle transform_ = nullptr;
    int transformStatus_ = 0;
    float real_[kEcgSamples] = {};
    float imaginary_[kEcgSamples] = {};
    std::atomic<bool> prepared_{false};
    std::atomic<uint64_t> nextDue_{0};
};

// Milliseconds of the monotonic clock.
uint64_t EcgNowMs();

}  // namespace orven
