// The AVI reader on arbitrary bytes: open, decode a few frames, look up key
// frames and sound chunks, read sound.
#include "../MemFile.h"
#include "AviReader.h"

// Turns the input into a file, opens it and asks for frames, key frames and sound at indexes
// inside and outside the range. Results are ignored; the calls just have to return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orven;
    using namespace orven::testing;
    static MemFile file;
    AviReader::SetStatusSink([](const char*) {});
    const char* path = file.Hold(data, size);
    if (!path) return 0;
    AviReader reader;
    reader.Open(path);
    const int frames = reader.FrameCount();
    if (reader.InitVideo()) {
        // Open's result is not checked, so a file with 0 frames is asked for 1, 0, -1, 0 and -1.
        for (int n : {1, frames / 2, frames - 1, frames, -1}) reader.ReadFrame(n);
    }
    for (int n : {-5, 0, 1, frames / 3, frames - 1, frames + 7}) {
        reader.NearestKeyFrame(n, true);
        reader.NearestKeyFrame(n, false);
    }
    if (reader.InitAudio()) {
        const int chunks = reader.AudioChunkCount();
        for (int i : {0, chunks / 2, chunks - 1, chunks}) reader.ReadAudioChunk(i);
        for (int p : {0, 1, frames / 2, frames, frames + 100, -3}) {
            int pos = p, chunk = -1;
            reader.AudioChunkAt(pos, chunk);
        }
    }
    return 0;
}
