// The local data server's model link: the queue of registration blocks,
// change blocks from the model's terminal and the model clock text.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DataServer.h"
#include "SockTools.h"
#include "TamselRings.h"
#include "TamselUtil.h"
#include "win.h"

using tamsel::Message;
using tamsel::SharedLoad;
using tamsel::SharedStore;

namespace {

// One registration block waiting for the link.
struct vantor_cmd {
    tamsel::hrtime_t received;
    int attempt;
    char* string_part;
    int binary_part_size;
    int32_t* binary_part;
    vantor_cmd* next;
};

// The queue is process-wide: one data server per process.
vantor_cmd* begin = nullptr;
vantor_cmd* end = nullptr;
const timeval not_forever = {1, 0};
const timeval* APIServerTimeout = nullptr;

void FreeNode(vantor_cmd* n) {
    free(n->string_part);
    free(n->binary_part);
    free(n);
}

bool Enqueue(rbarray* RBA) {
    vantor_cmd* n = static_cast<vantor_cmd*>(calloc(1, sizeof(vantor_cmd)));
    if (!n) {
        tamsel::SysError("SendToVantor: New vantor_cmd: calloc");
        return false;
    }
    n->received = tamsel::gethrtime();
    char line[64];
    snprintf(line, sizeof line, "%s %d %d\n", "IMAGUI", RBA->rdf, RBA->ic);
    n->string_part = strdup(line);
    if (!n->string_part) {
        tamsel::SysError("SendToVantor: New vantor_cmd string part: strdup");
        free(n);
        return false;
    }
    n->binary_part_size = 4 * RBA->ic;
    n->binary_part = static_cast<int32_t*>(calloc(RBA->ic > 0 ? RBA->ic : 1, 4));
    if (!n->binary_part) {
        tamsel::SysError("SendToVantor: New vantor_cmd binary part: calloc");
        free(n->string_part);
        free(n);
        return false;
    }
    for (int i = 0; i < RBA->ic; ++i) n->binary_part[i] = RBA->bptr[i];
    if (end)
        end->next = n;
    else
        begin = n;
    end = n;
    RBA->ic = 0;
    return true;
}

// Reads n change records and stores those of registered indexes; false when
// the block broke off.
bool ReadChanges(DataServerState& s, int count) {
    ChangedData* rec = reinterpret_cast<ChangedData*>(s.buffer);
    DVSIndexTableEntry* dit = s.p->shm_dit;
    const int limit = s.p->shm_t->DITCount;
    while (count > 0) {
        const int n = count < kChangeSlice ? count : kChangeSlice;
        const int bytes = n * static_cast<int>(sizeof(ChangedData));
        if (SockGet(s.ptsd, s.buffer, bytes) != bytes) {
            Message("Vantor: Error reading data: %s\n", s.model_clock_str);
            return false;
        }
        count -= n;
        for (int i = 0; i < n; ++i) {
            ChangedData c;
            memcpy(&c, &rec[i], sizeof c);
            if (tamsel::DEBUG.load() > 5)
                Message("  %6d %6d %20.6f %20.6f\n", c.index, c.failed, c.value, c.safe_store);
            if (c.index < 0 || c.index > limit) {
                Message("Vantor: Bad index: %d: %s\n", c.index, s.model_clock_str);
                continue;
            }
            DVSIndexTableEntry& e = dit[c.index];
            if (SharedLoad(e.RegMask) == 0) continue;
            SharedStore(e.SafeStore, c.safe_store);
            SharedStore(e.Value, c.value);
            const uint32_t state = SharedLoad(e.State) & ~kDvsFailed;
            SharedStore(e.State, state | kDvsInitialized | ((c.failed & 1) ? kDvsFailed : 0u));
            DeliverChange(s, c.index, c.value);
        }
    }
    return true;
}

}  // namespace

