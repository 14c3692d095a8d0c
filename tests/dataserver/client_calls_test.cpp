// The client calls and the clock text, against a socket pair and a made-up
// name directory (no data server needed).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DataServerTestKit.h"

namespace orven::testing {

namespace {

using dataserver::SocketPair;

class ClientCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        work_ = dataserver::EnterTempWorkDir("dsclient");
        ASSERT_NE(work_, nullptr);
        // Sorted by byte with ':' read as '_'.
        ASSERT_TRUE(
            dataserver::MakeNameDirectory({{"ALPHA", 0, 1, 0},
                                           {"BETA_X", 42, 1, 0},
                                           {"SWITCH", 3, 0, 0},
                                           {std::string("T") + std::string(63, 'A'), 7, 1, 0},
                                           {"ZULU_OUT", 9, 1, 1}},
                                          &info_));
        pair_ = dataserver::MakeSocketPair();
        ASSERT_GE(pair_.a, 3);
        ASSERT_GE(pair_.b, 3);
        // This state outlives a test: left at 1 by a test that stopped inside a block, it would
        // make the next test's first WaitForChanges expect records instead of a block start.
        partial = 0;
    }

    // The one text that arrived on the far side, or "" when none did.
    std::string Received() {
        if (WaitOnSocket(pair_.b, 200) != 1) return "";
        char buf[600];
        // The longest text expected is "PCMD " plus 255 characters, so 600 bytes leave ample room.
        // A failed read gives "<broken>", which can't be mistaken for silence.
        return SockGetS(pair_.b, buf, sizeof buf) > 0 ? buf : "<broken>";
    }
    bool NothingArrived() { return WaitOnSocket(pair_.b, 0) == 0; }

    std::unique_ptr<ScratchDir> work_;
    ShmTrackerEntry info_{};
    SocketPair pair_;
};

TEST_F(ClientCalls, RegisterNameSendsFlagsAndIndex) {
    // Lower case and ':' find the upper-case entry with '_'.
    EXPECT_EQ(RegisterName("beta:x", 3, &info_, pair_.a), 42);
    EXPECT_EQ(Received(), "3 42");
    // Index 0 is a valid result, which is why refusals are told by -1 and not by zero.
    EXPECT_EQ(RegisterName("alpha", 0, &info_, pair_.a), 0);
    EXPECT_EQ(Received(), "0 0");
}

TEST_F(ClientCalls, RegisterNameRefusals) {
    const std::string name64 = std::string("T") + std::string(63, 'A');
    EXPECT_EQ(RegisterName(name64.c_str(), 1, &info_, pair_.a), 7);
    EXPECT_EQ(Received(), "1 7");
    // One character more than the longest name. Were it cut to 64 instead of refused, it would
    // match the entry with index 7.
    const std::string name65 = name64 + "A";
    EXPECT_EQ(RegisterName(name65.c_str(), 1, &info_, pair_.a), -1);
    EXPECT_EQ(RegisterName("NOT_THERE", 1, &info_, pair_.a), -1);
    EXPECT_EQ(RegisterName(nullptr, 1, &info_, pair_.a), -1);
    EXPECT_EQ(RegisterName("ALPHA", 1, nullptr, pair_.a), -1);
    // One look covers the four refusals above, since none of them may send even part of a line.
    EXPECT_TRUE(NothingArrived());
    // A channel closed on this side: the send fails.
    tamsel::socket_close(pair_.a);
    EXPECT_EQ(RegisterName("ALPHA", 1, &info_, pair_.a), -1);
}

TEST_F(ClientCalls, NameDirectoryIsMappedOncePerProcess) {
    const RealIndexTableEntry* first = NameDirectory(&info_);
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(RegisterName("ALPHA", 1, &info_, pair_.a), 0);
    EXPECT_EQ(NameDirectory(&info_), first);
    // The same segment named before its first use (leading '/') is the same view.
    ShmTrackerEntry fresh = info_;
    // Only the copy is changed, so info_ still names the segment as the earlier calls left it.
    fresh.RealIndexTable[0] = '/';
    EXPECT_EQ(NameDirectory(&fresh), first);
}

struct CommandCase {
    int code;
    // For kCmdRaw this is the whole command text, not a name to look up.
    const char* name;
    // A switch accepts exactly 0 or 1; for kCmdResume it is a time in seconds, so 1.5 becomes 1500
    // msec.
    double value;
    const char* text;  // what the server receives; null: refused
};

