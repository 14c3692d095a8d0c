// The multimedia timer of the heart traces: milliseconds of the monotonic
// clock as an unsigned 32-bit count (it wraps after about 49 days, so
// callers compare unsigned differences).
#pragma once

#include <cstdint>
#include <ctime>

namespace orven {

inline uint32_t timeGetTime() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

}  // namespace orven
