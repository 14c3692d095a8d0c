// Timing of the two relays against an emulated model host (a program that
// prints its figures; not run by the tests):
//  - round trip: a command posted into the to-model ring until the model's
//    new value is visible in the value table (Pilvar, model terminal,
//    Noxel's data server), and until its reply is in the response ring;
//  - Noxel's relay throughput: change records per second that reach the
//    from-model ring while the model changes many values at a fast cadence.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "RelayTestKit.h"

namespace orven::bench {

using namespace orven::testing;
using namespace orven::testing::relays;

namespace {

// The emulated host is started on this address, the address file in the scratch directory names
// it, and the tracker is attached by it. All three must agree, or the relays and this program
// would not meet on the same tracker.
constexpr const char* kAddress = "127.0.0.79";

// Milliseconds on the steady clock, which no clock adjustment can turn back. Only the difference
// of two readings means anything.
double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Starts the relays in `dir` and attaches their shared tables. Every failure returns early with
// `up` still false, so callers must test `up` before they touch `t` or `dit`.
struct Relays {
    bool up = false;
    std::unique_ptr<RelayProcess> noxel, pilvar;
    ShmTrackerEntry* t = nullptr;
    const DVSIndexTableEntry* dit = nullptr;

    Relays(const ScratchDir& dir, bool with_pilvar) {
        noxel = std::make_unique<RelayProcess>("Noxel", dir.path());
        if (!WaitFor([&] { return NoxelUp(dir); }, 30000)) {
            std::printf("Noxel did not come up:\n%s\n", noxel->output().c_str());
            return;
        }
        // Pilvar is launched only once Noxel is up, and only for the round trip; the throughput
        // run posts no commands.
        if (with_pilvar) {
            pilvar = std::make_unique<RelayProcess>("Pilvar", dir.path());
            if (!WaitFor([&] { return PilvarUp(dir); }, 10000)) {
                std::printf("Pilvar did not come up:\n%s\n", pilvar->output().c_str());
                return;
            }
        }
        t = AttachTracker(kAddress);
        if (t == nullptr) return;
        // The tracker holds the name of the value table's segment, so it has to be attached before
        // the table can be.
        char name[kSegmentNameSize];
        std::snprintf(name, sizeof name, "%s", t->DVSIndexTable);
        dit = static_cast<const DVSIndexTableEntry*>(ShmAttachP(name, 0, 0));
        up = dit != nullptr;
    }
};

// Takes its own copy to sort, and needs at least one figure, since it reads the front and back.
// With 40 figures the median shown is the 21st smallest.
void Report(const char* what, std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    std::printf("%-44s n=%3zu  min %7.1f  median %7.1f  mean %7.1f  max %7.1f ms\n", what,
                ms.size(), ms.front(), ms[ms.size() / 2], sum / double(ms.size()), ms.back());
}

void RoundTrip() {
    ModelHostProcess host(kAddress, {"--period", "250"});
    if (!host.ok()) {
        std::printf("model host: %s\n", host.error().c_str());
        return;
    }
    ScratchDir dir("relays", ScratchDir::kEnter);
    dir.writeAddress(kAddress);
    // Gives WX_WIND_SPEED index 10, the entry of the value table that the loop below watches.
    dir.write("ModelVariablesDataBase.dat", "010 W W WX_WIND_SPEED\n009 H H HOLD_FLAG\n");
    Relays r(dir, true);
    if (!r.up) return;

    std::vector<double> to_value, to_reply;
    for (int i = 1; i <= 40; ++i) {
        // The values run from 101 to 140, so each differs from the one before and an old value
        // cannot pass for the new one. They are whole numbers, which %g prints exactly, so the
        // comparison with == holds.
        const double v = 100.0 + i;
        char cmd[64];
        std::snprintf(cmd, sizeof cmd, "APPLY %g TO WX_WIND_SPEED;", v);
        const double t0 = NowMs();
        uint32_t k = 0;
        tamsel::RingPostCommand(*r.t, cmd, 0, &k);
        char reply[kResponseTextSize];
        double replied = -1, seen = -1;
        // Both arrivals are watched in one loop, in whichever order they come, and each keeps the
        // time of its first sighting. One that does not arrive before the wait ends stays at -1
        // and adds no sample.
        WaitFor(
            [&] {
                if (replied < 0 && tamsel::RingTakeReply(*r.t, 0, k, reply, sizeof reply) == 1)
                    replied = NowMs() - t0;
                if (seen < 0 && tamsel::SharedLoad(r.dit[10].Value) == v) seen = NowMs() - t0;
                return replied >= 0 && seen >= 0;
            },
            10000, 1);
        if (replied >= 0) to_reply.push_back(replied);
        if (seen >= 0) to_value.push_back(seen);
        // Posts land at random points of Pilvar's 250 ms idle poll.
        std::this_thread::sleep_for(std::chrono::milliseconds(37 * (i % 7)));
    }
    if (!to_value.empty()) Report("command posted -> value in value table", to_value);
    if (!to_reply.empty()) Report("command posted -> reply in response ring", to_reply);
}

void Throughput(int variables, int period_ms) {
    ScratchDir dir("relays", ScratchDir::kEnter);
    const std::string model = dir.file("bench.model");
    {
        // The inner block closes both files, and so flushes them, before the host is started on
        // the model.
        std::ofstream m(model), names(dir.file("ModelVariablesDataBase.dat"));
        m << "model BENCH\nindexes " << variables << "\n";
        for (int i = 0; i < variables; ++i) {
            m << "var " << i << " V" << i << " 1 " << i << " noise 1\n";
            names << i << " A A V" << i << "\n";
        }
    }
    ModelHostProcess host(kAddress, {"--period", std::to_string(period_ms)}, model);
    if (!host.ok()) {
        std::printf("model host: %s\n", host.error().c_str());
        return;
    }
    dir.writeAddress(kAddress);
    Relays r(dir, false);
    if (!r.up) return;
    // Lets the start-up pass, so that its records stay out of the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const uint32_t in0 = tamsel::SharedLoad(r.t->FromModelFifoIn);
    const double t0 = NowMs();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const uint32_t in1 = tamsel::SharedLoad(r.t->FromModelFifoIn);
    // Divides by the time that really passed, as the sleep may overrun its 5 s. The counters are
    // unsigned, so their difference stays right if the count wraps between the readings.
    const double secs = (NowMs() - t0) / 1000.0;
    // For 100 variables every 100 ms this gives 102 * 1000 / 100 = 1020 records per second.
    const double offered = double(variables + 2) * 1000.0 / period_ms;
    std::printf(
        "relay throughput, %4d values every %3d ms: %9.0f records/s into the ring "
        "(model offers %9.0f)\n",
        variables, period_ms, double(in1 - in0) / secs, offered);
}

}  // namespace

}  // namespace orven::bench

int main() {
    using namespace orven::bench;
    // The runs share one address, so they go one after another, each ending its host and relays as
    // it returns.
    RoundTrip();
    Throughput(100, 100);
    Throughput(400, 50);
    Throughput(2000, 20);
    return 0;
}
