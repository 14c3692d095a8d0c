/*
 * Lets the main window play its hints through an AviPlayer: an adapter forwards each HintPlayer
 * call to it, and the install step registers the function that builds both.
 */
#include "HintVideo.h"

#include "AviPlayer.h"
#include "InfoWindow.h"
#include "MainInterface.h"

namespace orven {

namespace {

// It has no destructor of its own, so deleting the adapter leaves the player to its window.
class HintVideo : public HintPlayer {
  public:
    explicit HintVideo(AviPlayer* player) : player_(player) {}
    Fl_Widget* Widget() override { return player_; }
    void Start() override { player_->Start(); }
    void SetStartFrame(int frame) override { player_->SetStartFrame(frame); }
    void SetEndFrame(int frame) override { player_->SetEndFrame(frame); }
    bool Playing() override { return player_->Playing(); }
    double PassageSeconds() override { return player_->PassageSeconds(); }

  private:
    AviPlayer* player_;  // owned by its window
};

// A line that arrives while there is no status console is dropped.
void ToStatusConsole(const char* line) {
    if (SystemStatusConsole* sc = SystemStatusConsole::Instance()) sc->AddLine(line);
}

}  // namespace

HintPlayer* MakeHintPlayer(int x, int y, int w, int h, const char* video) {
    auto* player = new AviPlayer(x, y, w, h);
    player->Load(video);
    return new HintVideo(player);
}

void InstallHintVideo() {
    AviReader::SetStatusSink(ToStatusConsole);
    MainInterface::SetHintPlayerMaker(MakeHintPlayer);
}

}  // namespace orven
