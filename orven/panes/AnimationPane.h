// The pane of the External Tank and Weather consoles. Mode 0 shows one
// frame of the console's video, chosen from model values (the tank's level,
// the weather radar's quadrant and the model clock), with the labelling
// file's labels and outline; mode 1 shows the lit 3D scene of the model
// type, turned and zoomed with the mouse.
#pragma once

#include "ModelGlWindow.h"

#include <atomic>
#include <memory>
#include <vector>
#include <mutex>

namespace orven {

class AviReader;
namespace scenes {
class ModelScene;
}

class AnimationPane : public ModelGlWindow {
  public:
    AnimationPane(int x, int y, int w, int h, const char* label = nullptr);
    ~AnimationPane() override;

    // Opens the video and keeps its size, frame buffer and frame count.
    void LoadVideo(const char* path);
    // 0 video and labels, 1 3D scene; any other value changes nothing.
    void SetViewMode(int mode);
    int ViewMode() const { return viewMode_.load(); }
    // Moves the frame with the model (worker threads); true when the pane
    // should be redrawn.
    bool StepFrame();
    void DrawVideoFrame();

    void draw() override;
    int handle(int event) override;

    int CurrentFrame() const { return current_.load(); }
    int FrameCount() const { return frameCount_; }
    int Quadrant() const { return quadrant_.load(); }
    const TurnZoom& View() const { return view_; }

    // The weather zoom and step threshold are the program's, shared by
    // every animation pane; tests start them afresh.
    static void ResetWeatherState();
    // Clears the weather zoom flag: the next left click picks a quadrant.
    static void ClearQuadrantZoom();
    // Returns to the first frame of the overview, with no quadrant picked.
    void ShowOverview();

  protected:
    float OverlayUnit() const override;

  private:
    void WeatherClick(int x, int y);

    // A worker's frame step and a click each take the frame and the
    // quadrant as one, so a step never stores a frame over a click.
    std::mutex frameLock_;
    std::atomic<int> viewMode_{0};
    std::unique_ptr<scenes::ModelScene> scene_;
    TurnZoom view_;
    std::atomic<int> quadrant_{0};
    std::unique_ptr<AviReader> video_;
    bool keepAspect_ = true;
    int frameWidth_ = 0, frameHeight_ = 0;
    float zoomX_ = 1, zoomY_ = 1;  // the frame's size on the pane
    std::vector<uint8_t> shrunk_;  // the frame at that size when smaller
    std::atomic<int> current_{0};
    int frameCount_ = 0;
};

}  // namespace orven
