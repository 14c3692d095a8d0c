// An off-screen OpenGL context on the X display (Mesa's software renderer
// under Xvfb) and the panes' views, for render tests and timings.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orven::scenes::testing {

class HeadlessGl {
  public:
    // A current context drawing into a w x h buffer with depth; null when no
    // display or no suitable visual is there (the reason in *why).
    static std::unique_ptr<HeadlessGl> Open(int width, int height, std::string* why);
    ~HeadlessGl();

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Bottom-up RGB rows of the buffer.
    std::vector<std::uint8_t> ReadRgb() const;
    const char* Renderer() const;

  private:
    HeadlessGl() = default;
    struct Handles;
    std::unique_ptr<Handles> h_;
    int width_ = 0, height_ = 0;
};

// The model pane's state and view: light 0 white, colour material, depth
// test, smooth shading, no culling, black clear; perspective of 2 degrees at
// 500 units; then the scene of the model type turned by rotx and roty.
void DrawModelPaneView(int width, int height, int model_type, float rotx, float roty, float zoom);

// The animation pane's 3D view (External Tank, Weather): the same state,
// perspective of 2.5 degrees with the eye at (0, 0, 3) on the projection
// matrix, the scene at 500 units turned by rotx and roty.
void DrawAnimationPaneView(int width, int height, int model_type, float rotx, float roty,
                           float zoom);

// The view of the pane that shows the model type on its console.
void DrawPaneView(int width, int height, int model_type, float rotx, float roty, float zoom);

// Writes bottom-up RGB rows as an 8-bit PNG; false on failure.
bool WritePng(const std::string& path, int width, int height,
              const std::vector<std::uint8_t>& bottom_up_rgb);

}  // namespace orven::scenes::testing
