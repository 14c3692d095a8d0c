#include "AviPlayer.h"

#include "FrameDraw.h"

#include <FL/gl.h>
#include <GL/glu.h>

#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

namespace orven {

namespace {

// One device and context for the life of the program, shared by players.
struct SoundDevice {
    bool tried = false;
    bool failForTesting = false;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;

    // Closed when the program ends, so a device writing to a file finishes it.
    ~SoundDevice() {
        if (context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device) alcCloseDevice(device);
    }

    bool Ready() {
        if (failForTesting) return false;
        if (!tried) {
            tried = true;
            // The named device of the original system; else the default one.
            device = alcOpenDevice("DirectSound3D");
            if (!device) device = alcOpenDevice(nullptr);
            if (device) context = alcCreateContext(device, nullptr);
            if (context && !alcMakeContextCurrent(context)) context = nullptr;
        }
        return context != nullptr;
    }
};

SoundDevice& Sound() {
    static SoundDevice d;
    return d;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

void AviPlayer::FailSoundDeviceForTesting(bool fail) { Sound().failForTesting = fail; }

AviPlayer::AviPlayer(int x, int y, int w, int h, const char* label)
    : Fl_Gl_Window(x, y, w, h, label) {}

AviPlayer::~AviPlayer() { StopSound(); }

void AviPlayer::Load(const char* path) {
    StopSound();
    playing_ = false;
    video_ = std::make_unique<AviReader>();
    video_->Open(path);
    video_->InitVideo();
    audioChunkCount_ = video_->AudioChunkCount();
    noSound_ = audioChunkCount_ == 0;
    if (!noSound_ && !video_->InitAudio()) {
        Pause(1000);
        audioChunkCount_ = 0;
        noSound_ = true;
    }
    frameWidth_ = video_->Width();
    frameHeight_ = video_->Height();
    framePixels_ = video_->FrameBuffer();
    fps_ = video_->FramesPerSecond();
    frameCount_ = video_->FrameCount();
    endFrame_ = frameCount_;
    currentFrame_ = nextChunk_ = chunkSize_ = chunkOffset_ = 0;
    queuedBytes_ = 0;
    blank_ = false;
    if (!noSound_) {
        audioData_ = video_->AudioBuffer();
        sampleRate_ = video_->SampleRate();
        int channels = video_->Channels(), bits = video_->BitsPerSample();
        sampleBytes_ = bits / 8 * channels;
        // Only 8- and 16-bit PCM in one or two channels can be queued.
        bool usable = sampleRate_ > 0 && (channels == 1 || channels == 2) &&
                      (bits == 8 || bits == 16) && fps_ > 0.0f;
        if (usable) {
            bytesPerFrame_ = static_cast<float>((bits * channels) / 8) * sampleRate_ / fps_;
            bufferSize_ = static_cast<int>(bytesPerFrame_);
            bufferSize_ -= bufferSize_ % sampleBytes_;
            usable = bufferSize_ > 0;
        }
        if (!usable) {
            AviReader::ReportStatus(std::string(" Sound of ") + (path ? path : "") +
                                    " is not played: not 8- or 16-bit PCM");
            noSound_ = true;
        }
    }
    // Without a device the file plays silently, paced by its frame rate.
    if (!noSound_ && !OpenSound()) noSound_ = true;
    if (!noSound_) {
        FillBuffers();
        lead_ = static_cast<int>(queuedBytes_ / bytesPerFrame_);
        alSourcePlay(source_);
    }
}

bool AviPlayer::OpenSound() {
    if (!Sound().Ready()) return false;
    alListenerf(AL_GAIN, 1.0f);
    int channels = video_->Channels(), bits = video_->BitsPerSample();
    if (channels == 2)
        format_ = bits == 16 ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
    else
        format_ = bits == 16 ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) return false;
    haveSource_ = true;
    alSourcef(source_, AL_GAIN, 1.0f);
    alSourcei(source_, AL_LOOPING, AL_FALSE);
    return true;
}

void AviPlayer::NextChunk() {
    chunkSize_ = 0;
    chunkOffset_ = 0;
    while (chunkSize_ == 0 && nextChunk_ < audioChunkCount_)
        chunkSize_ = video_->ReadAudioChunk(nextChunk_++);
}

bool AviPlayer::SoundLeft() const {
    return nextChunk_ < audioChunkCount_ || chunkOffset_ < chunkSize_;
}

// Hands one buffer's worth of sound to the buffer: a buffer size from the
// chunk, or the whole rest of the chunk when less than factor buffer sizes
// remain. Returns the bytes given.
int AviPlayer::FillOne(ALuint buffer, double factor) {
    int n;
    const int from = chunkOffset_;
    bool rest = !(chunkSize_ >= factor * bufferSize_ + chunkOffset_);
    n = rest ? chunkSize_ - chunkOffset_ : bufferSize_;
    n -= n % sampleBytes_;  // whole sample frames only
    if (n > 0) alBufferData(buffer, format_, audioData_ + from, n, sampleRate_);
    lastFill_ = n;
    queuedBytes_ += n;
    if (rest)
        NextChunk();
    else
        chunkOffset_ += n;
    return n;
}

void AviPlayer::FillBuffers() {
    alGenBuffers(kBuffers, buffers_);
    haveBuffers_ = true;
    // Continuing inside a chunk: its bytes are read again.
    if (nextChunk_ > 0 && chunkSize_ > 0) chunkSize_ = video_->ReadAudioChunk(nextChunk_ - 1);
    if (chunkSize_ == 0) NextChunk();
    ALuint filled[kBuffers];
    int count = 0;
    for (ALuint b : buffers_) {
        if (FillOne(b, 1.05) > 0) {
            filled[count++] = b;
            queueSizes_.push_back(lastFill_);
        }
    }
    if (count > 0) alSourceQueueBuffers(source_, count, filled);
}

void AviPlayer::RefillBuffer() {
    ALuint b = 0;
    alGetError();
    alSourceUnqueueBuffers(source_, 1, &b);
    if (alGetError() != AL_NO_ERROR) return;
    if (!queueSizes_.empty()) queueSizes_.pop_front();
    if (FillOne(b, 1.1) > 0) {
        alSourceQueueBuffers(source_, 1, &b);
        queueSizes_.push_back(lastFill_);
    }
    --processed_;
}

// Stops the source, unqueues its buffers before they are deleted, and
// deletes the source.
void AviPlayer::StopSound() {
    if (haveSource_) {
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
    }
    if (haveBuffers_) alDeleteBuffers(kBuffers, buffers_);
    haveBuffers_ = false;
    if (haveSource_) alDeleteSources(1, &source_);
    haveSource_ = false;
    processed_ = 0;
    queueSizes_.clear();
}

void AviPlayer::Start() {
    playing_ = true;
    firstStep_ = true;
}

void AviPlayer::SetStartFrame(int frame) { startFrame_ = frame; }

void AviPlayer::SetEndFrame(int n) {
    endFrame_ = (startFrame_ < n && n < frameCount_) ? n : frameCount_;
}

double AviPlayer::PassageSeconds() {
    if (!(fps_ > 0.0f)) return 0.0;
    int from = currentFrame_;
    if (startFrame_ > 0 && startFrame_ <= frameCount_)
        from = video_->NearestKeyFrame(startFrame_, currentFrame_ < startFrame_);
    return std::max(0, endFrame_ - from) / static_cast<double>(fps_);
}

// Puts picture and sound at key frame `key`: the frame is read and the
// sound rebuilt from the chunk that holds that frame's sound.
void AviPlayer::Seek(int key) {
    currentFrame_ = key;
    video_->ReadFrame(key);
    blank_ = false;
    if (noSound_) return;
    alSourcePause(source_);
    int p = key;
    nextChunk_ = 0;
    if (key > 0) video_->AudioChunkAt(p, nextChunk_);
    queuedBytes_ = static_cast<int64_t>(std::trunc(p * static_cast<double>(bytesPerFrame_)));
    chunkOffset_ = chunkSize_ = 0;
    StopSound();
    alGenSources(1, &source_);
    haveSource_ = true;
    alSourcef(source_, AL_GAIN, 1.0f);
    alSourcei(source_, AL_LOOPING, AL_FALSE);
    FillBuffers();
}

void AviPlayer::Finish() {
    StopSound();
    playing_ = false;
    blank_ = true;
    redraw();
}

void AviPlayer::StepWithSound() {
    if (startFrame_ > 0) {
        if (startFrame_ <= frameCount_)
            Seek(video_->NearestKeyFrame(startFrame_, currentFrame_ < startFrame_));
        startFrame_ = 0;
    }
    if (firstStep_) {
        firstStep_ = false;
        if (currentFrame_ + 1 >= endFrame_) {  // nothing left to show
            Finish();
            return;
        }
        // After a passage ended its buffers are gone: a passage that goes
        // on from here rebuilds the sound at the current frame.
        if (!haveBuffers_) Seek(currentFrame_);
    }
    double q = queuedBytes_ / static_cast<double>(bytesPerFrame_);
    if (q > frameCount_) {
        StopSound();
        playing_ = false;
        return;
    }
    // Frames of sound played: the queue holds about `lead` frames while
    // sound is left to queue; once the last of it is queued, what is still
    // waiting in the queue is counted exactly, so the picture reaches the
    // end of the sound; after it the last frames follow, one per draw.
    double played = q - lead_;
    if (!SoundLeft()) {
        int64_t pending = PendingBytes();
        played = pending > 0 ? (queuedBytes_ - pending) / bytesPerFrame_ : frameCount_ + 1.0;
    }
    if (played > currentFrame_) {
        if (++currentFrame_ >= endFrame_) {
            Finish();
            return;
        }
        video_->ReadFrame(currentFrame_);
    }
    ALint state = 0;
    alGetError();
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (alGetError() != AL_NO_ERROR) return;
    // A stopped source starts again unless all its sound has played.
    bool unplayed = processed_ < static_cast<int>(queueSizes_.size());
    if (state != AL_PLAYING && (SoundLeft() || unplayed)) {
        while (processed_ > 10 && SoundLeft()) RefillBuffer();
        alSourcePlay(source_);
        Pause(25);
    }
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    processed_ = processed;
    if (processed_ == 0)
        Pause(1);
    else if (SoundLeft())
        RefillBuffer();
}

// Bytes queued on the source that it has not played yet.
int64_t AviPlayer::PendingBytes() const {
    ALint processed = 0;
    alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
    int64_t pending = 0;
    for (size_t i = static_cast<size_t>(std::max(processed, 0)); i < queueSizes_.size(); ++i)
        pending += queueSizes_[i];
    return pending;
}

void AviPlayer::StepSilent() {
    if (startFrame_ > 0) {
        if (startFrame_ <= frameCount_)
            Seek(video_->NearestKeyFrame(startFrame_, currentFrame_ < startFrame_));
        startFrame_ = 0;
    }
    auto now = std::chrono::steady_clock::now();
    if (firstStep_) {
        firstStep_ = false;
        if (currentFrame_ + 1 >= endFrame_) {  // nothing left to show
            Finish();
            return;
        }
        paceStart_ = now;
        paceFrame_ = currentFrame_;
    }
    double elapsed = std::chrono::duration<double>(now - paceStart_).count();
    if (paceFrame_ + elapsed * fps_ >= currentFrame_ + 1) {
        if (++currentFrame_ >= endFrame_) {
            Finish();
            return;
        }
        video_->ReadFrame(currentFrame_);
    }
}

void AviPlayer::DrawFrame() {
    glClear(GL_COLOR_BUFFER_BIT);
    if (blank_ || !framePixels_ || frameWidth_ <= 0 || frameHeight_ <= 0) return;
    DrawVideoPixels(framePixels_, frameWidth_, frameHeight_, zoomX_, zoomY_, shrunk_);
}

void AviPlayer::draw() {
    if (!valid()) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
        glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_POINT_SMOOTH);
        glEnable(GL_LINE_SMOOTH);
        glDisable(GL_POLYGON_SMOOTH);
        glShadeModel(GL_SMOOTH);
        glViewport(0, 0, w(), h());
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluOrtho2D(0, w(), 0, h());
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (frameWidth_ > 0 && frameHeight_ > 0) {
            float zx = static_cast<float>(w()) / frameWidth_;
            float zy = static_cast<float>(h()) / frameHeight_;
            if (keepAspect_) {
                float z = std::min(zx, zy);
                zx = zy = z;
                glRasterPos2f((w() - frameWidth_ * z) / 2, (h() - frameHeight_ * z) / 2);
            }
            zoomX_ = zx;
            zoomY_ = zy;
            glPixelZoom(zx, zy);
        }
        valid(1);
    }
    if (playing_) {
        if (frameCount_ == 0)
            Finish();
        else if (noSound_)
            StepSilent();
        else
            StepWithSound();
    }
    // A double-buffered pane keeps nothing between draws: every draw shows
    // the current frame.
    DrawFrame();
}

}  // namespace orven
