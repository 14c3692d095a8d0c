// Socket table, select over the table and the framing calls, on loopback.
#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Tamsel.h"

namespace orven::testing {

using namespace tamsel;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// Loopback addresses of this test file: 127.0.0.2 to 127.0.0.19, 127.0.1.20.
constexpr const char* kAddrTable = "127.0.0.2";
constexpr const char* kAddrSelect = "127.0.0.3";
constexpr const char* kAddrGetS = "127.0.0.4";
constexpr const char* kAddrPut = "127.0.0.5";
constexpr const char* kAddrNB = "127.0.0.6";
constexpr const char* kAddrClosed = "127.0.0.7";
constexpr const char* kAddrWait = "127.0.0.8";
constexpr const char* kAddrUdp = "127.0.0.9";
constexpr const char* kAddrServer = "127.0.0.10";
constexpr const char* kAddrLimits = "127.0.1.20";

// Counts this process's open descriptors, or gives -1 when the listing cannot be opened. The tests
// compare two counts, before and after, so descriptors that the test runner holds do not matter.
int OpenSystemDescriptors() {
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    if (!d) return -1;
    while (const dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++n;
    closedir(d);
    return n - 1;  // the directory's own descriptor
}

long long MsSince(Clock::time_point t0) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t0).count();
}

// The table belongs to the whole process, so each test sets it up anew and drops it afterwards.
// Tests that expect exact numbers rely on this: the first socket of a test gets slot 3.
class SocketTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Keeps level-dependent traces out of the standard output that several tests capture and
        // compare.
        DEBUG = 0;
        ASSERT_EQ(SocketsInit(), 0);
    }
    void TearDown() override { SocketsFinalize(); }

    // A connected pair of table descriptors through a listener on addr; the
    // listener is closed again.
    void Pair(const char* addr, int* client, int* server) {
        int port = 0;
        // The system completes a connection from the listener's backlog before anyone accepts it,
        // so a single thread can connect first and accept afterwards.
        const int ls = OpenServerConnection(1, &port);
        // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes
        // on with its next line.
        ASSERT_GE(ls, 3);
        *client = OpenClientConnection(addr, port);
        ASSERT_GE(*client, 3);
        *server = socket_accept(ls, nullptr, nullptr);
        ASSERT_GE(*server, 3);
        ASSERT_LE(*server, 31);
        // Frees the listener's slot again. On a fresh table the listener has 3, the client 4 and
        // the server 5, so the next socket a test opens gets 3.
        socket_close(ls);
    }
};

// ---------------------------------------------------------------------------
// Table

TEST_F(SocketTest, LowestFreeSlotIsHandedOutAgain) {
    EXPECT_EQ(socket_socket(AF_INET, SOCK_STREAM, 0), 3);
    EXPECT_EQ(socket_socket(AF_INET, SOCK_STREAM, 0), 4);
    EXPECT_EQ(socket_socket(AF_INET, SOCK_DGRAM, 0), 5);
    // Closed in the order 4, 3 but handed out as 3, 4: the lowest free number counts, not the one
    // freed last. With 3 to 5 in use again, the next is 6.
    EXPECT_EQ(socket_close(4), 0);
    EXPECT_EQ(socket_close(3), 0);
    EXPECT_EQ(socket_socket(AF_INET, SOCK_STREAM, 0), 3);
    EXPECT_EQ(socket_socket(AF_INET, SOCK_STREAM, 0), 4);
    EXPECT_EQ(socket_socket(AF_INET, SOCK_STREAM, 0), 6);
}

TEST_F(SocketTest, DescriptorsOutOfRangeOrFreeNeverReachTheSystem) {
    const int stdin_flags = fcntl(0, F_GETFD);
    // Both sides of the valid range 3 to 31, including the numbers of the standard streams, which
    // the table must not pass on.
    for (int bad : {-1, 0, 1, 2, 32, 1000}) {
        EXPECT_EQ(socket_close(bad), -1) << bad;
        EXPECT_EQ(socket_send(bad, "x", 1, 0), -1) << bad;
        EXPECT_EQ(socket_listen(bad, 1), -1) << bad;
    }
    // A free slot in range: refused, and no system descriptor (0 included) is
    // touched.
    char c;
    EXPECT_EQ(socket_close(7), -1);
    EXPECT_EQ(socket_recvf(7, &c, 1, 0), -1);
    EXPECT_EQ(errno, EBADF);
    // Unchanged flags show that descriptor 0 is still open after all the refused calls.
    EXPECT_EQ(fcntl(0, F_GETFD), stdin_flags);
}

