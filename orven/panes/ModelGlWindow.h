// The base of the console panes: a toolkit GL window that knows the model
// type (the console's subsystem) it shows, draws the measurement overlay of
// that model's variables (coloured by their limits, blinking while a failure
// lasts, speaking the LCC alert and the F4/F5 reports), and draws the
// labels and outline of the model's labelling file in the 2D views.
//
// The overlay is simulated: once a console has asked for it with the
// toolkit's redraw_overlay(), draw_overlay runs after every draw, in the
// matrices the pane's draw left current, and the two show with one swap.
// (The toolkit's own simulation copies the scene to the front buffer and
// draws the overlay there, which loses the scene on some GL drivers.)
#pragma once

#include "LabelFile.h"

#include <FL/Fl_Gl_Window.H>

#include <atomic>
#include <cstdint>

class ModelVariablesDataBase;

// The turn and zoom of a 3D view: a left press stores the pointer; a left
// drag turns the model (x about y, y about x), a right drag zooms, each step
// measured from the last stored position.
struct TurnZoom {
    int lastX = 0, lastY = 0;
    float rotX = 0, rotY = 0, zoom = 0;
    void Press(int button, int x, int y);
    void Drag(int button, int x, int y);
    void Reset() { rotX = rotY = zoom = 0; }
};

class ModelGlWindow : public Fl_Gl_Window {
  public:
    // How a pane's right click at (x, y) of the pane reaches its console.
    using RightClick = void (*)(void* console, int x, int y);

    ModelGlWindow(int x, int y, int w, int h, const char* label = nullptr);
    ~ModelGlWindow() override;

    // The console's worker threads set these.
    void SetModelType(int type) { modelType_.store(type); }
    int ModelType() const { return modelType_.load(); }
    void SetOverlayOff(int off) { overlayOff_.store(off != 0); }
    bool OverlayOff() const { return overlayOff_.load(); }
    void SetRightClick(RightClick callback, void* console) {
        rightClick_ = callback;
        console_ = console;
    }

    void draw() override {}
    int handle(int event) override;
    void flush() override;
    void draw_overlay() override;

    // One measurement of the data line (GUI thread, inside draw_overlay).
    void DrawMeasurement(int line);
    // The labels and the outline of the labelling file; a missing file
    // ends the program through its abort path, status 1.
    void DrawLabels();
    void DrawOutline();

    // The pane's alert timeout: speaks "LCC Violation" and repeats itself
    // after the alert period of the alert subsystem.
    static void SpeakLccViolation(void*);

  protected:
    // Pixels of one overlay unit in the current projection: 1 in the 3D
    // views (scene units); the video view draws in pixels and sizes its
    // boxes as the 3D view would show them.
    virtual float OverlayUnit() const { return 1.0f; }
    // Push, drag and release on a 3D view: applied to the view while
    // turning, and taken (1) in every mode; -1 for any other event.
    int TurnZoomEvent(int event, TurnZoom& view, bool turning);
    void CallRightClick(int x, int y) {
        if (rightClick_) rightClick_(console_, x, y);
    }

  private:
    std::atomic<int> modelType_{0};
    std::atomic<bool> overlayOff_{false};
    bool overlayShown_ = false;  // the overlay has been requested
    float boxWidth_ = 0.0f;
    bool firstDraw_ = true;
    bool outlineLoaded_ = false;
    Outline outline_;
    // Scratch of the measurement being drawn.
    float labelX_ = 0, labelY_ = 0;
    float format_ = 0;
    RightClick rightClick_ = nullptr;
    void* console_ = nullptr;
};

// The text of a labelling file; a missing file ends the program through
// its abort path with status 1.
std::string ReadLabellingFile(const char* path);
