// Device-independent bitmap facts shared by the video files' format chunks
// and BMP files: the 40-byte info header, four-character codes, row strides.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace orven {

struct BitmapInfoHeader {
    uint32_t biSize;
    int32_t biWidth;
    int32_t biHeight;  // positive: rows bottom-up; negative: top-down
    uint16_t biPlanes;
    uint16_t biBitCount;
    uint32_t biCompression;
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter;
    int32_t biYPelsPerMeter;
    uint32_t biClrUsed;
    uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);
static_assert(offsetof(BitmapInfoHeader, biBitCount) == 14);
static_assert(offsetof(BitmapInfoHeader, biCompression) == 16);
static_assert(offsetof(BitmapInfoHeader, biClrImportant) == 36);

constexpr uint32_t kBiRgb = 0;

// Largest width or height taken from a file; anything beyond is refused.
constexpr int32_t kMaxDibSide = 16384;

constexpr uint32_t FourCC(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) |
           static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

inline uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Bytes of one DIB row: whole pixels padded to a multiple of 4 bytes; 0 for
// a width or depth outside what is taken from a file.
inline int64_t DibStride(int64_t width, int bitCount) {
    if (width <= 0 || width > kMaxDibSide || bitCount <= 0 || bitCount > 32) return 0;
    return (width * bitCount + 31) / 32 * 4;
}

// The info header at the start of a format block of at least 40 bytes.
inline BitmapInfoHeader InfoHeaderOf(const uint8_t* block) {
    BitmapInfoHeader h;
    std::memcpy(&h, block, sizeof h);
    return h;
}

}  // namespace orven
