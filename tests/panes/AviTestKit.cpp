/*
 * Makes small AVI files in memory, byte by byte, and reads pictures back for comparison. RawFrames
 * and ToneChunks produce content that BuildAvi can wrap in headers, a movi list and an index.
 * WriteBytes puts the result on disk, where the ffmpeg helpers can work on it. FfmpegFrames hands
 * out packed rows from the top down, and TopDown brings bottom-up bitmaps into that same layout.
 * BlockNumber reads the frame number drawn into such a picture.
 */
#include "AviTestKit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace orven::testing::avi {

namespace {

// Lowest byte first on any machine: 0x11223344 becomes 44 33 22 11.
void Add32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Add16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// Takes exactly four characters, so shorter codes carry their trailing space, as in "AVI ".
void AddCode(std::vector<uint8_t>& b, const char* code) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(code[i]));
}

// A chunk: id, size, body, a pad byte after an odd body.
void AddChunk(std::vector<uint8_t>& b, const char* id, const std::vector<uint8_t>& body) {
    AddCode(b, id);
    // The size leaves out the pad byte. A body of 5 bytes is recorded as 5 but takes 4 + 4 + 5 + 1
    // = 14 bytes in the file, which keeps the next chunk on an even offset.
    Add32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
}

// Returns the body of a LIST chunk only. The caller wraps it with AddChunk, so the four bytes of
// the kind count towards the size.
std::vector<uint8_t> List(const char* kind, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> b;
    AddCode(b, kind);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// Writes the 56 bytes of a strh body in their fixed order. Rate divided by scale gives the samples
// per second: frames for video, sample groups for sound.
std::vector<uint8_t> StreamHeader(const char* type, uint32_t handler, uint32_t scale, uint32_t rate,
                                  uint32_t length, uint32_t suggested, uint32_t sampleSize) {
    std::vector<uint8_t> b;
    AddCode(b, type);
    Add32(b, handler);
    Add32(b, 0);
    Add16(b, 0);
    Add16(b, 0);
    Add32(b, 0);
    Add32(b, scale);
    Add32(b, rate);
    Add32(b, 0);
    Add32(b, length);
    Add32(b, suggested);
    // The quality field, where all bits set means the default.
    Add32(b, 0xFFFFFFFF);
    Add32(b, sampleSize);
    for (int i = 0; i < 4; ++i) Add16(b, 0);
    return b;
}

// 5 x 7 block font of the sample videos' frame numbers.
const char* const kFont[10][7] = {
    {"01110", "10001", "10011", "10101", "11001", "10001", "01110"},
    {"00100", "01100", "00100", "00100", "00100", "00100", "01110"},
    {"01110", "10001", "00001", "00010", "00100", "01000", "11111"},
    {"11110", "00001", "00001", "01110", "00001", "00001", "11110"},
    {"00010", "00110", "01010", "10010", "11111", "00010", "00010"},
    {"11111", "10000", "11110", "00001", "00001", "10001", "01110"},
    {"00110", "01000", "10000", "11110", "10001", "10001", "01110"},
    {"11111", "00001", "00010", "00100", "01000", "01000", "01000"},
    {"01110", "10001", "10001", "01110", "10001", "10001", "01110"},
    {"01110", "10001", "10001", "01111", "00001", "00010", "01100"},
};

}  // namespace

