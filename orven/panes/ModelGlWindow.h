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
//
// The pane's picture under the overlay (scene, labels, outline) is kept
// once drawn: an overlay update alone puts the kept pixels back and draws
// the overlay over them. Anything else that asks for a redraw, a new
// context, a new size, model type or labelling file draws it anew.
#pragma once

#include "LabelFile.h"
#include "LabelStore.h"
#include "ModelNames.h"
#include "TableLayout.h"
#include "scenes/pane_view.h"

#include <FL/Fl_Gl_Window.H>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orven {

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

    // Where the line's measurement stands on this pane once drawn, in the pane's
    // coordinates; false when the pane does not show it. On a pane of
    // captions and values at the smaller screens a value ends at its
    // column's edge, leaving its caption the room the column has to spare.
    bool LinePlace(int line, float& x, float& y) const;
    // Window pixels the pane shows the line's value right of and below its
    // design place, as last drawn (TableLayout); none before the first
    // draw.
    ShownShift ValueShift(int line) const;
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
    void hide() override;

    // One measurement of the data line (GUI thread, inside draw_overlay).
    void DrawMeasurement(int line);
    // The labels and the outline of the labelling file as the program holds
    // it (HeldLabelsOf): read at the program's first use of the file and
    // again once a change has settled. A file missing at that first read
    // and through the grace period after it ends the session, status 1.
    void DrawLabels();
    void DrawOutline();
    // The size the labels of a style are drawn at, fitted to their room
    // when last drawn; and the size of a line's value in its format.
    int LabelSize(const LabelStyle& style) const;
    int ValueSize(int line, const std::string& format) const;

    // Pictures under the overlay drawn so far, and updates shown (swaps).
    int PictureDraws() const { return pictureDraws_; }
    int Updates() const { return updates_; }
    // Scene lists compiled so far (one per context and model type).
    int SceneCompiles() const { return sceneList_.Compiles(); }
    // Bytes of the pictures kept by every pane of the program (none while
    // its window is hidden).
    static long long KeptPictureBytes();

    // The pane's alert timeout: speaks "LCC Violation" and repeats itself
    // after the alert period of the alert subsystem.
    static void SpeakLccViolation(void*);

  protected:
    // Pixels of one overlay unit in the current projection: 1 in the 3D
    // views (scene units); the video view draws in pixels and sizes its
    // boxes as the 3D view would show them.
    virtual float OverlayUnit() const { return 1.0f; }
    // Handles push, drag and release on a 3D view: applies them to the view
    // while turning, and returns 1 (event used) in every mode; -1 for any
    // other event.
    int TurnZoomEvent(int event, TurnZoom& view, bool turning);
    void CallRightClick(int x, int y) {
        if (rightClick_) rightClick_(console_, x, y);
    }
    // The scene of the model type turned and placed, from this window's
    // display list of its current context.
    void DrawScene(scenes::ModelScene& scene, float dy, const TurnZoom& view);
    // A number that changes with every GL context this window draws in,
    // from 1 on: what was made in another context is gone.
    unsigned ContextSerial() const { return contextSerial_; }
    // Frees what a subclass made in the window's context, which is
    // current; the context ends after it. A subclass's destructor calls
    // ReleaseGl(), since the base's destructor reaches only its own.
    virtual void ReleaseContextObjects() {}
    // Frees what this window holds in its GL context, and the kept picture.
    void ReleaseGl();

  private:
    // What the kept picture was drawn with.
    struct PictureKey {
        int w = 0, h = 0, modelType = 0;
        std::shared_ptr<const HeldLabels> labels;  // what the labelling file holds
        bool operator==(const PictureKey&) const = default;
    };
    PictureKey CurrentKey() const;
    void KeepPicture(const PictureKey& key);
    void RestorePicture();
    void FreePicture();
    // Takes what the program holds of the model type's labelling file.
    void TakeLabellingFile();
    // Its outline, where the model type has one.
    const Outline& PaneOutline() const;
    // The size of each label style, fitted to the room its labels have
    // on the pane; made again when the labels, the pane or the screen
    // change. Inside the pane's 2D drawing, its matrices set.
    void FitLabelSizes();
    // The table's layout at this size (TableLayout) from what the pane
    // shows, and how GL measures it, inside the pane's 2D drawing.
    TableInput TableOnPane() const;
    TableMeasure GlMeasure() const;
    // The labels and outline as they stand on the pane.
    std::vector<LabelDraw> ShownLabels() const;
    std::vector<OutlinePoint> ShownOutline() const;

    std::atomic<int> modelType_{0};
    std::atomic<bool> overlayOff_{false};
    bool overlayShown_ = false;  // the overlay has been requested
    float boxWidth_ = 0.0f;
    bool firstDraw_ = true;
    // The labelling file taken last (null: none), and what it held.
    const char* labelPath_ = nullptr;
    std::shared_ptr<const HeldLabels> labelFile_ = std::make_shared<const HeldLabels>();
    struct LabelSizesKey {
        std::shared_ptr<const HeldLabels> labels;
        const char* path = nullptr;
        int w = -1, h = -1;
        float scale = 0;
        bool operator==(const LabelSizesKey&) const = default;
    };
    LabelSizesKey labelSizesKey_;
    std::map<const LabelStyle*, int> labelSizes_;
    // Where the values, captions and lines stand, made with the label
    // sizes.
    TableLayout table_;
    // By line: what ValueShift gives, kept with the layout.
    std::vector<ShownShift> valueShifts_;
    void KeepValueShifts();
    // The GL context drawn in last and a number that changes with it.
    void* glContext_ = nullptr;
    unsigned contextSerial_ = 0;
    scenes::SceneList sceneList_;
    // The picture under the overlay, bottom-up RGBA rows, and the colour
    // current after it was drawn (the overlay's "current" colour).
    std::vector<unsigned char> picture_;
    PictureKey pictureKey_;
    float pictureColour_[4] = {};
    int pictureDraws_ = 0;
    int updates_ = 0;
    // Scratch of the measurement being drawn.
    float labelX_ = 0, labelY_ = 0;
    float format_ = 0;
    RightClick rightClick_ = nullptr;
    void* console_ = nullptr;
};

// Pixels of a scene unit on a pane of this height: the same in every pane,
// the model pane's 2-degree view at 500 units.
double OverlayUnitPixels(int paneHeight);
// The size of a measurement's text of this format on a pane of this height,
// at the screen's horizontal factor: 13 scaled, lowered where this font is
// wider than the design's as far as the format's widest text needs to fit
// its violation box, and no further than the readable floor.
int OverlayTextSize(const std::string& format, int paneHeight, float scaleX);
// How far right of its label position the violation box of this text
// reaches on a pane of this height, in scene units: its length's width, or
// as far as the widest text of its length needs in the current font.
float OverlayBoxReach(const std::string& text, float boxWidth, int paneHeight);

}  // namespace orven
