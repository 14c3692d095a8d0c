// Times the local data server's value relay against a small fake model
// terminal: the terminal sends change blocks at a chosen rate, a client
// registers every index and reads its data channel, and a watcher spins on
// the value table until each block's last value shows.
//
// Each block carries its sequence number as every value, so the watcher
// knows which block it sees; latency = first sight in the value table minus
// the moment the terminal began to send the block.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ScratchDir.h"
#include "Tamsel.h"

namespace orven::bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kIndexes = 1200;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

bool WriteAll(int fd, const void* p, size_t n) {
    const char* c = static_cast<const char*>(p);
    while (n) {
        const ssize_t w = send(fd, c, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        c += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// The model terminal's side: accepts the data server's link, swallows what
// the server sends, and sends the blocks it is asked for.
struct FakeTerminal {
    int listener = -1;
    int port = 0;
    int link = -1;

    bool Listen() {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            listen(listener, 4) != 0 ||
            getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return false;
        port = ntohs(a.sin_port);
        return true;
    }
    void AcceptAndDrain() {
        link = accept(listener, nullptr, nullptr);
        std::thread([fd = link] {
            char buf[4096];
            while (recv(fd, buf, sizeof buf, 0) > 0) {}
        }).detach();
    }
    // One write per block, so that the terminal's own small writes add no
    // waiting of the transport to what is measured.
    bool SendBlock(int count, double value, std::vector<char>& out) {
        static const char line[] = "GUIDATA";
        const ChangedDataHdr hdr{count, 0, value};
        out.resize(sizeof line + sizeof hdr + sizeof(ChangedData) * count);
        char* p = out.data();
        memcpy(p, line, sizeof line);
        memcpy(p + sizeof line, &hdr, sizeof hdr);
        p += sizeof line + sizeof hdr;
        for (int i = 0; i < count; ++i) {
            const ChangedData c{i, 0, value, value};
            memcpy(p + i * sizeof c, &c, sizeof c);
        }
        return WriteAll(link, out.data(), out.size());
    }
};

struct Result {
    double p50, p99, max;
    int seen, sent;
};

// The value of index `watch` as the value table shows it.
double Shown(const DVSIndexTableEntry* dit, int watch) {
    return tamsel::SharedLoad(dit[watch].Value);
}

Result RunRate(FakeTerminal& term, const DVSIndexTableEntry* dit, int records, int per_second,
               int blocks, double& sequence) {
    std::vector<char> recs;
    std::vector<Clock::time_point> sent(blocks), seen(blocks);
    const double base = sequence;
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        int next = 0;
        while (next < blocks && !done.load(std::memory_order_relaxed)) {
            const double v = Shown(dit, records - 1);
            const int k = static_cast<int>(v - base) - 1;
            if (k >= next && k < blocks) {
                const auto now = Clock::now();
                for (; next <= k; ++next) seen[next] = now;
            }
        }
    });
    const auto period = std::chrono::nanoseconds(1000000000 / per_second);
    auto due = Clock::now();
    for (int k = 0; k < blocks; ++k) {
        std::this_thread::sleep_until(due);
        sent[k] = Clock::now();
        term.SendBlock(records, base + k + 1, recs);
        due += period;
    }
    // The watcher ends by itself once it has seen the last block; it is
    // told to stop only when that block never shows.
    const auto until = Clock::now() + std::chrono::seconds(2);
    while (Shown(dit, records - 1) < base + blocks && Clock::now() < until)
        std::this_thread::yield();
    if (Shown(dit, records - 1) < base + blocks) done = true;
    watcher.join();
    sequence = base + blocks;

    std::vector<double> lat;
    for (int k = 0; k < blocks; ++k)
        if (seen[k] != Clock::time_point{}) lat.push_back(Micros(seen[k] - sent[k]));
    std::sort(lat.begin(), lat.end());
    Result r{0, 0, 0, static_cast<int>(lat.size()), blocks};
    if (!lat.empty()) {
        r.p50 = lat[lat.size() / 2];
        r.p99 = lat[std::min(lat.size() - 1, lat.size() * 99 / 100)];
        r.max = lat.back();
    }
    return r;
}

// The clock of the last block the client has read whole: every block
// carries its sequence number as its clock.
std::atomic<double> client_seen{0};

// Records a second when the terminal sends blocks back to back, with at
// most kInFlight blocks not yet read by the client, so that every queue on
// the way stays bounded and the rate is one the whole relay can keep.
constexpr int kInFlight = 16;
double Ceiling(FakeTerminal& term, const DVSIndexTableEntry* dit, int records, double& sequence) {
    std::vector<char> recs;
    const auto start = Clock::now();
    int blocks = 0;
    while (Clock::now() - start < std::chrono::seconds(2)) {
        while (client_seen.load() < sequence - kInFlight) std::this_thread::yield();
        term.SendBlock(records, ++sequence, recs);
        ++blocks;
    }
    const auto until = Clock::now() + std::chrono::seconds(10);
    while ((Shown(dit, records - 1) < sequence || client_seen.load() < sequence) &&
           Clock::now() < until)
        std::this_thread::yield();
    const double secs = std::chrono::duration<double>(Clock::now() - start).count();
    return blocks * double(records) / secs;
}

}  // namespace

}  // namespace orven::bench

