// The real program under Xvfb with the real relays against the emulated
// model host: Display WEATHER opens the Weather console with its radar and
// panel; the wind direction shows as its compass word; LAUNCH HOLD sends
// its command and turns red; the radar follows the model clock, a top-left
// click shows the radar sequence only (also once the overview has stopped,
// and at 800x600) and the next click returns; a lightning value plays its
// hint passage in the main window's hint pane.
#include "ConsoleRunKit.h"
#include "ModelIndexes.h"

#include <gtest/gtest.h>

#include <thread>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;

constexpr int kRadarW = 560, kRadarH = 400, kRadarScale = 1;
// The last frames of the overview and of the radar sequences.
constexpr int kOverviewEnd = 128, kRadarEnd = 384;

class WeatherRun : public ConsoleRun {
  public:
    using ConsoleRun::ConsoleRun;

    void Open() {
        ASSERT_NO_FATAL_FAILURE(Start(kWeather));
        Display(kWeather);
        ASSERT_TRUE(WaitShown("WEATHER", console, 20s)) << run.Output();
        ASSERT_TRUE(WaitDrawn(console, 30s));
    }
    // The radar frame on the screen, in the shot kept under that name.
    int Frame(const std::string& name) {
        return ShownFrameNumber(Shot(name), ConsoleX(255), ConsoleY(75), X(560), Y(400), kRadarW,
                                kRadarH, kRadarScale);
    }
    // The same read from the X server, without a shot.
    int RadarFrame() {
        return ShownFrameNumber(screen.Region(ConsoleX(255), ConsoleY(75), X(560), Y(400)), X(560),
                                Y(400), kRadarW, kRadarH, kRadarScale);
    }
    // Waits until the radar shows a frame from `first` to `last`, the last
    // seen in `frame`.
    bool WaitFrame(int first, int last, int& frame) {
        return WaitForS(
            [&] {
                frame = RadarFrame();
                return frame >= first && frame <= last;
            },
            15s);
    }
    // Moves the model clock on by more than a frame's step, and waits until
    // the console's next pass has stepped the radar a frame; a radar at the
    // end of its sequence stands, which Stays watches.
    void Tick() {
        const int before = RadarFrame();
        clock_ += 31;
        ASSERT_EQ(Control("set ELAPSED_TIME " + std::to_string(clock_)), "OK");
        if (before == kOverviewEnd || before == kRadarEnd) return;
        int now = before;
        ASSERT_TRUE(WaitForS([&] { return (now = RadarFrame()) != before; }, 15s))
            << "the radar still at frame " << now << " with the clock at " << clock_;
    }
    // Whether the radar shows frames from `first` to `last` all through
    // `span` (a few of the console's 400 ms passes); `frame` the last seen.
    bool Stays(int first, int last, std::chrono::milliseconds span, int& frame) {
        const auto end = std::chrono::steady_clock::now() + span;
        do {
            frame = RadarFrame();
            if (frame < first || frame > last) return false;
            std::this_thread::sleep_for(50ms);
        } while (std::chrono::steady_clock::now() < end);
        return true;
    }
    void ClickRadar(int x, int y) { ClickConsole(255 + x, 75 + y); }

    int clock_ = 100000;
    ScreenReader screen{run.x.display()};
};

