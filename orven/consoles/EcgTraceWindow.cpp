#include "EcgTraceWindow.h"

#include "ModelIndexes.h"
#include "ModelVariablesDataBase.h"

#include <FL/Fl.H>
#include <FL/gl.h>

#include <algorithm>
#include <chrono>

namespace orven {

namespace {

constexpr int kPulse[2] = {kCrew1Pulse, kCrew2Pulse};
// The spectrum's real parts run up to its imaginary ones, one a bin.
static_assert(kImaginaryFirst - kRealFirst == kEcgBins);

// A value as the traces read it: the value table's entry of the record the
// data base file holds for the index.
double TraceValue(const ModelVariablesDataBase& db, int valueIndex) {
    if (valueIndex < 0 || valueIndex >= kModelRecords) return 0.0;
    int line = db.inverseLineTable[valueIndex];
    if (line < 0 || line >= kModelRecords) return 0.0;
    return db.ReadValue(db.lineTable[line]);
}

}  // namespace

uint64_t EcgNowMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

EcgTraceWindow::EcgTraceWindow(int x, int y, int w, int h, const char* label)
    : Fl_Gl_Window(x, y, w, h, label) {}

// The handle lives as long as the window (which lives as long as the
// program); closing it here keeps the sanitizer's leak check quiet.
EcgTraceWindow::~EcgTraceWindow() { ZuFFTClose(transform_); }

double EcgTraceWindow::HeartRate() const {
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    return db ? TraceValue(*db, kPulse[crew_ ? 1 : 0]) : 0.0;
}

void EcgTraceWindow::prepare(int crew) {
    crew_ = crew ? 1 : 0;
    std::fill(real_, real_ + kEcgSamples, 0.0f);
    std::fill(imaginary_, imaginary_ + kEcgSamples, 0.0f);
    if (!transform_)
        transform_ =
            ZuFFTInit(2, kEcgSamples, -1, 0, nullptr, 0x0a, 0x82, nullptr, 0, &transformStatus_);
    if (ModelVariablesDataBase* db = ModelVariablesDataBase::Instance()) {
        for (int i = 0; i < kEcgBins; ++i) {
            real_[i] = static_cast<float>(TraceValue(*db, kRealFirst + i));
            imaginary_[i] = static_cast<float>(TraceValue(*db, kImaginaryFirst + i));
        }
    }
    // Without a handle the sweep draws the untransformed values; the next
    // prepare tries again.
    if (transform_) ZuFFT(transform_, real_, imaginary_);
    sweep_.SetBeat(real_);
    prepared_.store(true);
}

void EcgTraceWindow::draw() {
    if (!valid()) {
        glViewport(0, 0, w(), h());
        valid(1);
    }
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Before its first beat the trace is black.
    if (!prepared_.load()) return;
    const double rate = HeartRate();
    const uint64_t now = EcgNowMs();
    if (sweep_.Complete()) {
        prepare(crew_);
        sweep_.Restart(now, rate);
    }
    sweep_.AdvanceTo(now, rate);
    nextDue_.store(sweep_.NextDueMs());

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kEcgTraceW, kEcgTraceW, -kEcgTraceH, kEcgTraceH, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1.0f, 1.0f, 1.0f);
    glLineWidth(1.5f);
    glTranslatef(-390.0f, -230.0f, 0.0f);
    // A double-buffered window keeps nothing: the whole sweep every time.
    glBegin(GL_LINE_STRIP);
    for (const EcgPoint& p : sweep_.Points()) glVertex2f(p.x, p.y);
    glEnd();
}

int EcgTraceWindow::handle(int event) {
    // A click on the trace does nothing and does not reach the console.
    if (event == FL_PUSH) return 1;
    return Fl_Gl_Window::handle(event);
}

void EcgTraceWindow::resize(int x, int y, int w, int h) {
    Fl_Gl_Window::resize(x, y, w, h);
    // The viewport is set again at the next draw, in the window's context.
    invalidate();
    redraw();
}

}  // namespace orven
