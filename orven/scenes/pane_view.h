// The GL set-up of the console panes' 3D views, shared by the panes and
// the render tests: the lit state, and the scene placed and turned.
#pragma once

namespace orven::scenes {

class ModelScene;

// Light 0 white, colour material, no culling, smooth shading, nicest
// perspective correction, black clear of colour and depth, depth test.
void SetUpLitState();

// Model-view: identity, the scene moved by (0, dy, zoom - 500), turned about
// x then y, and the scene of the model type drawn.
void DrawTurnedScene(ModelScene& scene, int model_type, float dy, float rotx, float roty,
                     float zoom);

}  // namespace orven::scenes
