// Hint tables and statements, and the stepping of the hint sequences.
#include "ModelVariablesDataBase.h"

#include "CheckedConversion.h"
#include "DataFields.h"
#include "FileFacts.h"
#include "HintLog.h"
#include "ModelIndexes.h"
#include "RegularFile.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace orven {

namespace {

constexpr const char* kHintTableFile = files::kHintTable.path;
constexpr const char* kStatementsFile = files::kHintStatements.path;
constexpr size_t kTableLineChars = files::kHintTable.line;
constexpr size_t kTriggerChars = files::kHintTable.field;
constexpr size_t kStatementChars = files::kHintStatements.line;

// A value that no int holds is neither 0 nor 1 (NaN counts as 0: no
// sequence runs on it).
int Truncated(double v) {
    int i = 0;
    if (checked::ToInt(v, i)) return i;
    return std::isnan(v) ? 0 : (v > 0 ? 2 : -1);
}

// Each console's two triggers. TORQ 1 and 2 step both while their console's
// hint switch is on; WEATHER has no switch and steps one at a time,
// lightning before wind.
struct Triggers {
    int console;
    int hintSwitch;  // -1: none
    int first, second;
};
constexpr Triggers kTriggers[] = {
    {kTorq1Console, kTorq1HintSwitch, kTorq1HintFirst, kTorq1HintSecond},
    {kTorq2Console, kTorq2HintSwitch, kTorq2HintFirst, kTorq2HintSecond},
    {kWeatherConsole, -1, kWeatherHintFirst, kWeatherHintSecond}};

}  // namespace

void ModelVariablesDataBase::ReadHintTable(const RealIndexTableEntry* directory, int count) {
    const Result<std::string> text =
        ReadRegularFile(kHintTableFile, static_cast<size_t>(files::kHintTable.bytes));
    if (!text) {
        Status("Can't open Hint_Table.dat file - No Hints will be played!");
        return;
    }
    std::istringstream in(*text);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        if (line.size() > kTableLineChars) line.resize(kTableLineChars);
        std::istringstream fieldsIn(line);
        std::string name, token;
        if (!(fieldsIn >> name)) continue;
        if (name.size() > kTriggerChars) name.resize(kTriggerChars);
        fieldsIn >> token;  // read and not used
        float delay[kHintSteps] = {};
        int start[kHintSteps] = {};
        int end[kHintSteps] = {};
        // Steps the line does not give read as 0 and never play.
        for (int k = 0; k < kHintSteps; ++k) {
            if (fieldsIn >> token)
                delay[k] = fields::Float(token.c_str());
            else
                break;
            if (fieldsIn >> token)
                start[k] = fields::Int(token.c_str());
            else
                break;
            if (fieldsIn >> token)
                end[k] = fields::Int(token.c_str());
            else
                break;
        }
        // A row is stored when its value index is not greater than the
        // number of model names, and always within the hint tables.
        int v = FindDVSIndex(name.c_str(), directory, count - 1);
        if (v < 0 || v > count || v >= kHintIndexes) continue;
        for (int k = 0; k < kHintSteps; ++k) {
            hintDelay[v][k] = delay[k];
            hintStartFrame[v][k] = start[k];
            hintEndFrame[v][k] = end[k];
        }
    }
}

void ModelVariablesDataBase::ReadHintStatements() {
    const Result<std::string> text =
        ReadRegularFile(kStatementsFile, static_cast<size_t>(files::kHintStatements.bytes));
    if (!text) {
        Status("Can't open HintStatements.dat file - No Hint statements will be shown!");
        return;
    }
    std::istringstream in(*text);
    std::string line;
    for (int i = 0; i < kHintStatements && std::getline(in, line); ++i) {
        bool ended = !in.eof();
        if (line.size() > kStatementChars) line.resize(kStatementChars);
        hintStatements_[i] = ended ? line + "\n" : line;
    }
}

std::string ModelVariablesDataBase::HintStatement(int i) const {
    if (i < 0 || i >= kHintStatements) return {};
    return hintStatements_[i];
}

void ModelVariablesDataBase::IdleOffHints() {
    std::lock_guard<std::mutex> lock(hintStepMutex_);
    for (const Triggers& t : kTriggers) {
        IdleIfOffLocked(t.first);
        IdleIfOffLocked(t.second);
    }
}

void ModelVariablesDataBase::CheckHintTriggers(int consoleId) {
    // A trigger that reads 0 is idle whichever sequence steps now, so its
    // next turn on starts a sequence of its own: the stepping below never
    // reaches a weather trigger that is off.
    IdleOffHints();
    if (Truncated(ReadValue(kHintGateIndex)) != 1) return;
    for (const Triggers& t : kTriggers) {
        if (t.console != consoleId) continue;
        if (t.hintSwitch >= 0) {
            if (Truncated(ReadValue(t.hintSwitch)) != 0) {
                StepHint(t.first);
                StepHint(t.second);
            }
        } else if (Truncated(ReadValue(t.first)) != 0) {
            StepHint(t.first);
        } else if (Truncated(ReadValue(t.second)) != 0) {
            StepHint(t.second);
        }
    }
}

bool ModelVariablesDataBase::IdleIfOffLocked(int v) {
    if (Truncated(ReadValue(v)) != 0) return false;
    if (hintStartTime[v] != 0.0f || hintStep[v] != 0) hintlog::Line("idle %d", v);
    hintStartTime[v] = 0.0f;
    hintStep[v] = 0;
    ++hintSequence_[v];
    return true;
}

void ModelVariablesDataBase::StepHint(int v) {
    if (v < 0 || v >= kHintIndexes) return;
    int k = 0, start = 0, end = 0;
    unsigned sequence = 0;
    {
        std::lock_guard<std::mutex> lock(hintStepMutex_);
        if (IdleIfOffLocked(v)) return;
        float now = static_cast<float>(ReadValue(kElapsedIndex));
        if (!(hintStartTime[v] > 0.1f)) {
            hintStartTime[v] = now;
            hintlog::Line("start %d %.3f", v, now);
        }
        k = hintStep[v];
        // A step whose passage plays now is not decided again.
        if (k < 0 || k >= kHintSteps || hintPlaying_[v] || !hintSink_) return;
        float d = hintDelay[v][k];
        if (!(d > 1.0f && d <= now - hintStartTime[v])) {
            hintlog::Line("wait %d %d %.3f", v, k, now);
            return;
        }
        hintPlaying_[v] = true;
        sequence = hintSequence_[v];
        start = hintStartFrame[v][k];
        end = hintEndFrame[v][k];
    }
    // The passage plays with the lock free, so the other consoles' hint
    // threads step meanwhile.
    hintlog::Line("play %d %d %d %d", v, k, start, end);
    const bool played = hintSink_->PlayHint(start, end);
    hintlog::Line("%s %d %d", played ? "played" : "not played", v, k);
    std::lock_guard<std::mutex> lock(hintStepMutex_);
    hintPlaying_[v] = false;
    // A sequence that went back to idle meanwhile starts from its first
    // step.
    if (played && hintSequence_[v] == sequence) hintStep[v] = k + 1;
}

}  // namespace orven
