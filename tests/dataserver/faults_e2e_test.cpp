// The local data server under faults, against the emulated model host:
// clients that stop reading, send half or over-long lines, speak on their
// data channel or belong to another user, and a model link that breaks off,
// sends garbage or stops reading. No peer freezes or ends the others, and
// an end of the server is seen by every client.
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "ChildProcess.h"
#include "E2eFixture.h"
#include "TestSocket.h"

namespace orven::testing::dataserver {

namespace {

using Clock = std::chrono::steady_clock;

int Ms(Clock::duration d) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// A raw socket to the data server (outside the library's table, so a test
// can hold many), handshake sent; -1 when no connection came about.
int Dial(int port, const std::string& handshake) {
    const int fd = ConnectTo("127.0.0.1", port);
    if (fd < 0) return -1;
    if (!SendAll(fd, handshake.c_str(), handshake.size() + 1)) {
        close(fd);
        return -1;
    }
    return fd;
}

// The handshake's two answers (channel count, revision); false when they
// did not come.
bool ReadAnswers(int fd) {
    std::string count, revision;
    return RecvString(fd, count) && RecvString(fd, revision);
}

// One channel of a client process, answers read.
int Channel(int port, unsigned pid) {
    const int fd = Dial(port, std::to_string(pid) + " 0");
    if (fd >= 0 && !ReadAnswers(fd)) {
        close(fd);
        return -1;
    }
    return fd;
}

// A client process of raw sockets: its data channel, then its command
// channel, registering `indexes` (the last with a flush).
struct RawClient {
    int data = -1;
    int cmd = -1;
    ~RawClient() {
        if (data >= 0) close(data);
        if (cmd >= 0) close(cmd);
    }
};
bool Open(RawClient& c, int port, unsigned pid, const std::vector<int>& indexes) {
    c.data = Channel(port, pid);
    c.cmd = Channel(port, pid);
    if (c.data < 0 || c.cmd < 0) return false;
    std::string lines;
    for (size_t i = 0; i < indexes.size(); ++i) {
        lines += (i + 1 == indexes.size() ? "3 " : "1 ") + std::to_string(indexes[i]);
        lines += '\0';
    }
    return SendAll(c.cmd, lines.data(), lines.size());
}

std::vector<int> Noise(int count) {
    std::vector<int> v(count);
    for (int i = 0; i < count; ++i) v[i] = kFirstNoise + i;
    return v;
}

// For each of fds, when (ms after start) the server closed it, or -1 when
// it did not within ms.
std::vector<int> CloseTimes(const std::vector<int>& fds, Clock::time_point start, int ms) {
    std::vector<int> when(fds.size(), -1);
    std::vector<bool> open(fds.size(), true);
    static char sink[65536];
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until && std::count(open.begin(), open.end(), true) > 0) {
        std::vector<pollfd> w;
        for (size_t i = 0; i < fds.size(); ++i)
            if (open[i]) w.push_back({fds[i], POLLIN, 0});
        if (poll(w.data(), w.size(), 50) <= 0) continue;
        for (const pollfd& p : w) {
            if (!p.revents) continue;
            const ssize_t r = recv(p.fd, sink, sizeof sink, MSG_DONTWAIT);
            if (r > 0 || (r < 0 && errno != ECONNRESET)) continue;
            const size_t i = std::find(fds.begin(), fds.end(), p.fd) - fds.begin();
            open[i] = false;
            when[i] = Ms(Clock::now() - start);
        }
    }
    return when;
}

// Reads the blocks of a data channel on a thread of its own, noting each
// block's clock and arrival, until the channel ends or the watcher goes.
// pause_ms after each block makes it a slow reader.
class Watcher {
  public:
    struct Seen {
        double clock;
        Clock::time_point at;
    };
    explicit Watcher(int fd, int pause_ms = 0)
        : thread_([this, fd, pause_ms] {
              while (!stop_) {
                  const int r = ReadOne(fd);
                  if (r == 0) {
                      ended_ = true;
                      return;
                  }
                  if (r > 0 && pause_ms)
                      std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
              }
          }) {}
    ~Watcher() {
        stop_ = true;
        thread_.join();
    }
    std::vector<Seen> seen() const {
        std::lock_guard<std::mutex> g(m_);
        return seen_;
    }
    // Blocks seen from `from` on.
    std::vector<Seen> since(Clock::time_point from) const {
        std::vector<Seen> out;
        for (const Seen& s : seen())
            if (s.at >= from) out.push_back(s);
        return out;
    }
    bool ended() const { return ended_; }

