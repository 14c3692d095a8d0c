// Scene dispatch and the material setter every mesh uses.
#pragma once

namespace orven::scenes {

// Sets the material of the blocks that follow: shininess, the colour that
// colour material turns into ambient and diffuse, and the specular colour.
void SetMaterial(float shininess, float r, float g, float b, float sr, float sg, float sb);

// Called once by every mesh right after its first material; does nothing.
void NoOp();

// Draws the fixed 3D model of a console's subsystem; keeps no state.
class ModelScene {
  public:
    ModelScene() = default;
    ~ModelScene() = default;

    // 1-3 the engine, 4 the external tank, 7 life support; others draw nothing.
    void Draw(int model_type);
    void DrawTorq();
    void DrawExternalTank();
    void DrawEclss();
};

}  // namespace orven::scenes
