// The pane of the TORQ, BioSys and ECLSS consoles: always the 3D scene of
// its model type. Mode 0 ("2D System Display") is the fixed view with the
// labelling file's labels and outline and the measurement overlay; mode 1
// ("3D System Display") turns (left drag) and zooms (right drag) the model
// and hides the overlay.
//
// For a schematic console: construct it inside the console, SetModelType
// with the subsystem, SetViewMode from the 2D/3D menu items (on the GUI
// thread), SetRightClick(ConsoleWindow::PaneRightClick, console) for the
// right clicks of the fixed view, and have the worker hand
// redraw_overlay() to the GUI thread after each refresh.
#pragma once

#include "FileFacts.h"
#include "ModelGlWindow.h"

#include <FL/gl.h>

#include <atomic>
#include <memory>

namespace orven {

struct DibImageRec;
namespace scenes {
class ModelScene;
}

class ModelPane : public ModelGlWindow {
  public:
    static constexpr const char* kCockpitBitmap = files::kCockpitBitmap.path;

    ModelPane(int x, int y, int w, int h, const char* label = nullptr);
    ~ModelPane() override;

    // 0 fixed view with overlay, 1 turn and zoom without it; any other
    // value changes nothing.
    void SetViewMode(int mode);
    int ViewMode() const { return viewMode_.load(); }

    void SetupGlState();
    // Loads the cockpit texture into this GL context (once per context,
    // failed or not); whether it is there.
    bool LoadCockpitTexture();

    void draw() override;
    int handle(int event) override;

    const TurnZoom& View() const { return view_; }
    // How far down a model type's scene stands, and its texts with it, in
    // scene units.
    static float SceneDrop(int modelType);
    // Texture uploads so far (one per GL context the pane has drawn in).
    int CockpitUploads() const { return cockpitUploads_; }
    // Cockpit textures held by every pane of the program (none while its
    // window is hidden).
    static int CockpitTextures();

  protected:
    void ReleaseContextObjects() override;

  private:
    std::atomic<int> viewMode_{0};
    std::unique_ptr<scenes::ModelScene> scene_;
    TurnZoom view_;
    GLuint cockpitTexture_ = 0;  // 0 when the load failed
    unsigned textureContext_ = 0;  // the ContextSerial() the load was tried in
    int cockpitUploads_ = 0;
};

// Null for a null path or a file that cannot be opened or is no regular
// file; else the loader's image (freed with FreeDibImage), or null with the
// loader's box shown from the event loop.
DibImageRec* LoadBitmapFile(const char* path);

}  // namespace orven
