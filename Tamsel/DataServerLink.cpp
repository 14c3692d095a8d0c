// The local data server's model link: the queue of registration blocks,
// change blocks from the model's terminal and the model clock text. The
// link is read as it is written: whatever has arrived is taken at once, and
// a block is handled once it is whole.
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "DataServerLoop.h"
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
// Bytes on their way to the link, in order: at most one registration block,
// and the commands and exit notices sent after it. Never destroyed, since a
// server thread may still run while the process exits.
OutQueue& wire = *new OutQueue;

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

// Stores the records of a change block that are for registered indexes and
// delivers each to the clients that registered it.
void StoreRecords(DataServerState& s, const char* p, int count) {
    DVSIndexTableEntry* dit = s.p->shm_dit;
    const int limit = s.dit_count;
    for (int i = 0; i < count; ++i) {
        ChangedData c;
        memcpy(&c, p + size_t(i) * sizeof c, sizeof c);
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

// One change block: its head and the `count` records at p, of which
// `stored` arrived (fewer when the block broke off).
void ChangeBlock(DataServerState& s, const ChangedDataHdr& hdr, const char* p, int stored) {
    DeliverInitialValues(s);

    DVSIndexTableEntry& clock = s.p->shm_dit[s.dit_count];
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
    StoreRecords(s, p, stored < count ? stored : count);
    if (stored < count) Message("Vantor: Error reading data: %s\n", s.model_clock_str);
    DeliverClosing(s, hdr.model_clock);
    FlushDataChannels(s);
}

ChangedDataHdr Head(const char* p) {
    ChangedDataHdr hdr;
    memcpy(&hdr, p, sizeof hdr);
    return hdr;
}

// Handles the end of the link (closed, failed, or the abort byte): writes
// the line for what was being read (a text line or a block's head), and a
// block that broke off delivers the slices that arrived whole.
void LinkEnded(DataServerState& s) {
    ModelIn& in = s.link;
    if (!in.block) {
        if (tamsel::DEBUG.load() > 5)
            Message("fd %d: Vantor closed: %s\n", s.ptsd, s.model_clock_str);
    } else if (in.len < sizeof(ChangedDataHdr)) {
        Message("Vantor: Error reading header: %s\n", s.model_clock_str);
    } else {
        const int arrived = int((in.len - sizeof(ChangedDataHdr)) / sizeof(ChangedData));
        ChangeBlock(s, Head(in.bytes.data()), in.bytes.data() + sizeof(ChangedDataHdr),
                    arrived / kChangeSlice * kChangeSlice);
    }
}

// Takes every whole line and block from what the link has sent; false when
// the link must end.
bool TakeModelInput(DataServerState& s) {
    ModelIn& in = s.link;
    const char* data = in.bytes.data();
    size_t pos = 0;
    bool ok = true;
    while (ok) {
        const size_t left = in.len - pos;
        if (!in.block) {
            // A text line; what does not fit the buffer is dropped.
            const int end = LineEnd(data + pos, int(left));
            const size_t take = end < 0 ? left : size_t(end);
            const size_t room = size_t(kLineMax - 1 - in.line_len);
            memcpy(s.buffer + in.line_len, data + pos, take < room ? take : room);
            in.line_len += int(take < room ? take : room);
            if (end < 0) {
                pos = in.len;
                break;
            }
            if (data[pos + end] == 0x06) {
                pos += end;
                ok = false;
                break;
            }
            pos += end + 1;
            s.buffer[in.line_len] = '\0';
            if (in.line_len > 0 && s.buffer[in.line_len - 1] == '\r')
                s.buffer[in.line_len - 1] = '\0';
            in.line_len = 0;
            if (strcmp(s.buffer, "GUIDATA") == 0)
                in.block = true;
            else if (tamsel::DEBUG.load() > 4)
                Message("Vantor: Text: %s\n", s.buffer);
            continue;
        }
        if (left < sizeof(ChangedDataHdr)) break;
        const ChangedDataHdr hdr = Head(data + pos);
        // A count the value table cannot hold means the link is out of step.
        if (hdr.dvs_count < -1 || hdr.dvs_count > s.dit_count + 1) {
            Message("Vantor: Bad change count: %d: %s\n", hdr.dvs_count, s.model_clock_str);
            return false;
        }
        const int count = hdr.dvs_count > 0 ? hdr.dvs_count : 0;
        const size_t need = sizeof hdr + sizeof(ChangedData) * size_t(count);
        if (left < need) break;
        if (tamsel::DEBUG.load() > 5)
            Message("Vantor Data: dvs_count: %ld model_clock: %f\n",
                    static_cast<long>(hdr.dvs_count), hdr.model_clock);
        ChangeBlock(s, hdr, data + pos + sizeof hdr, count);
        pos += need;
        in.block = false;
    }
    in.len -= pos;
    memmove(in.bytes.data(), data + pos, in.len);
    if (!ok) LinkEnded(s);
    return ok;
}

}  // namespace

int SendToVantor(int Psd, rbarray* RBA) {
    if (RBA && !Enqueue(RBA)) return -1;
    int result = 0;
    for (;;) {
        if (wire.Flush(Psd) < 0) {
            result = -1;
            break;
        }
        if (!begin) break;
        vantor_cmd* n = begin;
        ++n->attempt;
        // Blocks go out whole, behind anything still on its way.
        if (wire.Pending()) break;
        wire.Append(n->string_part, strlen(n->string_part), tamsel::gethrtime());
        wire.Append(n->binary_part, size_t(n->binary_part_size), tamsel::gethrtime());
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

int ForwardToVantor(int Psd, const char* text) {
    wire.Append(text, strlen(text) + 1, tamsel::gethrtime());
    if (wire.Pending() > kQueueMax) return -1;
    return wire.Flush(Psd) < 0 ? -1 : 0;
}

uint64_t ModelLinkWaitingSince() { return wire.WaitingSince(); }

void ResetModelLink() {
    while (begin) {
        vantor_cmd* n = begin;
        begin = n->next;
        FreeNode(n);
    }
    end = nullptr;
    APIServerTimeout = nullptr;
    wire.Clear();
}

const timeval* ModelLinkTimeout() { return APIServerTimeout; }

bool HandleModelInput(DataServerState& s) {
    ModelIn& in = s.link;
    int got;
    do {
        got = tamsel::socket_recvf(s.ptsd, in.bytes.data() + in.len,
                                   static_cast<int>(in.bytes.size() - in.len), MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (got <= 0) {
        LinkEnded(s);
        return false;
    }
    in.len += size_t(got);
    return TakeModelInput(s);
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
