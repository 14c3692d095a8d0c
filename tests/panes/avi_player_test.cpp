// The video player with streamed sound, run as its own program under Xvfb
// (one sound set-up per process): a hint passage's tone and length under
// OpenAL Soft's wave-file device, the end frame under the silent real-time
// device and with no device at all, screenshots with rising frame numbers,
// and the start and end frame rules.
#include "AviTestKit.h"
#include "ChildProcess.h"
#include "ScratchDir.h"
#include "XServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orven::testing {

namespace {

// Every test but the silent one plays this video; the checks rest on its 600 frames at 30 a
// second.
const std::string kHintVideo =
    std::string(ORVEN_SAMPLE_DIR) + "/Data/Weather/weather-dialog-2_CINEPAK44-30fps.avi";

// One passage, opened by a "play" line of the probe's output. ended and after keep -1 until an
// "ended" line follows, so a passage that never reports its end cannot match an expected end
// frame.
struct Play {
    int start = 0, end = 0;
    double seconds = 0;  // passage length the player announced
    std::vector<std::pair<int, double>> frames;
    int ended = -1;
    double after = -1;
};

// sound and frameCount keep their defaults when the output holds no "loaded" line. The whole
// output is kept so that a failed check can print it.
struct ProbeRun {
    bool sound = false;
    int frameCount = 0;
    std::vector<Play> plays;
    std::string output;
};

// GoogleTest builds a new fixture for each test, so each has its own X server and scratch
// directory; the probes started within one test share both.
class PlayerTest : public ::testing::Test {
  protected:
    // Runs the probe on the video with the given sound environment.
    ProbeRun Probe(const std::string& video, std::vector<std::string> env,
                   const std::vector<std::string>& args) {
        Launch p;
        p.argv = {BinPath("hint_play_probe"), video};
        p.argv.insert(p.argv.end(), args.begin(), args.end());
        env.push_back("DISPLAY=" + x.display());
        env.push_back("LIBGL_ALWAYS_SOFTWARE=1");
        p.env = env;
        p.cwd = dir.path();
        // The run number gives each launch an output file of its own, so a test that probes
        // several times never reads an earlier run's lines.
        p.output = dir.file("probe" + std::to_string(++runs) + ".out");
        ChildProcess probe(p);
        int status = probe.wait(120000);
        ProbeRun run;
        run.output = ReadFile(p.output);
        EXPECT_EQ(status, 0) << run.output;
        std::istringstream in(run.output);
        std::string line;
        // sscanf returns how many fields it filled, so a line counts when all of its fields parse:
        // "play 60 104 seconds=1.467" fills a=60, b=104, t=1.467 and returns 3. Lines of another
        // form are passed over here but remain in output.
        while (std::getline(in, line)) {
            int a = 0, b = 0, s = 0;
            double t = 0;
            float fps = 0;
            if (std::sscanf(line.c_str(), "loaded frames=%d sound=%d fps=%f", &a, &s, &fps) == 3) {
                run.frameCount = a;
                run.sound = s == 1;
            } else if (std::sscanf(line.c_str(), "play %d %d seconds=%lf", &a, &b, &t) == 3) {
                run.plays.push_back(Play{a, b, t, {}, -1, -1});
            } else if (std::sscanf(line.c_str(), "frame %d %lf", &a, &t) == 2 &&
                       !run.plays.empty()) {
                // Frame and end lines carry no passage number; they belong to the latest "play"
                // line, and those before the first one are dropped.
                run.plays.back().frames.emplace_back(a, t);
            } else if (std::sscanf(line.c_str(), "ended frame=%d after=%lf", &a, &t) == 2 &&
                       !run.plays.empty()) {
                run.plays.back().ended = a;
                run.plays.back().after = t;
            }
        }
        return run;
    }

    // For a range 60:104 the call is (60, 103), since the end frame itself is not shown. The
    // ASSERT leaves this helper and not the calling test, whose later checks still run.
    static void ExpectRising(const Play& p, int first, int last) {
        ASSERT_FALSE(p.frames.empty());
        EXPECT_GE(p.frames.front().first, first);
        // The first picture seen may be one frame late, but from there on no frame may be skipped
        // or repeated.
        EXPECT_LE(p.frames.front().first, first + 1);
        for (size_t i = 1; i < p.frames.size(); ++i)
            EXPECT_EQ(p.frames[i].first, p.frames[i - 1].first + 1) << "frames go one at a time";
        EXPECT_EQ(p.frames.back().first, last);
    }

