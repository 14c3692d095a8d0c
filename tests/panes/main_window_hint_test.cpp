// The main window's hint pane with the real player installed, under Xvfb:
// the hint video's first picture in the pane at start, and passages played
// through the main window's hint playback from a worker thread, as a
// console's hint thread plays them: rising frame numbers on the screen,
// each call returning once its passage has ended.
#include "AviTestKit.h"
#include "HintVideo.h"
#include "MainInterface.h"
#include "AviPlayer.h"
#include "ChildProcess.h"
#include "ScratchDir.h"
#include "XServer.h"

#include <FL/Fl.H>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

// The GL driver, the sound library and the toolkit's font and X libraries
// keep allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGL\nleak:libGLX\nleak:libgallium\nleak:swrast\nleak:libLLVM\nleak:libopenal\n"
           "leak:libfontconfig\nleak:libX11\nleak:libXft\nleak:libdrm\n";
}

namespace orven::testing {

namespace {

using Clock = std::chrono::steady_clock;

// The pane's area of the screen, brought back to the video's 200 x 144
// pixels (the pane draws it 1.02 times as large), top-down BGR.
std::vector<uint8_t> PaneShot(const std::string& display, const std::string& file, int x, int y,
                              const char* keepAs) {
    Launch p;
    p.argv = {"import",
              "-window",
              "root",
              "-depth",
              "8",
              "-crop",
              "204x148+" + std::to_string(x) + "+" + std::to_string(y),
              "+repage",
              file};
    p.env = {"DISPLAY=" + display};
    RunToEnd(p);
    if (const char* keep = std::getenv("ORVEN_SCREENSHOT_DIR")) {
        std::filesystem::create_directories(keep);
        std::system(("convert '" + file + "' '" + keep + "/" + keepAs + ".png'").c_str());
    }
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    if (magic != "P6" || w != 204 || h != 148) return {};
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
    // Zoom 1.02 from the pane's bottom left, one pixel of slack at the top.
    std::vector<uint8_t> bgr(200 * 144 * 3);
    for (int vy = 0; vy < 144; ++vy)
        for (int vx = 0; vx < 200; ++vx) {
            int sx = static_cast<int>((vx + 0.5) * 1.02);
            int sy = h - 1 - static_cast<int>((143 - vy + 0.5) * 1.02 + 0.56);
            const uint8_t* s = &rgb[(size_t(sy) * w + sx) * 3];
            uint8_t* d = &bgr[(size_t(vy) * 200 + vx) * 3];
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    return bgr;
}

AviPlayer* FindPlayer(Fl_Group* g) {
    for (int i = 0; i < g->children(); ++i) {
        if (auto* p = dynamic_cast<AviPlayer*>(g->child(i))) return p;
        if (auto* sub = g->child(i)->as_group())
            if (AviPlayer* p = FindPlayer(sub)) return p;
    }
    return nullptr;
}

TEST(MainWindowHint, PaneShowsTheHintVideoAndPlaysPassagesFromAHintThread) {
    XServer x(1280, 1024);
    ASSERT_TRUE(x.ok());
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    ScratchDir dir{"main_hint"};
    std::filesystem::create_directories(dir.path() + "/Data/Weather");
    std::filesystem::copy_file(
        std::string(ORVEN_SAMPLE_DIR) + "/Data/Weather/weather-dialog-2_CINEPAK44-30fps.avi",
        dir.path() + "/Data/Weather/weather-dialog-2_CINEPAK44-30fps.avi");
    dir.enter();

    std::vector<std::string> lines;
    static std::vector<std::string>* sink = &lines;
    InstallHintVideo();
    AviReader::SetStatusSink([](const char* l) { sink->emplace_back(l); });
    Fl::lock();
    ::testing::internal::CaptureStderr();
    auto* main = new MainInterface(218, 785);
    main->position(25, 110);
    main->end();
    main->show();
    const std::string debug = ::testing::internal::GetCapturedStderr();
    AviPlayer* player = FindPlayer(main);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->x(), 7);
    EXPECT_EQ(player->y(), 337);
    EXPECT_EQ(player->w(), 204);
    EXPECT_EQ(player->h(), 148);
    // The hint video is open: its sound's note went to the debug output,
    // not to the status console.
    EXPECT_NE(debug.find(" Audio is uncompressed PCM, 88 KBps\n"), std::string::npos) << debug;
    for (const std::string& l : lines) EXPECT_EQ(l.find("Audio is"), std::string::npos) << l;

    auto settle = Clock::now();
    while (Clock::now() - settle < std::chrono::milliseconds(800)) Fl::wait(0.05);
    const int paneX = 25 + 7, paneY = 110 + 337;
    std::vector<uint8_t> still =
        PaneShot(x.display(), dir.path() + "/still.ppm", paneX, paneY, "main_hint_pane_start");
    ASSERT_FALSE(still.empty());
    EXPECT_EQ(avi::BlockNumber(still.data(), 200, 144, 1), 0);

    // Two passages back to back from a hint thread.
    std::atomic<int> done{0};
    std::vector<double> took;
    std::thread hint([&] {
        for (auto [s, e] : {std::pair{60, 104}, std::pair{150, 170}}) {
            auto t0 = Clock::now();
            main->PlayHint(s, e);
            took.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        }
        done = 1;
    });
    std::vector<int> shown;
    int next = 70;
    auto limit = Clock::now() + std::chrono::seconds(30);
    while (!done && Clock::now() < limit) {
        Fl::wait(0.01);
        if (player->Playing() && player->CurrentFrame() >= next && next <= 160) {
            Fl::flush();
            std::string name = "main_hint_pane_" + std::to_string(next);
            std::vector<uint8_t> shot =
                PaneShot(x.display(), dir.path() + "/" + name + ".ppm", paneX, paneY, name.c_str());
            shown.push_back(avi::BlockNumber(shot.data(), 200, 144, 1));
            next = next == 90 ? 155 : next + 20;
        }
    }
    hint.join();
    ASSERT_TRUE(done);
    ASSERT_EQ(took.size(), 2u);
    // Paced by the sound (frames 60 to 103, 150 to 169 at 30 a second); the
    // upper bounds only tell an end from a hang.
    EXPECT_GT(took[0], 1.2);
    EXPECT_LT(took[0], 20.0);
    EXPECT_GT(took[1], 0.5);
    EXPECT_LT(took[1], 20.0);
    EXPECT_EQ(player->CurrentFrame(), 170);
    EXPECT_FALSE(player->Playing());
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_GE(shown[0], 70);
    EXPECT_GE(shown[1], 90);
    EXPECT_GE(shown[2], 155);
    EXPECT_LT(shown[0], shown[1]);
    EXPECT_LT(shown[1], shown[2]);
    EXPECT_EQ(main->HintIndex(), 2);
}

}  // namespace

}  // namespace orven::testing
