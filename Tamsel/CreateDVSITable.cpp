// Building the value table from the name directory.
#include "ShmToolsPOSIX.h"
#include "TamselTables.h"

#include <climits>

int CreateDVSITable(char* RITshmfile, int RITSize, char* DITshmfile, int Entries) {
    auto* rit = static_cast<RealIndexTableEntry*>(ShmAttachP(RITshmfile, 0, 0));
    // The count must fit the directory that is actually there.
    shm_attached* node = rit != nullptr ? GetShmFromList(rit) : nullptr;
    if (node != nullptr && (RITSize < 0 || size_t(RITSize) > size_t(node->size) / sizeof *rit)) {
        ShmReleaseP(rit);
        rit = nullptr;
    }
    if (rit == nullptr) {
        tamsel::Message("CreateDVSITable: Failed to attach to real index table\n");
        return -1;
    }
    void* mem = nullptr;
    if (Entries > 0 && Entries <= INT_MAX / int(sizeof(DVSIndexTableEntry)))
        mem = ShmAttachP(DITshmfile, tamsel::LIB_O_RDWR, Entries * int(sizeof(DVSIndexTableEntry)));
    if (mem == nullptr) {
        tamsel::Message("CreateDVSITable: Failed to create shm for %d entries\n", Entries);
        ShmReleaseP(rit);
        return -1;
    }
    auto* dit = static_cast<DVSIndexTableEntry*>(mem);
    auto fail = [&]() {
        ShmReleaseP(rit);
        ShmReleaseP(dit);
        ShmRemoveP(DITshmfile);
        return -1;
    };
    if (ShmZeroP(dit) != 0) {
        tamsel::Message("CreateDVSITable: ShmZero: Error zeroing DVS table\n");
        return fail();
    }
    // From the last name to the first, so that an index shared by several
    // names keeps the lowest position.
    for (int i = RITSize - 1; i >= 0; --i) {
        int o = rit[i].Offset;
        if (o < 0 || o >= Entries) {
            tamsel::Message("CreateDVSITable: Invalid DVS Index: %d (%.*s)\n", o,
                            int(sizeof rit[i].ModelName), rit[i].ModelName);
            return fail();
        }
        dit[o].FirstRealIndex = i;
        dit[o].State = (dit[o].State & ~kDvsContinuousMask) |
                       ((uint32_t(rit[i].Continuous) & 3u) << kDvsContinuousShift);
    }
    ShmReleaseP(rit);
    ShmReleaseP(dit);
    return 0;
}
