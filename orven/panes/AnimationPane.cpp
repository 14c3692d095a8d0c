/*
 * Frames and clicks meet in one number, current_: StepFrame moves it from model values,
 * WeatherClick jumps it into or out of a quadrant, and draw shows whatever it holds. Steps and
 * clicks change it under frameLock_, while drawing takes no lock and loads it once. LoadVideo has
 * to run first, since without a reader and a frame count the video mode draws just the labels and
 * outline. The zoom flag and weather threshold sit at file scope, whereas the frame and quadrant
 * belong to each pane.
 */
#include "AnimationPane.h"

#include "AviReader.h"
#include "ConsoleTable.h"
#include "FrameDraw.h"
#include "FrameRules.h"
#include "ModelIndexes.h"
#include "ModelVariablesDataBase.h"
#include "ScreenScale.h"
#include "scenes/pane_view.h"
#include "scenes/scene.h"

#include <FL/Fl.H>
#include <FL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

namespace orven {

namespace {

std::atomic<bool> quadrantZoom{false};
std::atomic<int> weatherThreshold{0};

// The layout factors; a screen of no supported size draws at design size.
struct DesignScale {
    float x, y;
};
DesignScale PaneDesignScale() {
    ScreenScale* s = ScreenScale::Instance();
    const float x = s->ScaleX(), y = s->ScaleY();
    // Callers divide by these factors, so zero or less becomes 1, each axis on its own.
    return {x > 0 ? x : 1.0f, y > 0 ? y : 1.0f};
}

}  // namespace

AnimationPane::AnimationPane(int x, int y, int w, int h, const char* label)
    : ModelGlWindow(x, y, w, h, label), scene_(std::make_unique<scenes::ModelScene>()) {}

// Defined here because the header only forward-declares the reader and the scene, and unique_ptr
// needs the complete types to delete them.
AnimationPane::~AnimationPane() = default;

void AnimationPane::ResetWeatherState() {
    ClearQuadrantZoom();
    weatherThreshold.store(0);
}

void AnimationPane::ClearQuadrantZoom() { quadrantZoom.store(false); }

// Leaves the shared zoom flag alone; ClearQuadrantZoom resets that.
void AnimationPane::ShowOverview() {
    std::lock_guard<std::mutex> hold(frameLock_);
    current_.store(0);
    quadrant_.store(0);
}

void AnimationPane::LoadVideo(const char* path) {
    video_ = std::make_unique<AviReader>();
    video_->Open(path);
    video_->InitVideo();
    frameWidth_ = video_->Width();
    // A bitmap height can be negative to mark its row order; the layout needs the plain size.
    frameHeight_ = std::abs(video_->Height());
    frameCount_ = video_->FrameCount();
}

void AnimationPane::SetViewMode(int mode) {
    if (mode == 0) {
        viewMode_.store(0);
        // Resetting on the way back to video means the next switch to the scene starts from the
        // reset view.
        view_.Reset();
        redraw();
        invalidate();
    } else if (mode == 1) {
        viewMode_.store(1);
        redraw();
    }
}

bool AnimationPane::StepFrame() {
    ModelVariablesDataBase* db = ModelVariablesDataBase::Instance();
    const int type = ModelType();
    if (type != kExternalTankConsole && type != kWeatherConsole) return false;
    // Read before the lock is taken, so a click never waits on the database.
    const double value =
        db->ReadValue(type == kExternalTankConsole ? kTankMassIndex : kElapsedIndex);
    std::lock_guard<std::mutex> hold(frameLock_);
    int frame = current_.load();
    bool stepped = false;
    if (type == kExternalTankConsole) {
        stepped = frames::StepTankFrame(frame, frameCount_, value);
    } else {
        // The step works on local copies of frame and threshold, which are stored back once it is
        // done.
        int threshold = weatherThreshold.load();
        stepped = frames::StepWeatherFrame(frame, quadrant_.load(), value, threshold);
        weatherThreshold.store(threshold);
    }
    if (frame != current_.load()) current_.store(frame);
    return stepped;
}

void AnimationPane::DrawVideoFrame() {
    // Loaded once, so the number checked against the range is the one read even if a worker steps
    // meanwhile.
    const int n = current_.load();
    if (!video_ || n < 0 || n >= frameCount_ || !video_->ReadFrame(n)) return;
    glClear(GL_COLOR_BUFFER_BIT);
    DrawVideoPixels(video_->FrameBuffer(), frameWidth_, frameHeight_, zoomX_, zoomY_, shrunk_);
}

float AnimationPane::OverlayUnit() const {
    // Design pixels per scene unit of the model pane's 2-degree view at 500
    // units.
    if (viewMode_.load() != 0) return 1.0f;
    // A pane 349 design pixels high gives 349 / 17.455, about 20 pixels a unit.
    return static_cast<float>(h() / PaneDesignScale().y / (1000.0 * std::tan(M_PI / 180.0)));
}

void AnimationPane::draw() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const int width = w(), height = h() > 0 ? h() : 1;
    if (viewMode_.load() == 0) {
        // The frame is drawn as pixels: no texture, light or depth applies.
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glShadeModel(GL_SMOOTH);
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Labels, outline and measurements stand at design pixels of the
        // pane: the projection scales them with the layout factors, as the
        // pane itself is scaled. The frame is placed in window pixels.
        const DesignScale d = PaneDesignScale();
        // At a factor of 0.5, a pane 400 window pixels wide spans 800 design units.
        gluOrtho2D(0, width / d.x, 0, height / d.y);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (frameWidth_ > 0 && frameHeight_ > 0) {
            // A raster position outside the viewport (a centring offset a
            // hair below 0) would drop the frame: start at the corner and
            // move by the offset instead.
            float zx = float(width) / frameWidth_, zy = float(height) / frameHeight_;
            float dx = 0, dy = 0;
            if (keepAspect_) {
                // The smaller zoom fits the whole frame: 320x200 in a 400x300 pane gives 1.25 and
                // 1.5, so 1.25 is used, with dx 0 and dy 25.
                zx = zy = std::min(zx, zy);
                dx = (width - frameWidth_ * zx) / 2;
                dy = (height - frameHeight_ * zy) / 2;
            }
            zoomX_ = zx;
            zoomY_ = zy;
            glPixelZoom(zx, zy);
            glRasterPos2i(0, 0);
            glBitmap(0, 0, 0, 0, dx, dy, nullptr);
        }
        DrawVideoFrame();
        // Pixel zoom is lasting GL state and would also stretch pixels drawn later.
        glPixelZoom(1, 1);
        DrawLabels();
        DrawOutline();
        return;
    }
    if (!valid()) valid(1);
    scenes::SetUpLitState();
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(2.5, double(width) / height, 10, 1000);
    gluLookAt(0, 0, 3, 0, 0, 0, 0, 1, 0);
    DrawScene(*scene_, 0, view_);
}

