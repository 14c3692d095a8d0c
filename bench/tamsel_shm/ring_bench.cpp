// Timing of the tracker's command ring between two processes: a poster (the
// console's side) and a taker (the command relay's side, which replies to
// each command at once and sleeps its poll interval whenever the ring is
// empty). Measures posts per second with the poster staying within one ring
// of the taker, and the hand-off latency from posting a command to seeing
// its reply, for the relay's 250 ms poll and for a taker that never sleeps.
#include "ScratchDir.h"
#include "ShmToolsPOSIX.h"
#include "TamselRings.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orven::bench {

using namespace tamsel;
using Clock = std::chrono::steady_clock;

namespace {

const char kName[] = "/_benchhost_2525_0_T";

// The taker: runs in the child process until it takes the text "QUIT".
[[noreturn]] void Taker(long pollus, bool reply) {
    char name[kShmNameMax];
    snprintf(name, sizeof name, "%s", kName);
    auto* t = static_cast<ShmTrackerEntry*>(ShmAttachP(name, LIB_O_RDWR, 0));
    if (t == nullptr) _exit(2);
    char text[kCommandTextSize];
    uint32_t thr = 0;
    for (;;) {
        if (RingTakeCommand(*t, text, &thr) == 0) {
            if (pollus > 0) usleep(useconds_t(pollus));
            continue;
        }
        if (text[0] == 'Q') _exit(0);
        if (reply) RingStoreReply(*t, "OK", thr);
    }
}

pid_t StartTaker(long pollus, bool reply) {
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) Taker(pollus, reply);
    return pid;
}

void StopTaker(ShmTrackerEntry& t, pid_t pid) {
    while (SharedLoad(t.ToModelFifoIn) - SharedLoad(t.ToModelFifoOut) >= kToModelSlots)
        std::this_thread::yield();
    RingPostCommand(t, "QUIT", 0, nullptr);
    int status = 0;
    waitpid(pid, &status, 0);
}

void Reset(ShmTrackerEntry& t) {
    t.ToModelFifoIn = t.ToModelFifoOut = 0;
    t.ResponseFifoIn = t.ResponseFifoOut[0] = 0;
}

// Posts commands for about `seconds` as fast as the taker lets it, then
// waits until the taker has taken them all; posts per second.
double Throughput(ShmTrackerEntry& t, long pollus, double seconds) {
    Reset(t);
    pid_t pid = StartTaker(pollus, false);
    auto begin = Clock::now();
    auto until = begin + std::chrono::duration<double>(seconds);
    long n = 0;
    while (Clock::now() < until) {
        for (int burst = 0; burst < 64; ++burst, ++n) {
            while (SharedLoad(t.ToModelFifoIn) - SharedLoad(t.ToModelFifoOut) >= kToModelSlots)
                std::this_thread::yield();
            RingPostCommand(t, "SET TORQ1_HOLD ON;", 0, nullptr);
        }
    }
    while (CounterBefore(SharedLoad(t.ToModelFifoOut), SharedLoad(t.ToModelFifoIn)))
        std::this_thread::yield();
    double secs = std::chrono::duration<double>(Clock::now() - begin).count();
    StopTaker(t, pid);
    return double(n) / secs;
}

// Posts one command at a time and waits for its reply, as the console does;
// the latencies in microseconds, sorted.
std::vector<double> Latencies(ShmTrackerEntry& t, long pollus, int samples) {
    Reset(t);
    pid_t pid = StartTaker(pollus, true);
    std::vector<double> us;
    char text[kResponseTextSize];
    for (int i = 0; i < samples; ++i) {
        uint32_t k = 0;
        auto begin = Clock::now();
        RingPostCommand(t, "APPLY 1.5 TO TORQ1_PC;", 0, &k);
        while (RingTakeReply(t, 0, k, text, sizeof text) == 0) {}
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - begin).count());
        // Post the next command at a random phase of the taker's poll.
        if (pollus > 0) usleep(useconds_t(rand() % pollus));
    }
    StopTaker(t, pid);
    std::sort(us.begin(), us.end());
    return us;
}

void Report(const char* what, const std::vector<double>& us) {
    double sum = 0;
    for (double v : us) sum += v;
    printf("%-44s n=%-5zu mean %10.1f us  median %10.1f us  p99 %10.1f us  max %10.1f us\n", what,
           us.size(), sum / double(us.size()), us[us.size() / 2],
           us[std::min(us.size() - 1, us.size() * 99 / 100)], us.back());
}

}  // namespace

}  // namespace orven::bench

int main(int argc, char** argv) {
    using namespace orven::bench;
    int slow_samples = argc > 1 ? atoi(argv[1]) : 20;
    const orven::testing::ScratchDir dir("tamsel_ring_bench", orven::testing::ScratchDir::kEnter);
    if (!dir.ok()) return 1;
    char name[kShmNameMax];
    snprintf(name, sizeof name, "%s", kName);
    auto* t = static_cast<ShmTrackerEntry*>(ShmAttachP(name, 0, sizeof(ShmTrackerEntry)));
    if (t == nullptr) return 1;

    printf("command ring across two processes\n");
    printf("%-44s %12.0f posts/s\n", "posts, taker polling 250 ms when empty",
           Throughput(*t, 250000, 5.0));
    printf("%-44s %12.0f posts/s\n", "posts, taker polling without sleep", Throughput(*t, 0, 2.0));
    Report("hand-off, taker polling 250 ms when empty", Latencies(*t, 250000, slow_samples));
    Report("hand-off, taker polling without sleep", Latencies(*t, 0, 20000));
    return 0;
}
