/*
 * Opens an AVI file, builds tables of where its frames and sound chunks lie, and reads and decodes
 * them on request. Open checks the headers in order, finds the 'movi' list and hands the expected
 * index position to ReadIndex, which fills the frame, key frame and sound tables. InitVideo and
 * InitAudio need those tables: they size their buffers by the largest chunk found and set up the
 * decompressor and the PCM format. ReadFrame and ReadAudioChunk then fetch chunks at positions
 * relative to moviBase_. Close empties the tables and buffers and gives up the file descriptor.
 */
#include "AviReader.h"

#include "RegularFile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace orven {

namespace {

constexpr uint32_t kRiff = FourCC("RIFF");
constexpr uint32_t kAvi = FourCC("AVI ");
constexpr uint32_t kList = FourCC("LIST");
constexpr uint32_t kHdrl = FourCC("hdrl");
constexpr uint32_t kAvih = FourCC("avih");
constexpr uint32_t kStrl = FourCC("strl");
constexpr uint32_t kStrh = FourCC("strh");
constexpr uint32_t kStrf = FourCC("strf");
constexpr uint32_t kMovi = FourCC("movi");
constexpr uint32_t kIdx1 = FourCC("idx1");
constexpr uint32_t kVids = FourCC("vids");
constexpr uint32_t kAuds = FourCC("auds");
constexpr uint32_t kVideoCompressed = FourCC("00dc");
constexpr uint32_t kVideoRaw = FourCC("00db");
constexpr uint32_t kAudioChunk = FourCC("01wb");
constexpr uint32_t kKeyFrameFlag = 0x10;
constexpr uint16_t kPcmTag = 1;

// The system's videos put the 'movi' LIST header here.
constexpr uint64_t kFixedMoviList = 10240;
constexpr uint64_t kMoviScanLimit = 40000;
// Three bytes more than the 1000 places tested, so a four-byte code that starts at the last place
// is still read whole.
constexpr size_t kIndexWindow = 1003;
constexpr size_t kIndexWindowTests = 1000;
constexpr size_t kIndexEntry = 16;
// Stream headers and formats larger than these are refused as malformed.
constexpr uint32_t kMaxStreamHeader = 4096;
constexpr uint32_t kMaxFormat = (1u << 20) + sizeof(BitmapInfoHeader);
// A file with more sound than this per video frame plays without its sound.
constexpr double kMaxAudioBytesPerFrame = 1 << 24;

// Shared by all readers; atomic, so the sink can be changed while another thread reports.
std::atomic<AviStatusSink> g_sink{nullptr};

// Both ids name stream 00, and the sound id names stream 01, so entries match only with video as
// the first stream and sound as the second.
bool IsVideoId(uint32_t id) { return id == kVideoCompressed || id == kVideoRaw; }

// Handlers whose every frame is a key frame; they get no key table.
bool AllKeyHandler(uint32_t handler) {
    return handler == FourCC("DIB ") || handler == FourCC("hfyu") || handler == FourCC("HFYU");
}

// The lowest byte is the first character. Bytes outside printable ASCII become '?', which keeps
// control characters out of the status line.
std::string CodeText(uint32_t code) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        char c = static_cast<char>((code >> (8 * i)) & 0xff);
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return s;
}

}  // namespace

AviReader::AviReader() = default;

// An override of Close in a derived class is not reached from here, so such a class must release
// its own parts.
AviReader::~AviReader() { AviReader::Close(); }

void AviReader::SetStatusSink(AviStatusSink sink) { g_sink.store(sink); }