TEST_F(ClientCalls, SendCommandTexts) {
    // 254 characters and the closing ';' make 255, the longest raw command accepted; raw256 is one
    // over. Both strings must outlive the calls, which get pointers into them.
    const std::string raw255 = std::string(254, 'x') + ";";
    const std::string raw256 = std::string(255, 'x') + ";";
    // ZULU_OUT, the entry whose last field is 1, can't be set but can be failed. Resume takes 0 as
    // its own case (100 days) and otherwise up to 86400 seconds; negative values and NAN are
    // refused.
    const CommandCase cases[] = {
        {kCmdSet, "BETA_X", 2.0, "PCMD a 2.000000000000000u BETA_X;"},
        {kCmdSet, "SWITCH", 1.0, "PCMD s SWITCH on;"},
        {kCmdSet, "switch", 0.0, "PCMD s switch off;"},
        {kCmdSet, "SWITCH", 0.5, nullptr},
        {kCmdSet, "ZULU_OUT", 1.0, nullptr},
        {kCmdSet, "NOT_THERE", 1.0, nullptr},
        {kCmdSet, "BETA_X", 1e300, nullptr},  // too long to print: no command
        {kCmdFail, "BETA_X", 3.5, "PCMD f BETA_X 3.500000000000000u;"},
        {kCmdFail, "SWITCH", 1.0, "PCMD f SWITCH on;"},
        {kCmdFail, "SWITCH", 2.0, nullptr},
        {kCmdFail, "ZULU_OUT", 4.0, "PCMD f ZULU_OUT 4.000000000000000u;"},
        {kCmdResetFail, "BETA_X", 0.0, "PCMD r BETA_X;"},
        {kCmdResetAll, nullptr, 0.0, "PCMD r f c;"},
        {kCmdStop, nullptr, 0.0, "PCMD a 1 msec brktim;"},
        {kCmdStep, nullptr, 0.0, "PCMD ;"},
        {kCmdResume, nullptr, 1.5, "PCMD a 1500 msec brktim;"},
        {kCmdResume, nullptr, 0.0, "PCMD a 100 day brktim;"},
        {kCmdResume, nullptr, 86400.0, "PCMD a 86400000 msec brktim;"},
        {kCmdResume, nullptr, 86400.5, nullptr},
        {kCmdResume, nullptr, -1.0, nullptr},
        {kCmdResume, nullptr, NAN, nullptr},
        {kCmdRaw, "SET SWITCH ON;", 0.0, "PCMD SET SWITCH ON;"},
        {kCmdRaw, "SET SWITCH ON", 0.0, nullptr},
        {kCmdRaw, "", 0.0, nullptr},
        {kCmdRaw, nullptr, 0.0, nullptr},
        {kCmdRaw, raw256.c_str(), 0.0, nullptr},
        {99, "BETA_X", 0.0, nullptr},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + (c.name ? c.name : "(null)"));
        const int r = SendCommand(c.code, c.name, c.value, &info_, pair_.a);
        if (c.text) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(Received(), c.text);
        } else {
            EXPECT_EQ(r, -1);
            // Also keeps the cases apart: a text left unread here would be taken for the answer to
            // the next case.
            EXPECT_TRUE(NothingArrived());
        }
    }
    EXPECT_EQ(SendCommand(kCmdRaw, raw255.c_str(), 0.0, &info_, pair_.a), 0);
    EXPECT_EQ(Received(), "PCMD " + raw255);
}

// Writes one change block as the data server does.
void WriteBlock(int fd, int changes, int clock_index, double term_value) {
    // The count of 2 is the letter and its terminating zero.
    ASSERT_EQ(SockPutS(fd, "C"), 2);
    for (int i = 0; i < changes; ++i) {
        // The value follows from the index, so a reader can tell a misplaced record: index 599
        // must carry 299.5.
        ShortChangedData r{i, 0, i * 0.5};
        ASSERT_EQ(SockPut(fd, &r, sizeof r), 16);
    }
    ShortChangedData clock{clock_index, 0, 12.25};
    // Index -1 ends the block; the clock record always comes just before it.
    ShortChangedData term{-1, 0, term_value};
    ASSERT_EQ(SockPut(fd, &clock, sizeof clock), 16);
    ASSERT_EQ(SockPut(fd, &term, sizeof term), 16);
}