// Overwrites four existing bytes and never grows the vector. at() throws when the range runs past
// the end.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// Works from the inside out: a chunk's size is written before its body, so each body is finished
// first. Only the RIFF size is filled in afterwards. The frame rate must not be 0, and with sound
// the sample group must be at least one byte, since both are divisors.
AviFile BuildAvi(const AviSpec& s) {
    const size_t n = s.frames.size();
    const bool sound = !s.sound.empty();
    uint32_t largest = 0, largestSound = 0, soundBytes = 0;
    for (const auto& f : s.frames) largest = std::max<uint32_t>(largest, f.size());
    for (const auto& c : s.sound) {
        largestSound = std::max<uint32_t>(largestSound, c.size());
        soundBytes += c.size();
    }
    // Bytes of one sample across all channels: 2 channels of 16 bits give 4.
    const uint32_t align = static_cast<uint32_t>(s.channels * s.bits / 8);
    // A negative height marks rows stored from the top down. The bitmap header keeps the sign,
    // while the main header gets the plain size.
    const int absHeight = s.height < 0 ? -s.height : s.height;

    // Fourteen 32-bit fields. The first is the time of a frame in microseconds, rounded down:
    // 40000 at 25 frames a second, 33333 at 30.
    std::vector<uint8_t> avih;
    for (uint32_t v :
         {static_cast<uint32_t>(1000000 / s.rate), 0u, 0u, 0x10u, static_cast<uint32_t>(n), 0u,
          sound ? 2u : 1u, largest, static_cast<uint32_t>(s.width),
          static_cast<uint32_t>(absHeight), 0u, 0u, 0u, 0u})
        Add32(avih, v);
    std::vector<uint8_t> strf;
    // The bitmap header's own size: three fields of 4 bytes, two of 2 and six more of 4 make 40.
    Add32(strf, 40);
    Add32(strf, static_cast<uint32_t>(s.width));
    Add32(strf, static_cast<uint32_t>(s.height));
    Add16(strf, 1);
    Add16(strf, static_cast<uint16_t>(s.bitCount));
    Add32(strf, s.compression);
    for (int i = 0; i < 5; ++i) Add32(strf, 0);
    std::vector<uint8_t> strl;
    AddChunk(strl, "strh",
             StreamHeader("vids", s.handler, 1, static_cast<uint32_t>(s.rate),
                          static_cast<uint32_t>(n), largest, 0));
    AddChunk(strl, "strf", strf);
    std::vector<uint8_t> hdrl;
    AddChunk(hdrl, "avih", avih);
    AddChunk(hdrl, "LIST", List("strl", strl));
    if (sound) {
        std::vector<uint8_t> astrl, wave;
        AddChunk(astrl, "strh",
                 StreamHeader("auds", 0, align, static_cast<uint32_t>(s.sampleRate) * align,
                              soundBytes / align, largestSound, align));
        // Format 1 is plain PCM.
        Add16(wave, 1);
        Add16(wave, static_cast<uint16_t>(s.channels));
        Add32(wave, static_cast<uint32_t>(s.sampleRate));
        Add32(wave, static_cast<uint32_t>(s.sampleRate) * align);
        Add16(wave, static_cast<uint16_t>(align));
        Add16(wave, static_cast<uint16_t>(s.bits));
        Add16(wave, 0);
        AddChunk(astrl, "strf", wave);
        AddChunk(hdrl, "LIST", List("strl", astrl));
    }
    AviFile out;
    std::vector<uint8_t>& b = out.bytes;
    AddCode(b, "RIFF");
    // Holds the place of the file size, which is known only at the end.
    Add32(b, 0);
    AddCode(b, "AVI ");
    AddChunk(b, "LIST", List("hdrl", hdrl));
    if (s.fixedMovi) {
        // Makes the movi LIST start at byte 10240, with 8 bytes allowed for the JUNK header.
        // Without sound the headers take 212 bytes, so the pad is 10020, and 212 + 8 + 10020 =
        // 10240.
        size_t pad = 10240 - b.size() - 8;
        AddChunk(b, "JUNK", std::vector<uint8_t>(pad, 0));
    }
    std::vector<uint8_t> movi, index;
    AddCode(movi, "movi");
    auto add = [&](const char* id, const std::vector<uint8_t>& body, uint32_t flags) {
        AddCode(index, id);
        Add32(index, flags);
        // Taken before the chunk is added, so it is the chunk's own offset counted from the "movi"
        // code. The first chunk is at 4.
        Add32(index, static_cast<uint32_t>(movi.size()));
        Add32(index, static_cast<uint32_t>(body.size()));
        AddChunk(movi, id, body);
    };
    for (size_t k = 0; k < n; ++k) {
        // A sound chunk goes before the frame of the same number. The sound may run out before the
        // frames do.
        if (sound && k < s.sound.size()) add("01wb", s.sound[k], 0x10);
        // Without flags every frame is marked 0x10, a key frame. When flags are given, there must
        // be one for each frame.
        add("00db", s.frames[k], s.flags.empty() ? 0x10 : s.flags[k]);
    }
    out.moviList = b.size();
    AddChunk(b, "LIST", movi);
    // Where idx1 starts, or the end of the file when no index is written.
    out.index = b.size();
    if (s.index) AddChunk(b, "idx1", index);
    // The RIFF size does not count its own 8 bytes of code and size.
    Put32(b, 4, static_cast<uint32_t>(b.size() - 8));
    return out;
}

