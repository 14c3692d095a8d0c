// The GL set-up of the console panes' 3D views, shared by the panes and
// the render tests: the lit state, and the scene placed and turned.
#pragma once

#include <GL/gl.h>

namespace orven::scenes {

class ModelScene;

// Light 0 white, colour material, no culling, smooth shading, nicest
// perspective correction, black clear of colour and depth, depth test.
void SetUpLitState();

// Model-view: identity, the scene moved by (0, dy, zoom - 500), turned about
// x then y, and the scene of the model type drawn.
void DrawTurnedScene(ModelScene& scene, int model_type, float dy, float rotx, float roty,
                     float zoom);

// One pane's scene compiled into a display list of its GL context: replaying
// it makes the same calls in the same order as drawing the scene directly.
class SceneList {
  public:
    // Draws the model type's scene from the list, compiling it first when
    // the list was compiled for another context (any number that changes
    // with the context) or another model type.
    void Draw(ModelScene& scene, int model_type, unsigned context);
    // Deletes the list; the context it was compiled in must be current.
    void Release();
    // Lists compiled so far.
    int Compiles() const { return compiles_; }

  private:
    int compiles_ = 0;
    GLuint list_ = 0;
    int type_ = 0;
    unsigned context_ = 0;
};

// DrawTurnedScene with the scene drawn from the list.
void DrawTurnedScene(SceneList& list, ModelScene& scene, int model_type, unsigned context, float dy,
                     float rotx, float roty, float zoom);

}  // namespace orven::scenes
