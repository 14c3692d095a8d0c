// The main window's hint pane: the video player behind the main window's
// hint playback, and its installation in the console program.
#pragma once

namespace orven {

class HintPlayer;

// Builds the player in the given rectangle (the current toolkit group takes
// it) and loads the hint video.
HintPlayer* MakeHintPlayer(int x, int y, int w, int h, const char* video);

// Installs the maker for the main window and sends the video reader's
// status lines to the status console; called before the main window is built.
void InstallHintVideo();

}  // namespace orven