TEST(WeatherConsoleProgram, OpensShowsTheWindHoldsAndZoomsTheRadar) {
    WeatherRun w("127.0.0.141", 1280, 1024);
    ASSERT_NO_FATAL_FAILURE(w.Open());
    EXPECT_EQ(w.console.x, 370);
    EXPECT_EQ(w.console.y, 210);
    w.Shot("weather_console");

    // Wind direction 11.25: "       NNE" in its read-out (the words'
    // texts are checked in the console's own test).
    ASSERT_EQ(w.Control("set WX_WIND_DIR 11.25"), "OK");
    EXPECT_TRUE(WaitForS(
        [&] {
            return RegionHas(w.Shot("weather_wind"), w.ConsoleX(15 + 115), w.ConsoleY(190 + 154),
                             105, 25, "#001975");
        },
        15s))
        << "the wind's word in its read-out";

    // LAUNCH HOLD: ON, red label.
    w.ClickConsole(263 + 40, 55 + 9);
    EXPECT_TRUE(w.WaitLog(std::string("SET ") + kWeatherHoldCmdName + " ON;", 15s)) << w.host.log();
    EXPECT_TRUE(WaitForS(
        [&] {
            return RegionHas(w.Shot("weather_hold"), w.ConsoleX(263), w.ConsoleY(55), 80, 19,
                             "#FF0000");
        },
        15s))
        << "LAUNCH HOLD red";

    // The overview follows the clock; a top-left click jumps into the radar
    // sequence, which runs on inside its frames; the next click returns.
    for (int i = 0; i < 5; ++i) ASSERT_NO_FATAL_FAILURE(w.Tick());
    int overview = w.Frame("weather_overview");
    EXPECT_GE(overview, 1);
    EXPECT_LE(overview, 128);
    w.ClickRadar(100, 100);
    int radar = -1;
    EXPECT_TRUE(w.WaitFrame(257, kRadarEnd, radar)) << "radar frame " << radar;
    w.Shot("weather_radar");
    for (int i = 0; i < 5; ++i) ASSERT_NO_FATAL_FAILURE(w.Tick());
    int later = w.Frame("weather_radar_later");
    EXPECT_GT(later, radar);
    EXPECT_LE(later, kRadarEnd);
    w.ClickRadar(400, 300);  // anywhere: back to the overview
    int back = -1;
    EXPECT_TRUE(w.WaitFrame(0, kOverviewEnd, back)) << "overview frame " << back;
    w.Shot("weather_back");

    // Lightning: after its delay in model seconds the passage plays in the
    // main window's hint pane (frames 420-464).
    ASSERT_EQ(w.Control("set WX_LIGHTNING 1"), "OK");
    // The hint threads see the value at a look of their own: the ticks go
    // on until the passage shows. The pane is read from the X server for a
    // second after each tick: the passage can be over sooner than a
    // screenshot on a loaded machine.
    ScreenReader screen(w.run.x.display());
    ASSERT_TRUE(screen.ok());
    bool played = false;
    for (int i = 0; i < 30 && !played; ++i) {
        ASSERT_NO_FATAL_FAILURE(w.Tick());
        const auto until = std::chrono::steady_clock::now() + 1s;
        while (!played && std::chrono::steady_clock::now() < until) {
            const int n = w.HintFrame(screen);
            played = n >= 420 && n <= 464;
            std::this_thread::sleep_for(20ms);
        }
    }
    EXPECT_TRUE(played);
    w.Shot("weather_lightning");
}

// At 800x600, after the overview has run to its end.
TEST(WeatherConsoleProgram, RadarClickAfterTheOverviewStoppedAt800x600) {
    WeatherRun w("127.0.0.142", 800, 600);
    ASSERT_NO_FATAL_FAILURE(w.Open());
    int frame = -1;
    for (int i = 0; i < 160 && frame != kOverviewEnd; ++i) {
        ASSERT_NO_FATAL_FAILURE(w.Tick());
        if (i > 120) frame = w.Frame("overview_end");
    }
    ASSERT_EQ(frame, kOverviewEnd);
    for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(w.Tick());
    EXPECT_TRUE(w.Stays(kOverviewEnd, kOverviewEnd, 2s, frame)) << "overview frame " << frame;
    w.Shot("overview_stopped");
    // The top-left quadrant of the scaled pane.
    w.ClickRadar(100, 80);
    int radar = -1;
    EXPECT_TRUE(w.WaitFrame(257, kRadarEnd, radar)) << "radar frame " << radar;
    for (int i = 0; i < 4; ++i) ASSERT_NO_FATAL_FAILURE(w.Tick());
    EXPECT_TRUE(w.Stays(257, kRadarEnd, 2s, radar)) << "radar frame " << radar;
    w.Shot("weather_800x600");
    w.ClickRadar(100, 80);
    int back = -1;
    EXPECT_TRUE(w.WaitFrame(0, kOverviewEnd, back)) << "overview frame " << back;
    w.Shot("radar_back_800");
}

}  // namespace

}  // namespace orven::testing
