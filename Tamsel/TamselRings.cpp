// The tracker's rings.
#include "TamselRings.h"

#include <cstring>

namespace tamsel {
namespace {

// Copies a text of a slot (written by another process, maybe unterminated)
// into `out`, never reading beyond the slot nor writing beyond `outsize`.
void CopyOut(char* out, size_t outsize, const char* slot, size_t slotsize) {
    if (out == nullptr || outsize == 0) return;
    size_t n = strnlen(slot, slotsize);
    if (n >= outsize) n = outsize - 1;
    memcpy(out, slot, n);
    out[n] = '\0';
}

}  // namespace

int RingPostCommand(ShmTrackerEntry& t, const char* text, uint32_t thrdnum, uint32_t* posted) {
    if (text == nullptr) return -1;
    size_t n = strnlen(text, kCommandTextSize);
    if (n >= size_t(kCommandTextSize)) return -1;
    uint32_t in = SharedLoad(t.ToModelFifoIn);
    ToModelEntry& e = t.ToModel[in % kToModelSlots];
    memcpy(e.Command, text, n + 1);
    e.thrdnum = thrdnum;
    SharedStore(t.ToModelFifoIn, in + 1);
    if (posted != nullptr) *posted = in;
    return 0;
}

int RingTakeCommand(ShmTrackerEntry& t, char* out, uint32_t* thrdnum) {
    uint32_t o = SharedLoad(t.ToModelFifoOut);
    if (!CounterBefore(o, SharedLoad(t.ToModelFifoIn))) return 0;
    const ToModelEntry& e = t.ToModel[o % kToModelSlots];
    CopyOut(out, kCommandTextSize, e.Command, sizeof e.Command);
    if (thrdnum != nullptr) *thrdnum = e.thrdnum;
    SharedStore(t.ToModelFifoOut, o + 1);
    return 1;
}

void RingStoreReply(ShmTrackerEntry& t, const char* reply, uint32_t thrdnum) {
    uint32_t in = SharedLoad(t.ResponseFifoIn);
    // The slot's old reply may still be read: the counter that says it is
    // being replaced must become visible before the new text.
    std::atomic_thread_fence(std::memory_order_release);
    ResponseEntry& e = t.ZEVA_Response[in % kResponseSlots];
    CopyOut(e.response, sizeof e.response, reply != nullptr ? reply : "", sizeof e.response);
    e.thrdnum = thrdnum;
    SharedStore(t.ResponseFifoIn, in + 1);
}

int RingScanReplies(ShmTrackerEntry& t, uint32_t thr, char* out, size_t outsize) {
    if (thr >= uint32_t(kTrackerThreads)) return 0;
    int found = 0;
    uint32_t o = SharedLoad(t.ResponseFifoOut[thr]);
    while (CounterBefore(o, SharedLoad(t.ResponseFifoIn))) {
        const ResponseEntry& e = t.ZEVA_Response[o % kResponseSlots];
        if (e.thrdnum == thr) {
            CopyOut(out, outsize, e.response, sizeof e.response);
            found = 1;
        }
        SharedStore(t.ResponseFifoOut[thr], ++o);
    }
    return found;
}

int RingTakeReply(ShmTrackerEntry& t, uint32_t thr, uint32_t k, char* out, size_t outsize) {
    if (thr >= uint32_t(kTrackerThreads)) return -1;
    if (!CounterBefore(k, SharedLoad(t.ResponseFifoIn))) return 0;
    const ResponseEntry& e = t.ZEVA_Response[k % kResponseSlots];
    CopyOut(out, outsize, e.response, sizeof e.response);
    // The slot is reused by reply k + 8, which is written once command k + 8
    // has been taken, while the reply counter stands at k + 8: read the
    // counters again after the copy to know whether the text copied is whole
    // and still reply k's.
    std::atomic_thread_fence(std::memory_order_acquire);
    int32_t replies_ahead = static_cast<int32_t>(SharedLoad(t.ResponseFifoIn) - k);
    int32_t commands_ahead = static_cast<int32_t>(SharedLoad(t.ToModelFifoIn) - k);
    const int32_t slots = static_cast<int32_t>(kResponseSlots);
    bool overwritten = replies_ahead > slots || (replies_ahead == slots && commands_ahead > slots);
    SharedStore(t.ResponseFifoOut[thr], k + 1);
    if (overwritten) {
        if (out != nullptr && outsize > 0) out[0] = '\0';
        return -1;
    }
    return 1;
}

void RingAppendChange(ShmTrackerEntry& t, int32_t dvsindex, double value) {
    uint32_t in = SharedLoad(t.FromModelFifoIn);
    FromModelEntry& e = t.FromModel[(in + 1) % kFromModelSlots];
    e.dvsindex = dvsindex;
    e.value = static_cast<float>(value);
    SharedStore(t.FromModelFifoIn, in + 1);
}

}  // namespace tamsel
