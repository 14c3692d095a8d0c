// The console program's store of knowledge about model variables: one
// record per value index read from
// "Data/ModelVariablesAll/ModelVariablesDataBase.dat", the accessibility
// settings and LCC alert state, the hint tables, and the attachment to the
// shared segments that Noxel creates.
#pragma once

#include "ConsoleTable.h"
#include "Counts.h"
#include "Failure.h"
#include "FileFacts.h"
#include "StatusSink.h"
#include "TamselRecords.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace orven {

constexpr const char* kDataBaseFile = files::kDataBase.path;
constexpr long kMaxDataBaseFileBytes =
    files::kDataBase.bytes;  // read up to this, with a line past it
constexpr int kModelRecords = 419;  // value indexes 0-418
constexpr int kHintIndexes = 500;  // value indexes of the hint tables

struct ModelVariableRecord {
    int index;  // value index, also the record's own position
    int subsystem;  // console that shows it, 9 = every console
    int altView;  // second console showing it (4 = External Tank)
    char name[36];
    int masterX, masterY, masterW, masterH;
    int masterHitX, masterHitY;
    char unit[12];  // "*" means none
    float labelX, labelXAlt;
    float labelY, labelYAlt;
    int hitX, hitXAlt;
    int hitY, hitYAlt;
    float format, formatAlt;  // width.precision
    float failLow, low, high, failHigh;
    int discrete;  // the name directory marks it not continuous
    int output;  // the name directory marks it an output
    float value;  // copy of the value table's value
    char spokenName[96];
};

// Per-subsystem switches of the accessibility menu. The GUI thread writes
// them and the consoles' workers read them, so each slot is atomic.
struct AccessibilitySettings {
    std::atomic<int> blinkData[kSettingSlots];
    std::atomic<int> commandLine[kSettingSlots];
    std::atomic<int> dataIndexesList[kSettingSlots];
    std::atomic<int> dataIndexesSchematic[kSettingSlots];
    std::atomic<int> speech[kSettingSlots];
    std::atomic<int> alertPeriod[kSettingSlots];  // seconds
};

// The spoken LCC alert's state, shared by the keys (GUI thread), the panes'
// drawing and the Master console's monitor thread.
struct LccAlertState {
    std::atomic<int> armed{1};  // the next failure seen with Speech on starts the alert
    std::atomic<int> f4Request{0};  // speak the next failing LCC
    std::atomic<int> f5Request{0};  // speak the next LCC
    std::atomic<int> alertSubsystem{10};  // whose alert period the repetition uses
    std::atomic<int> lastSpoken{-1};  // identifier spoken last, -1 none
};

// Plays one passage of the hint video with its statement.
class HintSink {
  public:
    virtual ~HintSink() = default;
    // Whether the passage was played; one that was not counts as unplayed.
    virtual bool PlayHint(int startFrame, int endFrame) = 0;
};

class ModelVariablesDataBase {
  public:
    static ModelVariablesDataBase* Instance();
    ModelVariablesDataBase();

    // --- data base file
    void Clear();
    // Fills the records from the data base file; the failure when it cannot
    // be read (missing, no regular file). The name directory is let go
    // either way.
    Result<void> ReadDataBaseFile();
    static int FindDVSIndex(const char* name, const RealIndexTableEntry* directory, int highest);

    // Slots 0-10 of the six settings arrays back to their defaults, as
    // every console constructor does.
    void ResetSettings();

    // Record values and blink flags are shared by the GUI thread and the
    // consoles' workers; these read and write them atomically. Value
    // indexes outside the records read 0 and are not written.
    float RecordValue(int valueIndex) const;
    void StoreRecordValue(int valueIndex, float value);
    uint16_t BlinkFlag(int valueIndex) const;
    void SetBlinkFlag(int valueIndex, uint16_t flag);
    // Flips the flag between 0 and 1 and gives the value it had.
    uint16_t FlipBlinkFlag(int valueIndex);

    // --- segments, values and commands
    // Waits up to readyTimeoutMs for the server's ready flag. On every
    // failure nothing stays attached.
    int AttachModelServer(int readyTimeoutMs = kReadyTimeoutMs);
    // Gives back the tracker and the value table (a Model Connect whose
    // later steps failed).
    void DetachModelServer();
    int AttachNameDirectory();
    void GetValue(int valueIndex, float& value);
    void RefreshRange(int first, int last);
    void RefreshSubsystem(int subsystem);
    // -1 and nothing posted for a text over 31 characters, a bad thread
    // number or no tracker; 0 once posted.
    int PostCommand(const char* text, int thread);
    // Waits up to timeoutMs for the reply to this thread's last posted
    // command: 0 when it came, -1 when it did not (or nothing was posted).
    // The reply's text is kept for LastReply.
    int WaitResponse(int thread, int timeoutMs = kReplyTimeoutMs);
    // The text of the last reply WaitResponse took for the thread ("" when
    // none came).
    std::string LastReply(int thread) const;
    // A command as every console sends it: post with thread number 0 and
    // wait for the reply. A text that is too long is refused with a message
    // box; a missing reply, or the relay's stored no-reply text, is named
    // on the status console.
    // 0 reply came, -1 refused, -2 no reply.
    int SendModelCommand(const char* text);

