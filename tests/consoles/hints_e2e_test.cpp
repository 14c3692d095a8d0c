// The real program's hints under Xvfb with the real relays against the
// emulated model host: a TORQ 1 hint plays its passages in the main
// window's pane at their model-time delays and lists a statement with
// each; WEATHER alone plays lightning's passage and lists its statement,
// again once lightning has been off and comes on once more, also when
// WEATHER was closed while lightning was off, and the same for the
// lightning malfunction. The hint
// threads look once a second: what they decided at a look is read from the
// program's hint log (ORVEN_HINT_LOG), so each check waits for the look it
// is about.
#include "ConsoleRunKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

namespace orven::testing {

namespace {

using namespace std::chrono_literals;
using namespace consoles;

// Relative: the program writes it in its working directory.
constexpr const char* kHintLog = "hint.log";

// The rows of a browser region that hold text (white on the list's blue),
// as runs of lit pixel rows.
int TextLines(const std::vector<unsigned char>& rgb, int w, int h) {
    if (rgb.size() != size_t(w) * h * 3) return -1;
    int lines = 0;
    bool inLine = false;
    for (int row = 0; row < h; ++row) {
        bool lit = false;
        for (int col = 0; col < w && !lit; ++col) {
            const unsigned char* p = &rgb[(size_t(row) * w + col) * 3];
            lit = p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
        if (lit && !inLine) ++lines;
        inLine = lit;
    }
    return lines;
}

std::string Time(int seconds) { return std::to_string(seconds) + ".000"; }

class HintRun : public ConsoleRun {
  public:
    explicit HintRun(const char* address)
        : ConsoleRun(address, 1280, 1024, {std::string("ORVEN_HINT_LOG=") + kHintLog}) {}

    // Pins the model's own hint triggers off and its clock at `clock`
    // before the program connects: a trigger it saw on with the clock still
    // running would start a sequence at once.
    // `free`, when given, names the one trigger left to the model.
    void Pin(int clock, const std::string& free = "") {
        for (const char* pin : {"T1_TURB_HOT", "T1_PC_DROOP", "T2_VIB_HIGH", "T2_LH2_LEAK",
                                "WX_LIGHTNING", "WX_HIGH_WIND"})
            if (pin != free) { ASSERT_EQ(Control(std::string("set ") + pin + " 0"), "OK") << pin; }
        SetClock(clock);
    }
    void SetClock(int clock) {
        ASSERT_EQ(Control("set ELAPSED_TIME " + std::to_string(clock)), "OK");
    }
    bool CloseWeather() { return run.CloseBox(weather_); }
    // Opens the Weather console and waits until its list shows its blue.
    void OpenWeather() {
        ASSERT_TRUE(Open(kWeather, "WEATHER", weather_)) << run.Output();
        ASSERT_TRUE(screen_.ok());
        listX_ = weather_.x + X(15) + 4;
        listY_ = weather_.y + Y(500) + 4;
        listW_ = X(805) - 24;
        listH_ = Y(160) - 8;
        ASSERT_TRUE(WaitForS(
            [&] {
                return screen_.Region(listX_, listY_, 1, 1) ==
                       std::vector<unsigned char>{42, 66, 90};
            },
            60s));
    }
    // How many times `line` occurs as a whole line in the hint log.
    int Logged(const std::string& line) {
        std::istringstream in(ReadFile(run.work.file(kHintLog)));
        int n = 0;
        for (std::string l; std::getline(in, l);) n += l == line;
        return n;
    }
    // The hint pane's frame numbers, read from the X server (a screenshot
    // on a loaded machine takes longer than a passage shows) until the log
    // holds `line` for the `times`th time; false in `logged` when it did
    // not within the limit.
    std::vector<int> WatchUntil(const std::string& line, bool& logged, int times = 1) {
        std::vector<int> frames;
        const auto end = std::chrono::steady_clock::now() + (kSlowBuild ? 90s : 30s);
        logged = false;
        while (!logged && std::chrono::steady_clock::now() < end) {
            logged = Logged(line) >= times;
            frames.push_back(HintFrame(screen_));
            std::this_thread::sleep_for(20ms);
        }
        return frames;
    }
    bool WaitLogged(const std::string& line, int times = 1) {
        bool logged = false;
        WatchUntil(line, logged, times);
        return logged;
    }
    // The statement lines the list shows. A redraw caught midway has shown
    // list lines that were gone at the next look: they count once two
    // reads 300 ms apart agree.
    int Statements() {
        int before = -2, lines = -1;
        WaitForS(
            [&] {
                before = lines;
                std::this_thread::sleep_for(300ms);
                lines = TextLines(screen_.Region(listX_, listY_, listW_, listH_), listW_, listH_);
                return lines == before;
            },
            10s);
        return lines;
    }

  private:
    ScreenReader screen_{run.x.display()};
    WindowGeometry weather_;
    int listX_ = 0, listY_ = 0, listW_ = 0, listH_ = 0;
};

bool Within(const std::vector<int>& frames, int first, int last) {
    return std::any_of(frames.begin(), frames.end(),
                       [&](int f) { return f >= first && f <= last; });
}

// With TORQ 1 and WEATHER open, T1_TURB_HOT turning on plays its three
// hint passages in the main window's pane, each once the model clock has
// moved on by its delay (4, 20 and 45 s), and adds a statement to the
// Weather console's list with each; a look before a delay plays nothing.
TEST(Hints, TurbineHotPlaysItsPassagesAtTheirDelaysAndListsItsStatements) {
    HintRun r("127.0.15.1");
    ASSERT_NO_FATAL_FAILURE(r.Pin(1000));
    ASSERT_NO_FATAL_FAILURE(r.Start(kTorq1));
    WindowGeometry t1;
    ASSERT_TRUE(r.Open(kTorq1, "TORQ 1 Subsystem", t1)) << r.run.Output();
    ASSERT_NO_FATAL_FAILURE(r.OpenWeather());
    r.Shot("hints_none");
    EXPECT_EQ(r.Statements(), 0);

    ASSERT_EQ(r.Control("set T1_TURB_HOT 1"), "OK");
    // The look that starts the sequence, at the pinned clock.
    ASSERT_TRUE(r.WaitLogged("start 191 " + Time(1000))) << ReadFile(r.run.work.file(kHintLog));
    struct Step {
        int early, due;  // model seconds after the start: before and at the delay
        int first, last;
        int lines;
    };
    const Step steps[] = {{2, 5, 1, 59, 1}, {15, 21, 60, 104, 2}, {40, 46, 105, 149, 3}};
    for (int k = 0; k < 3; ++k) {
        const Step& s = steps[k];
        SCOPED_TRACE(s.due);
        ASSERT_NO_FATAL_FAILURE(r.SetClock(1000 + s.early));
        // Up to the look that saw the early clock and found the step not due.
        bool looked = false;
        const std::vector<int> quiet =
            r.WatchUntil("wait 191 " + std::to_string(k) + " " + Time(1000 + s.early), looked);
        ASSERT_TRUE(looked) << ReadFile(r.run.work.file(kHintLog));
        EXPECT_FALSE(Within(quiet, s.first, s.last));
        EXPECT_EQ(r.Logged("play 191 " + std::to_string(k) + " " + std::to_string(s.first) + " " +
                           std::to_string(s.last)),
                  0);
        EXPECT_EQ(r.Statements(), s.lines - 1);
        ASSERT_NO_FATAL_FAILURE(r.SetClock(1000 + s.due));
        bool played = false;
        const std::vector<int> frames = r.WatchUntil("played 191 " + std::to_string(k), played);
        ASSERT_TRUE(played) << ReadFile(r.run.work.file(kHintLog));
        EXPECT_TRUE(Within(frames, s.first, s.last));
        r.Shot("hint_" + std::to_string(s.first));
        EXPECT_EQ(r.Statements(), s.lines);
    }
    r.Shot("hints_listed");
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

// WEATHER alone: lightning plays its first passage (frames 420-464) 5 model
// seconds after it comes on, and lists a statement; once it has been off,
// its next turn on starts a new sequence that plays that passage again.
TEST(Hints, LightningPlaysWithWeatherAloneEachTimeItComesOn) {
    HintRun r("127.0.15.2");
    ASSERT_NO_FATAL_FAILURE(r.Pin(1000));
    ASSERT_NO_FATAL_FAILURE(r.Start(kWeather));
    ASSERT_NO_FATAL_FAILURE(r.OpenWeather());
    EXPECT_EQ(r.Statements(), 0);
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const int start = 1000 + 100 * round;
        ASSERT_NO_FATAL_FAILURE(r.SetClock(start));
        ASSERT_EQ(r.Control("set WX_LIGHTNING 1"), "OK");
        ASSERT_TRUE(r.WaitLogged("start 370 " + Time(start)))
            << ReadFile(r.run.work.file(kHintLog));
        ASSERT_NO_FATAL_FAILURE(r.SetClock(start + 5));
        bool played = false;
        const std::vector<int> frames = r.WatchUntil("played 370 0", played, round);
        ASSERT_TRUE(played) << ReadFile(r.run.work.file(kHintLog));
        EXPECT_TRUE(Within(frames, 420, 464));
        r.Shot("lightning_" + std::to_string(round));
        // Each passage shows the next statement.
        EXPECT_EQ(r.Logged("statement " + std::to_string(round)), 1);
        EXPECT_EQ(r.Statements(), round);
        ASSERT_EQ(r.Control("set WX_LIGHTNING 0"), "OK");
        // The look that finds lightning off ends its sequence.
        ASSERT_TRUE(r.WaitLogged("idle 370", round)) << ReadFile(r.run.work.file(kHintLog));
    }
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

// The lightning malfunction switched on brings what the model's own
// lightning period brings: WEATHER plays lightning's
// passage and lists its statement. The model's own period has not begun
// (its alert is off until 150 s of model time), so the malfunction alone
// turned the alert on.
TEST(Hints, TheLightningMalfunctionPlaysLightningsPassage) {
    HintRun r("127.0.15.4");
    ASSERT_NO_FATAL_FAILURE(r.Pin(1000, "WX_LIGHTNING"));
    ASSERT_NO_FATAL_FAILURE(r.Start(kWeather));
    ASSERT_NO_FATAL_FAILURE(r.OpenWeather());
    EXPECT_EQ(r.Statements(), 0);
    ASSERT_EQ(r.Control("get WX_LIGHTNING"), "OK 0 0");
    ASSERT_EQ(r.Control("set MAL_WX_LTNG 1"), "OK");
    ASSERT_TRUE(r.WaitLogged("start 370 " + Time(1000))) << ReadFile(r.run.work.file(kHintLog));
    ASSERT_NO_FATAL_FAILURE(r.SetClock(1005));
    bool played = false;
    const std::vector<int> frames = r.WatchUntil("played 370 0", played);
    ASSERT_TRUE(played) << ReadFile(r.run.work.file(kHintLog));
    EXPECT_TRUE(Within(frames, 420, 464));
    r.Shot("lightning_malfunction");
    EXPECT_EQ(r.Logged("statement 1"), 1);
    EXPECT_EQ(r.Statements(), 1);
    const std::string clock = r.Control("clock");
    ASSERT_EQ(clock.rfind("OK ", 0), 0u) << clock;
    EXPECT_LT(std::stod(clock.substr(3)), 150)
        << "the model's own lightning period had begun: this run cannot tell";
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

// Lightning's period plays both its passages and stops at its step of
// delay 0; WEATHER closes (its hint thread ends) and lightning goes off,
// seen by no look of WEATHER's; WEATHER opens again during lightning's next
// period, which starts a sequence of its own and plays the first passage.
TEST(Hints, LightningPlaysAfterWeatherWasClosedWhileItWasOff) {
    HintRun r("127.0.15.5");
    ASSERT_NO_FATAL_FAILURE(r.Pin(1000));
    ASSERT_NO_FATAL_FAILURE(r.Start(kWeather));
    const pid_t pid = r.run.program.pid();
    const int threadsClosed = Threads(pid);
    ASSERT_NO_FATAL_FAILURE(r.OpenWeather());
    ASSERT_NO_FATAL_FAILURE(r.SetClock(1100));
    ASSERT_EQ(r.Control("set WX_LIGHTNING 1"), "OK");
    ASSERT_TRUE(r.WaitLogged("start 370 " + Time(1100))) << ReadFile(r.run.work.file(kHintLog));
    // The sample's two steps, at 5 and 35 s; the third has delay 0.
    for (const auto& [step, clock] : {std::pair{0, 1105}, std::pair{1, 1135}}) {
        ASSERT_NO_FATAL_FAILURE(r.SetClock(clock));
        ASSERT_TRUE(r.WaitLogged("played 370 " + std::to_string(step)))
            << ReadFile(r.run.work.file(kHintLog));
    }
    ASSERT_NO_FATAL_FAILURE(r.SetClock(1200));
    ASSERT_TRUE(r.WaitLogged("wait 370 2 " + Time(1200))) << ReadFile(r.run.work.file(kHintLog));

    ASSERT_TRUE(r.CloseWeather());
    ASSERT_TRUE(WaitForS([&] { return Threads(pid) == threadsClosed; }, 60s))
        << Threads(pid) << " " << threadsClosed;
    ASSERT_EQ(r.Control("set WX_LIGHTNING 0"), "OK");
    ASSERT_TRUE(r.WaitLogged("idle 370")) << ReadFile(r.run.work.file(kHintLog));

    ASSERT_NO_FATAL_FAILURE(r.SetClock(1300));
    ASSERT_EQ(r.Control("set WX_LIGHTNING 1"), "OK");
    ASSERT_NO_FATAL_FAILURE(r.OpenWeather());
    ASSERT_TRUE(r.WaitLogged("start 370 " + Time(1300))) << ReadFile(r.run.work.file(kHintLog));
    ASSERT_NO_FATAL_FAILURE(r.SetClock(1305));
    bool played = false;
    const std::vector<int> frames = r.WatchUntil("played 370 0", played, 2);
    ASSERT_TRUE(played) << ReadFile(r.run.work.file(kHintLog));
    EXPECT_TRUE(Within(frames, 420, 464));
    r.Shot("lightning_after_reopen");
    EXPECT_EQ(r.Quit(), 0) << r.run.Output();
}

}  // namespace

}  // namespace orven::testing
