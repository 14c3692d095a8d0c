// Test equipment of the video tests: a small AVI writer for the layouts and
// edge cases the reader must take, ffmpeg as the reference decoder, and the
// frame-number reader of the sample videos' block digits.
#pragma once

#include "Dib.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orven::testing::avi {

// Field positions in a file written by BuildAvi (video stream first).
constexpr size_t kTotalFramesAt = 48;  // avih dwTotalFrames
constexpr size_t kStreamsAt = 56;  // avih dwStreams
constexpr size_t kVideoScaleAt = 128;  // video strh dwScale
constexpr size_t kVideoLengthAt = 140;  // video strh dwLength
constexpr size_t kVideoSuggestedAt = 144;  // video strh dwSuggestedBufferSize
constexpr size_t kVideoFormatAt = 172;  // video strf body (info header)

struct AviSpec {
    int width = 8;
    int height = 8;  // negative: top-down raw rows
    int bitCount = 24;
    uint32_t handler = FourCC("DIB ");
    uint32_t compression = kBiRgb;
    int rate = 30;  // frames a second, scale 1
    std::vector<std::vector<uint8_t>> frames;
    // Index flags of each frame (0x10 key); empty: every frame a key frame.
    std::vector<uint32_t> flags;
    // Sound: one chunk before each frame's chunk when not empty.
    std::vector<std::vector<uint8_t>> sound;
    int channels = 1;
    int bits = 16;
    int sampleRate = 44100;
    bool fixedMovi = true;  // pad so the 'movi' LIST header lies at 10240
    bool index = true;
};

struct AviFile {
    std::vector<uint8_t> bytes;
    size_t moviList = 0;  // position of the 'movi' LIST header
    size_t index = 0;  // position of 'idx1'
};

AviFile BuildAvi(const AviSpec& spec);

// Frames of raw 24-bit DIB rows, each filled with its own colour pattern.
std::vector<std::vector<uint8_t>> RawFrames(int count, int width, int height);
// One frame's worth of 16-bit mono sound per frame, each a tone of its own.
std::vector<std::vector<uint8_t>> ToneChunks(int count, int bytesPerChunk);

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v);
bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// Every frame of a video as ffmpeg decodes it on its own: top-down BGR,
// width x 3 bytes a row. Calls back once per frame; false when ffmpeg fails.
bool FfmpegFrames(const std::string& path, int width, int height,
                  const std::function<void(int n, const uint8_t* bgr)>& frame);
// Runs ffmpeg with these arguments (after the common ones); true on success.
bool Ffmpeg(const std::vector<std::string>& args);

// A bottom-up frame with padded rows as top-down rows of width x 3 bytes.
std::vector<uint8_t> TopDown(const uint8_t* bottomUp, int width, int height);

// The number the sample videos draw in block digits, read from a top-down
// BGR picture of the video's size; -1 when no number shows there.
int BlockNumber(const uint8_t* bgr, int width, int height, int scale);
// The same with the picture's pixels read through a function that tells
// whether the pixel at (x, y) of the video picture, top-down, is lit (a
// picture on the screen, drawn at another size).
int BlockNumberBy(const std::function<bool(int x, int y)>& pixelLit, int width, int height,
                  int scale);

}  // namespace orven::testing::avi