int SendToVantor(int Psd, rbarray* RBA) {
    if (RBA && !Enqueue(RBA)) return -1;
    int result = 0;
    while (begin) {
        vantor_cmd* n = begin;
        ++n->attempt;
        const int len = static_cast<int>(strlen(n->string_part));
        const int r = SockPutNB(Psd, n->string_part, len, 0);
        if (r == -2) break;
        if (r <= 0) {
            result = -1;
            break;
        }
        if (n->binary_part_size > 0 && SockPut(Psd, n->binary_part, n->binary_part_size) <= 0) {
            result = -1;
            break;
        }
        if (tamsel::DEBUG.load() > 4 && tamsel::masterdebugflag.load())
            Message(
                "SendToVantor: \"%s\" (Att: %d Begin: %p String: %s Binary: %p--%d "
                "Next: %p Held: %fs)\n",
                n->string_part, n->attempt, static_cast<void*>(n), n->string_part,
                static_cast<void*>(n->binary_part), n->binary_part_size,
                static_cast<void*>(n->next), (tamsel::gethrtime() - n->received) / 1e9);
        begin = n->next;
        if (!begin) end = nullptr;
        FreeNode(n);
    }
    APIServerTimeout = begin ? &not_forever : nullptr;
    return result;
}

const timeval* ModelLinkTimeout() { return APIServerTimeout; }

bool HandleModelInput(DataServerState& s) {
    if (SockGetS(s.ptsd, s.buffer, kLineMax) < 0) {
        s.validfds &= ~(1u << s.ptsd);
        tamsel::socket_close(s.ptsd);
        if (s.ptsd == s.maxnfds - 1) --s.maxnfds;
        if (tamsel::DEBUG.load() > 5)
            Message("fd %d: Vantor closed: %s\n", s.ptsd, s.model_clock_str);
        return false;
    }
    if (strcmp(s.buffer, "GUIDATA") != 0) {
        if (tamsel::DEBUG.load() > 4) Message("Vantor: Text: %s\n", s.buffer);
        return true;
    }
    ChangedDataHdr hdr;
    if (SockGet(s.ptsd, &hdr, sizeof hdr) != static_cast<int>(sizeof hdr)) {
        Message("Vantor: Error reading header: %s\n", s.model_clock_str);
        return false;
    }
    if (tamsel::DEBUG.load() > 5)
        Message("Vantor Data: dvs_count: %ld model_clock: %f\n", static_cast<long>(hdr.dvs_count),
                hdr.model_clock);

    DeliverInitialValues(s);

    DVSIndexTableEntry& clock = s.p->shm_dit[s.p->shm_t->DITCount];
    s.term.value = 0.0;
    SharedStore(clock.Value, hdr.model_clock);
    SharedStore(clock.State, SharedLoad(clock.State) & ~kDvsFailed);
    ReturnClockStr(hdr.model_clock, s.model_clock_str);
    int count = hdr.dvs_count;
    if (count == -1) {
        count = 0;
        SharedStore(clock.State, SharedLoad(clock.State) | kDvsFailed);
        s.term.value = 1.0;
    }

    DeliverPreambles(s);
    const bool whole = ReadChanges(s, count);
    DeliverClosing(s, hdr.model_clock);
    return whole;
}

char* ReturnClockStr(double seconds, char* clock_str) {
    // A clock from the model that is no time of day at all, or one so large
    // that its hours would not fit the text, is shown as 0 or cut.
    if (!(seconds >= 0.0)) seconds = 0.0;
    if (seconds > 3.5e11) seconds = 3.5e11;
    const uint64_t ms = static_cast<uint64_t>(seconds * 1000.0 + 0.5);
    const unsigned long long hours = ms / 3600000u;
    const unsigned minutes = static_cast<unsigned>((ms % 3600000u) / 60000u);
    const unsigned secs = static_cast<unsigned>((ms % 60000u) / 1000u);
    const unsigned millis = static_cast<unsigned>(ms % 1000u);
    char text[48];
    snprintf(text, sizeof text, "%02llu:%02u:%02u.%03u", hours, minutes, secs, millis);
    snprintf(clock_str, kClockStrSize, "%.*s", kClockStrSize - 1, text);
    return clock_str;
}