TEST_F(SocketTest, DescriptorsAreCloseOnExec) {
    int client, server;
    Pair(kAddrTable, &client, &server);
    int port = 0;
    // The third socket: two come from the pair, whose listener is already closed, and this
    // datagram socket makes the 3 expected at the end.
    const int udp = OpenServerConnection(2, &port);
    ASSERT_GE(udp, 3);
    // The table's system descriptors are the only open sockets above 2 here.
    DIR* d = opendir("/proc/self/fd");
    ASSERT_NE(d, nullptr);
    int sockets = 0;
    while (const dirent* e = readdir(d)) {
        // The entries "." and ".." turn into 0 here and are skipped together with the standard
        // streams.
        const int fd = atoi(e->d_name);
        // readlink adds no terminator, so the buffer starts zeroed and its last byte is held back
        // from the call.
        char link[256] = {0};
        const std::string path = std::string("/proc/self/fd/") + e->d_name;
        if (fd <= 2 || readlink(path.c_str(), link, sizeof link - 1) <= 0) continue;
        if (std::strncmp(link, "socket:", 7) != 0) continue;
        ++sockets;
        EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC) << fd;
    }
    closedir(d);
    EXPECT_EQ(sockets, 3);
}

TEST_F(SocketTest, FullTableRefusesWithoutLeakingASystemDescriptor) {
    const int before = OpenSystemDescriptors();
    int port = 0;
    const int ls = OpenServerConnection(1, &port);
    ASSERT_EQ(ls, 3);
    std::vector<int> held;
    // Fills the rest of the table: 28 sockets in slots 4 to 31, which with the listener in 3 makes
    // the 29 extra system descriptors expected below.
    for (int n = 4; n <= 31; ++n) {
        const int sd = socket_socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_EQ(sd, n);
        held.push_back(sd);
    }
    EXPECT_EQ(OpenSystemDescriptors(), before + 29);

    EXPECT_EQ(socket_socket(AF_INET, SOCK_STREAM, 0), -1);
    EXPECT_EQ(OpenSystemDescriptors(), before + 29);

    // A connection that arrives while the table is full is accepted and closed:
    // the result names no descriptor, and the peer sees the end of the stream.
    const int peer = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, kAddrTable, &addr.sin_addr);
    ASSERT_EQ(::connect(peer, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const int r = socket_accept(ls, nullptr, nullptr);
    // A number beyond the table's last slot, so a caller that used it as a descriptor would be
    // refused.
    EXPECT_GT(r, 31);
    EXPECT_EQ(OpenSystemDescriptors(), before + 30);  // only the raw peer
    // Limits the recv below to 2 s, so a connection left open cannot hang the test.
    timeval tv{2, 0};
    setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    char c;
    EXPECT_LE(::recv(peer, &c, 1, 0), 0);
    ::close(peer);

    // Freeing one slot makes room again.
    socket_close(17);
    // Slot 17 is the only free one, so the number is certain even though the table was full a
    // moment ago.
    EXPECT_EQ(socket_socket(AF_INET, SOCK_STREAM, 0), 17);
}

// ---------------------------------------------------------------------------
// Select

TEST_F(SocketTest, SelectRewritesMasksToTheReadyDescriptors) {
    int port = 0;
    const int ls = OpenServerConnection(1, &port);  // 3: no pending connection
    ASSERT_EQ(ls, 3);
    const int client = OpenClientConnection(kAddrSelect, port);  // 4
    const int server = socket_accept(ls, nullptr, nullptr);  // 5
    ASSERT_EQ(client, 4);
    ASSERT_EQ(server, 5);
    ASSERT_EQ(SockPut(client, "hello", 5), 5);

    // Bit n of a mask stands for table descriptor n, not for a system descriptor. The listener has
    // nobody waiting and the server has 5 bytes, so only 1 << 5 = 0x20 stays set.
    uint32_t rmask = (1u << 3) | (1u << 5);
    timeval tv{2, 0};
    EXPECT_EQ(socket_select(6, &rmask, nullptr, nullptr, &tv), 1);
    EXPECT_EQ(rmask, 0x20u);

    // Bits 0-2 are ignored and come back clear; a socket ready for reading and
    // for writing counts twice, as select counts it.
    rmask = 0x7u | (1u << 5);
    uint32_t wmask = 0x7u | (1u << 5);
    uint32_t emask = 1u << 5;
    // The bytes of "hello" are still unread, so the server is ready for reading and, with room to
    // send, for writing: 1 + 1 = 2. Nothing exceptional is pending, so emask comes back empty.
    EXPECT_EQ(socket_select(6, &rmask, &wmask, &emask, &tv), 2);
    EXPECT_EQ(rmask, 0x20u);
    EXPECT_EQ(wmask, 0x20u);
    EXPECT_EQ(emask, 0u);
}

TEST_F(SocketTest, SelectTimeOutLeavesMasksAndTheCallersTime) {
    int client, server;
    Pair(kAddrSelect, &client, &server);
    // Includes bits 0 and 1 on purpose: after a time-out even these come back as given, while a
    // call that finds something ready clears them.
    uint32_t rmask = (1u << client) | (1u << server) | 0x3u;
    const uint32_t given = rmask;
    // Constant, because the call must not count the time down in the caller's structure as Linux's
    // select does.
    const timeval tv{0, 200000};
    const auto t0 = Clock::now();
    EXPECT_EQ(socket_select(32, &rmask, nullptr, nullptr, &tv), 0);
    // The 10 ms below the requested 200 leave room for timer and rounding differences.
    EXPECT_GE(MsSince(t0), 190);
    EXPECT_EQ(rmask, given);
    EXPECT_EQ(tv.tv_sec, 0);
    EXPECT_EQ(tv.tv_usec, 200000);
}

TEST_F(SocketTest, MaskConvertersFollowTheTable) {
    int client, server;
    Pair(kAddrSelect, &client, &server);
    fd_set set;
    fd_copy(&set, (1u << client) | 0x7u);
    // Starts with all bits set, so the way back has to clear what is not in the set. Bits 0 to 2
    // of the first mask are lost on the way, and the server's bit was never in it.
    uint32_t back = 0xffffffffu;
    fd_rev_copy(&set, &back);
    EXPECT_EQ(back, 1u << client);
}

// Slot 9 is free in a fresh table. The zero time makes the call return at once if it is not fatal,
// so the death test would fail rather than hang.
void SelectOnSlot9() {
    uint32_t rmask = 1u << 9;
    const timeval tv{0, 0};
    socket_select(10, &rmask, nullptr, nullptr, &tv);
}

TEST_F(SocketTest, SelectOnAFreeSlotIsFatal) {
    // This style starts the test program anew for the child instead of going on from a fork, so
    // threads of the parent cannot disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(SelectOnSlot9(), "Assertion failed");
}

// ---------------------------------------------------------------------------
// String framing

struct GetSCase {
    const char* name;
    std::string input;
    bool close_after;  // the peer closes after the input
    // The size passed to SockGetS, which has to cover the terminator: at most count - 1 characters
    // are stored.
    int count;
    // The length of text plus 1 for the terminator, so an empty line gives 1. It is -1 when the
    // stream closes early or the abort byte arrives.
    int rc;
    std::string text;
    // Then: a second SockGetS (count 64) gives this, or "" for no second call.
    int rc2;
    std::string text2;
};

class SockGetSTable : public ::testing::TestWithParam<GetSCase> {
  protected:
    void SetUp() override {
        DEBUG = 0;
        SocketsInit();
    }
    void TearDown() override { SocketsFinalize(); }
};

TEST_P(SockGetSTable, EndsCutsAndAborts) {
    const GetSCase& c = GetParam();
    int port = 0;
    const int ls = OpenServerConnection(1, &port);
    ASSERT_GE(ls, 3);
    const int client = OpenClientConnection(kAddrGetS, port);
    const int server = socket_accept(ls, nullptr, nullptr);
    ASSERT_GE(server, 3);
    // ClosedBeforeAnyByte sends nothing at all; its reader sees only the end of the stream.
    if (!c.input.empty()) {
        ASSERT_EQ(SockPut(client, c.input.data(), static_cast<int>(c.input.size())),
                  static_cast<int>(c.input.size()));
    }
    // Closing before the read is fine for the test: bytes already sent are still delivered, and
    // the end of the stream comes after them.
    if (c.close_after) socket_close(client);

    // Eight bytes more than SockGetS is told about, filled with a mark, so that a write past count
    // shows up below.
    std::vector<char> buf(static_cast<size_t>(c.count) + 8, '#');
    EXPECT_EQ(SockGetS(server, buf.data(), c.count), c.rc);
    // Reads up to the first zero byte, so the text must be terminated even when the call returned
    // -1.
    EXPECT_EQ(std::string(buf.data()), c.text);
    for (size_t i = static_cast<size_t>(c.count); i < buf.size(); ++i)
        ASSERT_EQ(buf[i], '#') << "written past count at " << i;
    if (c.rc2 != 0) {
        char next[64] = {0};
        // Shows where the first call stopped in the stream: after an overlong line that must be
        // past its newline, not just past the part that fitted.
        EXPECT_EQ(SockGetS(server, next, sizeof next), c.rc2);
        EXPECT_EQ(std::string(next), c.text2);
    }
}

// The length is given because the data holds zero bytes, at the first of which a plain string
// literal would be cut.
const std::string kRecord("\x01\x02\x03\x04\x00\x00\x00\x00\x0a\x0d\x06\x00\xff\xfe\x41\x42", 16);

// With count 4, "ABCDEFG" is stored as "ABC" and the rest of the line is dropped, so the next call
// gives "XY". A carriage return is removed when it is the last character stored, even if the line
// was longer: "ABC\rD" with count 5 keeps "ABC\r" and returns "ABC" with 4. After the abort byte
// the rest stays readable. The abort case's literal is split because C and D would otherwise count
// as hex digits of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, SockGetSTable,
    ::testing::Values(
        GetSCase{"CrLf", "OK\r\n", false, 64, 3, "OK", 0, ""},
        GetSCase{"LoneNewline", "\n", false, 64, 1, "", 0, ""},
        GetSCase{"ZeroByteEnds", std::string("abc\0def\n", 8), false, 64, 4, "abc", 4, "def"},
        GetSCase{"LoneCrLf", "\r\n", false, 64, 1, "", 0, ""},
        GetSCase{"CrInsideKept", "a\rb\n", false, 64, 4, "a\rb", 0, ""},
        GetSCase{"OverlongConsumedToTheEnd", "ABCDEFG\nXY\n", false, 4, 4, "ABC", 3, "XY"},
        GetSCase{"ExactFit", "ABC\n", false, 4, 4, "ABC", 0, ""},
        GetSCase{"OneOver", "ABCD\nZ\n", false, 4, 4, "ABC", 2, "Z"},
        GetSCase{"OverlongEndingInCr", "ABC\rD\n", false, 5, 4, "ABC", 0, ""},
        GetSCase{"CrAtTheCut", "AB\r\n", false, 4, 3, "AB", 0, ""},
        GetSCase{"CountOne", "XYZ\nQ\n", false, 1, 1, "", 2, "Q"},
        GetSCase{"ClosedBeforeAnyByte", "", true, 16, -1, "", 0, ""},
        GetSCase{"ClosedMidString", "AB", true, 16, -1, "AB", 0, ""},
        GetSCase{"AbortByte",
                 "AB\x06"
                 "CD\n",
                 false, 16, -1, "AB", 3, "CD"}),
    [](const ::testing::TestParamInfo<GetSCase>& i) { return std::string(i.param.name); });

