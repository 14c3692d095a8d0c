// Attaching the segments that Noxel created, copying live values into the
// records, and posting commands to Pilvar with their replies.
#include "ModelVariablesDataBase.h"

#include "Consoles.h"

#include "MessageBox.h"
#include "Shutdown.h"
#include "Tamsel.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <sys/stat.h>

namespace orven {

namespace {

constexpr int kReadyStepMs = 500;

void PauseSeconds(int s) { PauseOrStop(s * 1000); }

// Seconds as the status lines give them: "30", "1.5".
std::string SecondsText(int ms) {
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) text += "." + std::to_string(ms % 1000 / 100);
    return text;
}

// Entries of the value table that its backing file really holds.
int EntriesInFile(const char* segmentName, int wanted) {
    struct stat st;
    if (stat(segmentName, &st) != 0 || st.st_size < 0) return 0;
    long long fit = st.st_size / static_cast<long long>(sizeof(DVSIndexTableEntry));
    return fit < wanted ? static_cast<int>(fit) : wanted;
}

float ToFloat(double v) {
    if (std::isnan(v)) return static_cast<float>(v);
    if (v > 3.4028234663852886e38) return 3.4028234663852886e38f;
    if (v < -3.4028234663852886e38) return -3.4028234663852886e38f;
    return static_cast<float>(v);
}

}  // namespace

void ModelVariablesDataBase::UseSegments(ShmTrackerEntry* tracker, DVSIndexTableEntry* valueTable,
                                         int valueEntries) {
    tracker_ = tracker;
    valueTable_ = valueTable;
    valueEntries_ = valueTable ? valueEntries : 0;
}

void ModelVariablesDataBase::UseNameDirectory(const RealIndexTableEntry* directory, int count) {
    nameDirectory = directory;
    modelNameCount = directory ? count : 0;
}

int ModelVariablesDataBase::AttachModelServer(int readyTimeoutMs) {
    if (const char* gone = NotLive()) {
        Status(std::string(" NO MODEL CONNECT: ") + gone);
        return -1;
    }
    int got = ReadModelHostToken(modelHost, sizeof modelHost);
    if (got < 0) {
        PauseSeconds(2);
        return -1;
    }
    if (got == 0) {
        PauseSeconds(10);
        return -1;
    }
    Status(std::string("SERVER IP ADDRESS = ") + modelHost);

    char trackerName[kSegmentNameSize];
    if (ShmFileGen(trackerName, sizeof trackerName, modelHost, HUBRIN_PORT, 0, TRACKER_SEGMENT) !=
        0) {
        PauseSeconds(3);
        return -1;
    }
    auto* tracker = static_cast<ShmTrackerEntry*>(ShmAttachP(trackerName, tamsel::LIB_O_RDWR, 0));
    if (!tracker) return -1;
    std::memcpy(trackerName_, trackerName, sizeof trackerName_);

    auto serverDead = [tracker]() {
        tamsel::SharedStore(tracker->ServerPID, -1);
        tamsel::SharedStore(tracker->ServerPort, -1);
        AbortOrven(-1);
    };
    char valueName[kSegmentNameSize];
    if (ShmFileGen(valueName, sizeof valueName, modelHost, HUBRIN_PORT, 0, VALUE_TABLE_SEGMENT) !=
        0)
        serverDead();
    std::memcpy(tracker->DVSIndexTable, valueName, sizeof valueName);
    auto* values = static_cast<DVSIndexTableEntry*>(ShmAttachP(valueName, tamsel::LIB_O_RDWR, 0));
    if (!values) serverDead();
    std::memcpy(valueTableName_, valueName, sizeof valueTableName_);

    ShmRemoveP(trackerName);
    ShmRemoveP(valueName);

    // The relay's index count sizes the value table: one that leaves no
    // room for the table's clock entry is a corrupt tracker.
    const int dit = tamsel::SharedLoad(tracker->DITCount);
    const bool countFits = dit >= 0 && dit < std::numeric_limits<int>::max();
    if (!countFits) Status(" MODEL SERVER INDEX COUNT OUT OF RANGE: " + std::to_string(dit));
    bool ready = countFits && tamsel::SharedLoad(tracker->ServerPort) > 0;
    if (ready) {
        UseSegments(tracker, values, EntriesInFile(valueName, dit + 1));
        for (int t = 0; t < kTrackerThreads; ++t) {
            tamsel::SharedStore(tracker->FromModelFifoOut[t], 0u);
            tamsel::SharedStore(tracker->ClientReady[t], 0u);
        }
        ready = AwaitServerReady(readyTimeoutMs);
    }
    if (!ready) {
        // Every failure gives back what was attached: a retry maps nothing
        // twice.
        UseSegments(nullptr, nullptr, 0);
        ShmReleaseP(values);
        ShmReleaseP(tracker);
        return -1;
    }
    tamsel::SharedStore(tracker->num_threads_active, 1);
    return 0;
}

bool ModelVariablesDataBase::AwaitServerReady(int timeoutMs) {
    // The server raises its ready flag once every variable is registered;
    // a server that never does is given up after a bounded wait.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (tamsel::SharedLoad(tracker_->ServerReady) == 0) {
        if (std::chrono::steady_clock::now() >= deadline || NotLive()) {
            if (!NotLive())
                Status(" MODEL SERVER NOT READY AFTER " + SecondsText(timeoutMs) + " SECONDS...");
            return false;
        }
        PauseOrStop(kReadyStepMs);
    }
    return true;
}