void AviReader::ReportStatus(const std::string& line) {
    // Loaded once, so the pointer tested is the pointer called even if the sink changes in
    // between.
    AviStatusSink sink = g_sink.load();
    if (sink)
        sink(line.c_str());
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

// Hands result back unchanged, so a caller can report and return in one statement. Some callers
// drop the value and only warn, while loading goes on.
int AviReader::Refuse(int result, const std::string& why) {
    ReportStatus(" Can't use video " + path_ + ": " + why);
    return result;
}

// Returns the bytes actually read, which may be fewer than n: the request is cut at the file size
// taken in Open, and a closed reader or a position at or past the end gives 0.
size_t AviReader::ReadSome(uint64_t pos, void* buf, size_t n) const {
    if (fd_ < 0 || pos >= fileSize_) return 0;
    n = static_cast<size_t>(std::min<uint64_t>(n, fileSize_ - pos));
    size_t got = 0;
    // pread may deliver less than asked, so the loop goes on until all is there; an error or the
    // end of the file ends it with the part already read.
    while (got < n) {
        ssize_t r =
            pread(fd_, static_cast<uint8_t*>(buf) + got, n - got, static_cast<off_t>(pos + got));
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    return got;
}

bool AviReader::ReadAt(uint64_t pos, void* buf, size_t n) const {
    return ReadSome(pos, buf, n) == n;
}

// A chunk of the 'movi' list: its size field and data lie inside the file.
bool AviReader::ChunkInFile(uint32_t offset, uint32_t size) const {
    // Frame offsets are kept as int in frameOffsets_, so larger ones are refused. The sum is made
    // in 64 bits and cannot wrap: with moviBase_ 10252, offset 4 and size 1000 the data ends at
    // 11260, which must not exceed the file size.
    if (offset > static_cast<uint32_t>(INT32_MAX)) return false;
    return moviBase_ + offset + 4 + uint64_t{size} <= fileSize_;
}

int AviReader::Open(const char* path) {
    // Clears what an earlier file left, so header fields not filled below stay zero and the
    // largest-chunk maxima start again.
    Close();
    path_ = path ? path : "";
    size_t size = 0;
    const Result<int> opened = path ? OpenRegularFile(path, &size) : Failure::System(ENOENT);
    if (!opened) {
        // Close leaves path_ alone, so the status line can still name the file.
        Close();
        return Refuse(0, opened.failure().NotRegularFile()
                             ? "the file cannot be opened (not a regular file)"
                             : "the file cannot be opened");
    }
    fd_ = *opened;
    fileSize_ = size;
    if (fileSize_ > UINT32_MAX) return Refuse(0, "files of 4 GB or more are not read");

    // RIFF header, LIST 'hdrl' header and 'avih' header, then the main header.
    uint8_t head[32];
    if (!ReadAt(0, head, sizeof head) || !ReadAt(32, &main_, sizeof main_))
        return Refuse(0, "the headers are cut");
    // head holds 12 bytes of RIFF header, 12 of the 'hdrl' list header and 8 of the 'avih' chunk
    // header, which is why the main header starts at 32.
    if (ReadLe32(head) != kRiff || ReadLe32(head + 8) != kAvi || ReadLe32(head + 12) != kList ||
        ReadLe32(head + 20) != kHdrl || ReadLe32(head + 24) != kAvih ||
        ReadLe32(head + 28) != sizeof main_)
        return Refuse(0, "not an AVI file with its headers in the expected places");

    // LIST 'strl' and the video 'strh' header, its body, then 'strf'.
    uint8_t strl[20];
    // 32 + 56 = 88. The 20 bytes read here end at 108, so with a 56-byte 'strh' body the 'strf'
    // chunk starts at 164 and its data at 172.
    uint64_t pos = 32 + sizeof main_;
    if (!ReadAt(pos, strl, sizeof strl)) return Refuse(0, "the headers are cut");
    uint32_t strhSize = ReadLe32(strl + 16);
    // A body of 48 bytes, without rcFrame, is enough; the rest stays zero from Close. A longer
    // body is read up to the size of the struct but skipped at its full stored size.
    if (ReadLe32(strl) != kList || ReadLe32(strl + 8) != kStrl || ReadLe32(strl + 12) != kStrh ||
        strhSize < offsetof(AviStreamHeader, rcFrame) || strhSize > kMaxStreamHeader)
        return Refuse(0, "the video stream header is missing or malformed");
    pos += sizeof strl;
    if (!ReadAt(pos, &videoHeader_, std::min<size_t>(strhSize, sizeof videoHeader_)))
        return Refuse(0, "the headers are cut");
    pos += strhSize;
    if (videoHeader_.fccType != kVids) return Refuse(0, "the first stream is not video");
    if (videoHeader_.dwScale == 0 || videoHeader_.dwRate == 0)
        return Refuse(0, "the video stream has no frame rate");
    uint8_t strf[8];
    if (!ReadAt(pos, strf, sizeof strf)) return Refuse(0, "the headers are cut");
    uint32_t strfSize = ReadLe32(strf + 4);
    if (ReadLe32(strf) != kStrf || strfSize < sizeof(BitmapInfoHeader) || strfSize > kMaxFormat)
        return Refuse(0, "the video format is missing or malformed");
    pos += sizeof strf;
    try {
        // A bare 40-byte header grows to 44 bytes, padded with zeros, and its biSize is rewritten
        // to 44. videoFormatBytes_ keeps the 40 from the file, and that is the length given to the
        // decompressors.
        videoFormat_.assign(std::max<size_t>(strfSize, 44), 0);
    } catch (const std::bad_alloc&) { return Refuse(0, "out of memory"); }
    if (!ReadAt(pos, videoFormat_.data(), strfSize)) return Refuse(0, "the video format is cut");
    videoFormatBytes_ = strfSize;
    uint32_t biSize = static_cast<uint32_t>(videoFormat_.size());
    std::memcpy(videoFormat_.data(), &biSize, sizeof biSize);
    pos += strfSize;
    BitmapInfoHeader bi = InfoHeaderOf(videoFormat_.data());
    // A negative height means rows stored top down, so only zero is refused. The bounds also limit
    // the frame buffer that InitVideo allocates.
    if (bi.biWidth <= 0 || bi.biWidth > kMaxDibSide || bi.biHeight == 0 ||
        bi.biHeight < -kMaxDibSide || bi.biHeight > kMaxDibSide)
        return Refuse(0, "the frame size is out of range");

    if (main_.dwStreams > 1) {
        // The second stream list, four bytes at a time.
        uint64_t limit = fileSize_ / 20;
        uint64_t at = pos;
        bool found = false;
        for (uint64_t readSoFar = 0; readSoFar <= limit; readSoFar += 4, at += 4) {
            uint8_t code[4];
            if (!ReadAt(at, code, 4)) break;
            if (ReadLe32(code) == kStrl) {
                found = true;
                break;
            }
        }
        if (!found) return Refuse(0, "the sound stream header is not found");
        pos = at + 4;
        uint8_t strh[8];
        if (!ReadAt(pos, strh, sizeof strh)) return Refuse(0, "the headers are cut");
        uint32_t size = ReadLe32(strh + 4);
        if (ReadLe32(strh) != kStrh || size < offsetof(AviStreamHeader, rcFrame) ||
            size > kMaxStreamHeader)
            return Refuse(0, "the sound stream header is malformed");
        pos += sizeof strh;
        if (!ReadAt(pos, &audioHeader_, std::min<size_t>(size, sizeof audioHeader_)))
            return Refuse(0, "the headers are cut");
        pos += size;
        if (!ReadAt(pos, strf, sizeof strf)) return Refuse(0, "the headers are cut");
        size = ReadLe32(strf + 4);
        if (ReadLe32(strf) != kStrf || size < 16 || size > kMaxFormat)
            return Refuse(0, "the sound format is missing or malformed");
        pos += sizeof strf;
        try {
            audioFormat_.assign(size, 0);
        } catch (const std::bad_alloc&) { return Refuse(0, "out of memory"); }
        if (!ReadAt(pos, audioFormat_.data(), size)) return Refuse(0, "the sound format is cut");
        // A second stream of another type is no error: the file still opens, and ReadIndex drops
        // the sound table.
        hasAudio_ = audioHeader_.fccType == kAuds;
        if (hasAudio_) {
            // Sound bytes per video frame from the two stream lengths.
            double perFrame = -1.0;
            // 441000 units at scale 4 over 300 frames give 1764000 / 300 = 5880 bytes per frame.
            // The 64-bit product cannot overflow, and the division drops the fraction. A video
            // length of 0 leaves -1, which turns the sound off below.
            if (videoHeader_.dwLength != 0)
                perFrame = static_cast<double>(uint64_t{audioHeader_.dwLength} *
                                               audioHeader_.dwScale / videoHeader_.dwLength);
            if (perFrame < 0.0 || perFrame > kMaxAudioBytesPerFrame) {
                hasAudio_ = false;
                Refuse(0, "its sound is not played: the stream lengths do not fit");
            } else {
                audioBytesPerFrame_ = static_cast<float>(perFrame);
            }
        }
        if (hasAudio_ && ReadLe16(audioFormat_.data()) == kPcmTag) {
            // A note for the developer, not the operator: to the debug
            // output, standard error, as the program's other diagnostics.
            uint32_t avg = ReadLe32(audioFormat_.data() + 8);
            std::fprintf(stderr, " Audio is uncompressed PCM, %d KBps\n",
                         static_cast<int>(avg / 1000));
        }
    }

    // 'movi': at its fixed place, else the first one an even-position scan
    // below 40000 finds.
    uint64_t indexPos = 0;
    // Stays in force when no 'movi' is found: index offsets then count from the start of the file,
    // and the 4 steps over a chunk's code to its size field.
    moviBase_ = 4;
    uint8_t fixed[8];
    if (ReadAt(kFixedMoviList + 4, fixed, sizeof fixed) && ReadLe32(fixed + 4) == kMovi) {
        // Index offsets count from the 'movi' code, but moviBase_ lies 4 bytes further, so
        // moviBase_ + offset is a chunk's size field. The same shift applies to the index: a list
        // size of 1000 puts 'idx1' at 11248 and indexPos at 10252 + 1000 = 11252, its size field.
        moviBase_ = kFixedMoviList + 12;
        indexPos = moviBase_ + ReadLe32(fixed);
    } else {
        std::vector<uint8_t> head40k(static_cast<size_t>(std::min(kMoviScanLimit + 4, fileSize_)));
        size_t got = ReadSome(0, head40k.data(), head40k.size());
        // The LIST size lies before the code, so the first place is byte 4.
        for (size_t p = 4; p < kMoviScanLimit && p + 4 <= got; p += 2) {
            if (ReadLe32(&head40k[p]) == kMovi) {
                moviBase_ = p + 4;
                indexPos = moviBase_ + ReadLe32(&head40k[p - 4]);
                break;
            }
        }
    }
    return ReadIndex(indexPos);
}

// Frames are numbered by the order of their index entries. Video and sound take separate passes
// because a bad video entry refuses the whole file, while a bad sound entry costs only the sound.
int AviReader::ReadIndex(uint64_t indexPos) {
    // The index size field: right after 'idx1' at indexPos - 4, else found by
    // a search backwards from the end of the file in 1000-byte steps.
    uint64_t sizeField = 0;
    bool found = false;
    uint8_t code[4];
    // Testing for 4 first keeps the subtraction from wrapping when no 'movi' was found and
    // indexPos is 0.
    if (indexPos >= 4 && ReadAt(indexPos - 4, code, 4) && ReadLe32(code) == kIdx1) {
        sizeField = indexPos;
        found = true;
    } else {
        std::vector<uint8_t> window(kIndexWindow);
        // An index takes at least 16 bytes per frame, so the search can start that far from the
        // end: 8000 bytes back for 500 frames. Neighbouring windows overlap by 3 bytes, so a code
        // lying across a step is not missed.
        for (uint64_t s = uint64_t{16} * main_.dwTotalFrames; !found && s < fileSize_; s += 1000) {
            uint64_t start = fileSize_ - s;
            size_t got = ReadSome(start, window.data(), window.size());
            for (size_t o = 0; o < kIndexWindowTests && o + 4 <= got; ++o) {
                if (ReadLe32(&window[o]) == kIdx1) {
                    sizeField = start + o + 4;
                    found = true;
                    break;
                }
            }
        }
    }
    if (!found) return Refuse(2, "it has no index");

    uint8_t window[kIndexWindow];
    size_t got = ReadSome(sizeField, window, sizeof window);
    if (got < 8) return Refuse(0, "the index is cut");
    uint32_t indexSize = ReadLe32(window);
    size_t first = 0;
    bool entries = false;
    // The first entry is found by its code, so stray bytes behind the size field are passed over.
    // Without them first is 4.
    for (size_t o = 0; o < kIndexWindowTests && o + 4 <= got; ++o) {
        uint32_t id = ReadLe32(window + o);
        if (IsVideoId(id) || id == kAudioChunk) {
            first = o;
            entries = true;
            break;
        }
    }
    if (!entries) return Refuse(0, "its index holds no video or sound entries");
    uint64_t firstEntry = sizeField + first;
    if (firstEntry + indexSize > fileSize_)
        return Refuse(0, "the index runs past the end of the file");
    // The check above bounds the allocation by the file size. A remainder of less than 16 bytes is
    // ignored.
    size_t count = indexSize / kIndexEntry;
    std::vector<uint8_t> index;
    try {
        index.resize(count * kIndexEntry);
        frameOffsets_.reserve(std::min<size_t>(count, main_.dwTotalFrames));
    } catch (const std::bad_alloc&) { return Refuse(0, "out of memory"); }
    if (!ReadAt(firstEntry, index.data(), index.size())) return Refuse(0, "the index is cut");

    const bool keyTable = !AllKeyHandler(videoHeader_.fccHandler);
    size_t e = 0;
    // Video entries beyond the main header's frame count are ignored; an index with fewer of them
    // gives fewer frames.
    for (; e < count && frameOffsets_.size() < main_.dwTotalFrames; ++e) {
        const uint8_t* entry = &index[e * kIndexEntry];
        if (!IsVideoId(ReadLe32(entry))) continue;
        uint32_t flags = ReadLe32(entry + 4), offset = ReadLe32(entry + 8),
                 size = ReadLe32(entry + 12);
        // An entry of size 0 has no data to check. It is stored as offset 0, which ReadFrame takes
        // as a frame that keeps the picture.
        if (size != 0 && !ChunkInFile(offset, size)) {
            frameOffsets_.clear();
            keyFrames_.clear();
            return Refuse(0, "index entry " + std::to_string(e) + " points outside the file");
        }
        int frame = static_cast<int>(frameOffsets_.size());
        frameOffsets_.push_back(size == 0 ? 0 : static_cast<int>(offset));
        largestVideoChunk_ = std::max(largestVideoChunk_, size);
        // Frame numbers only rise here, which gives the sorted order that the binary searches in
        // NearestKeyFrame need.
        if (keyTable && (flags & kKeyFrameFlag)) keyFrames_.push_back(frame);
    }
    frameCount_ = static_cast<int>(frameOffsets_.size());
    // A file that marks no key frame gets every frame taken as one, as the
    // handlers without a key table do.
    everyFrameKey_ = !keyTable || keyFrames_.empty();
    if (videoHeader_.dwSuggestedBufferSize == 0 || videoHeader_.dwSuggestedBufferSize > fileSize_) {
        if (videoHeader_.dwSuggestedBufferSize > fileSize_)
            Refuse(0, "its buffer size is larger than the file; the largest frame is used");
        videoHeader_.dwSuggestedBufferSize = largestVideoChunk_;
    }

    if (count > static_cast<size_t>(frameCount_) || main_.dwStreams == 1) {
        // Sound chunks are capped at the number of entries not taken as frames: 300 entries with
        // 100 frames allow 200.
        size_t pairs = count > static_cast<size_t>(frameCount_) ? count - frameCount_ : 0;
        for (size_t k = 0; k < count && audioChunks_.size() < pairs; ++k) {
            const uint8_t* entry = &index[k * kIndexEntry];
            if (ReadLe32(entry) != kAudioChunk) continue;
            uint32_t offset = ReadLe32(entry + 8), size = ReadLe32(entry + 12);
            if (!ChunkInFile(offset, size)) {
                audioChunks_.clear();
                Refuse(0, "its sound is not played: sound entry " + std::to_string(k) +
                              " points outside the file");
                break;
            }
            audioChunks_.push_back({offset, size});
            largestAudioChunk_ = std::max(largestAudioChunk_, size);
        }
    }
    if (!hasAudio_ || audioChunks_.size() > static_cast<size_t>(INT32_MAX)) audioChunks_.clear();
    audioChunkCount_ = static_cast<int>(audioChunks_.size());
    return 1;
}

// Must follow an Open that returned 1, since it needs the frame table. The first decompressor that
// passes TryDecompressor is kept.
bool AviReader::InitVideo() {
    if (videoFormat_.empty() || frameCount_ == 0) return false;
    BitmapInfoHeader bi = InfoHeaderOf(videoFormat_.data());
    int64_t height = bi.biHeight < 0 ? -int64_t{bi.biHeight} : bi.biHeight;
    try {
        // At least one byte, so the buffer exists even when every frame is empty.
        compressed_.assign(std::max<uint32_t>(largestVideoChunk_, 1), 0);
        frame_.assign(static_cast<size_t>(DibStride(bi.biWidth, 24) * height + 1), 0);
    } catch (const std::bad_alloc&) {
        compressed_.clear();
        frame_.clear();
        Refuse(0, "out of memory");
        return false;
    }
    using vcodec::Decompressor;
    using vcodec::kTypeVideo;
    const uint32_t handler = videoHeader_.fccHandler;
    const uint8_t* in = videoFormat_.data();
    if (TryDecompressor(Decompressor::Locate(kTypeVideo, handler, in, videoFormatBytes_)) ||
        TryDecompressor(
            Decompressor::Locate(kTypeVideo, bi.biCompression, in, videoFormatBytes_)) ||
        TryDecompressor(Decompressor::Open(kTypeVideo, handler)) ||
        TryDecompressor(Decompressor::Open(kTypeVideo, bi.biCompression)))
        return true;
    // Last resort: the file's format taken for one MPEG-4 kind after another.
    for (uint32_t code :
         {FourCC("DX50"), FourCC("divx"), FourCC("div3"), FourCC("div4"), FourCC("xvid")}) {
        // The code goes into the stored format because TryDecompressor passes that format on. bi
        // is an earlier copy, so the message below still shows the file's own code.
        std::memcpy(videoFormat_.data() + offsetof(BitmapInfoHeader, biCompression), &code, 4);
        if (TryDecompressor(Decompressor::Open(kTypeVideo, code))) return true;
    }
    Refuse(0, "no decompressor for its video ('" + CodeText(handler) + "', '" +
                  CodeText(bi.biCompression) + "')");
    return false;
}

// Takes ownership of d and keeps it only if it begins and frame 0 can be read; null counts as a
// failed try.
bool AviReader::TryDecompressor(std::unique_ptr<vcodec::Decompressor> d) {
    if (!d) return false;
    const uint8_t* in = videoFormat_.data();
    BitmapInfoHeader out;
    // If the decompressor names no output format, the input header serves instead. Either way the
    // output is forced to uncompressed 24-bit, the depth frame_ was sized for.
    if (!d->GetFormat(in, videoFormatBytes_, &out)) out = InfoHeaderOf(in);
    out.biBitCount = 24;
    out.biCompression = kBiRgb;
    if (!d->Begin(in, videoFormatBytes_, out)) return false;
    output_ = out;
    decompressor_ = std::move(d);
    // decompressor_ must be set before this call because ReadFrame uses it. An empty frame 0
    // passes without a decode.
    if (ReadFrame(0)) return true;
    decompressor_.reset();
    output_ = {};
    return false;
}

bool AviReader::ReadFrame(int n) {
    if (n < 0 || n >= frameCount_ || !decompressor_) return false;
    int offset = frameOffsets_[n];
    if (offset == 0) return true;  // an empty frame keeps the picture
    uint64_t pos = moviBase_ + static_cast<uint32_t>(offset);
    uint8_t sizeField[4];
    if (!ReadAt(pos, sizeField, 4)) return false;
    // The size comes from the chunk, not from the index, so it is cut to the buffer, which holds
    // the largest size the index names.
    size_t size = std::min<size_t>(ReadLe32(sizeField), compressed_.size());
    size = ReadSome(pos + 4, compressed_.data(), size);
    return decompressor_->Decompress(compressed_.data(), size, frame_.data(), frame_.size());
}

bool AviReader::InitAudio() {
    if (audioChunkCount_ == 0 || largestAudioChunk_ == 0) return false;
    // Sized by the largest chunk of the index, so every chunk fits whole.
    try {
        audio_.assign(largestAudioChunk_, 0);
    } catch (const std::bad_alloc&) {
        Refuse(0, "out of memory");
        return false;
    }
    pcm_ = {};
    // Other formats leave pcm_ zero, so SampleRate and Channels return 0 although InitAudio
    // succeeds.
    if (audioFormat_.size() >= 16 && ReadLe16(audioFormat_.data()) == kPcmTag) {
        const uint8_t* f = audioFormat_.data();
        pcm_.wFormatTag = kPcmTag;
        pcm_.nChannels = ReadLe16(f + 2);
        pcm_.nSamplesPerSec = ReadLe32(f + 4);
        pcm_.nAvgBytesPerSec = ReadLe32(f + 8);
        pcm_.nBlockAlign = ReadLe16(f + 12);
        pcm_.wBitsPerSample = ReadLe16(f + 14);
        pcm_.cbSize = audioFormat_.size() >= 18 ? ReadLe16(f + 16) : 0;
        // SampleRate returns an int, so a rate that does not fit clears the whole format.
        if (pcm_.nSamplesPerSec > static_cast<uint32_t>(INT32_MAX)) pcm_ = {};
    }
    return true;
}

int AviReader::ReadAudioChunk(int i) {
    if (i < 0 || i >= audioChunkCount_ || audio_.empty()) return 0;
    const AudioChunk& c = audioChunks_[i];
    size_t n = std::min<size_t>(c.size, audio_.size());
    // The 4 steps over the chunk's size field to its data.
    return static_cast<int>(ReadSome(moviBase_ + c.offset + 4, audio_.data(), n));
}

int AviReader::AudioChunkSize(int i) const {
    return i >= 0 && i < audioChunkCount_ ? static_cast<int>(audioChunks_[i].size) : 0;
}

int AviReader::NearestKeyFrame(int n, bool forward) {
    if (frameCount_ == 0) return 0;
    n = std::clamp(n, 0, frameCount_ - 1);
    // The key table is empty only when this flag is set, so front and back are valid below.
    if (everyFrameKey_) return n;
    if (forward) {
        // With keys 0, 30 and 60, frame 45 gives 60 forward and 30 backward; frame 70 forward lies
        // behind the last key and gives 60.
        auto it = std::lower_bound(keyFrames_.begin(), keyFrames_.end(), n);
        return it == keyFrames_.end() ? keyFrames_.back() : *it;
    }
    auto it = std::upper_bound(keyFrames_.begin(), keyFrames_.end(), n);
    return it == keyFrames_.begin() ? keyFrames_.front() : *(it - 1);
}

void AviReader::AudioChunkAt(int& p, int& i) const {
    i = 0;
    // The negated comparison catches NaN too. p is then unchanged and i is 0.
    if (audioChunkCount_ == 0 || !(audioBytesPerFrame_ > 0.0f)) return;
    const double perFrame = audioBytesPerFrame_;
    const double a = std::trunc(p * perFrame);
    double sum = 0.0;
    while (a > sum && i < audioChunkCount_) sum += audioChunks_[i++].size;
    if (i >= audioChunkCount_) i = audioChunkCount_ - 1;
    double r = std::trunc((audioChunks_[i].size - sum + a) / perFrame + 0.5);
    // The limits keep the conversion to int in range.
    p -= static_cast<int>(std::clamp(r, -1e9, 1e9));
}

float AviReader::FramesPerSecond() const {
    if (videoHeader_.dwScale == 0) return 0.0f;
    // A rate of 30000 with scale 1001 gives about 29.97.
    return static_cast<float>(videoHeader_.dwRate) / static_cast<float>(videoHeader_.dwScale);
}

// Can be called repeatedly: fd_ becomes -1, so a second call closes nothing and ReadSome returns
// 0.
void AviReader::Close() {
    decompressor_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    compressed_.clear();
    audio_.clear();
    frame_.clear();
    keyFrames_.clear();
    everyFrameKey_ = false;
    frameOffsets_.clear();
    audioChunks_.clear();
    fileSize_ = 0;
    audioChunkCount_ = frameCount_ = 0;
    moviBase_ = 0;
    audioBytesPerFrame_ = 0.0f;
    hasAudio_ = false;
    largestVideoChunk_ = largestAudioChunk_ = 0;
    main_ = {};
    videoHeader_ = audioHeader_ = {};
    videoFormat_.clear();
    videoFormatBytes_ = 0;
    output_ = {};
    audioFormat_.clear();
    pcm_ = {};
}

}  // namespace orven
