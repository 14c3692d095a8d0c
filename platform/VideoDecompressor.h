// Video decompressors of the AVI reader: a small layer over libavcodec and
// libswscale with the shape of the platform's decompressor interface.
// Locate or open by four-character code (either case), ask for the output
// format, begin, decompress one chunk at a time into a bottom-up 24-bit BGR
// frame whose rows are padded to a multiple of 4 bytes, close.
//
// Codes: cvid Cinepak, MPNG PNG, HFYU HuffYUV, DX50/DIVX/XVID MPEG-4 part 2,
// DIV3/DIV4 MS-MPEG-4 v3, "DIB " or 0 raw; any other has no decompressor.
#pragma once

#include "Dib.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orven::vcodec {

constexpr uint32_t kTypeVideo = FourCC("vidc");

class Decompressor {
  public:
    // A decompressor of that code able to take the input format (the strf
    // body: info header, then the codec's own bytes), or null.
    static std::unique_ptr<Decompressor> Locate(uint32_t type, uint32_t code, const uint8_t* in,
                                                size_t inSize);
    // A decompressor of that code, or null.
    static std::unique_ptr<Decompressor> Open(uint32_t type, uint32_t code);
    ~Decompressor();  // closes it

    // The frame format the input decodes to: same size, 24 bits, BI_RGB.
    bool GetFormat(const uint8_t* in, size_t inSize, BitmapInfoHeader* out) const;
    // Prepares decoding from the input format to the output format, which
    // must be 24-bit BI_RGB of the input's size.
    bool Begin(const uint8_t* in, size_t inSize, const BitmapInfoHeader& out);
    // Decodes one chunk into the frame (at least OutputBytes() bytes); false
    // leaves the frame unchanged.
    bool Decompress(const uint8_t* chunk, size_t size, uint8_t* frame, size_t frameSize);
    // Bytes of the frame Begin prepared for.
    size_t OutputBytes() const;

    struct Impl;

  private:
    explicit Decompressor(int kind);
    std::unique_ptr<Impl> impl_;
};

// Whether a code names a known decompressor (either case).
bool KnownCode(uint32_t code);

}  // namespace orven::vcodec