int main() {
    using namespace orven::bench;
    const orven::testing::ScratchDir dir("dsbench", orven::testing::ScratchDir::kEnter);
    if (!dir.ok()) return 1;
    tamsel::SocketsInit();
    tamsel::DEBUG.store(0);
    tamsel::SetQuiet(true);

    FakeTerminal term;
    if (!term.Listen()) return 1;

    // The tables a server thread would have built from the master's answers.
    char tname[kShmNameMax] = "/_bench_2525_0_T", dname[kShmNameMax] = "/_bench_2525_0_DIT";
    auto* t = static_cast<ShmTrackerEntry*>(ShmAttachP(tname, tamsel::LIB_O_RDWR, kTrackerSize));
    auto* dit = static_cast<DVSIndexTableEntry*>(
        ShmAttachP(dname, tamsel::LIB_O_RDWR, (kIndexes + 1) * sizeof(DVSIndexTableEntry)));
    if (!t || !dit) return 1;
    t->DITCount = kIndexes;
    t->Local.VantorPort = term.port;
    static Server s{};
    s.childpid = 1;
    s.shm_t = t;
    s.shm_dit = dit;
    s.serverip = "127.0.0.1";
    tamsel::pthread_create(
        nullptr, nullptr,
        [](void* p) -> void* {
            data_server(static_cast<Server*>(p));
            return nullptr;
        },
        &s);
    term.AcceptAndDrain();
    while (tamsel::SharedLoad(t->ServerPort) <= 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    // One client process: data channel and command channel.
    auto channel = [&] {
        const int fd = OpenClientConnection("127.0.0.1", t->ServerPort);
        char buf[64];
        SockPutS(fd, (std::to_string(getpid()) + " 0").c_str());
        SockGetS(fd, buf, sizeof buf);
        SockGetS(fd, buf, sizeof buf);
        return fd;
    };
    const int dsd = channel();
    const int csd = channel();
    for (int i = 0; i < kIndexes; ++i)
        SockPutS(csd, ((i == kIndexes - 1 ? "3 " : "1 ") + std::to_string(i)).c_str());
    while (tamsel::SharedLoad(dit[kIndexes - 1].RegMask) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::thread([dsd] {
        static ShortChangedData buf[kIndexes + 2];
        int n;
        while ((n = WaitForChanges(dsd, nullptr, buf, kIndexes + 2)) >= 0)
            if (n >= 2 && n <= kIndexes + 2) client_seen.store(buf[n - 2].value);
    }).detach();

    printf("value relay: terminal send -> value table shows the block's last value\n");
    printf("%8s %8s %7s %10s %10s %10s\n", "records", "blocks/s", "blocks", "p50 us", "p99 us",
           "max us");
    double sequence = 0;
    for (int records : {1, 419, 1200}) {
        for (int rate : {10, 100}) {
            const int blocks = rate == 10 ? 60 : 300;
            const Result r = RunRate(term, dit, records, rate, blocks, sequence);
            printf("%8d %8d %3d/%-3d %10.1f %10.1f %10.1f\n", records, rate, r.seen, r.sent, r.p50,
                   r.p99, r.max);
        }
    }
    for (int records : {1, 1200})
        printf("ceiling, blocks of %4d: %.0f records/s\n", records,
               Ceiling(term, dit, records, sequence));
    return 0;
}
