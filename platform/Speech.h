// Speech output of the console program. Init at start (Speak before any
// Init does it); Speak may be called from any thread. Mode 1 speaks values
// and reports, mode 2 descriptions and alerts; texts may carry speech
// markup.
//
// ORVEN_SPEECH=off keeps the synthesizer silent; ORVEN_SPEECH_LOG=<file>
// appends one "mode<TAB>text" line per call to that file. Each Init reads
// both again.
#pragma once

namespace orven::speech {

void Init();
void Speak(int mode, const char* text);

}  // namespace orven::speech
