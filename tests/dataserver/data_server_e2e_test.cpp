// The local data server between the emulated model host and its clients:
// registration blocks, change blocks, initial values, commands, the end of
// the last channel and of the model link.
#include <algorithm>
#include <set>
#include <sstream>

#include "E2eFixture.h"

namespace orven::testing::dataserver {

namespace {

using DataServerTest = ModelHostCase;

// The value indexes of one "IMAGUI <link> <kind> <count> <indexes...>" log line.
struct Block {
    int kind = -1;
    std::vector<int> indexes;
};
Block ParseBlock(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    int link = 0, count = 0;
    Block b;
    in >> word >> link >> b.kind >> count;
    for (int i; in >> i;) b.indexes.push_back(i);
    return b;
}

std::vector<int> Range(int first, int count) {
    std::vector<int> v(count);
    for (int i = 0; i < count; ++i) v[i] = first + i;
    return v;
}

TEST_F(DataServerTest, RegistrationsGoOutInBlocksOfEighty) {
    ASSERT_TRUE(StartHost("127.0.0.46"));
    ConnectBoth();
    // 81 new indexes without a flush: the first 80 leave when the 81st comes.
    for (int i = 0; i < 81; ++i)
        ASSERT_EQ(RegisterName(QuietName(i).c_str(), kRegister, &info_, csd_), kFirstQuiet + i);
    auto blocks = WaitLogLines("IMAGUI", 1);
    ASSERT_EQ(blocks.size(), 1u);
    Block first = ParseBlock(blocks[0]);
    EXPECT_EQ(first.kind, 1);
    EXPECT_EQ(first.indexes, Range(kFirstQuiet, 80));

    // A flush sends the rest at once.
    ASSERT_EQ(RegisterName(QuietName(81).c_str(), kRegister | kFlush, &info_, csd_),
              kFirstQuiet + 81);
    blocks = WaitLogLines("IMAGUI", 2);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(ParseBlock(blocks[1]).indexes, Range(kFirstQuiet + 80, 2));

    // Another client registering an index that is streamed already sends nothing.
    RawChannel other = OpenRawChannel(info_.ServerPort, 31337);
    RawChannel other_cmd = OpenRawChannel(info_.ServerPort, 31337);
    ASSERT_TRUE(SendLine(other_cmd.fd, "3 " + std::to_string(kFirstQuiet)));
    // And a second command channel of this process neither.
    ShmTrackerEntry again{};
    const int csd2 = Connect(&again);
    ASSERT_GE(csd2, 3);
    ASSERT_EQ(RegisterName(QuietName(0).c_str(), kRegister | kFlush, &info_, csd2), kFirstQuiet);
    // A registration after a pending one of another kind flushes it first.
    ASSERT_EQ(RegisterName(QuietName(90).c_str(), kRegister, &info_, csd_), kFirstQuiet + 90);
    ASSERT_EQ(RegisterName(QuietName(81).c_str(), 0, &info_, csd_), kFirstQuiet + 81);
    ASSERT_EQ(RegisterName(QuietName(80).c_str(), kFlush, &info_, csd_), kFirstQuiet + 80);
    blocks = WaitLogLines("IMAGUI", 4);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(ParseBlock(blocks[2]).kind, 1);
    EXPECT_EQ(ParseBlock(blocks[2]).indexes, std::vector<int>{kFirstQuiet + 90});
    EXPECT_EQ(ParseBlock(blocks[3]).kind, 0);
    EXPECT_EQ(ParseBlock(blocks[3]).indexes,
              (std::vector<int>{kFirstQuiet + 81, kFirstQuiet + 80}));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(LogLines("IMAGUI").size(), 4u);
}

TEST_F(DataServerTest, BlocksOfNoneAndMinusOneRecords) {
    ASSERT_TRUE(StartHost("127.0.0.47"));
    ConnectBoth();
    auto b = Stream("CONST_A", kConstIndex);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_DOUBLE_EQ(b[0].value, 42.5);
    const DVSIndexTableEntry* dit = ValueTable();
    ASSERT_NE(dit, nullptr);
    EXPECT_DOUBLE_EQ(dit[kConstIndex].Value, 42.5);
    EXPECT_TRUE(dit[kConstIndex].State & kDvsInitialized);
    EXPECT_NE(dit[kConstIndex].RegMask, 0u);

    // Nothing changes: a block of no records is the clock and the terminator.
    b = ReadBlock(dsd_, 2000);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[0].index, kIndexCount);
    EXPECT_EQ(b[1].index, -1);
    EXPECT_DOUBLE_EQ(b[1].value, 0.0);