  private:
    // 1 a block, -1 nothing yet, 0 the channel ended or broke.
    int ReadOne(int fd) {
        pollfd w{fd, POLLIN, 0};
        if (poll(&w, 1, 100) != 1) return -1;
        char pre[2];
        if (!RecvExact(fd, pre, 2, 3000) || pre[0] != 'C' || pre[1] != '\0') return 0;
        double clock = 0;
        for (;;) {
            ShortChangedData rec;
            if (!RecvExact(fd, &rec, sizeof rec, 3000)) return 0;
            if (rec.index == kIndexCount) clock = rec.value;
            if (rec.index == -1) break;
        }
        std::lock_guard<std::mutex> g(m_);
        seen_.push_back({clock, Clock::now()});
        return 1;
    }

    mutable std::mutex m_;
    std::vector<Seen> seen_;
    std::atomic<bool> stop_{false}, ended_{false};
    std::thread thread_;
};

// The longest time between two blocks, and between `from` and the first.
int LongestGapMs(const std::vector<Watcher::Seen>& seen, Clock::time_point from) {
    int gap = 0;
    Clock::time_point last = from;
    for (const auto& s : seen) {
        gap = std::max(gap, Ms(s.at - last));
        last = s.at;
    }
    return gap;
}

// Clocks never go back (a registration can bring a block of the same clock).
bool InOrder(const std::vector<Watcher::Seen>& seen) {
    for (size_t i = 1; i < seen.size(); ++i)
        if (seen[i].clock < seen[i - 1].clock) return false;
    return true;
}

int32_t Users() { return tamsel::SharedLoad(trk->InUse); }

class FaultTest : public ModelHostCase {
  protected:
    // The host at `address`, the server started by this process's data
    // channel, and a client of another process id that streams `noise`
    // values and is watched.
    void ServeWithLiveClient(const char* address, int period_ms, int noise,
                             const std::vector<std::string>& more_args = {}) {
        ASSERT_TRUE(StartHost(address, period_ms, more_args));
        dsd_ = Connect(&info_);
        ASSERT_GE(dsd_, 3);
        ASSERT_TRUE(Open(live_, info_.ServerPort, 700000, Noise(noise)));
        watcher_ = std::make_unique<Watcher>(live_.data);
        ASSERT_TRUE(WaitFor([&] { return watcher_->seen().size() >= 3; }, 5000));
    }

