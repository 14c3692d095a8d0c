#include "Speech.h"

#include <espeak-ng/speak_lib.h>
#include <unistd.h>

#include "FileWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace orven::speech {
namespace {

std::mutex g_mutex;
bool g_initialised = false;
bool g_tried = false;  // the synthesizer is opened once, the first time it is on
bool g_opened = false;
bool g_voice = false;  // the synthesizer is open and allowed to speak
std::string g_logPath;

// Reads the settings from the environment.
void InitLocked() {
    g_initialised = true;
    const char* log = std::getenv("ORVEN_SPEECH_LOG");
    g_logPath = log ? log : "";
    const char* mode = std::getenv("ORVEN_SPEECH");
    g_voice = false;
    if (mode && std::strcmp(mode, "off") == 0) return;
    if (!g_tried) {
        g_tried = true;
        // Without a sound device the library fails here; the program then
        // runs on without a voice.
        g_opened = espeak_Initialize(AUDIO_OUTPUT_PLAYBACK, 0, nullptr, 0) >= 0;
    }
    g_voice = g_opened;
}

// Why the line could not be appended whole to the log; empty once it was.
std::string AppendLine(const std::string& line) {
    // One write of the whole line, so lines of several programs appending
    // to one log never mix.
    const Result<int> fd = OpenForAppend(g_logPath.c_str());
    if (!fd) return fd.failure().Words();
    const ssize_t written = write(*fd, line.data(), line.size());
    const int error = errno;
    close(*fd);
    if (written < 0) return Failure::System(error).Words();
    if (static_cast<size_t>(written) == line.size()) return {};
    return "only " + std::to_string(written) + " of " + std::to_string(line.size()) +
           " bytes of the line written (the file can grow no further)";
}

}  // namespace

void Init() {
    std::lock_guard<std::mutex> lock(g_mutex);
    InitLocked();
}

void Speak(int mode, const char* text) {
    if (!text) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_initialised) InitLocked();
    if (!g_logPath.empty()) {
        if (const std::string why = AppendLine(std::to_string(mode) + "\t" + text + "\n");
            !why.empty())
            std::fprintf(stderr, "ORVEN_SPEECH_LOG %s: %s\n", g_logPath.c_str(), why.c_str());
    }
    if (!g_voice) return;
    // The library copies the text into its queue, so the caller's buffer
    // is free again when this returns.
    espeak_Synth(text, std::strlen(text) + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO | espeakSSML,
                 nullptr, nullptr);
}

}  // namespace orven::speech