    // Each block overwrites the clock entry, and the next may have come by
    // the time the test looks: the entry is judged only while its clock is
    // still that of the failed block (its state read first), else another
    // failed block is asked for.
    bool judged = false;
    uint32_t state = 0;
    for (int i = 0; i < 20 && !judged;) {
        ASSERT_EQ(host_->control("next-block count-1"), "OK");
        for (bool failed = false; i < 20 && !failed; ++i) {
            b = ReadBlock(dsd_, 2000);
            ASSERT_EQ(b.size(), 2u);
            failed = b[1].value == 1.0;
        }
        state = tamsel::SharedLoad(dit[kIndexCount].State);
        judged = b[1].value == 1.0 && tamsel::SharedLoad(dit[kIndexCount].Value) == b[0].value;
    }
    ASSERT_TRUE(judged);
    EXPECT_TRUE(state & kDvsFailed);
    b = ReadBlock(dsd_, 2000);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_DOUBLE_EQ(b[1].value, 0.0);
    EXPECT_FALSE(dit[kIndexCount].State & kDvsFailed);
}

// Registers the first n noise variables, the last one with a flush.
void RegisterNoise(const ShmTrackerEntry& info, int csd, int n) {
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(RegisterName(NoiseName(i).c_str(), i == n - 1 ? kRegister | kFlush : kRegister,
                               &info, csd),
                  kFirstNoise + i);
}

TEST_F(DataServerTest, BlockOf1200RecordsIsStoredAndDelivered) {
    ASSERT_TRUE(StartHost("127.0.0.48", 1000));
    ConnectBoth();
    RegisterNoise(info_, csd_, kNoiseCount);
    const DVSIndexTableEntry* dit = ValueTable();
    ASSERT_NE(dit, nullptr);
    // Each block overwrites the values: a block is compared with the table
    // only while the table's clock, read after the values, is still the
    // block's own; else the next block is read.
    std::vector<ShortChangedData> b;
    std::vector<double> stored(kNoiseCount);
    bool current = false;
    for (int i = 0; i < 40 && !current; ++i) {
        b = ReadBlock(dsd_, 3000);
        if (b.size() != kNoiseCount + 2) continue;
        for (int k = 0; k < kNoiseCount; ++k) stored[k] = tamsel::SharedLoad(dit[b[k].index].Value);
        current = tamsel::SharedLoad(dit[kIndexCount].Value) == b[kNoiseCount].value;
    }
    ASSERT_EQ(b.size(), kNoiseCount + 2u);
    ASSERT_TRUE(current);
    std::set<int> seen;
    for (int i = 0; i < kNoiseCount; ++i) {
        seen.insert(b[i].index);
        EXPECT_EQ(stored[i], b[i].value);
    }
    EXPECT_EQ(seen.size(), size_t(kNoiseCount));
    EXPECT_EQ(*seen.begin(), kFirstNoise);
    EXPECT_EQ(*seen.rbegin(), kFirstNoise + kNoiseCount - 1);
    EXPECT_EQ(b[kNoiseCount].index, kIndexCount);
    EXPECT_EQ(b[kNoiseCount + 1].index, -1);
    // Never registered: never stored.
    EXPECT_EQ(dit[kFirstQuiet + 5].Value, 0.0);
    EXPECT_FALSE(dit[kFirstQuiet + 5].State & kDvsInitialized);
}

TEST_F(DataServerTest, WaitForChangesSplitsABlockOf600) {
    ASSERT_TRUE(StartHost("127.0.0.49", 200));
    ConnectBoth();
    RegisterNoise(info_, csd_, 600);
    ShortChangedData buf[250];
    timeval wait{2, 0};
    std::vector<int> calls;  // results of the calls of one block
    bool found = false;
    for (int i = 0; i < 200 && !found; ++i) {
        const int n = WaitForChanges(dsd_, &wait, buf, 250);
        ASSERT_GT(n, 0);
        calls.push_back(n);
        if (n <= 250) {
            found = calls == std::vector<int>{251, 251, 102};
            if (found) {
                EXPECT_EQ(buf[100].index, kIndexCount);
                EXPECT_EQ(buf[101].index, -1);
            }
            calls.clear();
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(DataServerTest, LateRegistrantGetsTheCurrentValue) {
    ASSERT_TRUE(StartHost("127.0.0.50"));
    ConnectBoth();
    ASSERT_FALSE(Stream("CONST_A", kConstIndex).empty());

    RawChannel late = OpenRawChannel(info_.ServerPort, 900001);
    RawChannel late_cmd = OpenRawChannel(info_.ServerPort, 900001);
    ASSERT_TRUE(SendLine(late_cmd.fd, "1 " + std::to_string(kConstIndex)));
    // Before the next block's own delivery: "C", the value, clock, terminator.
    auto b = ReadBlock(late.fd, 3000);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].index, kConstIndex);
    EXPECT_DOUBLE_EQ(b[0].value, 42.5);
    EXPECT_EQ(b[1].index, kIndexCount);
    EXPECT_EQ(b[2].index, -1);
    // Then the block itself, where CONST_A did not change.
    b = ReadBlock(late.fd, 3000);
    EXPECT_EQ(b.size(), 2u);
    EXPECT_EQ(LogLines("IMAGUI").size(), 1u);
}

TEST_F(DataServerTest, ModelCommandsReachTheModel) {
    ASSERT_TRUE(StartHost("127.0.0.51"));
    ConnectBoth();
    ASSERT_EQ(SendCommand(kCmdRaw, "SET SWITCH_B ON;", 0.0, &info_, csd_), 0);
    ASSERT_EQ(SendCommand(kCmdSet, "CONST_A", 2.0, &info_, csd_), 0);
    ASSERT_EQ(SendCommand(kCmdStep, nullptr, 0.0, &info_, csd_), 0);
    ASSERT_TRUE(SendLine(csd_, "PCMD"));
    auto lines = WaitLogLines("COMMAND", 4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "COMMAND 1 SET SWITCH_B ON;");
    EXPECT_EQ(lines[1], "COMMAND 1 a 2.000000000000000u CONST_A;");
    EXPECT_EQ(lines[2], "COMMAND 1 ;");
    EXPECT_EQ(lines[3], "COMMAND 1 ");
    EXPECT_EQ(host_->control("get SWITCH_B"), "OK 1 0");
    // The model's answers on the link are text lines the server passes over.
    auto b = Stream("SWITCH_B", kSwitchIndex);
    ASSERT_FALSE(b.empty());
    EXPECT_DOUBLE_EQ(b[0].value, 1.0);
}

TEST_F(DataServerTest, ExitWhenTheLastChannelClosesThenRegisterAgain) {
    ASSERT_TRUE(StartHost("127.0.0.52"));
    ConnectBoth();
    ASSERT_EQ(RegisterName("CONST_A", kRegister | kFlush, &info_, csd_), kConstIndex);
    ASSERT_EQ(WaitLogLines("IMAGUI", 1).size(), 1u);
    tamsel::socket_close(csd_);
    auto dereg = WaitLogLines("IMAGUI", 2);
    ASSERT_EQ(dereg.size(), 2u);
    EXPECT_EQ(ParseBlock(dereg[1]).kind, 0);
    EXPECT_TRUE(WaitLogLines("EXIT", 1, 500).empty());  // the data channel is still open
    tamsel::socket_close(dsd_);
    ASSERT_EQ(WaitLogLines("EXIT", 1).size(), 1u);

    ConnectBoth();
    EXPECT_EQ(info_.InUse, 2);
    ASSERT_EQ(RegisterName("CONST_A", kRegister | kFlush, &info_, csd_), kConstIndex);
    auto blocks = WaitLogLines("IMAGUI", 3);
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(ParseBlock(blocks[2]).kind, 1);
    auto b = BlockWith(dsd_, kConstIndex);
    ASSERT_FALSE(b.empty());
    EXPECT_DOUBLE_EQ(b[0].value, 42.5);
}

TEST_F(DataServerTest, LostModelLinkEndsEveryChannelAndKeepsTheFiles) {
    ASSERT_TRUE(StartHost("127.0.0.53"));
    ConnectBoth();
    ASSERT_FALSE(Stream("CONST_A", kConstIndex).empty());
    ::testing::internal::CaptureStdout();
    ASSERT_EQ(host_->control("close-links").rfind("OK", 0), 0u);
    // Both channels are closed, so the client sees the end once it has read
    // what came before; the server's last line comes before the closing.
    ShortChangedData buf[8];
    const bool ended = WaitFor(
        [&] {
            timeval wait{0, 0};
            int n;
            while ((n = WaitForChanges(dsd_, &wait, buf, 8)) > 0) {}
            return n == -1;
        },
        1000);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ended);
    EXPECT_NE(out.find("Data Server shutting down"), std::string::npos) << out;
    // The segments stay, and the value table keeps the last values.
    for (const char* s : {"T", "RIT", "DIT"}) EXPECT_TRUE(FileExists(SegmentFile(s))) << s;
    char c;
    EXPECT_EQ(WaitOnSocket(csd_, 300), 1);
    EXPECT_EQ(tamsel::socket_recvf(csd_, &c, 1, 0), 0);
    EXPECT_DOUBLE_EQ(ValueTable()[kConstIndex].Value, 42.5);
}

TEST_F(DataServerTest, SilentClientStallsNoOne) {
    ASSERT_TRUE(StartHost("127.0.0.54"));
    ConnectBoth();
    ASSERT_FALSE(Stream(NoiseName(0).c_str(), kFirstNoise).empty());

    const int silent = OpenClientConnection("127.0.0.1", info_.ServerPort);
    ASSERT_GE(silent, 3);
    const int garbled = OpenClientConnection("127.0.0.1", info_.ServerPort);
    ASSERT_TRUE(SendLine(garbled, "hello there"));
    const auto start = std::chrono::steady_clock::now();
    int blocks = 0;
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(1500))
        if (!ReadBlock(dsd_, 500).empty()) ++blocks;
    EXPECT_GE(blocks, 5);

