// Plays a range of frames of one AVI file with its PCM sound in a GL pane.
// The sound streams through OpenAL: one source fed by 20 queued buffers of
// about one video frame of sound each; the picture follows the sound, at
// most one frame step per draw. Without sound (no sound stream, no sound
// device) a range plays paced by the file's frame rate.
//
// All drawing and sound calls run on the GUI thread inside draw; Playing
// may be asked from any thread.
#pragma once

#include "AviReader.h"

#include <FL/Fl_Gl_Window.H>

#include <AL/al.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace orven {

class AviPlayer : public Fl_Gl_Window {
  public:
    AviPlayer(int x, int y, int w, int h, const char* label = nullptr);
    ~AviPlayer() override;

    // Prepares video and sound and starts the first buffers of sound.
    void Load(const char* path);
    void Start();
    // 0 continues from where the picture and the sound stand.
    void SetStartFrame(int frame);
    // Sets the end frame to n when start frame < n < frame count, else to
    // the frame count.
    void SetEndFrame(int n);
    bool Playing() const { return playing_.load(); }
    // Seconds the passage set up by Start, SetStartFrame and SetEndFrame
    // lasts at the file's frame rate.
    double PassageSeconds();

    void draw() override;

    int CurrentFrame() const { return currentFrame_; }
    int FrameCount() const { return frameCount_; }
    float FramesPerSecond() const { return fps_; }
    bool HasSound() const { return !noSound_; }

    // Test seam: makes every later sound device open fail, as on a machine
    // without one.
    static void FailSoundDeviceForTesting(bool fail);

  private:
    static constexpr int kBuffers = 20;

    bool OpenSound();
    void FillBuffers();
    void RefillBuffer();
    int FillOne(ALuint buffer, double factor);
    void NextChunk();
    bool SoundLeft() const;
    void StopSound();
    int64_t PendingBytes() const;
    void Seek(int key);
    void StepWithSound();
    void StepSilent();
    void Finish();
    void DrawFrame();

    std::atomic<bool> playing_{false};
    std::unique_ptr<AviReader> video_;
    int startFrame_ = 0;
    int endFrame_ = 0;
    bool keepAspect_ = true;
    bool noSound_ = false;
    int64_t queuedBytes_ = 0;  // handed to OpenAL since the last seek
    std::deque<int> queueSizes_;  // bytes of each buffer queued on the source, oldest first
    int lastFill_ = 0;
    int frameCount_ = 0;
    int currentFrame_ = 0;
    int audioChunkCount_ = 0;
    int nextChunk_ = 0;
    int chunkSize_ = 0;
    int chunkOffset_ = 0;
    float fps_ = 0.0f;
    float bytesPerFrame_ = 0.0f;
    int bufferSize_ = 0;
    int sampleBytes_ = 0;  // bytes of one sample frame (all channels)
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    float zoomX_ = 1, zoomY_ = 1;  // the frame's size on the pane
    std::vector<uint8_t> shrunk_;  // the frame at that size when smaller
    int sampleRate_ = 0;
    ALenum format_ = 0;
    ALuint source_ = 0;
    bool haveSource_ = false;
    ALuint buffers_[kBuffers] = {};
    bool haveBuffers_ = false;
    int processed_ = 0;
    int lead_ = 0;
    uint8_t* framePixels_ = nullptr;
    uint8_t* audioData_ = nullptr;
    bool blank_ = false;  // the pane shows black after a passage ended
    bool firstStep_ = false;  // the next step is a passage's first
    // Pacing of silent play.
    std::chrono::steady_clock::time_point paceStart_;
    int paceFrame_ = 0;
};

}  // namespace orven
