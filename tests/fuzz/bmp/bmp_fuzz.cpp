// The BMP loader on arbitrary bytes.
#include "../MemFile.h"
#include "DibImage.h"

// Loads the input as a bitmap through a memory file and hands whatever the loader returned
// straight to FreeDibImage.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orven;
    using namespace orven::testing;
    static MemFile file;
    const char* path = file.Hold(data, size);
    if (!path) return 0;
    std::string error;
    FreeDibImage(LoadDibImage(path, &error));
    return 0;
}
