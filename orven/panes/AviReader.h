// Reader of one AVI file (RIFF AVI 1.0 with an 'idx1' index) in the layout
// of the system's videos: a video stream first, an optional PCM sound
// stream second. It finds the parts it needs at fixed offsets and by
// bounded scans, keeps the tables of frame offsets, key frames and sound
// chunks, decodes any frame into a bottom-up 24-bit BGR frame (rows padded
// to a multiple of 4 bytes) and reads sound chunks on request.
//
// Every size, count and offset taken from the file is checked against the
// file; a file the reader cannot use is refused with a status line and then
// shows no picture and plays no sound.
#pragma once

#include "Dib.h"
#include "VideoDecompressor.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orven {

struct AviMainHeader {
    uint32_t dwMicroSecPerFrame;
    uint32_t dwMaxBytesPerSec;
    uint32_t dwPaddingGranularity;
    uint32_t dwFlags;
    uint32_t dwTotalFrames;
    uint32_t dwInitialFrames;
    uint32_t dwStreams;
    uint32_t dwSuggestedBufferSize;
    uint32_t dwWidth;
    uint32_t dwHeight;
    uint32_t dwReserved[4];
};
static_assert(sizeof(AviMainHeader) == 56);

struct AviStreamHeader {
    uint32_t fccType;
    uint32_t fccHandler;
    uint32_t dwFlags;
    uint16_t wPriority;
    uint16_t wLanguage;
    uint32_t dwInitialFrames;
    uint32_t dwScale;
    uint32_t dwRate;
    uint32_t dwStart;
    uint32_t dwLength;
    uint32_t dwSuggestedBufferSize;
    uint32_t dwQuality;
    uint32_t dwSampleSize;
    int16_t rcFrame[4];
};
static_assert(sizeof(AviStreamHeader) == 56);

struct PcmFormat {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};

// Where the reader's status lines go; the console program sends them to
// its status console. Without a sink they go to standard error.
using AviStatusSink = void (*)(const char* line);

class AviReader {
  public:
    AviReader();
    virtual ~AviReader();
    AviReader(const AviReader&) = delete;
    AviReader& operator=(const AviReader&) = delete;

    static void SetStatusSink(AviStatusSink sink);
    // One line to the status sink.
    static void ReportStatus(const std::string& line);

    // 1 when the index was read; 0 when the file cannot be opened or used,
    // the sound stream header is not found or memory runs out; 2 when no
    // 'idx1' is found.
    virtual int Open(const char* path);
    // Buffers, a decompressor, and frame 0 decoded.
    virtual bool InitVideo();
    // The sound buffer and, for PCM, the sound format.
    virtual bool InitAudio();
    // The key frame at or after n (forward) or at or before n (backward),
    // within the table's ends; every frame when the file marks none.
    virtual int NearestKeyFrame(int n, bool forward);
    virtual void Close();

    bool ReadFrame(int n);
    // Bytes of sound chunk i placed in the sound buffer (0 when none).
    int ReadAudioChunk(int i);
    // For video frame position p: the sound chunk to continue with, and p
    // moved back by the part of that chunk that lies before it.
    void AudioChunkAt(int& p, int& i) const;

    uint8_t* FrameBuffer() { return frame_.empty() ? nullptr : frame_.data(); }
    uint8_t* AudioBuffer() { return audio_.empty() ? nullptr : audio_.data(); }
    int FrameCount() const { return frameCount_; }
    int AudioChunkCount() const { return audioChunkCount_; }
    int AudioChunkSize(int i) const;
    float FramesPerSecond() const;
    int Width() const { return output_.biWidth; }
    int Height() const { return output_.biHeight; }
    int SampleRate() const { return static_cast<int>(pcm_.nSamplesPerSec); }
    int Channels() const { return pcm_.nChannels; }
    int BitsPerSample() const { return pcm_.wBitsPerSample; }

  protected:
    virtual int ReadIndex(uint64_t indexPos);

  private:
    struct AudioChunk {
        uint32_t offset;
        uint32_t size;
    };

    bool TryDecompressor(std::unique_ptr<vcodec::Decompressor> d);
    bool ReadAt(uint64_t pos, void* buf, size_t n) const;
    size_t ReadSome(uint64_t pos, void* buf, size_t n) const;
    bool ChunkInFile(uint32_t offset, uint32_t size) const;
    int Refuse(int result, const std::string& why);

    std::vector<uint8_t> compressed_;
    std::vector<uint8_t> audio_;  // also the PCM buffer
    std::vector<uint8_t> frame_;
    std::vector<int> keyFrames_;
    bool everyFrameKey_ = false;
    std::vector<int> frameOffsets_;
    uint64_t fileSize_ = 0;
    int audioChunkCount_ = 0;
    int frameCount_ = 0;
    uint64_t moviBase_ = 0;
    float audioBytesPerFrame_ = 0.0f;
    std::vector<AudioChunk> audioChunks_;
    int fd_ = -1;
    std::string path_;
    bool hasAudio_ = false;
    uint32_t largestVideoChunk_ = 0;
    uint32_t largestAudioChunk_ = 0;
    AviMainHeader main_ = {};
    AviStreamHeader videoHeader_ = {};
    AviStreamHeader audioHeader_ = {};
    std::vector<uint8_t> videoFormat_;  // at least 44 bytes
    size_t videoFormatBytes_ = 0;  // as stored in the file
    BitmapInfoHeader output_ = {};
    std::vector<uint8_t> audioFormat_;
    PcmFormat pcm_ = {};
    std::unique_ptr<vcodec::Decompressor> decompressor_;
};

}  // namespace orven
