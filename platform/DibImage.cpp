/*
 * Decodes a bitmap held whole in memory into a malloc'd RGB picture. ReadWhole fetches the bytes;
 * LoadDibImage then checks the headers, the colour table and the extent of the pixel rows, each
 * check leaning on the ones before it, and allocates only after the last. The pixel loop can
 * therefore index the buffer with no bounds test except the palette lookup.
 */
#include "DibImage.h"

#include "Dib.h"
#include "RegularFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace orven {

namespace {

constexpr size_t kFileHeader = 14;
// A bitmap larger than the largest picture side squared at 32 bits is not one.
constexpr uint64_t kMaxFileBytes = uint64_t{kMaxDibSide} * kMaxDibSide * 4 + 4096;

bool ReadWhole(const char* path, std::vector<uint8_t>& data, std::string* error) {
    size_t size = 0;
    const Result<int> opened = OpenRegularFile(path, &size);
    if (!opened) {
        *error = opened.failure().NotRegularFile()
                     ? "the file cannot be opened (not a regular file)"
                     : "the file cannot be opened";
        return false;
    }
    const int fd = *opened;
    if (static_cast<uint64_t>(size) > kMaxFileBytes) {
        close(fd);
        *error = "the file is too large for a bitmap";
        return false;
    }
    // The size reported at opening fixes how much is read: a file that shrinks meanwhile ends the
    // loop early and fails below, and bytes appended later are ignored.
    data.resize(size);
    size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got != data.size()) {
        *error = "the file cannot be read";
        return false;
    }
    return true;
}

DibImageRec* Fail(std::string* error, const char* why) {
    *error = why;
    return nullptr;
}

}  // namespace

DibImageRec* LoadDibImage(const char* path, std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    if (!path) return Fail(error, "no file named");
    std::vector<uint8_t> file;
    if (!ReadWhole(path, file, error)) return nullptr;
    const uint8_t* p = file.data();
    const size_t size = file.size();
    // The size test must come first: an empty file has no p[0] to read. It also keeps size -
    // kFileHeader below from wrapping.
    if (size < kFileHeader + sizeof(BitmapInfoHeader) || p[0] != 'B' || p[1] != 'M')
        return Fail(error, "not a bitmap file");
    uint32_t pixelsAt = ReadLe32(p + 10);
    uint32_t headerSize = ReadLe32(p + kFileHeader);
    if (headerSize < sizeof(BitmapInfoHeader) || headerSize > size - kFileHeader)
        return Fail(error, "the bitmap header is cut or of an unknown kind");
    BitmapInfoHeader bi = InfoHeaderOf(p + kFileHeader);
    if (bi.biCompression != kBiRgb) return Fail(error, "compressed bitmaps are not supported");
    int bits = bi.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return Fail(error, "unsupported bits per pixel");
    int64_t w = bi.biWidth;
    // Widened before negating, since the lowest int32_t has no positive counterpart in 32 bits.
    int64_t h = bi.biHeight < 0 ? -int64_t{bi.biHeight} : bi.biHeight;
    int64_t stride = DibStride(w, bits);
    if (stride == 0 || h == 0 || h > kMaxDibSide)
        return Fail(error, "width or height out of range");

    // Colour table of the palette depths, right after the info header.
    std::vector<uint8_t> palette;
    if (bits <= 8) {
        // A biClrUsed of 0 means the full table, such as 16 entries at 4 bits; each entry takes 4
        // bytes.
        uint64_t colours = bi.biClrUsed ? bi.biClrUsed : (1u << bits);
        if (colours > (1u << bits)) return Fail(error, "colour table larger than its depth allows");
        uint64_t at = kFileHeader + uint64_t{headerSize};
        if (at + colours * 4 > size)
            return Fail(error, "colour table runs past the end of the file");
        palette.assign(p + at, p + at + colours * 4);
    }
    // Summed in 64 bits, so a huge pixelsAt cannot wrap past the test. Stride includes padding: 5
    // pixels at 24 bits are 15 bytes, stored as 16.
    if (uint64_t{pixelsAt} + static_cast<uint64_t>(stride * h) > size)
        return Fail(error, "pixel rows run past the end of the file");

    auto* image = static_cast<DibImageRec*>(std::malloc(sizeof(DibImageRec)));
    auto* data = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(w * h * 3)));
    if (!image || !data) {
        std::free(data);
        std::free(image);
        return Fail(error, "out of memory");
    }
    image->width = static_cast<int>(w);
    image->height = static_cast<int>(h);
    image->data = data;
    const bool topDown = bi.biHeight < 0;
    for (int64_t r = 0; r < h; ++r) {
        // Output row 0 is the bottom one, so a top-down file is read backwards: with h 3, r 0
        // takes stored row 2.
        const uint8_t* src = p + pixelsAt + stride * (topDown ? h - 1 - r : r);
        unsigned char* dst = data + r * w * 3;
        for (int64_t x = 0; x < w; ++x, dst += 3) {
            const uint8_t* bgr;
            if (bits >= 24) {
                bgr = src + x * (bits / 8);
            } else {
                int perByte = 8 / bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x 0 shifts by 4 and x 1
                // by 0; at 1 bit, x 10 is in byte 1, shifted by 5.
                int shift = 8 - bits * (1 + static_cast<int>(x % perByte));
                size_t index = (src[x / perByte] >> shift) & ((1u << bits) - 1);
                // An index past a short colour table shows black.
                static const uint8_t kBlack[3] = {0, 0, 0};
                bgr = index * 4 + 3 <= palette.size() ? &palette[index * 4] : kBlack;
            }
            // Stored order is blue, green, red; the fourth byte of a 32-bit pixel or palette entry
            // is dropped.
            dst[0] = bgr[2];
            dst[1] = bgr[1];
            dst[2] = bgr[0];
        }
    }
    return image;
}

void FreeDibImage(DibImageRec* image) {
    if (!image) return;
    // The data goes first, because its pointer lives in the record.
    std::free(image->data);
    std::free(image);
}

}  // namespace orven