TEST_F(SocketTest, RecordAfterALineArrivesIntact) {
    int client, server;
    Pair(kAddrGetS, &client, &server);
    std::string msg = "C\n" + kRecord;
    // 2 bytes of line and 16 of record go out in one send, so both wait in the stream together
    // when the reader starts.
    ASSERT_EQ(SockPut(client, msg.data(), static_cast<int>(msg.size())), 18);
    char line[16];
    // Must take the two bytes of the line and nothing beyond them; a reader that fetched ahead
    // would rob the SockGet below of part of the record.
    EXPECT_EQ(SockGetS(server, line, sizeof line), 2);
    EXPECT_STREQ(line, "C");
    char rec[16];
    EXPECT_EQ(SockGet(server, rec, 16), 16);
    EXPECT_EQ(std::string(rec, 16), kRecord);
}

TEST_F(SocketTest, PutSSendsTheZeroByte) {
    int client, server;
    Pair(kAddrPut, &client, &server);
    // An empty string still sends its zero byte, so the other side can tell it from no message.
    // "GetModelTable" has 13 letters and sends 14 bytes, 15 in all.
    EXPECT_EQ(SockPutS(client, ""), 1);
    EXPECT_EQ(SockPutS(client, "GetModelTable"), 14);
    char buf[15];
    EXPECT_EQ(SockGet(server, buf, 15), 15);
    EXPECT_EQ(std::string(buf, 15), std::string("\0GetModelTable\0", 15));
}

