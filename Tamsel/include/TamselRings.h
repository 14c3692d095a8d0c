// The rules of the tracker's three rings, shared by every program that posts
// or takes through them. A writer fills a slot, then advances its counter
// with a release store; a reader loads the counter with acquire, then reads
// the slot. Counters are compared by the signed difference of the unsigned
// values, so a wrap after 2^32 entries changes nothing.
#pragma once

#include "TamselRecords.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace tamsel {

// Fields that another process reads or writes at the same time: the tracker's
// counters and flags, the value table's doubles and words. Only lock-free
// atomics work between processes.
static_assert(std::atomic_ref<uint32_t>::is_always_lock_free);
static_assert(std::atomic_ref<int32_t>::is_always_lock_free);
static_assert(std::atomic_ref<double>::is_always_lock_free);

template <class T>
T SharedLoad(const T& field) {
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_acquire);
}
template <class T>
void SharedStore(T& field, T value) {
    std::atomic_ref<T>(field).store(value, std::memory_order_release);
}

// Whether a reader at count `reader` still has entries before `writer`.
constexpr bool CounterBefore(uint32_t reader, uint32_t writer) {
    return static_cast<int32_t>(reader - writer) < 0;
}

// Posts a command text for thread `thrdnum`. A text longer than a slot holds
// (31 characters) is not posted: -1. Else 0, with the to-model count the
// command was posted at in `*posted` (when given): its reply is reply number
// *posted.
int RingPostCommand(ShmTrackerEntry& t, const char* text, uint32_t thrdnum, uint32_t* posted);

// Takes the next command: 1 with its text (terminated, at most 31
// characters, `out` of kCommandTextSize bytes) and thread number; 0 when the
// ring is empty.
int RingTakeCommand(ShmTrackerEntry& t, char* out, uint32_t* thrdnum);

// Stores the reply to a command of thread `thrdnum` (cut to fit the slot).
void RingStoreReply(ShmTrackerEntry& t, const char* reply, uint32_t thrdnum);

// Examines every reply present for reader thread `thr`, advancing its read
// count past each; 1 when one of them carried `thr` (its text copied into
// `out`), else 0.
int RingScanReplies(ShmTrackerEntry& t, uint32_t thr, char* out, size_t outsize);

// Takes reply number `k` (the reply to the command posted at to-model count
// k) for reader thread `thr`: 1 with its text, setting the thread's read
// count to k + 1; 0 while it has not arrived; -1 when later replies have
// overwritten it (or may be overwriting it) before it was taken.
int RingTakeReply(ShmTrackerEntry& t, uint32_t thr, uint32_t k, char* out, size_t outsize);

// Appends a value change to the from-model ring (first record after the
// counter reset into slot 1).
void RingAppendChange(ShmTrackerEntry& t, int32_t dvsindex, double value);

}  // namespace tamsel