    XServer x{1024, 768};
    ScratchDir dir{"avi_player"};
    int runs = 0;
};

// Samples of a 16-bit mono wave file.
std::vector<int16_t> WaveSamples(const std::string& path, int* rate) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<int16_t> out;
    // The first chunk comes after the 12 bytes of "RIFF", the size and "WAVE".
    size_t p = 12;
    while (p + 8 <= b.size()) {
        uint32_t size = ReadLe32(&b[p + 4]);
        if (std::memcmp(&b[p], "fmt ", 4) == 0 && p + 16 <= b.size()) {
            *rate = static_cast<int>(ReadLe32(&b[p + 12]));
            // Positions count from the chunk's start, whose first 8 bytes are its name and size:
            // channels lie at 10, the rate at 12 and the bits per sample at 22.
            EXPECT_EQ(ReadLe16(&b[p + 10]), 1) << "mono";
            EXPECT_EQ(ReadLe16(&b[p + 22]), 16) << "16-bit";
        }
        if (std::memcmp(&b[p], "data", 4) == 0) {
            // Samples are taken up to the end of the file, whatever size the data chunk declares;
            // an odd last byte is left out.
            for (size_t i = p + 8; i + 1 < b.size(); i += 2)
                out.push_back(static_cast<int16_t>(ReadLe16(&b[i])));
            break;
        }
        // RIFF pads chunks to an even length: a body of 5 bytes moves p on by 8 + 5 + 1 = 14.
        p += 8 + size + (size & 1);
    }
    return out;
}

// hz is the mean over the whole run, and seconds is a multiple of the 10 ms window.
struct Tone {
    double hz;
    double seconds;
};

// The runs of one tone in the sound, window by window (10 ms), from zero
// crossings; silence and fades end a run.
std::vector<Tone> Tones(const std::vector<int16_t>& s, int rate) {
    // 441 samples at 44100 Hz. The rate must be at least 100, or win is 0 and the loop below never
    // advances; the test asserts the rate before it calls this.
    const size_t win = static_cast<size_t>(rate / 100);
    std::vector<Tone> tones;
    double runHz = 0, runCross = 0;
    size_t runWindows = 0;
    // Ends the current run and keeps it if it lasted at least five windows, 50 ms. A tone crosses
    // zero twice a period, so 1569 crossings in 150 windows make 1569 / 2 / 1.5 = 523 Hz. With no
    // run open it adds nothing, so repeated calls in silence do no harm.
    auto close = [&] {
        if (runWindows >= 5)
            tones.push_back({runCross / 2 / (runWindows * 0.01), runWindows * 0.01});
        runWindows = 0;
        runCross = 0;
    };
    for (size_t w0 = 0; w0 + win <= s.size(); w0 += win) {
        double energy = 0;
        int cross = 0;
        for (size_t i = w0; i < w0 + win; ++i) {
            energy += double(s[i]) * s[i];
            // A crossing between two windows is not counted, which puts the measured pitch
            // slightly low; the 10 Hz tolerances of the checks leave room for that.
            if (i > w0 && (s[i - 1] < 0) != (s[i] < 0)) ++cross;
        }
        double rms = std::sqrt(energy / win);
        // The halving is in whole numbers, so a window's pitch moves in steps of 100 Hz: 8 or 9
        // crossings give 400, 10 or 11 give 500. The 440 and 523 Hz tones thus each hold one
        // steady value, and the finer figure comes from the run's total crossings.
        double hz = cross / 2 / 0.01;
        if (rms < 1500) {
            close();
            continue;
        }
        // The pitch is held against the run's first window. At 400 or 500 Hz one step of 100 is
        // well over 8 percent, so it starts a new run. Closing comes first because it zeroes
        // runWindows, which lets the next line take the new pitch.
        if (runWindows > 0 && std::abs(hz - runHz) > 0.08 * runHz) close();
        if (runWindows == 0) runHz = hz;
        ++runWindows;
        runCross += cross;
    }
    // The sound may stop in the middle of a tone, and that last run would otherwise be lost.
    close();
    return tones;
}