    RawClient live_;
    std::unique_ptr<Watcher> watcher_;
};

// While one client's queue fills, another is served at the model's rate;
// the stalled one is closed after 2 s of not reading and its registrations
// are withdrawn.
TEST_F(FaultTest, StalledReaderIsClosedWhileAnotherKeepsTheModelRate) {
    ASSERT_NO_FATAL_FAILURE(ServeWithLiveClient("127.0.0.210", 20, 50));
    const Watcher& w = *watcher_;
    RawClient stalled;

    ::testing::internal::CaptureStdout();
    const auto start = Clock::now();
    ASSERT_TRUE(Open(stalled, info_.ServerPort, 700002, Noise(kNoiseCount)));
    EXPECT_TRUE(WaitFor([&] { return Users() == 3; }, 20000));
    const int closed_ms = Ms(Clock::now() - start);
    // Its indexes that nobody else holds are withdrawn from the model; the
    // withdrawal may wait in the link's queue behind what is on its way.
    const bool withdrawn = WaitFor(
        [&] {
            for (const std::string& line : LogLines("IMAGUI"))
                if (line.find(" 0 80 ") != std::string::npos) return true;
            return false;
        },
        500);
    // The closing line came before the count dropped.
    const std::string out = ::testing::internal::GetCapturedStdout();

    // Its socket buffers fill first (some 4 MB at about 1 MB/s), then its
    // queue waits 2 s.
    EXPECT_GE(closed_ms, 2000);
    EXPECT_LT(closed_ms, 15000);
    EXPECT_NE(out.find("Not reading for 2 s"), std::string::npos) << out;
    EXPECT_TRUE(PeerClosed(stalled.cmd, 1000));
    EXPECT_TRUE(PeerClosed(stalled.data, 5000));
    EXPECT_TRUE(withdrawn);

    // The other client never waited: a block every period or so, in order.
    const auto seen = w.since(start);
    const int span_ms = Ms(Clock::now() - start);
    EXPECT_GE(int(seen.size()), span_ms / 20 / 3) << span_ms;
    EXPECT_LT(LongestGapMs(seen, start), 500);
    EXPECT_TRUE(InOrder(seen));
    EXPECT_FALSE(w.ended());
}

// A half line held for 2 s, a line longer than the buffer and a line on a
// data channel each close their own channel and nothing else.
TEST_F(FaultTest, BadLinesCloseOnlyTheirOwnChannel) {
    ASSERT_NO_FATAL_FAILURE(ServeWithLiveClient("127.0.0.211", 20, 10));
    const Watcher& w = *watcher_;
    const int port = info_.ServerPort;

    struct Case {
        const char* what;
        bool on_data;  // sent on the data channel, else on the command channel
        std::string bytes;
        int min_ms, max_ms;  // when the channel closes
    };
    const std::vector<Case> cases = {
        {"half line", false, "1 5", 1500, 4000},
        {"over-long line", false, std::string(12001, '7'), 0, 1000},
        {"line on a data channel", true, std::string("1 5\0", 4), 0, 1000},
        {"byte on a data channel", true, "x", 0, 1000},
    };
    std::vector<std::unique_ptr<RawClient>> clients;
    for (size_t i = 0; i < cases.size(); ++i) {
        clients.push_back(std::make_unique<RawClient>());
        ASSERT_TRUE(Open(*clients.back(), port, 700020 + unsigned(i), {kConstIndex}))
            << cases[i].what;
    }
    ASSERT_TRUE(WaitFor([&] { return Users() == 3 + 2 * int(cases.size()); }, 3000));

    ::testing::internal::CaptureStdout();
    const auto start = Clock::now();
    for (size_t i = 0; i < cases.size(); ++i) {
        const RawClient& c = *clients[i];
        const std::string& b = cases[i].bytes;
        ASSERT_TRUE(SendAll(cases[i].on_data ? c.data : c.cmd, b.data(), b.size()))
            << cases[i].what;
    }
    std::vector<int> fds;
    for (size_t i = 0; i < cases.size(); ++i)
        fds.push_back(cases[i].on_data ? clients[i]->data : clients[i]->cmd);
    const std::vector<int> closed_ms = CloseTimes(fds, start, 5000);
    const std::string out = ::testing::internal::GetCapturedStdout();
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_GE(closed_ms[i], cases[i].min_ms) << cases[i].what;
        EXPECT_LE(closed_ms[i], cases[i].max_ms) << cases[i].what;
    }
    for (const char* line :
         {"Line incomplete for 2 s", "Line too long", "Tried to command on a data socket"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(out.find("Data Server shutting down"), std::string::npos) << out;

    // Only the four channels went: the other channel of each client stays.
    // The server gives up a slot just after closing its socket, so the count
    // can lag the close by a moment.
    const int users = 3 + int(cases.size());
    EXPECT_TRUE(WaitFor([&] { return Users() == users; }, 2000)) << Users();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(Users(), users);
    for (size_t i = 0; i < cases.size(); ++i) {
        const RawClient& c = *clients[i];
        EXPECT_FALSE(PeerClosed(cases[i].on_data ? c.cmd : c.data, 100)) << cases[i].what;
    }
    const auto seen = w.since(start);
    EXPECT_LT(LongestGapMs(seen, start), 500);
    EXPECT_TRUE(InOrder(seen));
    EXPECT_FALSE(w.ended());
    RawChannel later = OpenRawChannel(port, 700099);
    EXPECT_EQ(later.revision, "21.0");
}

// A slow client that still keeps up (it rests 15 ms after each block of a
// 20 ms cadence) gets every block, in order, and is never closed.
TEST_F(FaultTest, SlowReaderThatKeepsUpLosesNothing) {
    ASSERT_NO_FATAL_FAILURE(ServeWithLiveClient("127.0.0.216", 20, 400));
    const Watcher& f = *watcher_;
    RawClient slow;
    ASSERT_TRUE(Open(slow, info_.ServerPort, 700031, Noise(400)));
    Watcher s(slow.data, 15);
    EXPECT_TRUE(WaitFor([&] { return s.seen().size() >= 100; }, 30000));
    const auto ss = s.seen();
    const auto fs = f.seen();
    ASSERT_GE(ss.size(), 20u);
    EXPECT_FALSE(s.ended());
    EXPECT_EQ(Users(), 5);
    // Once both have registered (the registrations bring blocks of their
    // own), the slow reader has every block the fast one had, in order.
    ASSERT_FALSE(fs.empty());
    const double from = std::max(fs.front().clock, ss.front().clock) + 0.2;
    const double to = std::min(fs.back().clock, ss.back().clock);
    auto clocks = [&](const std::vector<Watcher::Seen>& seen) {
        std::vector<double> c;
        for (const auto& b : seen)
            if (b.clock > from && b.clock <= to) c.push_back(b.clock);
        return c;
    };
    const std::vector<double> fc = clocks(fs), sc = clocks(ss);
    EXPECT_GE(fc.size(), 20u);
    EXPECT_EQ(sc, fc);
    EXPECT_TRUE(InOrder(ss));
}

// The model link breaks off in a block, or sends a text line that looks
// like a block's start: the link is closed and every client sees the end at
// once, and the tracker no longer shows the server.
struct LinkFault {
    const char* address;
    const char* control;
    const char* line;  // the server's line naming the fault
};
void PrintTo(const LinkFault& f, std::ostream* os) { *os << f.control; }
class LinkFaultTest : public ModelHostCase, public ::testing::WithParamInterface<LinkFault> {};

TEST_P(LinkFaultTest, EveryClientSeesTheEndWithinASecond) {
    const LinkFault& f = GetParam();
    ASSERT_TRUE(StartHost(f.address, 50));
    ConnectBoth();
    ASSERT_FALSE(Stream("CONST_A", kConstIndex).empty());
    RawClient other;
    ASSERT_TRUE(Open(other, info_.ServerPort, 700040, {kFirstNoise}));
    ASSERT_TRUE(WaitFor([&] { return Users() == 4; }, 3000));
    RawClient idle;  // has registered nothing
    idle.data = Channel(info_.ServerPort, 700041);
    ASSERT_GE(idle.data, 0);

    ::testing::internal::CaptureStdout();
    ASSERT_EQ(host_->control(f.control).rfind("OK", 0), 0u);
    const auto start = Clock::now();
    ShortChangedData buf[8];
    timeval wait{1, 0};
    int n;
    while ((n = WaitForChanges(dsd_, &wait, buf, 8)) > 0) {}
    const int library_ms = Ms(Clock::now() - start);
    EXPECT_EQ(n, -1);
    EXPECT_TRUE(PeerClosed(other.data, 1000));
    EXPECT_TRUE(PeerClosed(other.cmd, 1000));
    EXPECT_TRUE(PeerClosed(idle.data, 1000));
    const int all_ms = Ms(Clock::now() - start);
    EXPECT_LT(library_ms, 1000);
    EXPECT_LT(all_ms, 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(f.line), std::string::npos) << out;
    EXPECT_NE(out.find("Data Server shutting down"), std::string::npos) << out;
    EXPECT_EQ(out.find("Bad index"), std::string::npos) << out;

    EXPECT_LT(tamsel::SharedLoad(trk->ServerPort), 0);
    EXPECT_LT(tamsel::SharedLoad(trk->ServerPID), 0);
    EXPECT_EQ(tamsel::SharedLoad(trk->ServerReady), 0u);
    // A new client is told at once that there is no server.
    const auto again = Clock::now();
    ShmTrackerEntry info{};
    EXPECT_LT(Connect(&info), 0);
    EXPECT_LT(Ms(Clock::now() - again), 2000);
}

INSTANTIATE_TEST_SUITE_P(
    ModelLink, LinkFaultTest,
    ::testing::Values(LinkFault{"127.0.0.212", "next-block truncate", "Vantor: Error reading data"},
                      LinkFault{"127.0.0.213", "text GUIDATA", "Vantor: Bad change count"}),
    [](const auto& info) { return info.index == 0 ? "TruncatedBlock" : "TextLookingLikeABlock"; });

// A model host that stops reading while commands flow: the loop goes on
// serving clients, and after 5 s the link counts as lost.
TEST_F(FaultTest, HostThatStopsReadingIsLostAfterFiveSeconds) {
    ASSERT_NO_FATAL_FAILURE(
        ServeWithLiveClient("127.0.0.215", 20, 5, {"--terminal-rcvbuf", "4096"}));
    const Watcher& w = *watcher_;

    ASSERT_EQ(host_->control("stop-reading on"), "OK");
    ::testing::internal::CaptureStdout();
    // More than the link's socket holds, so the rest waits in the server.
    std::string commands;
    const std::string command = "PCMD " + std::string(249, 'z') + ";";
    for (int i = 0; i < 24000; ++i) commands.append(command.c_str(), command.size() + 1);
    const auto start = Clock::now();
    const bool sent = SendAll(live_.cmd, commands.data(), commands.size());
    const int sending_ms = Ms(Clock::now() - start);
    EXPECT_TRUE(WaitFor([&] { return w.ended(); }, 10000));
    const int end_ms = Ms(Clock::now() - start);
    const std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_TRUE(sent);
    EXPECT_LT(sending_ms, 3000);
    EXPECT_GE(end_ms, 4500);
    EXPECT_LT(end_ms, 8000);
    EXPECT_NE(out.find("Vantor not reading for 5 s"), std::string::npos) << out;
    // Until then blocks kept coming.
    const auto seen = w.since(start);
    EXPECT_GE(int(seen.size()), 4000 / 20 / 3);
    EXPECT_LT(LongestGapMs(seen, start), 500);
    ASSERT_EQ(host_->control("stop-reading off"), "OK");
}

// Only processes of the server's own user are served.
TEST_F(FaultTest, OtherUsersAreRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) GTEST_SKIP() << "no user nobody";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    ASSERT_TRUE(StartHost("127.0.0.217", 50));
    ConnectBoth();
    const int port = info_.ServerPort;
    ::testing::internal::CaptureStdout();

    // The child connects as nobody and tries a command channel of this
    // process: 0 when no answer came.
    const std::string handshake = std::to_string(getpid()) + " 0";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Plain system calls only: other threads may hold locks at the fork.
        if (setgid(gid) != 0 || setuid(uid) != 0) _exit(3);
        const int fd = Dial(port, handshake);
        if (fd < 0) _exit(2);
        static const char kSet[] = "PCMD SET SWITCH_B ON;";
        SendAll(fd, kSet, sizeof kSet);
        pollfd w{fd, POLLIN, 0};
        char c;
        _exit(poll(&w, 1, 3000) == 1 && recv(fd, &c, 1, 0) > 0 ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(out.find("Refused: user " + std::to_string(uid)), std::string::npos) << out;
    EXPECT_EQ(Users(), 2);
    EXPECT_TRUE(LogLines("COMMAND").empty());
    EXPECT_EQ(host_->control("get SWITCH_B"), "OK 0 0");
    // Its own user's processes are served as before.
    RawChannel mine = OpenRawChannel(port, 700060);
    EXPECT_EQ(mine.revision, "21.0");
}

// A client may raise the library's debug level, never past its top level.
TEST_F(FaultTest, ClientDebugLevelIsCappedAtTheTopLevel) {
    ASSERT_TRUE(StartHost("127.0.0.218", 50));
    ConnectBoth();
    ::testing::internal::CaptureStdout();
    const int fd = Dial(info_.ServerPort, "4040 99");
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(ReadAnswers(fd));
    const int level = tamsel::DEBUG.load();
    tamsel::DEBUG.store(0);
    ::testing::internal::GetCapturedStdout();
    close(fd);
    EXPECT_EQ(level, 6);
}

}  // namespace

}  // namespace orven::testing::dataserver