TEST_F(SocketTest, GetReturnsZeroWhenThePeerClosesMidBlock) {
    int client, server;
    Pair(kAddrPut, &client, &server);
    ASSERT_EQ(SockPut(client, "abcd", 4), 4);
    socket_close(client);
    char buf[8] = {0};
    // A block cut short gives 0, not the 4 bytes that came, so callers cannot learn from the
    // result how much was stored.
    EXPECT_EQ(SockGet(server, buf, 8), 0);
    EXPECT_EQ(std::string(buf, 4), "abcd");  // what arrived stays
}

// Reads bounded as a whole give up on a peer that trickles; reads bounded by
// their idle time take it whole, and give up only on a silence. Each case
// on a pair of its own, all at once: a peer sends 15 bytes (a string and its
// zero byte) one every 100 ms, or stops for 1.6 s after the third.
TEST_F(SocketTest, BoundedReadsWholeOrByTheirIdleTime) {
    // 14 letters and the literal's own terminator, which is the byte that ends the string reads.
    const std::string text("abcdefghijklmn", 15);
    struct Case {
        const char* what;
        bool pause;
        std::function<int(int sd, char* buf)> read;
        int result;
    };
    // Lies between the two speeds: the 15th byte leaves after about 14 * 100 = 1400 ms, too late
    // for a limit on the whole read, while gaps of 100 ms stay within an idle limit. The 1600 ms
    // pause exceeds that one too.
    constexpr int kLimitMs = 800;
    const Case cases[] = {
        {"SockGetWithin", false, [](int sd, char* b) { return SockGetWithin(sd, b, 15, kLimitMs); },
         -2},
        {"SockGetSWithin", false,
         [](int sd, char* b) { return SockGetSWithin(sd, b, 16, kLimitMs); }, -2},
        {"SockGetIdle", false, [](int sd, char* b) { return SockGetIdle(sd, b, 15, kLimitMs); },
         15},
        {"SockGetSIdle", false, [](int sd, char* b) { return SockGetSIdle(sd, b, 16, kLimitMs); },
         15},
        {"SockGetIdle, silent", true,
         [](int sd, char* b) { return SockGetIdle(sd, b, 15, kLimitMs); }, -2},
        {"SockGetSIdle, silent", true,
         [](int sd, char* b) { return SockGetSIdle(sd, b, 16, kLimitMs); }, -2},
    };
    constexpr int n = sizeof cases / sizeof cases[0];
    int client[n], server[n];
    for (int i = 0; i < n; ++i) Pair(kAddrWait, &client[i], &server[i]);
    int result[n];
    char buf[n][16] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < n; ++i) {
        // The index is copied because the loop changes it while the thread runs. The arrays are
        // shared by reference, each reader writing only its own element, and outlive the threads
        // through the joins below.
        threads.emplace_back([&, i] {
            for (std::size_t k = 0; k < text.size(); ++k) {
                if (SockPut(client[i], &text[k], 1) != 1) return;
                // k == 2 is the third byte, so a silent peer has sent "abc" before it pauses.
                std::this_thread::sleep_for(cases[i].pause && k == 2 ? 1600ms : 100ms);
            }
        });
        threads.emplace_back([&, i] { result[i] = cases[i].read(server[i], buf[i]); });
    }
    // The sockets are closed only after this, so a sender whose reader has already given up can
    // still finish.
    for (auto& t : threads) t.join();
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(result[i], cases[i].result) << cases[i].what;
        if (result[i] > 0) { EXPECT_EQ(std::string(buf[i], 15), text) << cases[i].what; }
        socket_close(client[i]);
        socket_close(server[i]);
    }
}