TEST_F(PlayerTest, WaveDeviceWritesThePassagesToneForItsLength) {
    ASSERT_TRUE(x.ok());
    std::string wav = dir.path() + "/out.wav";
    // The format set here is the one WaveSamples and the rate check expect: 16-bit mono at 44100
    // Hz.
    dir.write("alsoft.conf",
              "[general]\nfrequency = 44100\nchannels = mono\nsample-type = int16\n"
              "[wave]\nfile = " +
                  wav + "\n");
    ProbeRun run =
        Probe(kHintVideo, {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + dir.path() + "/alsoft.conf"},
              {"60:104"});
    ASSERT_TRUE(run.sound) << run.output;
    ASSERT_EQ(run.plays.size(), 1u) << run.output;
    const Play& p = run.plays[0];
    EXPECT_EQ(p.ended, 104) << run.output;
    EXPECT_LT(p.after, 20.0);
    EXPECT_NEAR(p.seconds, 44 / 30.0, 0.01);  // frames 60 to 103 shown
    ExpectRising(p, 60, 103);

    int rate = 0;
    std::vector<int16_t> samples = WaveSamples(wav, &rate);
    ASSERT_EQ(rate, 44100);
    std::vector<Tone> tones = Tones(samples, rate);
    std::string heard;
    for (const Tone& t : tones)
        heard += std::to_string(t.hz) + " Hz for " + std::to_string(t.seconds) + " s\n";
    // The passage "TORQ 1 TURBINE HOT" is a 523 Hz tone, after the 440 Hz
    // buffers that loading queued; a picture that lags lets at most a moment
    // of the next passage (587 Hz) sound before the player stops.
    double passage = 0;  // a stall of the source would split it
    for (const Tone& t : tones)
        if (std::abs(t.hz - 523) < 10) passage += t.seconds;
    // The tone may last from 1.38 to 1.62 s; the 44 pictures shown take 1.47 s.
    EXPECT_NEAR(passage, 1.5, 0.12) << heard;
    EXPECT_NEAR(tones.front().hz, 440, 10) << heard;
    for (const Tone& t : tones) {
        // The 587 Hz tone passes as the very last run and under half a second; the loop goes by
        // reference, so comparing addresses tells whether t is that last element.
        bool known = std::abs(t.hz - 440) < 10 || std::abs(t.hz - 523) < 10 ||
                     (std::abs(t.hz - 587) < 10 && t.seconds < 0.5 && &t == &tones.back());
        EXPECT_TRUE(known) << heard;
    }
}

// All three cases must show the same frames and stop at 104, so neither the pacing nor the end of
// a passage may depend on an opened device.
TEST_F(PlayerTest, RangeEndsAtItsEndFrameWithOrWithoutADevice) {
    ASSERT_TRUE(x.ok());
    struct Case {
        const char* what;
        std::vector<std::string> env;
        std::vector<std::string> args;
        bool sound;
    };
    const Case cases[] = {
        {"silent real-time device", {"ALSOFT_DRIVERS=null"}, {"60:104"}, true},
        {"driver list naming no backend", {"ALSOFT_DRIVERS=no-such-backend"}, {"60:104"}, false},
        {"device open failing", {"ALSOFT_DRIVERS=null"}, {"--no-device", "60:104"}, false},
    };
    for (const Case& c : cases) {
        ProbeRun run = Probe(kHintVideo, c.env, c.args);
        EXPECT_EQ(run.sound, c.sound) << c.what << "\n" << run.output;
        // An ASSERT, because plays[0] below would not exist; it ends the whole test and not just
        // this case.
        ASSERT_EQ(run.plays.size(), 1u) << c.what << "\n" << run.output;
        const Play& p = run.plays[0];
        EXPECT_EQ(p.ended, 104) << c.what << "\n" << run.output;
        ExpectRising(p, 60, 103);
        // 44 frames at 30 a second; the upper bound tells an end from a hang.
        EXPECT_GT(p.after, 1.3) << c.what;
        EXPECT_LT(p.after, 20.0) << c.what;
    }
}