void AnimationPane::WeatherClick(int x, int y) {
    std::lock_guard<std::mutex> hold(frameLock_);
    if (!quadrantZoom.load()) {
        int q = frames::QuadrantAt(x, y, w(), h());
        // A click that hits no quadrant changes nothing.
        if (q == 0) return;
        current_.store(frames::EnterQuadrant(current_.load(), q));
        quadrant_.store(q);
        quadrantZoom.store(true);
    } else {
        // The frame is worked out while quadrant_ still names the quadrant being left, so this
        // comes before the reset to 0.
        current_.store(frames::LeaveQuadrant(current_.load(), quadrant_.load()));
        quadrant_.store(0);
        quadrantZoom.store(false);
    }
}

int AnimationPane::handle(int event) {
    const bool turning = viewMode_.load() == 1;
    if (event == FL_PUSH && !turning) {
        const int button = Fl::event_button();
        if (button == FL_RIGHT_MOUSE) {
            CallRightClick(Fl::event_x(), Fl::event_y());
        } else if (button == FL_LEFT_MOUSE && ModelType() == kWeatherConsole) {
            WeatherClick(Fl::event_x(), Fl::event_y());
            redraw();
        }
        // Claims every press in video mode, whichever button, so FLTK sends the matching drag and
        // release here too.
        return 1;
    }
    const int taken = TurnZoomEvent(event, view_, turning);
    // A negative result means the event was not used for turning or zooming and goes to the base
    // class.
    return taken >= 0 ? taken : ModelGlWindow::handle(event);
}

}  // namespace orven
