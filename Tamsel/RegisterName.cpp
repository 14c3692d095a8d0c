// Registering a model variable with the local data server, and the name
// directory that the client calls share.
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "DataServer.h"
#include "ShmToolsPOSIX.h"
#include "SockTools.h"
#include "SystemFacts.h"
#include "TamselTables.h"
#include "TamselUtil.h"
#include "win.h"

using tamsel::Message;

// Each view of a segment holds a mapping and a descriptor for the life of
// the process, so every directory is attached once and kept.
const RealIndexTableEntry* NameDirectory(const ShmTrackerEntry* ModelInfo) {
    static std::mutex lock;
    static std::vector<std::pair<std::string, const RealIndexTableEntry*>> attached;

    char name[kShmNameMax];
    snprintf(name, sizeof name, "%s", ModelInfo->RealIndexTable);
    if (!name[0]) return nullptr;
    name[0] = SEGMENT_FILE_MARK;  // a used name and a fresh one name the same file

    std::lock_guard<std::mutex> hold(lock);
    for (const auto& [known, dir] : attached)
        if (known == name) return dir;
    char work[kShmNameMax];
    memcpy(work, name, sizeof work);
    auto* dir = static_cast<const RealIndexTableEntry*>(ShmAttachP(work, 0, 0));
    if (dir) attached.emplace_back(name, dir);
    return dir;
}

// Position of Name in ModelInfo's directory, or -1 (the lookup prints). A
// name count that the mapped directory cannot hold is refused with a line:
// the search would read past the mapping.
int FindNameInDirectory(const char* Name, const RealIndexTableEntry* dir,
                        const ShmTrackerEntry* ModelInfo) {
    const int count = ModelInfo->RITCount;
    if (count < 1) return -1;
    const shm_attached* view = GetShmFromList(dir);
    const size_t held = view ? size_t(view->size) / sizeof *dir : 0;
    if (size_t(count) > held) {
        Message("FindNameInDirectory: %d names, but the directory holds %zu\n", count, held);
        return -1;
    }
    return FindRealIndexByName(Name, dir, count - 1);
}

int RegisterName(const char* Name, int Flags, const ShmTrackerEntry* ModelInfo, int sd) {
    if (!Name || !ModelInfo) return -1;
    if (strlen(Name) > static_cast<size_t>(kModelNameMax)) {
        Message("RegisterName: Name too long: \"%s\"\n", Name);
        return -1;
    }
    const RealIndexTableEntry* dir = NameDirectory(ModelInfo);
    if (!dir) {
        Message("RegisterName: ShmAttach failed: \"%s\"\n", ModelInfo->RealIndexTable);
        return -1;
    }
    const int pos = FindNameInDirectory(Name, dir, ModelInfo);
    if (pos < 0) {
        Message("RegisterName: Name not found: \"%s\"\n", Name);
        return -1;
    }
    const int index = dir[pos].Offset;
    if (tamsel::masterdebugflag.load())
        Message("Registering %s     Flags = %d    DVSIndex = %d\n", Name, Flags, index);

    char text[32];
    snprintf(text, sizeof text, "%d %d", Flags, index);
    if (SockPutS(sd, text) != static_cast<int>(strlen(text)) + 1) {
        Message("RegisterName: \"%s\": Error writing %s to server\n", Name, text);
        return -1;
    }
    return index;
}