TEST_F(PlayerTest, ScreenshotsShowRisingFrameNumbers) {
    ASSERT_TRUE(x.ok());
    std::vector<std::string> args = {"--pane", "200x144"};
    // All three lie within the passage and more than 3 frames apart, so the tolerance below cannot
    // let two shots show the same number.
    const int at[] = {62, 80, 100};
    for (int f : at) {
        args.push_back("--shot");
        args.push_back(std::to_string(f) + "=" + dir.path() + "/pane_" + std::to_string(f) +
                       ".ppm");
    }
    args.push_back("60:104");
    ProbeRun run = Probe(kHintVideo, {"ALSOFT_DRIVERS=null"}, args);
    ASSERT_EQ(run.plays.size(), 1u) << run.output;
    int last = -1;
    for (int f : at) {
        std::string ppm = dir.path() + "/pane_" + std::to_string(f) + ".ppm";
        std::ifstream in(ppm, std::ios::binary);
        std::string magic;
        int w = 0, h = 0, max = 0;
        in >> magic >> w >> h >> max;
        // Takes the single whitespace byte that the formatted reads leave after the maximum value;
        // without it each pixel byte would be shifted by one.
        in.get();
        ASSERT_EQ(magic, "P6") << ppm;
        ASSERT_EQ(w, 200);
        ASSERT_EQ(h, 144);
        std::vector<uint8_t> rgb(size_t(w) * h * 3);
        in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
        // PPM stores red first, while BlockNumber takes BGR.
        for (size_t i = 0; i < rgb.size(); i += 3) std::swap(rgb[i], rgb[i + 2]);
        int shown = avi::BlockNumber(rgb.data(), w, h, 1);
        // A shot may come up to 3 frames late: the one for 62 may show 62 to 65.
        EXPECT_GE(shown, f) << ppm;
        EXPECT_LE(shown, f + 3) << ppm;
        EXPECT_GT(shown, last);
        last = shown;
        // Keeps the shots as PNG files when the variable is set. The result of the conversion is
        // ignored, so a missing tool does not fail the test.
        if (const char* keep = std::getenv("ORVEN_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(keep);
            std::system(
                ("convert '" + ppm + "' '" + keep + "/hint_pane_" + std::to_string(f) + ".png'")
                    .c_str());
        }
    }
}

TEST_F(PlayerTest, StartAndEndFrameRules) {
    ASSERT_TRUE(x.ok());
    // Start frame 0 goes on from where the last passage stopped; an end at
    // or before the start plays to the end of the file; a start above the
    // frame count is dropped.
    ProbeRun run =
        Probe(kHintVideo, {"ALSOFT_DRIVERS=null"}, {"60:70", "0:80", "590:580", "700:10"});
    // The passages below rest on this count: 590:580 runs on to 600, and 700 lies above it.
    ASSERT_EQ(run.frameCount, 600);
    ASSERT_EQ(run.plays.size(), 4u) << run.output;
    EXPECT_EQ(run.plays[0].ended, 70) << run.output;
    // The first passage stopped at 70, so 0:80 starts there and shows 70 to 79.
    ExpectRising(run.plays[1], 70, 79);
    EXPECT_EQ(run.plays[1].ended, 80) << run.output;
    ExpectRising(run.plays[2], 590, 599);
    // An end at the file's end is reported as the frame count, one past the last frame shown, 599.
    EXPECT_EQ(run.plays[2].ended, 600) << run.output;
    EXPECT_TRUE(run.plays[3].frames.empty()) << run.output;
    EXPECT_LT(run.plays[3].after, 5.0) << run.output;
}

TEST_F(PlayerTest, FileWithoutSoundPlaysPacedToItsLastFrame) {
    ASSERT_TRUE(x.ok());
    avi::AviSpec s;
    s.width = 200;
    s.height = 144;
    s.frames = avi::RawFrames(15, 200, 144);
    std::string path = dir.path() + "/silent.avi";
    ASSERT_TRUE(avi::WriteBytes(path, avi::BuildAvi(s).bytes));
    // 0:0 has its end at its start and so plays the whole file; with no passage before it, it
    // begins at frame 0.
    ProbeRun run = Probe(path, {"ALSOFT_DRIVERS=null"}, {"0:0"});
    EXPECT_FALSE(run.sound);
    ASSERT_EQ(run.plays.size(), 1u) << run.output;
    ExpectRising(run.plays[0], 0, 14);
    EXPECT_EQ(run.plays[0].ended, 15);
    // 15 / 30 = 0.5 s; the lower bound leaves some slack, yet fails a player that runs through the
    // frames unpaced.
    EXPECT_GT(run.plays[0].after, 0.4);  // 15 frames at 30 a second
    EXPECT_LT(run.plays[0].after, 20.0);
}

}  // namespace

}  // namespace orven::testing
