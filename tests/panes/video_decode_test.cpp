// Frames through the reader and the decompressor layer against ffmpeg's own
// decode: fixtures ffmpeg makes in each codec the layer maps, and every
// frame of the three sample videos, which must also show its own number.
#include "AviReader.h"
#include "AviTestKit.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace orven::testing {

namespace {

struct Fixture {
    const char* name;
    std::vector<std::string> codec;  // ffmpeg output options
    bool lossless;
    bool sound;
};

// Mean absolute difference of two pictures of the same size.
double MeanDiff(const uint8_t* a, const uint8_t* b, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += std::abs(int{a[i]} - int{b[i]});
    return sum / static_cast<double>(n);
}

class FfmpegFixtures : public ::testing::TestWithParam<Fixture> {};

TEST_P(FfmpegFixtures, EveryFrameEqualsFfmpegsDecode) {
    const Fixture& f = GetParam();
    ScratchDir dir{"video_decode"};
    // Enough sound that the second stream list lies within the reader's
    // bounded step search past ffmpeg's index reserve.
    const int w = 96, h = 64, frames = 30;
    std::string path = dir.path() + "/" + f.name + ".avi";
    std::vector<std::string> args = {
        "-f", "lavfi", "-i",
        "testsrc=size=" + std::to_string(w) + "x" + std::to_string(h) + ":rate=15"};
    if (f.sound) {
        for (const char* a : {"-f", "lavfi", "-i", "sine=frequency=500:sample_rate=44100"})
            args.emplace_back(a);
    }
    args.insert(args.end(), f.codec.begin(), f.codec.end());
    if (f.sound) {
        for (const char* a : {"-c:a", "pcm_s16le"}) args.emplace_back(a);
    }
    for (std::string a :
         {std::string("-frames:v"), std::to_string(frames), std::string("-t"), std::string("2")})
        args.push_back(a);
    args.push_back(path);
    ASSERT_TRUE(avi::Ffmpeg(args)) << f.name;

    AviReader reader;
    ASSERT_EQ(reader.Open(path.c_str()), 1) << f.name;
    ASSERT_TRUE(reader.InitVideo()) << f.name;
    ASSERT_EQ(reader.Width(), w);
    ASSERT_EQ(reader.Height(), h);
    EXPECT_EQ(reader.FrameCount(), frames);
    EXPECT_EQ(reader.AudioChunkCount() > 0, f.sound);
    if (f.sound) {
        EXPECT_TRUE(reader.InitAudio());
        EXPECT_EQ(reader.SampleRate(), 44100);
        EXPECT_EQ(reader.BitsPerSample(), 16);
    }
    int seen = 0;
    ASSERT_TRUE(avi::FfmpegFrames(path, w, h, [&](int n, const uint8_t* want) {
        ASSERT_TRUE(reader.ReadFrame(n)) << f.name << " frame " << n;
        std::vector<uint8_t> got = avi::TopDown(reader.FrameBuffer(), w, h);
        if (f.lossless)
            EXPECT_EQ(std::memcmp(got.data(), want, got.size()), 0) << f.name << " frame " << n;
        else
            EXPECT_LT(MeanDiff(got.data(), want, got.size()), 2.0) << f.name << " frame " << n;
        ++seen;
    }));
    EXPECT_EQ(seen, frames);
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, FfmpegFixtures,
    ::testing::Values(
        Fixture{"cinepak_pcm", {"-c:v", "cinepak"}, true, true},
        Fixture{"png", {"-c:v", "png", "-pix_fmt", "rgb24"}, true, false},
        Fixture{"huffyuv", {"-c:v", "huffyuv", "-pix_fmt", "rgb24"}, true, false},
        Fixture{"mpeg4", {"-c:v", "mpeg4", "-vtag", "DX50", "-bf", "0", "-q:v", "2"}, false, false},
        Fixture{"msmpeg4v3", {"-c:v", "msmpeg4", "-vtag", "DIV3", "-q:v", "2"}, false, false},
        Fixture{"raw", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct SampleVideo {
    const char* path;
    int width, height, frames;
    int numberScale;  // block size of the drawn number; 0: drawn as text
};

class SampleVideos : public ::testing::TestWithParam<SampleVideo> {};

TEST_P(SampleVideos, EveryFrameDecodesAndShowsItsNumber) {
    const SampleVideo& v = GetParam();
    std::string path = std::string(ORVEN_SAMPLE_DIR) + "/" + v.path;
    AviReader reader;
    ASSERT_EQ(reader.Open(path.c_str()), 1);
    ASSERT_TRUE(reader.InitVideo());
    ASSERT_EQ(reader.Width(), v.width);
    ASSERT_EQ(reader.Height(), v.height);
    ASSERT_GE(reader.FrameCount(), v.frames);
    int seen = 0;
    ASSERT_TRUE(avi::FfmpegFrames(path, v.width, v.height, [&](int n, const uint8_t* want) {
        ASSERT_TRUE(reader.ReadFrame(n)) << n;
        std::vector<uint8_t> got = avi::TopDown(reader.FrameBuffer(), v.width, v.height);
        // The tank video is PNG; the others come from one Cinepak decoder.
        EXPECT_EQ(std::memcmp(got.data(), want, got.size()), 0) << "frame " << n;
        if (v.numberScale > 0) {
            EXPECT_EQ(avi::BlockNumber(got.data(), v.width, v.height, v.numberScale), n);
        }
        ++seen;
    }));
    EXPECT_EQ(seen, reader.FrameCount());
}

INSTANTIATE_TEST_SUITE_P(
    Sample, SampleVideos,
    ::testing::Values(
        SampleVideo{"Data/Weather/weather-dialog-2_CINEPAK44-30fps.avi", 200, 144, 600, 1},
        SampleVideo{"Data/Weather/MultiScreen560x400Cinepak.avi", 560, 400, 643, 1},
        // The tank video draws "FRAME n" as text: ffmpeg's frame n is that
        // frame, so equality shows the number.
        SampleVideo{"Data/ExternalTank/ET_DRAINING_1040x749_composite.avi", 1040, 749, 101, 0}),
    [](const auto& info) {
        std::string p = info.param.path;
        return std::string(p.find("dialog") != std::string::npos  ? "hint"
                           : p.find("Multi") != std::string::npos ? "weather"
                                                                  : "tank");
    });

}  // namespace

}  // namespace orven::testing
