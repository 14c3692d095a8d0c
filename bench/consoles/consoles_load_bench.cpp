// ORVEN with every console open (the optimised build): processor time as a
// share of one core and resident memory, sampled over a measured stretch
// after the consoles have settled, with the resident memory of each minute
// (to see growth over a long run). The Noxel and Pilvar relays are measured
// beside it. Usage: consoles_load_bench [seconds] [width height [address]]
// (loopback 127.0.0.189 unless given). ORVEN_BIN_DIR runs the programs of
// another build.
#include "ConsoleRunKit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace orven::bench {

namespace {

using namespace std::chrono_literals;
using namespace orven::testing;
using namespace orven::testing::consoles;

struct Usage {
    double cpuSeconds = 0;
    long rssKb = 0;
};

Usage Sample(pid_t pid) {
    Usage u;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command's closing parenthesis: 14 utime, 15 stime.
    std::istringstream in(line.substr(line.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && in >> field; ++i)
        if (i >= 14) ticks += std::atol(field.c_str());
    u.cpuSeconds = static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) u.rssKb = std::atol(line.c_str() + 6);
    return u;
}

}  // namespace

}  // namespace orven::bench

int main(int argc, char** argv) {
    using namespace orven::bench;
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    const int w = argc > 3 ? std::atoi(argv[2]) : 1280;
    const int h = argc > 3 ? std::atoi(argv[3]) : 1024;
    ConsoleRun r(argc > 4 ? argv[4] : "127.0.0.189", w, h);
    r.Start(kTorq1);
    if (::testing::Test::HasFatalFailure()) {
        std::fprintf(stderr, "start-up failed\n%s", r.run.Output().c_str());
        return 1;
    }
    int open = 0;
    const char* titles[8] = {"TORQ 1 Subsystem",
                             "TORQ 2 Subsystem",
                             "TORQ 3 Subsystem",
                             "EXTERNAL TANK Subsystem",
                             "WEATHER",
                             "OP BIOINSTRUMENTATION SYSTEM",
                             "ECLSS",
                             "INTEGRATION"};
    for (int row = kTorq1; row <= kMaster; ++row) {
        WindowGeometry g;
        if (r.Open(static_cast<MainRow>(row), titles[row], g))
            ++open;
        else
            std::printf("console %s did not open\n", titles[row]);
    }
    std::this_thread::sleep_for(5s);
    const pid_t pid = r.run.program.pid();
    const pid_t relays[2] = {r.run.RelayPid("Noxel"), r.run.RelayPid("Pilvar")};
    Usage before = Sample(pid), relayBefore[2] = {Sample(relays[0]), Sample(relays[1])};
    long peakKb = before.rssKb;
    for (int s = 1; s <= seconds; ++s) {
        std::this_thread::sleep_for(1s);
        const Usage now = Sample(pid);
        peakKb = std::max(peakKb, now.rssKb);
        if (s % 60 == 0)
            std::printf("minute %d: resident %.1f MB, %.2f of one core so far\n", s / 60,
                        now.rssKb / 1024.0, (now.cpuSeconds - before.cpuSeconds) / s);
    }
    Usage after = Sample(pid);
    std::printf("consoles open: %d of 8 at %dx%d, measured over %d s; %u processors, %d threads\n",
                open, w, h, seconds, std::thread::hardware_concurrency(), Threads(pid));
    std::printf("ORVEN: resident %.1f MB at the start of the stretch\n", before.rssKb / 1024.0);
    std::printf("ORVEN: %.2f of one core, resident %.1f MB (peak %.1f MB)\n",
                (after.cpuSeconds - before.cpuSeconds) / seconds, after.rssKb / 1024.0,
                peakKb / 1024.0);
    const char* names[2] = {"Noxel", "Pilvar"};
    for (int i = 0; i < 2; ++i) {
        Usage a = Sample(relays[i]);
        std::printf("%s: %.2f of one core, resident %.1f MB\n", names[i],
                    (a.cpuSeconds - relayBefore[i].cpuSeconds) / seconds, a.rssKb / 1024.0);
    }
    r.Shot("all_consoles");
    if (const char* keep = std::getenv("ORVEN_SCREENSHOT_DIR"))
        std::printf("screenshot in %s/all_consoles.png\n", keep);
    return r.Quit() == 0 ? 0 : 1;
}
