// Building one model command and sending it on the command channel.
#include <cstdio>
#include <cstring>

#include "DataServer.h"
#include "SockTools.h"
#include "TamselTables.h"
#include "TamselUtil.h"
#include "win.h"

using tamsel::Message;

namespace {

// This bound keeps the conversion to milliseconds within an int: 86400 * 1000 is 86,400,000.
constexpr double kResumeMaxSeconds = 86400.0;

// Filled from the name directory for SET, FAIL and RESETFAIL; the other commands go through with
// both members false.
struct Variable {
    bool discrete;
    bool output;
};

// Looks the name up in the directory of ModelInfo; false when it cannot.
bool FindVariable(const char* Name, const ShmTrackerEntry* ModelInfo, Variable* v) {
    const RealIndexTableEntry* dir = NameDirectory(ModelInfo);
    if (!dir) return false;
    const int pos = FindNameInDirectory(Name, dir, ModelInfo);
    if (pos < 0) return false;
    v->discrete = dir[pos].Continuous == 0;
    v->output = dir[pos].IO == 1;
    return true;
}

// A discrete value as its word: "on", "off", or null for any other value.
const char* OnOff(double value) {
    // The comparison is exact, so 0.5 or a NaN gives null and the command is refused.
    if (value == 0.0) return "off";
    if (value == 1.0) return "on";
    return nullptr;
}

// Builds the text of one command into buf; false after printing a refusal.
bool BuildCommand(int Cmd, const char* Name, double Value, const Variable& v, char* buf, int size,
                  int* len) {
    // Each case leaves in *len what snprintf returned, which can exceed the buffer; SendCommand
    // tests it before sending.
    const char* pcmd = "PCMD";
    switch (Cmd) {
        case kCmdSet:
            if (v.output) {
                Message("SendCommand: Can't SET a model output: %s\n", Name);
                return false;
            }
            // A continuous value goes before the name, so 2.5 for X becomes "PCMD a
            // 2.500000000000000u X;". A discrete uses the s form with the name first: "PCMD s X
            // on;".
            if (!v.discrete) {
                *len = snprintf(buf, size, "%s a %0.15fu %s;", pcmd, Value, Name);
            } else if (const char* word = OnOff(Value)) {
                *len = snprintf(buf, size, "%s s %s %s;", pcmd, Name, word);
            } else {
                Message("SendCommand: SET: Invalid value for a discrete: %s: %f\n", Name, Value);
                return false;
            }
            return true;
        case kCmdFail:
            // Unlike SET, FAIL accepts a model output, and the name comes before the value in both
            // forms.
            if (!v.discrete) {
                *len = snprintf(buf, size, "%s f %s %0.15fu;", pcmd, Name, Value);
            } else if (const char* word = OnOff(Value)) {
                *len = snprintf(buf, size, "%s f %s %s;", pcmd, Name, word);
            } else {
                Message("SendCommand: FAIL: Invalid value for a discrete: %s: %f\n", Name, Value);
                return false;
            }
            Message("SendCommand has built buffer = %s\n", buf);
            return true;
        case kCmdResetFail: *len = snprintf(buf, size, "%s r %s;", pcmd, Name); return true;
        case kCmdResetAll: *len = snprintf(buf, size, "%s r f c;", pcmd); return true;
        case kCmdStop: *len = snprintf(buf, size, "%s a %d msec brktim;", pcmd, 1); return true;
        case kCmdStep: *len = snprintf(buf, size, "%s ;", pcmd); return true;
        case kCmdResume:
            // Zero is a separate case that sends the fixed 100 day text. Otherwise seconds become
            // whole milliseconds with the fraction cut off: 2.5 gives 2500. Negative values and
            // NaN fail both tests and are refused.
            if (Value == 0.0) {
                *len = snprintf(buf, size, "%s a %d day brktim;", pcmd, 100);
            } else if (Value > 0.0 && Value <= kResumeMaxSeconds) {
                *len = snprintf(buf, size, "%s a %d msec brktim;", pcmd,
                                static_cast<int>(Value * 1000.0));
            } else {
                Message("SendCommand: Invalid RESUME: %f seconds\n", Value);
                return false;
            }
            return true;
        case kCmdRaw: {
            const int n = static_cast<int>(strlen(Name));
            // The empty string is tested first, since Name[n - 1] would otherwise read before its
            // start.
            if (n == 0 || Name[n - 1] != ';') {
                Message("SendCommand: Invalid ZEVA cmd: \"%s\"\n", Name);
                return false;
            }
            // The limit counts the zero byte too, so a text of 4 characters needs 5.
            if (n + 1 > kRawCommandMax) {
                Message("SendCommand: ZEVA cmd string (%d) exceeds max (%d)\n", n + 1,
                        kRawCommandMax);
                return false;
            }
            *len = snprintf(buf, size, "%s %s", pcmd, Name);
            return true;
        }
        default: Message("SendCommand: %d: Invalid API command\n", Cmd); return false;
    }
}

// For the raw command Name is the command text itself, not a variable, so it is required here but
// not looked up in SendCommand.
bool NeedsName(int Cmd) {
    return Cmd == kCmdSet || Cmd == kCmdFail || Cmd == kCmdResetFail || Cmd == kCmdRaw;
}

}  // namespace

// Returns 0 once the whole text is written and -1 for every refusal or failed write. Name may be
// null for commands outside NeedsName, and ModelInfo matters only to the three that look up a
// variable.
int SendCommand(int Cmd, const char* Name, double Value, const ShmTrackerEntry* ModelInfo, int sd) {
    if (NeedsName(Cmd) && !Name) return -1;
    Variable v{false, false};
    if (Cmd == kCmdSet || Cmd == kCmdFail || Cmd == kCmdResetFail) {
        if (strlen(Name) > static_cast<size_t>(kModelNameMax)) {
            Message("SendCommand: Name too long: \"%s\"\n", Name);
            return -1;
        }
        if (!ModelInfo || !FindVariable(Name, ModelInfo, &v)) return -1;
    }

    char buf[kCommandBuffer];
    int len = 0;
    if (!BuildCommand(Cmd, Name, Value, v, buf, sizeof buf, &len)) return -1;
    // A value too large to print in the buffer makes no command.
    if (len < 0 || len >= static_cast<int>(sizeof buf)) {
        Message("SendCommand: Command text too long (%d) exceeds max (%d)\n", len + 1,
                static_cast<int>(sizeof buf));
        return -1;
    }
    if (tamsel::DEBUG.load() > 5) Message("SendCommand: \"%s\"\n", buf);
    Message("SendCommand: calling SockPutS with args,  sd = %d, buffer = %s \n", sd, buf);
    // The expected count includes the terminating zero byte, hence len + 1.
    if (SockPutS(sd, buf) != len + 1) {
        Message("SendCommand: Error writing to server: \"%s\"\n", buf);
        return -1;
    }
    // Reached only after a complete write, so refused and failed commands are not noted.
    NoteCommandSent();
    Message("back from SockPutS.  SendCommand returning\n");
    return 0;
}
