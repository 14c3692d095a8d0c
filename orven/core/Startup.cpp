#include "Startup.h"

#include "SystemFacts.h"

void StartupSequence::Lines(std::initializer_list<const char*> lines) {
    for (const char* l : lines) host_.AddLine(l);
}

bool StartupSequence::StartRelay(const Start& start) {
    Lines(start.starting);
    // A state file of an earlier run must not pass for this one's.
    host_.RemoveFile(start.stateFile);
    if (host_.StartChild(start.program, start.slot)) return true;
    Lines(start.failure);
    aborted_ = true;
    host_.Abort(start.abort);
    return false;
}

// A miss sends the sequence back one state, so the next tick polls again;
// the sixteenth miss in a row aborts.
bool StartupSequence::PollStateFile(const Poll& poll) {
    std::string text;
    if (host_.ReadStateFile(poll.file, text)) {
        pollCount_ = 0;
        if (text == poll.token) Lines({poll.success, " "});
        return true;
    }
    if (pollCount_ == kMaxMisses) {
        Lines({poll.failure, " "});
        aborted_ = true;
        host_.Abort(AbortWay::Now);
        return false;
    }
    host_.AddLine(poll.waiting);
    --state_;
    ++pollCount_;
    return true;
}

bool StartupSequence::RelaysLive() {
    std::vector<std::string> how;
    for (int slot : {0, 1}) {
        // A relay is watched from the tick after its start.
        if (state_ <= (slot == 0 ? kNoxelStart : kPilvarStart)) continue;
        if (!host_.RelayEnded(slot, how)) continue;
        for (const std::string& line : how) host_.AddLine(line.c_str());
        Lines({" ABORTING ORVEN STARTUP!", " "});
        aborted_ = true;
        // The lines say why: they stay up as for a relay that cannot start.
        host_.Abort(AbortWay::Pause);
        return false;
    }
    return true;
}

bool StartupSequence::Tick() {
    if (done_ || aborted_) return false;
    if (!RelaysLive()) return false;
    switch (state_) {
        case kGreeting:
            Lines({" ", " ", "### STARTING UP ORVEN ###", " ", " "});
            if (!host_.ClaimDirectory()) {
                aborted_ = true;
                host_.Abort(AbortWay::Now);
                return false;
            }
            break;
        case kNoxelStart:
            if (!StartRelay({{" STARTING NOXEL... PLEASE WAIT", " "},
                             NOXEL_STATE_FILE,
                             "Noxel",
                             0,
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
                             "Pilvar",
                             1,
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
            return false;
        default:
            // 2-14, 17 and 20 are idle ticks.
            break;
    }
    ++state_;
    return true;
}
