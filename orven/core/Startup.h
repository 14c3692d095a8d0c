// The start-up sequence of the console: one step per one-second tick, it
// starts Noxel, waits for its state file, starts Pilvar, waits for its state
// file and builds the main window. What it acts on is a host, so that the
// sequence runs the same against the real program and against a test.
#pragma once

#include "StatusSink.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace orven {

// Test equipment: the pause in milliseconds after a start-up step that
// polls no state file (one second when unset); the polls keep their second.
constexpr const char* STARTUP_STEP_PAUSE_ENV = "ORVEN_STARTUP_STEP_MS";

// How long the operator has to read the lines of a paused abort, and the
// line under them that says how the pause ends.
constexpr int kAbortPauseSeconds = 50;
std::string AbortPauseNotice();

// A relay's state file as ReadStateFile gives it: false when it cannot be
// opened or is no regular file (never waited on); else its first line, at
// most nine characters with a line end kept; `file`, when given, gets what
// fstat says of the file read.
bool ReadStateFileHead(const char* path, std::string& text, struct stat* file = nullptr);

enum class AbortWay {
    Pause,  // the operator gets kAbortPauseSeconds to read the lines
    ReadChar,  // one character is read from standard input first
    Now,
};

class StartupHost {
  public:
    virtual ~StartupHost() = default;
    virtual void AddLine(const char* text) = 0;
    // Takes the working directory before any relay starts, its lines into
    // `status`; false (after them) when start-up cannot go on there.
    virtual bool ClaimDirectory(StatusSink& status) = 0;
    // False, with `why` saying so when it can, when it cannot be started.
    virtual bool StartChild(const char* name, int slot, std::string& why) = 0;
    // True once the relay started into that slot has ended; `how` then
    // holds the lines that say how.
    virtual bool RelayEnded(int slot, std::vector<std::string>& how) = 0;
    virtual void RemoveFile(const char* path) = 0;
    // False when the file is absent; else its first line, at most nine
    // characters with a line end kept.
    virtual bool ReadStateFile(const char* path, std::string& text) = 0;
    virtual void BuildMainWindow() = 0;
    // The sequence is over: its timeout goes, the main loop takes over.
    virtual void Finish() = 0;
    // Ends the program with status 0, stopping the relays already started.
    // The last `reasonLines` lines added say why.
    virtual void Abort(AbortWay way, size_t reasonLines) = 0;
};

class StartupSequence : private StatusSink {
  public:
    explicit StartupSequence(StartupHost& host) : host_(host) {}

    // Runs the step of the current state; true when the next tick should
    // come (false once the sequence is over or aborted).
    bool Tick();

    int State() const { return state_; }
    // The next tick reads a relay's state file.
    bool NextPolls() const { return state_ == kNoxelPoll || state_ == kPilvarPoll; }
    int PollCount() const { return pollCount_; }
    bool Done() const { return done_; }

    static constexpr int kMaxMisses = 15;
    // The states that act; the others are idle ticks.
    static constexpr int kGreeting = 0;  // the first lines; the directory claimed
    static constexpr int kNoxelStart = 1;
    static constexpr int kNoxelPoll = 15;
    static constexpr int kPilvarStart = 16;
    static constexpr int kPilvarPoll = 18;
    static constexpr int kMainWindow = 19;
    static constexpr int kFinish = 21;

  private:
    struct Start {
        std::initializer_list<const char*> starting;
        const char* stateFile;
        const char* program;
        int slot;
        std::initializer_list<const char*> failure;
        AbortWay abort;
    };
    bool StartRelay(const Start& start);
    struct Poll {
        const char* file;
        const char* token;
        const char* success;
        const char* waiting;
        const char* failure;
    };
    bool PollStateFile(const Poll& poll);
    // A relay that ended during start-up ends it, its lines left up.
    bool RelaysRunning();
    // Every line of the sequence is added here, and counted.
    void AddLine(const char* text) override;
    void Lines(std::initializer_list<const char*> lines);
    // Ends start-up; its lines from its line `reasonFrom` on say why.
    void Abort(AbortWay way, size_t reasonFrom);
    // The same after a line saying how the pause that follows ends.
    void PauseForReading(size_t reasonFrom);

    StartupHost& host_;
    size_t lines_ = 0;
    int state_ = kGreeting;
    int pollCount_ = 0;
    bool done_ = false;
    bool aborted_ = false;
};

}  // namespace orven
