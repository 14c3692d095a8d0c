/*
 * Turns the video chunks of an AVI stream into bottom-up 24-bit BGR frames. A code picks a kind
 * from a table. Begin checks both formats and builds the state in Impl, and Decompress then takes
 * one chunk per call. Raw frames are copied row by row, while the other kinds go through a
 * libavcodec decoder and the libswscale scaler into a private buffer, and from there into the
 * caller's frame. A width of 0 in Impl means that nothing is prepared, so Decompress refuses until
 * a Begin has succeeded.
 */
#include "VideoDecompressor.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace orven::vcodec {
namespace {

// Crosses the public header as a plain int, because the header does not know this enum; the
// constructor casts it back.
enum Kind { kNone = -1, kRaw, kCinepak, kPng, kHuffYuv, kMpeg4, kMsMpeg4v3 };

// Lowers the four bytes one at a time and leaves everything but A to Z alone: "DX50" becomes
// "dx50", and code 0 stays 0.
uint32_t Lower(uint32_t code) {
    uint32_t out = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t c = (code >> (8 * i)) & 0xff;
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        out |= c << (8 * i);
    }
    return out;
}

struct CodeRow {
    uint32_t code;  // lower case
    Kind kind;
};

// Only the code looked up is lowered, so a row written with capitals would never match.
constexpr CodeRow kCodes[] = {
    {0, kRaw},
    {FourCC("dib "), kRaw},
    {FourCC("cvid"), kCinepak},
    {FourCC("mpng"), kPng},
    {FourCC("hfyu"), kHuffYuv},
    {FourCC("dx50"), kMpeg4},
    {FourCC("divx"), kMpeg4},
    {FourCC("xvid"), kMpeg4},
    {FourCC("div3"), kMsMpeg4v3},
    {FourCC("div4"), kMsMpeg4v3},
};

Kind KindOf(uint32_t code) {
    uint32_t lower = Lower(code);
    for (const CodeRow& row : kCodes)
        if (row.code == lower) return row.kind;
    return kNone;
}

// Raw has no libavcodec decoder and falls to the default, so callers test for kRaw before they
// look one up.
AVCodecID CodecOf(Kind kind) {
    switch (kind) {
        case kCinepak: return AV_CODEC_ID_CINEPAK;
        case kPng: return AV_CODEC_ID_PNG;
        case kHuffYuv: return AV_CODEC_ID_HUFFYUV;
        case kMpeg4: return AV_CODEC_ID_MPEG4;
        case kMsMpeg4v3: return AV_CODEC_ID_MSMPEG4V3;
        default: return AV_CODEC_ID_NONE;
    }
}

// Codec bytes kept after the info header; more is not a real format.
constexpr size_t kMaxExtra = 1 << 20;

// The log level belongs to the whole process, so this silences libavcodec for its other users too;
// setting it once is enough.
void QuietLibrary() {
    static std::once_flag once;
    // Broken input is reported by the reader; the library's own lines
    // would only repeat it on the terminal.
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// The input format's size when the decompressor of that kind takes it.
bool InputFits(Kind kind, const uint8_t* in, size_t inSize, int* w, int* h) {
    if (!in || inSize < sizeof(BitmapInfoHeader)) return false;
    BitmapInfoHeader bi = InfoHeaderOf(in);
    // Kinds are compared, not codes: a decompressor opened as DIVX takes a header that says XVID,
    // but not one that says cvid.
    if (KindOf(bi.biCompression) != kind) return false;
    if (bi.biWidth <= 0 || bi.biWidth > kMaxDibSide) return false;
    // The range is checked before the sign is dropped below, so the negation cannot overflow.
    if (bi.biHeight == 0 || bi.biHeight < -kMaxDibSide || bi.biHeight > kMaxDibSide) return false;
    // Only raw rows may run top-down.
    if (bi.biHeight < 0 && kind != kRaw) return false;
    if (kind == kRaw && bi.biBitCount != 24 && bi.biBitCount != 32) return false;
    *w = bi.biWidth;
    *h = bi.biHeight < 0 ? -bi.biHeight : bi.biHeight;
    return true;
}

}  // namespace

// What one Begin sets up and the next Begin or the destructor frees. The kind is set once by the
// constructor and outlives End.
struct Decompressor::Impl {
    Kind kind;
    int width = 0, height = 0;  // of the frame
    bool topDown = false;  // raw rows only
    int bitCount = 24;  // raw rows only
    int64_t outStride = 0;
    AVCodecContext* ctx = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* sws = nullptr;
    // Holds the chunk the packet points into, so it must stay untouched until the decoder has
    // taken the packet. Kept between calls to reuse its memory.
    std::vector<uint8_t> padded;
    // The scaler writes a little past the end of its rows, so it writes
    // into rows of its own with room to spare, which are then copied.
    uint8_t* scaled = nullptr;
    int scaledStride = 0;