TEST_F(ClientCalls, WaitForChangesContinuesALongBlock) {
    // 600 changes, the clock and the terminator make 602 records, read below as 250 + 250 + 102.
    // All are written before the first read, so a zero time-out suffices.
    WriteBlock(pair_.b, 600, 1300, 0.0);
    ShortChangedData buf[250];
    timeval zero{0, 0};
    // A result one above the buffer size means the buffer is full and the block goes on; only 250
    // entries are filled.
    EXPECT_EQ(WaitForChanges(pair_.a, &zero, buf, 250), 251);
    EXPECT_EQ(buf[0].index, 0);
    EXPECT_EQ(buf[249].index, 249);
    // Tells the next call to go on with records instead of waiting for another "C".
    EXPECT_EQ(partial, 1);
    EXPECT_EQ(WaitForChanges(pair_.a, &zero, buf, 250), 251);
    EXPECT_EQ(buf[0].index, 250);
    EXPECT_EQ(WaitForChanges(pair_.a, &zero, buf, 250), 102);
    EXPECT_EQ(buf[99].index, 599);
    EXPECT_DOUBLE_EQ(buf[99].value, 299.5);
    EXPECT_EQ(buf[100].index, 1300);
    EXPECT_DOUBLE_EQ(buf[100].value, 12.25);
    EXPECT_EQ(buf[101].index, -1);
    EXPECT_EQ(partial, 0);
    // Idle: a zero time-out comes back at once.
    EXPECT_EQ(WaitForChanges(pair_.a, &zero, buf, 250), 0);
}

TEST_F(ClientCalls, WaitForChangesTerminatorValueAndFailures) {
    WriteBlock(pair_.b, 0, 5, 1.0);
    ShortChangedData buf[8];
    timeval wait{1, 0};
    // With no changes a block still holds two records, the clock and the terminator, whose value
    // reaches the caller unchanged.
    ASSERT_EQ(WaitForChanges(pair_.a, &wait, buf, 8), 2);
    EXPECT_EQ(buf[0].index, 5);
    EXPECT_DOUBLE_EQ(buf[1].value, 1.0);

    // Not one character: out of step.
    ASSERT_EQ(SockPutS(pair_.b, "CC"), 3);
    EXPECT_EQ(WaitForChanges(pair_.a, &wait, buf, 8), -1);

    // Arguments that cannot be a data channel or a buffer.
    EXPECT_EQ(WaitForChanges(-1, &wait, buf, 8), -1);
    EXPECT_EQ(WaitForChanges(64, &wait, buf, 8), -1);
    EXPECT_EQ(WaitForChanges(pair_.a, &wait, buf, 0), -1);
    EXPECT_EQ(WaitForChanges(pair_.a, &wait, nullptr, 8), -1);

    // The server goes away in the middle of a block.
    ASSERT_EQ(SockPutS(pair_.b, "C"), 2);
    ShortChangedData r{1, 0, 1.0};
    ASSERT_EQ(SockPut(pair_.b, &r, sizeof r), 16);
    tamsel::socket_close(pair_.b);
    EXPECT_EQ(WaitForChanges(pair_.a, &wait, buf, 8), -1);
    // A broken block must not leave the flag set, or a later channel would be read as if in the
    // middle of a block.
    EXPECT_EQ(partial, 0);
}

TEST(ClockText, Table) {
    // 59.9996 rounds to 60.000 and carries into the minutes. Hours may pass two digits, negative
    // values and NAN give zero, and huge values stop at 350000000000 seconds, which is 97222222
    // hours, 13 minutes and 20 seconds.
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {3725.5, "01:02:05.500"},      {59.9996, "00:01:00.000"}, {360000.25, "100:00:00.250"},
        {0.0, "00:00:00.000"},         {-5.0, "00:00:00.000"},    {NAN, "00:00:00.000"},
        {1e300, "97222222:13:20.000"},
    };
    for (const auto& c : cases) {
        char buf[kClockStrSize];
        EXPECT_STREQ(ReturnClockStr(c.seconds, buf), c.text) << c.seconds;
    }
}

}  // namespace

}  // namespace orven::testing