void ModelVariablesDataBase::DetachModelServer() {
    if (valueTable_) ShmReleaseP(valueTable_);
    if (tracker_) ShmReleaseP(tracker_);
    UseSegments(nullptr, nullptr, 0);
}

int ModelVariablesDataBase::AttachNameDirectory() {
    if (!tracker_) return -1;
    int count = tamsel::SharedLoad(tracker_->tot_model_names);
    char name[kSegmentNameSize];
    std::memcpy(name, tracker_->RealIndexTable, sizeof name);
    name[sizeof name - 1] = '\0';
    auto* directory = static_cast<const RealIndexTableEntry*>(ShmAttachP(name, 0, 0));
    if (!directory) return -1;
    // The directory's file bounds the names that can be searched.
    struct stat st;
    long long inFile =
        stat(name, &st) == 0 ? st.st_size / static_cast<long long>(sizeof(RealIndexTableEntry)) : 0;
    if (count < 0) count = 0;
    if (count > inFile) count = static_cast<int>(inFile);
    UseNameDirectory(directory, count);
    ReadHintTable(directory, count);
    return 0;
}

double ModelVariablesDataBase::ReadValue(int valueIndex) const {
    if (!valueTable_ || valueIndex < 0 || valueIndex >= valueEntries_) return 0.0;
    return tamsel::SharedLoad(valueTable_[valueIndex].Value);
}

float ModelVariablesDataBase::ValueAsFloat(int valueIndex) const {
    return ToFloat(ReadValue(valueIndex));
}

void ModelVariablesDataBase::GetValue(int valueIndex, float& value) {
    value = ValueAsFloat(valueIndex);
    StoreRecordValue(valueIndex, value);
}

void ModelVariablesDataBase::RefreshRange(int first, int last) {
    if (first < 0) first = 0;
    if (last >= kModelRecords) last = kModelRecords - 1;
    for (int v = first; v <= last; ++v) {
        // A value index that the file does not hold leads to the record of
        // the file's first data line.
        int r = lineTable[inverseLineTable[v]];
        float now = ValueAsFloat(r);
        if (RecordValue(r) != now) StoreRecordValue(r, now);
    }
}

void ModelVariablesDataBase::RefreshSubsystem(int subsystem) {
    for (int line = 0; line < kModelRecords; ++line) {
        ModelVariableRecord& rec = records[lineTable[line]];
        if (!GathersOn(rec, subsystem)) continue;
        float now = ValueAsFloat(rec.index);
        if (RecordValue(rec.index) != now) StoreRecordValue(rec.index, now);
    }
}

int ModelVariablesDataBase::PostCommand(const char* text, int thread) {
    if (!tracker_ || !text || thread < 0 || thread >= kTrackerThreads) return -1;
    uint32_t posted = 0;
    if (tamsel::RingPostCommand(*tracker_, text, static_cast<uint32_t>(thread), &posted) != 0)
        return -1;
    pendingCount_[thread] = posted;
    pending_[thread] = true;
    pendingText_[thread] = text;
    return 0;
}

int ModelVariablesDataBase::WaitResponse(int thread, int timeoutMs) {
    if (!tracker_ || thread < 0 || thread >= kTrackerThreads || !pending_[thread]) return -1;
    pending_[thread] = false;
    // The relay answers every command once and in order, so the reply to
    // the command posted at count k is reply k: a late reply to an earlier
    // command is never taken for this one.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char reply[kResponseTextSize];
    lastReply_[thread].clear();
    for (;;) {
        int r = tamsel::RingTakeReply(*tracker_, static_cast<uint32_t>(thread),
                                      pendingCount_[thread], reply, sizeof reply);
        if (r != 0) {  // taken, or answered and overwritten since
            if (r == 1) lastReply_[thread] = reply;
            return 0;
        }
        if (std::chrono::steady_clock::now() >= deadline || NotLive()) return -1;
        PauseOrStop(1);
    }
}

std::string ModelVariablesDataBase::LastReply(int thread) const {
    if (thread < 0 || thread >= kTrackerThreads) return {};
    return lastReply_[thread];
}

int ModelVariablesDataBase::SendModelCommand(const char* text) {
    if (!text) return -1;
    if (std::strlen(text) >= static_cast<size_t>(kCommandTextSize)) {
        std::string msg = std::string("The command is too long (at most ") +
                          std::to_string(kCommandTextSize - 1) + " characters):\n" + text;
        msgbox::Show("Invalid Command - Please Try Again", msg.c_str());
        return -1;
    }
    // Without the relays or the model link no reply can come: the command
    // fails at once rather than holding the GUI for the reply's wait.
    if (const char* gone = NotLive()) {
        Status(std::string(" COMMAND \"") + text + "\" NOT SENT: " + gone);
        return -2;
    }
    if (PostCommand(text, 0) != 0) return -1;
    // The relay's stored text for a command the terminal left unanswered
    // is no reply either.
    if (WaitResponse(0) != 0 || LastReply(0) == kNoReplyText) {
        // A loss seen during the wait has had its line, which stays the
        // last: it says why no reply comes.
        if (!NotLive()) Status(std::string(" NO REPLY FROM THE MODEL TO \"") + text + "\"");
        return -2;
    }
    return 0;
}

}  // namespace orven
