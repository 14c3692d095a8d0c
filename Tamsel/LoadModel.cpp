// Loading and killing a model: commands whose answer is text lines ended by
// the prompt.
#include <string>

#include "Hubrin.h"
#include "HubrinWire.h"

using tamsel::Message;

namespace {

// One answer line into `line`; false after the "<who>: Failed to get
// response" line, the connection then closed.
bool AnswerLine(int sd, char (&line)[tamsel::hubrin::kAnswerSize], const char* who,
                const std::string& cmd) {
    if (SockGetS(sd, line, sizeof line) != -1) return true;
    Message("%s: Failed to get response from model server: %s\n", who, cmd.c_str());
    tamsel::hubrin::Close(sd);
    return false;
}

// Copies a line to the caller's stream: the empty line as a line end, any
// other without one.
void CopyLine(FILE* responses, const char* line, const char* who) {
    if (responses == nullptr) return;
    const int rc = line[0] == '\0' ? std::fputs("\n", responses) : std::fputs(line, responses);
    if (rc == EOF) std::fprintf(responses, "%s: Failed to write response: %s\n", who, line);
    std::fflush(responses);
}

// Sends a text command with its trace; false after "<who>: Failed to send
// ..." with the connection closed.
bool SendCommandText(int sd, const char* who, const std::string& cmd) {
    if (tamsel::DEBUG > 5) Message("%s: cmd: \"%s\"\n", who, cmd.c_str());
    if (tamsel::hubrin::SendText(sd, cmd.c_str())) return true;
    Message("%s: Failed to send \"%s\" command to model server\n", who, cmd.c_str());
    tamsel::hubrin::Close(sd);
    return false;
}

bool IsPrompt(const char* line) { return std::strstr(line, "sim> ") != nullptr; }

}  // namespace

int KillModel(int sd, int shmid, FILE* responses) {
    using namespace tamsel::hubrin;
    const std::string cmd = "kill " + std::to_string(shmid);
    if (!SendCommandText(sd, "KillModel", cmd)) return -1;
    int result = 0;
    char line[kAnswerSize];
    for (;;) {
        if (!AnswerLine(sd, line, "KillModel", cmd)) return -1;
        if (IsPrompt(line)) return result;
        CopyLine(responses, line, "KillModel");
        if (std::strstr(line, "killed from") != nullptr) result = 1;
    }
}

int LoadModel(int sd, const char* ModelDir, const char* ModelName, const char* Params,
              FILE* responses, ModelTableEntry* Entry) {
    using namespace tamsel::hubrin;
    if (ModelDir == nullptr || ModelName == nullptr || Params == nullptr || Entry == nullptr)
        return -1;
    const std::string cmd = std::string("load ") + ModelDir + " " + ModelName + " " + Params;
    if (!SendCommandText(sd, "LoadModel", cmd)) return -1;
    int result = 0;
    char line[kAnswerSize];
    for (;;) {
        if (!AnswerLine(sd, line, "LoadModel", cmd)) return -1;
        if (IsPrompt(line)) return result;
        CopyLine(responses, line, "LoadModel");
        if (std::strstr(line, "load complete.") == nullptr) continue;

        // The new model's record follows the line's zero byte.
        auto no_count = [&] {
            Message("LoadModel: Failed to get model count from model server\n");
            return Close(sd);
        };
        char zero;
        if (!RecvExact(sd, &zero, 1)) return no_count();
        CopyLine(responses, "", "LoadModel");
        int32_t n = 0;
        if (!RecvCount(sd, n)) return no_count();
        if (n != 1) {
            Message("LoadModel: Hubrin error: model count: %d\n", n);
            return Close(sd);
        }
        ModelTableEntry loaded;
        if (!RecvExact(sd, &loaded, sizeof loaded)) {
            Message("LoadModel: Failed to read model entry\n");
            return Close(sd);
        }
        MTESwap(&loaded, 8);
        Terminate(loaded);
        *Entry = loaded;
        result = 1;
    }
}