std::vector<std::vector<uint8_t>> RawFrames(int count, int width, int height) {
    // Bitmap rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a stride of 16.
    // The padding stays 0.
    const int64_t stride = DibStride(width, 24);
    std::vector<std::vector<uint8_t>> frames;
    for (int n = 0; n < count; ++n) {
        std::vector<uint8_t> f(static_cast<size_t>(stride * height), 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    f[y * stride + 3 * x + c] =
                        static_cast<uint8_t>(n * 37 + x * 5 + y * 11 + c * 60);
        frames.push_back(std::move(f));
    }
    return frames;
}

// The step of the sine grows with the chunk number, so each chunk has its own pitch and a swapped
// chunk can be told apart. An odd last byte stays 0.
std::vector<std::vector<uint8_t>> ToneChunks(int count, int bytesPerChunk) {
    std::vector<std::vector<uint8_t>> chunks;
    for (int n = 0; n < count; ++n) {
        std::vector<uint8_t> c(static_cast<size_t>(bytesPerChunk));
        for (int i = 0; i + 1 < bytesPerChunk; i += 2) {
            auto v = static_cast<int16_t>(8000 * std::sin(0.01 * (n + 1) * i));
            c[i] = static_cast<uint8_t>(v);
            // Made unsigned before the shift, so the high byte is that of the two's complement
            // value: -2 is stored as FE FF.
            c[i + 1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
        }
        chunks.push_back(std::move(c));
    }
    return chunks;
}

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // If the file cannot be opened, the stream is left in a failed state, the write does nothing
    // and the result is false.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool Ffmpeg(const std::vector<std::string>& args) {
    std::string cmd = "ffmpeg -nostdin -hide_banner -loglevel error -y";
    // The quotes carry spaces and shell signs through unchanged. An argument must not contain a
    // single quote itself.
    for (const std::string& a : args) cmd += " '" + a + "'";
    return std::system(cmd.c_str()) == 0;
}

bool FfmpegFrames(const std::string& path, int width, int height,
                  const std::function<void(int, const uint8_t*)>& frame) {
    // Passthrough keeps ffmpeg from repeating or dropping frames to even out the rate, so the
    // callback's number matches the frame's place in the file.
    std::string cmd = "ffmpeg -nostdin -loglevel error -i '" + path +
                      "' -map 0:v -vsync passthrough -f rawvideo -pix_fmt bgr24 -";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    // One packed picture, 24 bytes for 4 x 2 pixels. The size passed in must be the video's, or
    // the frames are cut at the wrong places.
    std::vector<uint8_t> buf(static_cast<size_t>(width) * height * 3);
    int n = 0;
    while (std::fread(buf.data(), 1, buf.size(), p) == buf.size()) frame(n++, buf.data());
    // A last piece shorter than a picture ends the loop without a callback. No frames at all
    // counts as a failure even if ffmpeg reports success.
    return pclose(p) == 0 && n > 0;
}

std::vector<uint8_t> TopDown(const uint8_t* bottomUp, int width, int height) {
    const int64_t stride = DibStride(width, 24);
    std::vector<uint8_t> out(static_cast<size_t>(width) * height * 3);
    // The first output row is the last one stored, and only width * 3 bytes of it are copied,
    // which drops the padding.
    for (int y = 0; y < height; ++y)
        std::copy_n(bottomUp + stride * (height - 1 - y), width * 3, &out[size_t(y) * width * 3]);
    return out;
}

int BlockNumber(const uint8_t* bgr, int width, int height, int scale) {
    return BlockNumberBy(
        [&](int x, int y) {
            const uint8_t* p = bgr + 3 * (size_t(y) * width + x);
            // Lit means a mean above 128 in whole numbers: a sum of 386 gives 128 and is dark, 387
            // gives 129 and is lit.
            return (p[0] + p[1] + p[2]) / 3 > 128;
        },
        width, height, scale);
}

int BlockNumberBy(const std::function<bool(int x, int y)>& pixelLit, int width, int height,
                  int scale) {
    // Where the generator puts the number: three digits of 6 blocks and a
    // margin block, blocks of 4 x 4 pixels, one block in from the right
    // edge; at the bottom of a video under 200 pixels high, else one block
    // below halfway down.
    const int bw = width / 4, bh = height / 4;
    // At scale 1 and 320 x 240 there are 80 x 60 blocks, so bx = 80 - 19 - 1 = 60 and by = 31. At
    // height 120, by = 30 - 9 - 1 = 20. The picture must be large enough to keep both from going
    // negative.
    const int bx = bw - (3 * 6 * scale + scale) - 1;
    const int by = height < 200 ? bh - 9 * scale - 1 : bh / 2 + 1;
    // Looks at one pixel inside the block and off its top left edge, where scaling or compression
    // blurs it more.
    auto lit = [&](int blockX, int blockY) { return pixelLit(4 * blockX + 1, 4 * blockY + 1); };
    int number = 0;
    bool any = false;
    for (int d = 0; d < 3; ++d) {
        auto on = [&](int rx, int ry) {
            return lit(bx + scale + d * 6 * scale + rx * scale, by + scale + ry * scale);
        };
        bool blank = true;
        for (int ry = 0; ry < 7; ++ry)
            for (int rx = 0; rx < 5; ++rx) blank = blank && !on(rx, ry);
        int digit = -1;
        // A digit counts only if all 35 cells agree with the font. A blank place is not compared.
        for (int v = 0; v <= 9 && digit < 0 && !blank; ++v) {
            bool match = true;
            for (int ry = 0; ry < 7 && match; ++ry)
                for (int rx = 0; rx < 5 && match; ++rx)
                    match = on(rx, ry) == (kFont[v][ry][rx] == '1');
            if (match) digit = v;
        }
        if (digit < 0) {
            // Blanks are accepted only in front: two blanks and a 7 read as 7, but a blank after a
            // digit, or a shape that is no digit, gives -1.
            if (!blank || any) return -1;
            continue;  // leading blank
        }
        number = number * 10 + digit;
        any = true;
    }
    // Three blanks mean that no number is there, which must not read as 0.
    return any ? number : -1;
}

}  // namespace orven::testing::avi
