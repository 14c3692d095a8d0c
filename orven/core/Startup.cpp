/*
 * Start-up runs as a state machine: a Tick first checks that the relays already started still run,
 * then does the current state's step and moves on one state. With both state files there at the
 * first poll it takes 22 ticks, states 0 to 21, and each miss adds one. The lines shown pass
 * through AddLine, whose running count lets an abort tell the host how many of the last ones give
 * its reason. After an abort or the finish, further Ticks do nothing and return false.
 */
#include "Startup.h"

#include "RegularFile.h"
#include "RelayNames.h"
#include "SystemFacts.h"

#include <algorithm>
#include <string>

namespace orven {

// Tick hands the sequence itself to ClaimDirectory as the sink, so the lines added there are
// counted here too.
void StartupSequence::AddLine(const char* text) {
    ++lines_;
    host_.AddLine(text);
}

void StartupSequence::Lines(std::initializer_list<const char*> lines) {
    for (const char* l : lines) AddLine(l);
}

// `reasonFrom` is lines_ as it stood before the first reason line: if it was 7 and two lines
// followed, the host gets 9 - 7 = 2.
void StartupSequence::Abort(AbortWay way, size_t reasonFrom) {
    // Set before the host is called, so that a host whose Abort returns gets no further step.
    aborted_ = true;
    host_.Abort(way, lines_ - reasonFrom);
}

std::string AbortPauseNotice() {
    return " ORVEN ENDS BY ITSELF IN " + std::to_string(kAbortPauseSeconds) +
           " SECONDS... CLOSING THIS WINDOW ENDS IT NOW";
}

// The notice and the blank line are added before the abort and so count as reason: one line of
// refusal makes three.
void StartupSequence::PauseForReading(size_t reasonFrom) {
    const std::string notice = AbortPauseNotice();
    Lines({notice.c_str(), " "});
    Abort(AbortWay::Pause, reasonFrom);
}

bool StartupSequence::StartRelay(const Start& start) {
    Lines(start.starting);
    // A state file of an earlier run must not pass for this one's.
    host_.RemoveFile(start.stateFile);
    std::string why;
    if (host_.StartChild(start.program, start.slot, why)) return true;
    // Taken after the starting lines, which are thus left out of the reason.
    const size_t reasonFrom = lines_;
    if (!why.empty()) AddLine((" " + why).c_str());
    Lines(start.failure);
    Abort(start.abort, reasonFrom);
    return false;
}

// A miss sends the sequence back one state, so the next tick polls again;
// the sixteenth miss in a row aborts.
bool StartupSequence::PollStateFile(const Poll& poll) {
    std::string text;
    if (host_.ReadStateFile(poll.file, text)) {
        // The count is shared by both polls; clearing it gives Pilvar its full number of misses.
        pollCount_ = 0;
        // Reading the file ends the wait whatever it holds; the token, compared exactly, decides
        // only whether the success line is shown.
        if (text == poll.token) Lines({poll.success, " "});
        return true;
    }
    // The count is 0 at the first miss and 15 at the sixteenth, so fifteen waiting lines come
    // before the failure.
    if (pollCount_ == kMaxMisses) {
        const size_t reasonFrom = lines_;
        Lines({poll.failure, " "});
        Abort(AbortWay::Now, reasonFrom);
        return false;
    }
    AddLine(poll.waiting);
    // Tick's increment undoes this: 15 goes to 14 and back to 15, so NextPolls still holds between
    // ticks.
    --state_;
    ++pollCount_;
    return true;
}

bool StartupSequence::RelaysRunning() {
    std::vector<std::string> how;
    for (int slot : {0, 1}) {
        // A relay is watched from the tick after its start.
        if (state_ <= (slot == 0 ? kNoxelStart : kPilvarStart)) continue;
        if (!host_.RelayEnded(slot, how)) continue;
        const size_t reasonFrom = lines_;
        for (const std::string& line : how) AddLine(line.c_str());
        Lines({" ABORTING ORVEN STARTUP!", " "});
        // The lines say why: they stay up as for a relay that cannot start.
        PauseForReading(reasonFrom);
        return false;
    }
    return true;
}

bool StartupSequence::Tick() {
    if (done_ || aborted_) return false;
    if (!RelaysRunning()) return false;
    switch (state_) {
        case kGreeting:
            Lines({" ", " ", "### STARTING UP ORVEN ###", " ", " "});
            // A refusal, too, stays up to be read.
            if (const size_t reasonFrom = lines_; !host_.ClaimDirectory(*this)) {
                PauseForReading(reasonFrom);
                return false;
            }
            break;
        case kNoxelStart:
            if (!StartRelay({{" STARTING NOXEL... PLEASE WAIT", " "},
                             NOXEL_STATE_FILE,
                             kRelayPrograms[kNoxelSlot],
                             kNoxelSlot,
                             {" UNABLE TO START NOXEL... ABORTING ORVEN STARTUP!"},
                             AbortWay::Pause}))
                return false;
            break;
        case kNoxelPoll:
            if (!PollStateFile(
                    {NOXEL_STATE_FILE, NOXEL_STATE_TOKEN,
                     " NOXEL STARTUP COMPLETE... MODEL SERVER INITIALIZED",
                     " WAITING FOR NOXEL STARTUP COMPLETION... ",
                     " UNABLE TO VERIFY NOXEL STARTUP COMPLETION... ABORTING ORVEN STARTUP!"}))
                return false;
            break;
        case kPilvarStart:
            if (!StartRelay({{" STARTING MODELCOMMANDING SUPPORT... PLEASE WAIT", " "},
                             PILVAR_STATE_FILE,
                             kRelayPrograms[kPilvarSlot],
                             kPilvarSlot,
                             {" UNABLE TO START PILVAR... ABORTING ORVEN STARTUP!", " "},
                             AbortWay::ReadChar}))
                return false;
            break;
        case kPilvarPoll:
            if (!PollStateFile(
                    {PILVAR_STATE_FILE, PILVAR_STATE_TOKEN, " SIM COMMANDING INITIALIZED",
                     " WAITING FOR PILVAR STARTUP COMPLETION... ",
                     " UNABLE TO VERIFY PILVAR STARTUP COMPLETION... ABORTING ORVEN STARTUP!"}))
                return false;
            break;
        case kMainWindow:
            Lines({" STARTING ORVEN MAIN INTERFACE...", " "});
            host_.BuildMainWindow();
            break;
        case kFinish:
            host_.Finish();
            done_ = true;
            Lines({" ", " PILVAR STARTUP COMPLETE... SELECT A MODEL CONNECT BUTTON", " "});
            // Returns before the increment, so State() stays at kFinish.
            return false;
        default:
            // 2-14, 17 and 20 are idle ticks.
            break;
    }
    ++state_;
    return true;
}

bool ReadStateFileHead(const char* path, std::string& text, struct stat* seen) {
    constexpr size_t kHeadChars = 9;
    const Result<std::string> file = ReadRegularFile(path, kHeadChars, nullptr, seen);
    if (!file) return false;
    // As a line read into a C string: up to its line end, kept, or a NUL.
    const size_t end = file->find('\n');
    // The test for npos keeps end + 1 from wrapping to 0, which would empty a text without a line
    // end. "AB\nC" gives "AB\n"; a NUL before the line end cuts there instead.
    text = file->substr(0, std::min(end == std::string::npos ? end : end + 1, file->find('\0')));
    return true;
}

}  // namespace orven
