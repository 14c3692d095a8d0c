// The emulated model terminal: registrations, change blocks at a cadence,
// commands that move values, replies, and the faults a test can inject.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "Peer.h"

namespace orven::testing {

using namespace std::string_literals;

namespace {

// Built-in model indexes used below.
constexpr int kClock = 0, kLoxLevel = 5, kVentHood = 8, kHoldFlag = 9, kWind = 10;

TEST(ModelHostTerminal, RegistrationsAndCadence) {
    ModelHostProcess host("127.0.0.23", {"--period", "100"}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    int fd = ConnectTo(host.address(), host.terminalPort());
    ASSERT_GE(fd, 0);

    // A registration gets the current values at once.
    ASSERT_TRUE(Register(fd, 1, {kClock, kVentHood, 11}));
    Block b;
    ASSERT_TRUE(RecvBlock(fd, b));
    EXPECT_EQ(b.text, "");
    ASSERT_EQ(b.head.count, 3);
    EXPECT_EQ(b.recs[0].index, kClock);
    EXPECT_EQ(b.recs[1].index, kVentHood);
    EXPECT_EQ(b.recs[2].index, 11);
    EXPECT_DOUBLE_EQ(b.recs[0].value, b.head.clock);  // the clock motion equals model time
    EXPECT_EQ(b.recs[1].value, 0.0);
    EXPECT_TRUE(host.waitForLog("IMAGUI 1 1 3 0 8 11", 2000));

    // Then a steady cadence: the clock moves on, the moving index comes
    // each time, the constant one not again.
    double last = b.head.clock;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(RecvBlock(fd, b));
        EXPECT_GT(b.head.clock, last);
        last = b.head.clock;
        ASSERT_NE(Find(b, kClock), nullptr);
        EXPECT_DOUBLE_EQ(Find(b, kClock)->value, b.head.clock);
        EXPECT_EQ(Find(b, kVentHood), nullptr);
    }

    // Deregistered and out-of-range indexes: blocks with nothing in them.
    ASSERT_TRUE(Register(fd, 0, {kClock}));
    ASSERT_TRUE(Register(fd, 1, {12, -1}));
    EXPECT_TRUE(BlockWhere(fd, b, [](const Block& x) { return x.head.count == 0; }));
    EXPECT_TRUE(host.waitForLog("BADINDEX 1 12", 2000));
    EXPECT_TRUE(host.waitForLog("BADINDEX 1 -1", 2000));
    EXPECT_TRUE(host.waitForLog("IMAGUI 1 0 1 0", 2000));

    // A link that never registers (a command link) gets replies only.
    int cmd = ConnectTo(host.address(), host.terminalPort());
    ASSERT_GE(cmd, 0);
    ASSERT_TRUE(SendCommand(cmd, "SET HOLD_FLAG ON;"));
    EXPECT_EQ(RecvAll(cmd, 500), "OK\n");

    // An unreadable registration line closes the link.
    ASSERT_TRUE(SendAll(cmd, "IMAGUI 1 x\n"s));
    EXPECT_TRUE(PeerClosed(cmd, 2000));
    EXPECT_TRUE(host.waitForLog("BADBLOCK 2 IMAGUI 1 x", 2000));
    CloseFd(cmd);
    CloseFd(fd);
    EXPECT_TRUE(host.waitForLog("LINK 1 CLOSED", 2000));
}

TEST(ModelHostTerminal, CommandsChangeValues) {
    ModelHostProcess host("127.0.0.24", {"--period", "100"}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    int fd = ConnectTo(host.address(), host.terminalPort());
    ASSERT_GE(fd, 0);
    struct {
        const char* cmd;
        const char* reply;
        const char* name;
        double value;
        int failed;
    } cases[] = {
        {"SET HOLD_FLAG ON;", "OK", "HOLD_FLAG", 1, 0},
        {"SET HOLD_FLAG OFF;", "OK", "HOLD_FLAG", 0, 0},
        {"set hold_flag on;", "OK", "HOLD_FLAG", 1, 0},
        {"APPLY 42.5 TO WX_WIND_SPEED;", "OK", "WX_WIND_SPEED", 42.5, 0},
        {"APPLY 5 TO ECLSS:CABIN_PRESS;", "OK", "ECLSS:CABIN_PRESS", 5, 0},
        {"APPLY 6 TO eclss_cabin_press;", "OK", "ECLSS:CABIN_PRESS", 6, 0},
        {"s GOX_VENT_HOOD on;", "OK", "GOX_VENT_HOOD", 1, 0},
        {"a 2.000000000000000u ET_LOX_LEVEL;", "OK", "ET_LOX_LEVEL", 2, 0},
        {"f ET_LH2_TEMP -400.000000000000000u;", "OK", "ET_LH2_TEMP", -400, 1},
        {"r ET_LH2_TEMP;", "OK", "ET_LH2_TEMP", -400, 0},
        {"f GOX_VENT_HOOD off;", "OK", "GOX_VENT_HOOD", 0, 1},
        {"r f c;", "OK", "GOX_VENT_HOOD", 0, 0},
        {"APPLY x TO WX_WIND_SPEED;", "BAD VALUE", "WX_WIND_SPEED", 42.5, 0},
        {"APPLY inf TO WX_WIND_SPEED;", "BAD VALUE", "WX_WIND_SPEED", 42.5, 0},
        {"SET HOLD_FLAG MAYBE;", "BAD VALUE", "HOLD_FLAG", 1, 0},
        {"SET NOPE ON;", "NO SUCH NAME", "HOLD_FLAG", 1, 0},
        {"SET HOLD_FLAG OFF", "BAD COMMAND", "HOLD_FLAG", 1, 0},
        {"APPLY 1 TO WX_WIND_SPEED; SET HOLD_FLAG OFF;", "BAD COMMAND", "HOLD_FLAG", 1, 0},
        {"HELLO;", "BAD COMMAND", "HOLD_FLAG", 1, 0},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(SendCommand(fd, c.cmd));
        std::string reply;
        ASSERT_TRUE(RecvString(fd, reply)) << c.cmd;
        EXPECT_EQ(reply, c.reply) << c.cmd;
        int failed = -1;
        EXPECT_EQ(Value(host, c.name, &failed), c.value) << c.cmd;
        EXPECT_EQ(failed, c.failed) << c.cmd;
    }
    EXPECT_TRUE(host.waitForLog("COMMAND 1 f GOX_VENT_HOOD off;", 2000));

    // A changed value reaches a data link without waiting for the cadence.
    int data = ConnectTo(host.address(), host.terminalPort());
    ASSERT_GE(data, 0);
    ASSERT_TRUE(Register(data, 1, {kWind, kLoxLevel}));
    Block b;
    ASSERT_TRUE(RecvBlock(data, b));
    ASSERT_NE(Find(b, kWind), nullptr);
    EXPECT_EQ(Find(b, kWind)->value, 42.5);
    ASSERT_TRUE(SendCommand(fd, "APPLY 7.25 TO WX_WIND_SPEED;"));
    EXPECT_TRUE(BlockWhere(data, b, [](const Block& x) {
        auto c = Find(x, kWind);
        return c && c->value == 7.25;
    }));
    ASSERT_TRUE(SendCommand(fd, "f ET_LOX_LEVEL on;"));
    EXPECT_TRUE(BlockWhere(data, b, [](const Block& x) {
        auto c = Find(x, kLoxLevel);
        return c && c->failed == 1;
    }));

    // Replies as a test chooses them; drain the two replies above first.
    std::string s;
    ASSERT_TRUE(RecvString(fd, s) && RecvString(fd, s));
    struct {
        const char* control;
        const char* cmd;
        std::string bytes;
    } replies[] = {
        {"replies crlf", "SET HOLD_FLAG ON;", "OK\r\n"},
        {"reply A first line of thirty chars\\nsecond line that is long too\\nshort\\n",
         "SET HOLD_FLAG ON;",
         "A first line of thirty chars\nsecond line that is long too\nshort\n"},
        {"replies default", "SET HOLD_FLAG ON;", "OK\n"},
        {"replies none", "SET HOLD_FLAG OFF;", ""},
        {"replies default", "EXIT;", ""},
    };
    for (auto& r : replies) {
        ASSERT_EQ(host.control(r.control), "OK") << r.control;
        ASSERT_TRUE(SendCommand(fd, r.cmd));
        EXPECT_EQ(RecvAll(fd, 400), r.bytes) << r.control;
    }
    EXPECT_EQ(Value(host, "HOLD_FLAG"), 0);  // the unanswered command still acted
    EXPECT_TRUE(host.waitForLog("EXIT 1", 2000));

    // Break times: the clock stands, then runs again. Every tick of the
    // cadence sends a block with the model clock: standing, two ticks in a
    // row carry the same clock, and so do the ticks after them.
    ASSERT_TRUE(SendCommand(fd, "a 1 msec brktim;") && RecvString(fd, s));
    double stood = -1;
    ASSERT_TRUE(BlockWhere(
        data, b,
        [&](const Block& x) {
            const bool same = x.text.empty() && x.head.clock == stood;
            stood = x.head.clock;
            return same;
        },
        450));
    for (int tick = 0; tick < 2; ++tick) {
        ASSERT_TRUE(RecvBlock(data, b, 300));
        EXPECT_EQ(b.head.clock, stood);
    }
    EXPECT_EQ(std::strtod(host.control("clock").c_str() + 3, nullptr), stood);
    ASSERT_TRUE(SendCommand(fd, "a 100 day brktim;") && RecvString(fd, s));
    EXPECT_TRUE(BlockWhere(
        data, b, [&](const Block& x) { return x.text.empty() && x.head.clock > stood; }, 300));
    CloseFd(data);
    CloseFd(fd);
}

TEST(ModelHostTerminal, BlockFaultsAndLinkFaults) {
    ModelHostProcess host("127.0.0.25", {"--period", "100"}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    int fd = ConnectTo(host.address(), host.terminalPort());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Register(fd, 1, {kClock}));
    Block b;
    ASSERT_TRUE(RecvBlock(fd, b));

    ASSERT_EQ(host.control("next-block count-1"), "OK");
    ASSERT_TRUE(BlockWhere(fd, b, [](const Block& x) { return x.head.count == -1; }));
    ASSERT_TRUE(RecvBlock(fd, b));  // nothing followed the -1 header
    EXPECT_EQ(b.text, "");
    EXPECT_GE(b.head.count, 1);

    ASSERT_EQ(host.control("next-block bad-index 9999"), "OK");
    EXPECT_TRUE(BlockWhere(fd, b, [](const Block& x) { return Find(x, 9999) != nullptr; }));

    ASSERT_EQ(host.control("text Hello there"), "OK 1");
    EXPECT_TRUE(BlockWhere(fd, b, [](const Block& x) { return x.text == "Hello there"; }));

    // A block that breaks off, then the link closes.
    ASSERT_EQ(host.control("next-block truncate"), "OK");
    std::string s;
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(RecvString(fd, s));
        ASSERT_EQ(s, "GUIDATA");
        WireBlockHeader h{};
        ASSERT_TRUE(RecvExact(fd, &h, sizeof h));
        std::string rest =
            RecvAll(fd, h.count > 1 ? 2000 : 300, static_cast<std::size_t>(h.count) * 24);
        if (rest.size() < static_cast<std::size_t>(h.count) * 24) {
            EXPECT_EQ(rest.size(), 24u);
            break;
        }
    }
    EXPECT_TRUE(PeerClosed(fd, 2000));
    CloseFd(fd);

    fd = ConnectTo(host.address(), host.terminalPort());
    ASSERT_TRUE(Register(fd, 1, {kClock}) && RecvBlock(fd, b));
    ASSERT_EQ(host.control("next-block truncate-header"), "OK");
    EXPECT_TRUE(host.waitForLog("truncated header", 3000));
    EXPECT_TRUE(PeerClosed(fd, 2000));
    CloseFd(fd);

    // A host that stops reading answers nothing until it reads again.
    fd = ConnectTo(host.address(), host.terminalPort());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(host.control("stop-reading on"), "OK");
    ASSERT_TRUE(SendCommand(fd, "SET HOLD_FLAG ON;"));
    EXPECT_EQ(RecvAll(fd, 400), "");
    ASSERT_EQ(host.control("stop-reading off"), "OK");
    EXPECT_EQ(RecvAll(fd, 400), "OK\n");

    // And one that closes every link.
    int other = ConnectTo(host.address(), host.terminalPort());
    ASSERT_GE(other, 0);
    ASSERT_TRUE(SendCommand(other, "SET HOLD_FLAG ON;") && RecvString(other, s));
    EXPECT_EQ(host.control("close-links"), "OK 2");
    EXPECT_TRUE(PeerClosed(fd, 2000));
    EXPECT_TRUE(PeerClosed(other, 2000));
    EXPECT_TRUE(host.waitForLog("LINK 3 CLOSED", 2000));
    EXPECT_TRUE(host.waitForLog("LINK 4 CLOSED", 2000));
    EXPECT_EQ(host.control("links"), "OK");
    CloseFd(fd);
    CloseFd(other);
}

// A link that registers after a tick kept its values and before that tick
// sends them gets the newer values at once; the tick's block must not then
// send it the older ones.
TEST(ModelHostTerminal, NoValueStepsBackAfterARegistration) {
    ModelHostProcess host("127.0.0.57", {"--period", "100"}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    ASSERT_EQ(Value(host, "GOX_VENT_HOOD"), 0);
    ASSERT_EQ(host.control("hold-sends on"), "OK");
    ASSERT_TRUE(host.waitForLog("TICK HELD", 2000));
    ASSERT_EQ(host.control("set GOX_VENT_HOOD 1"), "OK");

    int fd = ConnectTo(host.address(), host.terminalPort());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Register(fd, 1, {kVentHood}));
    Block b;
    ASSERT_TRUE(RecvBlock(fd, b));
    ASSERT_NE(Find(b, kVentHood), nullptr);
    EXPECT_EQ(Find(b, kVentHood)->value, 1.0);

    ASSERT_EQ(host.control("hold-sends off"), "OK");
    for (int tick = 0; tick < 4; ++tick) {
        ASSERT_TRUE(RecvBlock(fd, b)) << "tick " << tick;
        if (const auto* c = Find(b, kVentHood)) { EXPECT_EQ(c->value, 1.0) << "tick " << tick; }
    }
    CloseFd(fd);
}

}  // namespace

}  // namespace orven::testing