    // Asked (on the GUI thread) before a command is posted, while its reply
    // is awaited and while Model Connect waits for the server: null while
    // the relays and the model link live, else what has gone. Once gone,
    // commands and Model Connect fail at once.
    using LiveCheck = const char* (*)();
    void SetLiveCheck(LiveCheck check) { liveCheck_ = check; }

    // Uses segments mapped elsewhere (the attach calls end here too).
    void UseSegments(ShmTrackerEntry* tracker, DVSIndexTableEntry* valueTable, int valueEntries);
    void UseNameDirectory(const RealIndexTableEntry* directory, int count);
    ShmTrackerEntry* Tracker() { return tracker_; }
    DVSIndexTableEntry* ValueTable() { return valueTable_; }
    int ValueEntries() const { return valueEntries_; }
    // The value table's value at a value index; 0 outside the table.
    double ReadValue(int valueIndex) const;

    // --- hints
    void ReadHintTable(const RealIndexTableEntry* directory, int count);
    void ReadHintStatements();
    void SetHintSink(HintSink* sink) { hintSink_ = sink; }

    // --- status lines
    // The data base's lines go to the sink (the status console in the
    // program); without one, to standard output.
    void SetStatusSink(StatusSink* sink) { statusSink_ = sink; }
    void Status(const std::string& line);
    void CheckHintTriggers(int consoleId);
    void StepHint(int valueIndex);
    // Every console's hint triggers that read 0 go back to idle, whatever
    // the gate reads: a trigger that went off while no look of its console
    // saw it (the console closed) starts afresh at its next turn on.
    void IdleOffHints();
    // How often a hint thread looks at its console's triggers, and the main
    // window at all triggers for those that are off.
    static constexpr int kHintLookNs = 1000000000;
    // Statement i, empty when it was never read or i is out of range.
    std::string HintStatement(int i) const;

    static constexpr int kReadyTimeoutMs = 30000;
    static constexpr int kReplyTimeoutMs = 10000;

    const RealIndexTableEntry* nameDirectory = nullptr;
    int modelNameCount = 0;

    // LCC alert state and accessibility settings.
    LccAlertState alert;
    AccessibilitySettings settings;

    ModelVariableRecord records[kModelRecords];
    uint16_t blink[kModelRecords];
    int lineTable[kModelRecords];
    int inverseLineTable[kModelRecords];

    float hintStartTime[kHintIndexes];
    float hintDelay[kHintIndexes][kHintSteps];
    int hintStep[kHintIndexes];
    int hintStartFrame[kHintIndexes][kHintSteps];
    int hintEndFrame[kHintIndexes][kHintSteps];

    std::vector<int> lccIndexes;  // records whose name holds "LCC", file order
    std::vector<int> otherIndexes;  // all other records, file order

    char modelHost[64] = {};  // token of "modelserveraddress"

  private:
    bool AwaitServerReady(int timeoutMs);
    void ReadDataBaseText(const std::string& text);
    void StoreField(int field, int line, const char* text);
    float ValueAsFloat(int valueIndex) const;

    ShmTrackerEntry* tracker_ = nullptr;
    DVSIndexTableEntry* valueTable_ = nullptr;
    int valueEntries_ = 0;
    char trackerName_[kSegmentNameSize] = {};
    char valueTableName_[kSegmentNameSize] = {};

    // Count of the to-model ring at this thread's last post, and its text.
    uint32_t pendingCount_[kTrackerThreads] = {};
    bool pending_[kTrackerThreads] = {};
    std::string pendingText_[kTrackerThreads];
    std::string lastReply_[kTrackerThreads];

    std::string hintStatements_[kHintStatements];
    HintSink* hintSink_ = nullptr;
    // Every hint thread decides its hints' steps under this lock, and a
    // step whose passage plays is marked, so a closed console's hint thread
    // and its reopened console's never both play one step. A passage plays
    // with the lock free.
    std::mutex hintStepMutex_;
    // With the hint lock held: the trigger's sequence goes back to idle
    // when its value reads 0; true then.
    bool IdleIfOffLocked(int valueIndex);
    bool hintPlaying_[kHintIndexes] = {};
    // Counts the returns to idle, so that a passage that ends after one is
    // not counted in the new sequence.
    unsigned hintSequence_[kHintIndexes] = {};
    StatusSink* statusSink_ = nullptr;
    LiveCheck liveCheck_ = nullptr;
    const char* NotLive() const { return liveCheck_ ? liveCheck_() : nullptr; }
};

}  // namespace orven