// A bounded read from a peer that sends nothing times out, and never before
// its time: also with less than a millisecond left when the wait is worked
// out, and however the poll's own time-out falls.
TEST_F(SocketTest, BoundedReadsNeverEndBeforeTheirTime) {
    int client, server;
    Pair(kAddrLimits, &client, &server);
    const struct {
        const char* what;
        std::function<int(int sd, char* buf, int ms)> read;
    } cases[] = {
        {"SockGetWithin", [](int sd, char* b, int ms) { return SockGetWithin(sd, b, 4, ms); }},
        {"SockGetSWithin", [](int sd, char* b, int ms) { return SockGetSWithin(sd, b, 4, ms); }},
        {"SockGetIdle", [](int sd, char* b, int ms) { return SockGetIdle(sd, b, 4, ms); }},
        {"SockGetSIdle", [](int sd, char* b, int ms) { return SockGetSIdle(sd, b, 4, ms); }},
    };
    // One connection serves all the calls, since a read that times out on a silent peer leaves
    // nothing behind. The 20 rounds per time give the start of the wait different places within a
    // millisecond.
    for (const auto& c : cases)
        for (int ms : {1, 2, 5, 20})
            for (int i = 0; i < 20; ++i) {
                char buf[4];
                // Taken before the call, so the measured time can only be longer than the wait
                // itself and a failure is a real early end.
                const auto t0 = Clock::now();
                ASSERT_EQ(c.read(server, buf, ms), -2) << c.what << " " << ms;
                ASSERT_GE(Clock::now() - t0, std::chrono::milliseconds(ms)) << c.what << " " << ms;
            }
    socket_close(client);
    socket_close(server);
}

