#include "Speech.h"

#include <espeak-ng/speak_lib.h>
#include <unistd.h>

#include "FileWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace orven::speech {
namespace {

std::mutex g_mutex;
bool g_initialised = false;
bool g_voice = false;  // the synthesizer is open and allowed to speak
std::string g_logPath;

void InitLocked() {
    if (g_initialised) return;
    g_initialised = true;
    if (const char* log = std::getenv("ORVEN_SPEECH_LOG")) g_logPath = log;
    const char* mode = std::getenv("ORVEN_SPEECH");
    if (mode && std::strcmp(mode, "off") == 0) return;
    // Without a sound device the library fails here; the program then
    // runs on without a voice.
    if (espeak_Initialize(AUDIO_OUTPUT_PLAYBACK, 0, nullptr, 0) < 0) return;
    g_voice = true;
}

}  // namespace

void Init() {
    std::lock_guard<std::mutex> lock(g_mutex);
    InitLocked();
}

void Speak(int mode, const char* text) {
    if (!text) return;
    std::lock_guard<std::mutex> lock(g_mutex);
    InitLocked();
    if (!g_logPath.empty()) {
        // One write of the whole line, so lines of several programs
        // appending to one log never mix.
        const Result<int> fd = OpenForAppend(g_logPath.c_str());
        const std::string line = std::to_string(mode) + "\t" + text + "\n";
        std::optional<Failure> failed;
        if (!fd)
            failed = fd.failure();
        else if (write(*fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
            failed = Failure::System(errno);
        if (failed)
            std::fprintf(stderr, "ORVEN_SPEECH_LOG %s: %s\n", g_logPath.c_str(),
                         failed->Words().c_str());
        if (fd) close(*fd);
    }
    if (!g_voice) return;
    // The library copies the text into its queue, so the caller's buffer
    // is free again when this returns.
    espeak_Synth(text, std::strlen(text) + 1, 0, POS_CHARACTER, 0, espeakCHARS_AUTO | espeakSSML,
                 nullptr, nullptr);
}

}  // namespace orven::speech
