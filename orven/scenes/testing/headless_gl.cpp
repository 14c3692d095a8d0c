/*
 * Opens an off-screen OpenGL context, draws the panes' views into it, reads the pixels back and
 * saves them as PNG. Open has to succeed first, because the drawing functions and ReadRgb work on
 * whichever context is current. A pane view sets the lit state and the projection, then draws one
 * fresh scene. Rows travel bottom-up from ReadRgb and are turned over in WritePng.
 */
#include "headless_gl.h"

#include "ConsoleTable.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glx.h>
#include <png.h>

#include <cstdio>

#include "scenes/pane_view.h"
#include "scenes/scene.h"

namespace orven::scenes::testing {

// Defined here so that the header needs no X or GLX types. The HeadlessGl destructor must stay in
// this file too, since unique_ptr needs the complete type to delete it.
struct HeadlessGl::Handles {
    Display* display = nullptr;
    GLXPbuffer pbuffer = 0;
    GLXContext context = nullptr;
};

std::unique_ptr<HeadlessGl> HeadlessGl::Open(int width, int height, std::string* why) {
    // Gives the reason if the caller wants one and returns an empty pointer. On a return after gl
    // exists, its destructor releases whatever handles were set by then.
    auto fail = [&](const char* reason) {
        if (why) *why = reason;
        return std::unique_ptr<HeadlessGl>();
    };
    // One connection for the life of the process: closing it unloads the
    // driver, whose remaining blocks would then count as leaks.
    static Display* const display = XOpenDisplay(nullptr);
    if (!display) return fail("no X display");
    std::unique_ptr<HeadlessGl> gl(new HeadlessGl);
    gl->h_ = std::make_unique<Handles>();
    gl->h_->display = display;
    gl->width_ = width;
    gl->height_ = height;
    // The sizes are minimums, so a configuration with more than 24 depth bits also qualifies; None
    // ends the list.
    const int attributes[] = {GLX_DRAWABLE_TYPE,
                              GLX_PBUFFER_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_DEPTH_SIZE,
                              24,
                              None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    if (!configs || count == 0) return fail("no pbuffer visual with a depth buffer");
    const int size[] = {GLX_PBUFFER_WIDTH, width, GLX_PBUFFER_HEIGHT, height, None};
    gl->h_->pbuffer = glXCreatePbuffer(display, configs[0], size);
    gl->h_->context = glXCreateNewContext(display, configs[0], GLX_RGBA_TYPE, nullptr, True);
    // Frees the array that glXChooseFBConfig allocated, once configs[0] has served both the
    // pbuffer and the context.
    XFree(configs);
    if (!gl->h_->pbuffer || !gl->h_->context) return fail("cannot create a pbuffer context");
    if (!glXMakeContextCurrent(display, gl->h_->pbuffer, gl->h_->pbuffer, gl->h_->context))
        return fail("cannot make the context current");
    return gl;
}

HeadlessGl::~HeadlessGl() {
    if (!h_ || !h_->display) return;
    // Released first, because GLX puts off destroying a context for as long as it is current. The
    // display stays open, since later HeadlessGl objects use the same connection.
    glXMakeContextCurrent(h_->display, None, None, nullptr);
    if (h_->context) glXDestroyContext(h_->display, h_->context);
    if (h_->pbuffer) glXDestroyPbuffer(h_->display, h_->pbuffer);
}

std::vector<std::uint8_t> HeadlessGl::ReadRgb() const {
    std::vector<std::uint8_t> rgb(static_cast<size_t>(width_) * height_ * 3);
    // The default alignment of 4 would pad the rows and write past the buffer: at width 5 a row
    // has 15 bytes but would take up 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

const char* HeadlessGl::Renderer() const {
    return reinterpret_cast<const char*>(glGetString(GL_RENDERER));
}

namespace {

// The lit state both panes set before their scene, with the projection
// matrix selected and reset; a height of 0 counts as 1.
void SetUpLitScene(int width, int& height) {
    SetUpLitState();
    // The reference hands the corrected height back to the callers, which divide by it for the
    // aspect ratio: 300 x 0 gives 300 / 1.
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
}

void DrawSceneOnce(int model_type, float dy, float rotx, float roty, float zoom) {
    ModelScene scene;
    DrawTurnedScene(scene, model_type, dy, rotx, roty, zoom);
    // Waits until the drawing is complete, so that a timing around the call includes the
    // rendering.
    glFinish();
}

}  // namespace

void DrawModelPaneView(int width, int height, int model_type, float rotx, float roty, float zoom) {
    SetUpLitScene(width, height);
    // At 500 units the view is 2 * 500 * tan(1 degree), about 17.5 units high.
    gluPerspective(2.0, double(width) / height, 10, 1000);
    DrawSceneOnce(model_type, model_type == kEclssConsole ? -6.0f : 0.0f, rotx, roty, zoom);
}

void DrawAnimationPaneView(int width, int height, int model_type, float rotx, float roty,
                           float zoom) {
    SetUpLitScene(width, height);
    gluPerspective(2.5, double(width) / height, 10, 1000);
    // The projection matrix is still selected, so this multiplies onto the perspective. It amounts
    // to a shift of -3 along z: a scene at 500 units lies 503 from the eye, where the view is
    // about 22 units high.
    gluLookAt(0, 0, 3, 0, 0, 0, 0, 1, 0);
    DrawSceneOnce(model_type, 0, rotx, roty, zoom);
}

void DrawPaneView(int width, int height, int model_type, float rotx, float roty, float zoom) {
    if (model_type == kExternalTankConsole || model_type == kWeatherConsole) {
        DrawAnimationPaneView(width, height, model_type, rotx, roty, zoom);
    } else {
        DrawModelPaneView(width, height, model_type, rotx, roty, zoom);
    }
}

// Expects rgb to hold at least width * height * 3 bytes without row padding, as ReadRgb returns
// them.
bool WritePng(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& rgb) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by jumping back to this setjmp, so a failure in any later png call
    // ends in this cleanup as well. The null tests come first because png_jmpbuf needs a valid
    // png. The cleanup reads png, info and f, which must not change after this point or their
    // values would be undefined after a jump.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG stores the top row first, so the bottom-up rows go out from the last to the first.
    for (int y = height - 1; y >= 0; --y)
        png_write_row(png, const_cast<png_bytep>(&rgb[static_cast<size_t>(y) * width * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the buffered data, so a full disk may show up only here.
    return std::fclose(f) == 0;
}

}  // namespace orven::scenes::testing
