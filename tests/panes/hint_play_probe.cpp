// Plays frame ranges of a video in a player pane the size of the main
// window's hint pane, the way the hint playback drives it (start, start
// frame, end frame, then redraws until playing ends), and reports what it
// shows on standard output:
//   loaded frames=<n> sound=<0|1> fps=<f>
//   play <start> <end> seconds=<passage length>
//   frame <n> <seconds since the play began>
//   ended frame=<n> after=<seconds>
// Options: --no-device (the sound device open fails), --pane WxH,
// --shot <frame>=<file> (the screen area of the pane once it shows that
// frame or a later one, saved with ImageMagick's import; repeatable).
//   hint_play_probe VIDEO [options] S:E [S:E ...]
#include "AviPlayer.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

// The GL driver, the sound library and the toolkit's font and X libraries
// keep allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGL\nleak:libGLX\nleak:libgallium\nleak:swrast\nleak:libLLVM\nleak:libopenal\n"
           "leak:libfontconfig\nleak:libX11\nleak:libXft\nleak:libdrm\n";
}

namespace orven::testing {

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

void Shot(const std::string& file, const Fl_Window* window) {
    std::string cmd = "import -window root -depth 8 -crop " + std::to_string(window->w()) + "x" +
                      std::to_string(window->h()) + "+" + std::to_string(window->x()) + "+" +
                      std::to_string(window->y()) + " +repage '" + file + "'";
    if (std::system(cmd.c_str()) != 0) std::printf("shot failed %s\n", file.c_str());
}

}  // namespace

}  // namespace orven::testing

int main(int argc, char** argv) {
    using namespace orven;
    using namespace orven::testing;
    if (argc < 3) {
        std::fprintf(stderr, "usage: hint_play_probe VIDEO [options] S:E ...\n");
        return 2;
    }
    int paneW = 204, paneH = 148;
    std::map<int, std::string> shots;
    std::vector<std::pair<int, int>> plays;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--no-device") {
            AviPlayer::FailSoundDeviceForTesting(true);
        } else if (a == "--pane" && i + 1 < argc) {
            std::sscanf(argv[++i], "%dx%d", &paneW, &paneH);
        } else if (a == "--shot" && i + 1 < argc) {
            std::string s = argv[++i];
            size_t eq = s.find('=');
            shots[std::atoi(s.substr(0, eq).c_str())] = s.substr(eq + 1);
        } else {
            int s = 0, e = 0;
            if (std::sscanf(a.c_str(), "%d:%d", &s, &e) == 2) plays.emplace_back(s, e);
        }
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Fl::visual(FL_DOUBLE | FL_INDEX);
    // Away from the screen edge, which the toolkit keeps a title bar's room from.
    auto* window = new Fl_Window(40, 60, paneW, paneH);
    auto* player = new AviPlayer(0, 0, paneW, paneH);
    player->Load(argv[1]);
    window->end();
    window->show();
    std::printf("loaded frames=%d sound=%d fps=%g\n", player->FrameCount(),
                player->HasSound() ? 1 : 0, player->FramesPerSecond());
    for (auto start = Clock::now(); Since(start) < 0.5;) Fl::wait(0.02);

    for (auto [s, e] : plays) {
        player->Start();
        player->SetStartFrame(s);
        player->SetEndFrame(e);
        std::printf("play %d %d seconds=%.3f\n", s, e, player->PassageSeconds());
        auto begun = Clock::now();
        int shown = -1;
        while (player->Playing() && Since(begun) < 120) {
            player->redraw();
            Fl::wait(0.01);
            int now = player->CurrentFrame();
            if (now != shown && player->Playing()) {
                shown = now;
                std::printf("frame %d %.3f\n", now, Since(begun));
                auto shot = shots.begin();
                if (shot != shots.end() && now >= shot->first) {
                    Fl::flush();
                    Shot(shot->second, window);
                    shots.erase(shot);
                }
            }
        }
        std::printf("ended frame=%d after=%.3f\n", player->CurrentFrame(), Since(begun));
        std::fflush(stdout);
    }
    // Let the sound device write what it mixed.
    for (auto start = Clock::now(); Since(start) < 0.5;) Fl::wait(0.05);
    delete window;
    return 0;
}