    // Works on a half-built state as well, since each of these calls accepts null; Begin relies on
    // that when a step fails. sws_freeContext takes the pointer by value, so it is cleared by
    // hand, while the others clear theirs. Freeing the codec context frees its extradata too.
    void End() {
        sws_freeContext(sws);
        sws = nullptr;
        av_freep(&scaled);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&ctx);
        width = height = 0;
    }
};

bool KnownCode(uint32_t code) { return KindOf(code) != kNone; }

Decompressor::Decompressor(int kind) : impl_(std::make_unique<Impl>()) {
    impl_->kind = static_cast<Kind>(kind);
}

Decompressor::~Decompressor() { impl_->End(); }

std::unique_ptr<Decompressor> Decompressor::Open(uint32_t type, uint32_t code) {
    if (type != kTypeVideo) return nullptr;
    Kind kind = KindOf(code);
    if (kind == kNone) return nullptr;
    // A libavcodec built without this decoder is found out here, not at the first chunk.
    if (kind != kRaw && !avcodec_find_decoder(CodecOf(kind))) return nullptr;
    QuietLibrary();
    return std::unique_ptr<Decompressor>(new Decompressor(kind));
}

// The format asked for here is thrown away; GetFormat serves only as the test whether the input is
// accepted.
std::unique_ptr<Decompressor> Decompressor::Locate(uint32_t type, uint32_t code, const uint8_t* in,
                                                   size_t inSize) {
    std::unique_ptr<Decompressor> d = Open(type, code);
    BitmapInfoHeader out;
    if (d && !d->GetFormat(in, inSize, &out)) d.reset();
    return d;
}

bool Decompressor::GetFormat(const uint8_t* in, size_t inSize, BitmapInfoHeader* out) const {
    int w, h;
    if (!out || !InputFits(impl_->kind, in, inSize, &w, &h)) return false;
    *out = BitmapInfoHeader{};
    out->biSize = sizeof(BitmapInfoHeader);
    out->biWidth = w;
    out->biHeight = h;
    out->biPlanes = 1;
    out->biBitCount = 24;
    out->biCompression = kBiRgb;
    // For example, 5 pixels take 15 bytes, padded to 16, so 3 rows give 48. The height is positive
    // even for top-down raw input, as the frame is written bottom-up.
    out->biSizeImage = static_cast<uint32_t>(DibStride(w, 24) * h);
    return true;
}

// Drops the earlier state before checking anything, so a failed Begin leaves the object unprepared
// rather than on the old format. The width and height are set only once the decoder is open.
bool Decompressor::Begin(const uint8_t* in, size_t inSize, const BitmapInfoHeader& out) {
    Impl& d = *impl_;
    d.End();
    int w, h;
    if (!InputFits(d.kind, in, inSize, &w, &h)) return false;
    int outH = out.biHeight < 0 ? -out.biHeight : out.biHeight;
    if (out.biBitCount != 24 || out.biCompression != kBiRgb || out.biWidth != w || outH != h)
        return false;
    BitmapInfoHeader bi = InfoHeaderOf(in);
    if (d.kind == kRaw) {
        d.topDown = bi.biHeight < 0;
        d.bitCount = bi.biBitCount;
    } else {
        const AVCodec* codec = avcodec_find_decoder(CodecOf(d.kind));
        if (!codec) return false;
        d.ctx = avcodec_alloc_context3(codec);
        d.packet = av_packet_alloc();
        d.frame = av_frame_alloc();
        if (!d.ctx || !d.packet || !d.frame) {
            d.End();
            return false;
        }
        // The code goes in as the file spells it, not lowered, since decoders may look at the tag
        // to tell variants apart.
        d.ctx->codec_tag = bi.biCompression;
        d.ctx->bits_per_coded_sample = bi.biBitCount;
        d.ctx->width = w;
        d.ctx->height = h;
        d.ctx->thread_count = 1;  // one chunk in, its frame out
        size_t extra = inSize - sizeof(BitmapInfoHeader);
        // Bytes after the info header are the codec's own setup data. A block above the limit is
        // not passed on, and the decoder is opened without it.
        if (extra > 0 && extra <= kMaxExtra) {
            d.ctx->extradata =
                static_cast<uint8_t*>(av_mallocz(extra + AV_INPUT_BUFFER_PADDING_SIZE));
            // Must come from the av_malloc family because the context frees it; the zeroed padding
            // covers decoders that read past the end.
            if (!d.ctx->extradata) {
                d.End();
                return false;
            }
            std::memcpy(d.ctx->extradata, in + sizeof(BitmapInfoHeader), extra);
            d.ctx->extradata_size = static_cast<int>(extra);
        }
        if (avcodec_open2(d.ctx, codec, nullptr) < 0) {
            d.End();
            return false;
        }
    }
    d.width = w;
    d.height = h;
    d.outStride = DibStride(w, 24);
    if (d.kind != kRaw) {
        // For example, a width of 100 needs 300 bytes, which is aligned to 320 and becomes 384
        // with the spare 64. The buffer also gets one spare row.
        d.scaledStride = FFALIGN(w * 3, 64) + 64;
        d.scaled = static_cast<uint8_t*>(av_mallocz(static_cast<size_t>(d.scaledStride) * (h + 1)));
        if (!d.scaled) {
            d.End();
            return false;
        }
    }
    return true;
}

