// Name lookup in a directory of 10,000 names, found and missed.
#include "TamselTables.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace orven::bench {

namespace {

constexpr int kNames = 10000;

// Built at the first call and shared by the benchmarks. The zero-padded numbers keep the names in
// ascending text order.
const std::vector<RealIndexTableEntry>& Directory() {
    static std::vector<RealIndexTableEntry> dir = [] {
        std::vector<RealIndexTableEntry> d(kNames);
        for (int i = 0; i < kNames; ++i) {
            // Clears the bytes behind each name and the fields not set here.
            memset(&d[i], 0, sizeof d[i]);
            snprintf(d[i].ModelName, sizeof d[i].ModelName, "TORQ:SUBSYS_%05d:PRESS", i);
            d[i].Offset = i;
        }
        return d;
    }();
    return dir;
}

void BM_FindFound(benchmark::State& state) {
    const auto& dir = Directory();
    char key[72];
    int i = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 10,000, so the walk (7919, 5838, 3757, ...) meets every name
        // once before it repeats. The key is lower case, so finding it takes a match that ignores
        // case.
        snprintf(key, sizeof key, "torq:subsys_%05d:press", (i = (i + 7919) % kNames));
        benchmark::DoNotOptimize(FindRealIndexByName(key, dir.data(), kNames - 1));
    }
}
BENCHMARK(BM_FindFound);

void BM_FindMissedQuiet(benchmark::State& state) {
    const auto& dir = Directory();
    char key[72];
    int i = 0;
    for (auto _ : state) {
        // Differs from a stored name in its last letter only.
        snprintf(key, sizeof key, "TORQ:SUBSYS_%05d:PRESX", (i = (i + 7919) % kNames));
        benchmark::DoNotOptimize(FindRealIndexByNameQuiet(key, dir.data(), kNames - 1));
    }
}
BENCHMARK(BM_FindMissedQuiet);

// The share of the two timings above that goes into writing the key.
void BM_KeyFormattingOnly(benchmark::State& state) {
    char key[72];
    int i = 0;
    for (auto _ : state) {
        snprintf(key, sizeof key, "torq:subsys_%05d:press", (i = (i + 7919) % kNames));
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_KeyFormattingOnly);

}  // namespace

}  // namespace orven::bench

BENCHMARK_MAIN();
