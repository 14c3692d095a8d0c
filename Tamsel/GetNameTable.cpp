// A model's name table, fetched straight into the name directory segment.
#include <climits>

#include "Hubrin.h"
#include "HubrinWire.h"
#include "ShmToolsPOSIX.h"
#include "bswap.h"

using tamsel::Message;

namespace tamsel::hubrin {

bool SendTableCommand(int sd, const char* who, const char* cmd, int32_t id) {
    if (!SendText(sd, cmd)) {
        Message("%s: Failed to send %s command to model server\n", who, cmd);
        Close(sd);
        return false;
    }
    if (SockPut(sd, &id, sizeof id) != static_cast<int>(sizeof id)) {
        Message("%s: Failed to send shmid (%d) to model server\n", who, id);
        Close(sd);
        return false;
    }
    return true;
}

bool WithinLimit(const char* who, int n, const AnnouncedCount& count) {
    if (n <= count.limit) return true;
    Message("%s: %d %s, more than %d\n", who, n, count.plural, count.limit);
    return false;
}

bool RecvTableCount(int sd, const char* who, const char* noun, const char* field,
                    const AnnouncedCount& limit, int* out) {
    int32_t n = 0;
    const Got got = RecvAnswer(sd, &n, sizeof n);
    if (got != Got::Whole) {
        if (got == Got::Late)
            Message("%s: Timed out waiting for %s count from model server\n", who, noun);
        else
            Message("%s: Failed to get %s count from model server\n", who, noun);
        Close(sd);
        return false;
    }
    if (n < 0) {
        Message("%s: Model server error: %s: %d\n", who, field, n);
        Close(sd);
        return false;
    }
    if (!WithinLimit(who, n, limit)) {
        Close(sd);
        return false;
    }
    // Only a count taken is stored: the field may be the shared tracker's.
    *out = n;
    return true;
}

void* ReadTableSegment(int sd, const char* who, const char* noun, char* shmfile, int count,
                       int size) {
    void* seg = nullptr;
    // Counts come here within their limits; the check keeps the size
    // arithmetic sound whatever the count.
    if (count > 0 && count <= INT_MAX / size)
        seg = ShmAttachP(shmfile, tamsel::LIB_O_RDWR, count * size);
    if (seg == nullptr) {
        Message("%s: Failed to create shm for %d %s entries\n", who, count, noun);
        Close(sd);
        return nullptr;
    }
    const Got got = RecvAnswer(sd, seg, count * size);
    if (got != Got::Whole) {
        if (got == Got::Late)
            Message("%s: Timed out waiting for %s entries from model server\n", who, noun);
        else
            Message("%s: Failed to read %s entries\n", who, noun);
        // Our own view would keep the file in use, so it is released first
        // and the half-filled segment is really deleted.
        ShmReleaseP(seg);
        ShmRemoveP(shmfile);
        Close(sd);
        return nullptr;
    }
    return seg;
}

}  // namespace tamsel::hubrin

void RITSwap(RealIndexTableEntry* Entry, int flags) {
    (void)flags;
    if constexpr (!TAMSEL_LITTLE_ENDIAN) {
        bswap_int(reinterpret_cast<int*>(&Entry->Offset));
        bswap_int(reinterpret_cast<int*>(&Entry->Continuous));
        bswap_int(reinterpret_cast<int*>(&Entry->IO));
        bswap_int(reinterpret_cast<int*>(&Entry->CalcSegment));
        bswap_int(reinterpret_cast<int*>(&Entry->Hardware));
    }
}

namespace tamsel::hubrin {

int FetchNameTable(int sd, int ShmID, char* shmfile, int* Entries, int* DVSEntries, void** view) {
    *view = nullptr;
    if (Entries == nullptr || DVSEntries == nullptr) return -1;
    if (!SendTableCommand(sd, "GetNameTable", "GetNameTable", ShmID)) return -1;

    // Both counts are bounded before the directory is sized from one and the
    // value table from the other.
    if (!RecvTableCount(sd, "GetNameTable", "name", "Entries", {"names", kMaxModelNames},
                        Entries) ||
        !RecvTableCount(sd, "GetNameTable", "DVS", "DVSEntries",
                        {"value indexes", kMaxModelIndexes}, DVSEntries))
        return -1;

    auto* rit = static_cast<RealIndexTableEntry*>(ReadTableSegment(
        sd, "GetNameTable", "name", shmfile, *Entries, sizeof(RealIndexTableEntry)));
    if (rit == nullptr) return -1;
    for (int i = 0; i < *Entries; ++i) {
        RITSwap(&rit[i], 8);
        Terminate(rit[i]);
    }
    *view = rit;
    return 0;
}

}  // namespace tamsel::hubrin

int GetNameTable(int sd, int ShmID, char* shmfile, int* Entries, int* DVSEntries) {
    void* view;
    if (tamsel::hubrin::FetchNameTable(sd, ShmID, shmfile, Entries, DVSEntries, &view) != 0)
        return -1;
    ShmReleaseP(view);
    return 0;
}