// Gives 0 while nothing is prepared, because End sets the height to 0.
size_t Decompressor::OutputBytes() const {
    return static_cast<size_t>(impl_->outStride * impl_->height);
}

bool Decompressor::Decompress(const uint8_t* chunk, size_t size, uint8_t* frame, size_t frameSize) {
    Impl& d = *impl_;
    if (d.width <= 0 || !chunk || !frame || frameSize < OutputBytes()) return false;
    if (d.kind == kRaw) {
        int64_t inStride = DibStride(d.width, d.bitCount);
        // A short raw chunk is refused before any row is written, so the frame stays as it was.
        if (static_cast<uint64_t>(inStride * d.height) > size) return false;
        int bytes = d.bitCount / 8;
        for (int r = 0; r < d.height; ++r) {
            // The frame's row 0 is the bottom one, so a top-down source is read from its last row
            // backwards.
            const uint8_t* src = chunk + inStride * (d.topDown ? d.height - 1 - r : r);
            uint8_t* dst = frame + d.outStride * r;
            if (bytes == 3) {
                std::memcpy(dst, src, static_cast<size_t>(d.width) * 3);
            } else {
                // Copies blue, green and red and drops the fourth byte of each 32-bit pixel.
                for (int x = 0; x < d.width; ++x) std::memcpy(dst + 3 * x, src + bytes * x, 3);
            }
        }
        return true;
    }
    // The packet's size is an int, so the chunk and its padding together must fit in one.
    if (size > static_cast<size_t>(INT32_MAX) - AV_INPUT_BUFFER_PADDING_SIZE) return false;
    // The decoders read a little past the end of their input.
    d.padded.assign(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::memcpy(d.padded.data(), chunk, size);
    d.packet->data = d.padded.data();
    d.packet->size = static_cast<int>(size);
    d.packet->flags = 0;
    if (avcodec_send_packet(d.ctx, d.packet) < 0) return false;
    // Also fails when the decoder took the chunk but has no frame to give yet; the caller sees
    // false for that chunk.
    if (avcodec_receive_frame(d.ctx, d.frame) < 0) return false;
    bool ok = false;
    const AVFrame* f = d.frame;
    if (f->width > 0 && f->height > 0 && f->format >= 0) {
        // The decoded frame may differ from the header in size or pixel format, so it is scaled to
        // the prepared size. The context is reused as long as these parameters stay the same.
        d.sws = sws_getCachedContext(d.sws, f->width, f->height,
                                     static_cast<AVPixelFormat>(f->format), d.width, d.height,
                                     AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
        uint8_t* dst[4] = {d.scaled, nullptr, nullptr, nullptr};
        int dstStride[4] = {d.scaledStride, 0, 0, 0};
        ok = d.sws &&
             sws_scale(d.sws, f->data, f->linesize, 0, f->height, dst, dstStride) == d.height;
        // Bottom row first.
        for (int r = 0; ok && r < d.height; ++r)
            std::memcpy(frame + d.outStride * (d.height - 1 - r),
                        d.scaled + int64_t{d.scaledStride} * r, static_cast<size_t>(d.width) * 3);
    }
    // Lets go of the decoder's picture buffers but keeps the AVFrame itself for the next chunk.
    av_frame_unref(d.frame);
    return ok;
}

}  // namespace orven::vcodec
