#include "ModelPane.h"

#include "DibImage.h"
#include "RegularFile.h"
#include "scenes/pane_view.h"
#include "scenes/scene.h"

#include <FL/Fl.H>
#include <GL/glu.h>

#include <unistd.h>

namespace orven {

namespace {

constexpr int kEclssType = 7;

std::atomic<int> g_cockpitTextures{0};

}  // namespace

DibImageRec* LoadBitmapFile(const char* path) {
    if (!path) return nullptr;
    const Result<int> fd = OpenRegularFile(path);
    if (!fd) return nullptr;
    close(*fd);
    // Called from a draw: a failure's box waits for the event loop.
    return DIBImageLoad(path);
}

ModelPane::ModelPane(int x, int y, int w, int h, const char* label)
    : ModelGlWindow(x, y, w, h, label), scene_(std::make_unique<scenes::ModelScene>()) {}

ModelPane::~ModelPane() { ReleaseGl(); }

void ModelPane::SetViewMode(int mode) {
    if (mode == 0) {
        viewMode_.store(0);
        view_.Reset();
        redraw();
        invalidate();
        SetOverlayOff(0);
    } else if (mode == 1) {
        viewMode_.store(1);
        redraw();
        SetOverlayOff(1);
    }
}

bool ModelPane::LoadCockpitTexture() {
    // A texture name belongs to its context: a new context loads anew (the
    // last one's texture went with it when the window hid). A load that
    // failed is not tried again in the same context, so its box comes once,
    // not on every draw.
    if (textureContext_ == ContextSerial()) return cockpitTexture_ != 0;
    textureContext_ = ContextSerial();
    DibImageRec* image = LoadBitmapFile(kCockpitBitmap);
    if (!image) return false;
    glGenTextures(1, &cockpitTexture_);
    ++g_cockpitTextures;
    glBindTexture(GL_TEXTURE_2D, cockpitTexture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, image->width, image->height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 image->data);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    FreeDibImage(image);
    ++cockpitUploads_;
    return true;
}

void ModelPane::ReleaseContextObjects() {
    if (cockpitTexture_ == 0) return;
    glDeleteTextures(1, &cockpitTexture_);
    cockpitTexture_ = 0;
    --g_cockpitTextures;
}

float ModelPane::SceneDrop(int modelType) { return modelType == kEclssType ? 6.0f : 0.0f; }

int ModelPane::CockpitTextures() { return g_cockpitTextures.load(); }

void ModelPane::SetupGlState() {
    if (ModelType() == kEclssType) LoadCockpitTexture();
    scenes::SetUpLitState();
}

void ModelPane::draw() {
    const int width = w(), height = h() > 0 ? h() : 1;
    SetupGlState();
    if (!valid()) {
        valid(1);
        glViewport(0, 0, width, height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(2.0, double(width) / height, 10, 1000);
    }
    DrawScene(*scene_, -SceneDrop(ModelType()), view_);
    if (viewMode_.load() == 0) {
        DrawLabels();
        DrawOutline();
        glFlush();
    }
}

int ModelPane::handle(int event) {
    const bool turning = viewMode_.load() == 1;
    // In the fixed view a right click is the console's (its measurements'
    // menus); the pane itself opens none.
    if (event == FL_PUSH && !turning && Fl::event_button() == FL_RIGHT_MOUSE) {
        CallRightClick(Fl::event_x(), Fl::event_y());
        return 1;
    }
    const int taken = TurnZoomEvent(event, view_, turning);
    return taken >= 0 ? taken : ModelGlWindow::handle(event);
}

}  // namespace orven