    // A handshake that does not parse is dropped at once, a missing one after 2 s.
    char c;
    EXPECT_EQ(WaitOnSocket(garbled, 100), 1);
    EXPECT_EQ(tamsel::socket_recvf(garbled, &c, 1, 0), 0);
    EXPECT_EQ(WaitOnSocket(silent, 3000), 1);
    EXPECT_EQ(tamsel::socket_recvf(silent, &c, 1, 0), 0);
    EXPECT_EQ(tamsel::SharedLoad(trk->InUse), 2);
    // Later clients are served as before.
    RawChannel later = OpenRawChannel(info_.ServerPort, 1111);
    EXPECT_EQ(later.count, "3");
}

TEST_F(DataServerTest, IndexesOutsideTheTableAreRefused) {
    ASSERT_TRUE(StartHost("127.0.0.55"));
    ConnectBoth();
    const std::string beyond = "1 " + std::to_string(kIndexCount + 1);
    for (const std::string& line :
         {beyond, std::string("3 -1"), std::string("1 99999999"), std::string("4 1"),
          std::string("1x"), std::string("hello"), std::string("1 ")})
        ASSERT_TRUE(SendLine(csd_, line)) << line;
    ASSERT_EQ(RegisterName("CONST_A", kRegister | kFlush, &info_, csd_), kConstIndex);
    auto blocks = WaitLogLines("IMAGUI", 1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(ParseBlock(blocks[0]).indexes, std::vector<int>{kConstIndex});
    ASSERT_FALSE(BlockWith(dsd_, kConstIndex).empty());

    // A record from the model for an index beyond the table is dropped.
    ASSERT_EQ(host_->control("next-block bad-index 5000000"), "OK");
    ASSERT_EQ(host_->control("set CONST_A 7.5"), "OK");
    // The model's own answer to the registration (42.5 again) can come
    // after the server's flush that the read above took.
    EXPECT_FALSE(BlockWith(dsd_, kConstIndex, 5000, 7.5).empty());
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(ReadBlock(dsd_, 2000).empty());
}

// A channel that registered the clock index withdraws it when it closes,
// as every other index: the model hears of it, and the entry keeps no bit
// that a later channel with the same descriptor number would inherit.
TEST_F(DataServerTest, ClosingWithdrawsTheClockIndexToo) {
    ASSERT_TRUE(StartHost("127.0.2.4"));
    ConnectBoth();
    RawChannel data = OpenRawChannel(info_.ServerPort, 4711);
    RawChannel cmd = OpenRawChannel(info_.ServerPort, 4711);
    ASSERT_TRUE(SendLine(cmd.fd, "3 " + std::to_string(kIndexCount)));
    auto blocks = WaitLogLines("IMAGUI", 1);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(ParseBlock(blocks[0]).kind, 1);
    EXPECT_EQ(ParseBlock(blocks[0]).indexes, std::vector<int>{kIndexCount});
    const DVSIndexTableEntry* dit = ValueTable();
    ASSERT_NE(dit, nullptr);
    EXPECT_NE(tamsel::SharedLoad(dit[kIndexCount].RegMask), 0u);

    tamsel::socket_close(cmd.fd);
    tamsel::socket_close(data.fd);
    blocks = WaitLogLines("IMAGUI", 2);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(ParseBlock(blocks[1]).kind, 0);
    EXPECT_EQ(ParseBlock(blocks[1]).indexes, std::vector<int>{kIndexCount});
    EXPECT_EQ(tamsel::SharedLoad(dit[kIndexCount].RegMask), 0u);
}

// "3 idx" on an index that already streams answers at once with its current
// value: here change blocks come once a minute, so only that answer can
// arrive within the wait.
TEST_F(DataServerTest, FlushedRegistrationOfAStreamingIndexAnswersAtOnce) {
    ASSERT_TRUE(StartHost("127.0.2.5", 60000));
    ConnectBoth();
    ASSERT_FALSE(Stream("CONST_A", kConstIndex).empty());

    RawChannel late = OpenRawChannel(info_.ServerPort, 900002);
    RawChannel late_cmd = OpenRawChannel(info_.ServerPort, 900002);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(SendLine(late_cmd.fd, "3 " + std::to_string(kConstIndex)));
    const auto b = ReadBlock(late.fd, 10000);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    RecordProperty("answer_ms", static_cast<int>(ms));
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].index, kConstIndex);
    EXPECT_DOUBLE_EQ(b[0].value, 42.5);
    EXPECT_EQ(b[1].index, kIndexCount);
    EXPECT_EQ(b[2].index, -1);
    // Nothing goes to the model for an index it already sends.
    EXPECT_EQ(LogLines("IMAGUI").size(), 1u);
}

}  // namespace

}  // namespace orven::testing::dataserver