// ---------------------------------------------------------------------------
// Bounded-wait sends and a lost peer

TEST_F(SocketTest, NonBlockingSendToAPeerThatDoesNotRead) {
    int client, server;
    Pair(kAddrNB, &client, &server);
    const int small = 4096;
    // Small buffers on both sides fill after few blocks. The system adjusts the requested sizes,
    // so the test does not count on a certain number of blocks.
    socket_setsockopt(client, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    socket_setsockopt(server, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // Should a send block after all, it ends in 3 s instead of hanging.
    const timeval limit{3, 0};
    socket_setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::vector<char> block(256, 'q');
    int rc = 0, sent = 0;
    const auto t0 = Clock::now();
    while (sent < 100000 && MsSince(t0) < 20000) {
        rc = SockPutNB(client, block.data(), static_cast<int>(block.size()), 50);
        // Anything but a whole block ends the loop; the check below then tells a time-out, -2,
        // from an error.
        if (rc != static_cast<int>(block.size())) break;
        ++sent;
    }
    EXPECT_EQ(rc, -2) << "after " << sent << " blocks";
    EXPECT_GT(sent, 0);
    // With the string form too, and without a wait.
    EXPECT_EQ(SockPutSNB(client, "more", 0), -2);
}

TEST_F(SocketTest, NonBlockingSendChecksItsArguments) {
    int client, server;
    Pair(kAddrNB, &client, &server);
    ::testing::internal::CaptureStdout();
    // The accepted times run from -1 to 999: 1000 and -2 fall just outside and are refused, while
    // the calls below with -1 and 999 go through.
    EXPECT_EQ(SockPutNB(client, "abc", 3, 1000), -1);
    EXPECT_EQ(SockPutNB(client, "abc", 3, -2), -1);
    EXPECT_EQ(SockPutNB(40, "abc", 3, 10), -1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("SockPutNB: Illegal value for ms_timeout: 1000\n"), std::string::npos);
    EXPECT_EQ(SockPutNB(client, "abc", 3, -1), 3);
    EXPECT_EQ(SockPutSNB(client, "de", 999), 3);
    char buf[6];
    // 3 bytes of "abc" and 3 of "de" with its zero byte. A refused call that had sent something
    // would push its bytes in here.
    EXPECT_EQ(SockGet(server, buf, 6), 6);  // nothing from the refused calls
    EXPECT_EQ(std::string(buf, 6), std::string("abcde\0", 6));
}

TEST_F(SocketTest, WriteToAClosedPeerFailsAndTheProcessLives) {
    // Even with the default action of SIGPIPE, a send to a closed peer must
    // return -1 rather than end the process.
    std::signal(SIGPIPE, SIG_DFL);
    int client, server;
    Pair(kAddrClosed, &client, &server);
    socket_close(server);
    ::testing::internal::CaptureStdout();
    int rc = 0;
    const auto t0 = Clock::now();
    // The first sends may still succeed, because the system learns that the peer is gone only from
    // the answer to them. So the test sends until one fails, for at most 5 s.
    while (MsSince(t0) < 5000) {
        rc = SockPut(client, "data", 4);
        if (rc != 4) break;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(SockPutS(client, "again"), -1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The message carries the table's descriptor, the number the caller knows, not the system's.
    EXPECT_NE(out.find("SockPut: write: Failed fd " + std::to_string(client)), std::string::npos);
    EXPECT_NE(out.find("SockPutS: SockPut: Failed fd " + std::to_string(client) + ": \"again\""),
              std::string::npos);
    // From here on the process ignores SIGPIPE, so the default action set above does not reach the
    // tests that follow.
    signal(SIGPIPE, SIG_IGN);
}

// ---------------------------------------------------------------------------
// Waiting, opening, datagrams

TEST_F(SocketTest, WaitOnSocketTimesOutOrSeesData) {
    int client, server;
    Pair(kAddrWait, &client, &server);
    auto t0 = Clock::now();
    EXPECT_EQ(WaitOnSocket(server, 300), 0);
    EXPECT_GE(MsSince(t0), 290);
    std::thread later([&] {
        std::this_thread::sleep_for(100ms);
        SockPutS(client, "x");
    });
    // The clock starts again here, so the 300 ms of the first wait do not count against the
    // second.
    t0 = Clock::now();
    EXPECT_EQ(WaitOnSocket(server, 2500), 1);
    // Returning before the limit shows that the data ended the wait, not the time.
    EXPECT_LT(MsSince(t0), 2500);
    later.join();
    char c[2];
    // "x" and its zero byte.
    EXPECT_EQ(SockGet(server, c, 2), 2);  // the wait consumed nothing
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(WaitOnSocket(server, -1), -1);
    // The descriptor is checked like the time: -1, 32 and 2 lie outside the table's range of 3 to
    // 31.
    EXPECT_EQ(WaitOnSocket(-1, 10), -1);
    EXPECT_EQ(WaitOnSocket(32, 10), -1);
    EXPECT_EQ(WaitOnSocket(2, 10), -1);
    EXPECT_NE(
        ::testing::internal::GetCapturedStdout().find("WaitOnSocket: Invalid parameter: -1 10\n"),
        std::string::npos);
}

TEST_F(SocketTest, ServerConnectionChoosesAPort) {
    int port = 0;
    const int ls = OpenServerConnection(1, &port);
    EXPECT_GE(ls, 3);
    EXPECT_GT(port, 0);
    ::testing::internal::CaptureStdout();
    int other = 0;
    // 1 asks for a stream listener and 2 for a datagram socket; other types are refused before a
    // socket is made.
    EXPECT_EQ(OpenServerConnection(3, &other), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "OpenServerConnection: Invalid socket_type\n");
    // The port is taken by our listener: bind fails and the descriptor is
    // given back.
    int same = port;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(OpenServerConnection(1, &same), -1);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("OpenServerConnection: bind: "),
              std::string::npos);
    // The failed call had used the slot after the listener's; getting that number now shows it was
    // freed.
    EXPECT_EQ(socket_socket(AF_INET, SOCK_STREAM, 0), ls + 1);
}

TEST_F(SocketTest, LocalServerListensOnLoopbackOnly) {
    int port = 0;
    const int ls = OpenLocalServerConnection(1, &port);
    ASSERT_GE(ls, 3);
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ASSERT_EQ(socket_getsockname(ls, reinterpret_cast<sockaddr*>(&addr), &len), 0);
    // The address arrives in network byte order and INADDR_LOOPBACK is in host order, hence the
    // conversion.
    EXPECT_EQ(ntohl(addr.sin_addr.s_addr), INADDR_LOOPBACK);
    EXPECT_EQ(ntohs(addr.sin_port), port);
    const int c = OpenClientConnection("127.0.0.1", port);
    EXPECT_GE(c, 3);
    EXPECT_GE(socket_accept(ls, nullptr, nullptr), 3);
}

TEST_F(SocketTest, ClientConnectionFailures) {
    ::testing::internal::CaptureStdout();
    // The ending .invalid is reserved and never resolves, so the name fails on each machine.
    EXPECT_EQ(OpenClientConnection("no-such-host.invalid", 2525), -1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(
        out.find("OpenClientConnection: gethostbyname: Can't resolve name: no-such-host.invalid"),
        std::string::npos);
    // No socket was made for it.
    EXPECT_EQ(socket_socket(AF_INET, SOCK_STREAM, 0), 3);

    // Nobody listens on this port: refused, and the descriptor is given back.
    int port = 0;
    // A datagram socket takes no connections, so a stream connection to its port number is
    // refused. It has slot 4, as the socket opened just above holds 3, which is why the message
    // below names socket 5.
    const int probe = OpenServerConnection(2, &port);  // reserves a port number
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(OpenClientConnection(kAddrServer, port), -1);
    const std::string line = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(
        line.find("\nSockTools: socket_connect returned   -1  for listening socket 5, errno = " +
                  std::to_string(ECONNREFUSED) + "\n"),
        std::string::npos)
        << line;
    EXPECT_NE(err.find("OpenClientConnection: connect: "), std::string::npos);
    // Slot 5 again, the one the refused connection had used.
    EXPECT_EQ(socket_socket(AF_INET, SOCK_STREAM, 0), 5);
    socket_close(probe);
}

TEST_F(SocketTest, DatagramBlockArrives) {
    int port = 0;
    const int us = OpenServerConnection(2, &port);
    ASSERT_GE(us, 3);
    // The length 5 includes the terminator, so the received bytes can be compared as a string.
    EXPECT_EQ(UDPWriteBlock(kAddrUdp, port, "ping", 5), 5);
    // Waiting first keeps the recvfrom below from blocking for good if the datagram is lost.
    EXPECT_EQ(WaitOnSocket(us, 2000), 1);
    char buf[16];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    EXPECT_EQ(socket_recvfrom(us, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len), 5);
    EXPECT_STREQ(buf, "ping");
    EXPECT_EQ(UDPWriteBlock("not-dotted", port, "x", 1), -1);
    // The sender's socket was closed again.
    EXPECT_EQ(socket_socket(AF_INET, SOCK_DGRAM, 0), us + 1);
}

TEST_F(SocketTest, AddressByName) {
    // Room for the longest dotted address, 15 characters, and its terminator.
    char ip[16];
    EXPECT_STREQ(GetAddressByName(kAddrServer, ip), kAddrServer);
    EXPECT_STREQ(GetAddressByName("localhost", ip), "127.0.0.1");
    ::testing::internal::CaptureStdout();
    // Puts old text in the buffer, so the check for "" shows that a failed look-up clears it.
    std::strcpy(ip, "old");
    EXPECT_EQ(GetAddressByName("no-such-host.invalid", ip), nullptr);
    EXPECT_STREQ(ip, "");
    EXPECT_EQ(GetAddressByName(nullptr, ip), nullptr);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(
        out.find("GetAddressByName: gethostbyname: Can't resolve name: no-such-host.invalid\n"),
        std::string::npos);
    EXPECT_NE(out.find("GetAddressByName: Null parameter detected\n"), std::string::npos);
}

TEST_F(SocketTest, TracesFollowTheDebugLevel) {
    ::testing::internal::CaptureStdout();
    // Set after SetUp, which put it at 0; the string calls trace at this level even with the
    // master flag off.
    DEBUG = 5;
    masterdebugflag = 0;
    socket_close(2);  // table traces need the master flag too
    int client, server;
    Pair(kAddrPut, &client, &server);
    SockPutS(client, "hi");
    masterdebugflag = 1;
    // Slot 2 cannot be closed, but the attempt is traced before or despite the refusal. The same
    // call above, with the flag off, must have printed nothing.
    socket_close(2);
    masterdebugflag = 0;
    DEBUG = 0;
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("socket: PutS on " + std::to_string(client) + ":: hi\n"), std::string::npos);
    // The first and the last place are the same when the line occurs once, but also when it is
    // missing, so the next check rules that out.
    EXPECT_EQ(out.find("socket: close 2\n"), out.rfind("socket: close 2\n"));
    EXPECT_NE(out.find("socket: close 2\n"), std::string::npos);
}

}  // namespace

}  // namespace orven::testing
