// The emulated model host as a process: side by side with another on the
// same port, model definition files and their motions, refusals at start,
// and its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <thread>

#include "Peer.h"

namespace orven::testing {

namespace {

// Asks the host's master port for its model table and returns the count it gives, or -1 when the
// greeting, the send or the read fails. The reply is the count and then that many records, so the
// count must be read first. `first_name` is left untouched when no record arrives.
int ModelCount(const ModelHostProcess& host, std::string* first_name = nullptr) {
    int fd = GreetedMaster(host);
    int32_t n = -1;
    if (fd < 0 || !SendCommand(fd, "GetModelTable") || !RecvInt(fd, n)) n = -1;
    auto recs = RecvRecords<WireModelEntry>(fd, n);
    if (first_name && !recs.empty()) *first_name = recs[0].Model;
    CloseFd(fd);
    return n;
}

// The hosts are given different numbers of models, the default and three, so an answer that came
// from the wrong one would show in the totals.
TEST(ModelHostProcess, TwoHostsSideBySideOnOnePort) {
    // Started together, each bound to its own address at port 2525.
    std::unique_ptr<ModelHostProcess> a, b;
    // Each thread builds its host into its own pointer, so the two starts overlap without sharing
    // anything that needs a lock.
    std::thread ta([&] { a = std::make_unique<ModelHostProcess>("127.0.0.26"); });
    std::thread tb([&] {
        b = std::make_unique<ModelHostProcess>("127.0.0.27",
                                               std::vector<std::string>{"--models", "3"});
    });
    // Both joins must come before `a` and `b` are read, since the threads assign them.
    ta.join();
    tb.join();
    ASSERT_TRUE(a->ok()) << a->error();
    ASSERT_TRUE(b->ok()) << b->error();
    EXPECT_EQ(a->masterPort(), 2525);
    EXPECT_EQ(b->masterPort(), 2525);
    // Each total is written by one thread only and read after the joins.
    int na = 0, nb = 0;
    std::thread qa([&] {
        for (int i = 0; i < 5; ++i) na += ModelCount(*a);
    });
    std::thread qb([&] {
        for (int i = 0; i < 5; ++i) nb += ModelCount(*b);
    });
    qa.join();
    qb.join();
    // Five queries of one model give 5, and five of three give 15. A failed query adds -1, so it
    // spoils the total instead of passing unseen.
    EXPECT_EQ(na, 5);
    EXPECT_EQ(nb, 15);
    EXPECT_EQ(a->stop(), 0);
    EXPECT_EQ(b->stop(), 0);
}

TEST(ModelHostProcess, ModelFileStartAndStop) {
    const ScratchDir scratch("modelfile");
    ASSERT_TRUE(scratch.ok());
    const std::string& dir = scratch.path();
    const std::string file = dir + "/model.def";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the host opens it. Z_LAST is defined first but has the highest index and the last
    // name, which keeps file order apart from name order.
    std::ofstream(file) << "# a test model\n"
                           "model TESTMODEL\n"
                           "indexes 100\n"
                           "var 99 Z_LAST 1 5 const\n"
                           "var 3 A:FIRST 0 1 toggle 1000\n"
                           "var 4 A_SECOND 1 0 clock\n"
                           "var 5 T_MINUS 1 0 countdown 600\n"
                           "var 6 RAMPED 1 10 ramp 1 0 20\n"
                           "var 7 WAVE 1 100 sine 10 60\n"
                           "var 8 JITTER 1 50 noise 0.5\n"
                           "\n";
    ModelHostProcess host("127.0.0.28", {"--clock-start", "2"}, file, kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    std::string name;
    EXPECT_EQ(ModelCount(host, &name), 1);
    EXPECT_EQ(name, "TESTMODEL");

    int fd = GreetedMaster(host);
    ASSERT_GE(fd, 0);
    // The request is the command followed by the model id as four raw bytes. The answer is the
    // number of names, then the index count, then the name records.
    int32_t id = 1, n = 0, dvs = 0;
    ASSERT_TRUE(SendCommand(fd, "GetNameTable") && SendAll(fd, &id, 4) && RecvInt(fd, n) &&
                RecvInt(fd, dvs));
    // This is the count the `indexes` line declares, not the seven variables defined; 99 is the
    // highest index it allows.
    EXPECT_EQ(dvs, 100);
    auto names = RecvRecords<WireNameEntry>(fd, n);
    ASSERT_EQ(names.size(), 7u);
    // ':' sorts as '_': A:FIRST before A_SECOND.
    EXPECT_STREQ(names[0].ModelName, "A:FIRST");
    // The 0 after the name in the A:FIRST line comes back as this flag.
    EXPECT_EQ(names[0].Continuous, 0);
    EXPECT_STREQ(names[1].ModelName, "A_SECOND");
    EXPECT_STREQ(names.back().ModelName, "Z_LAST");
    EXPECT_EQ(names.back().Offset, 99);
    CloseFd(fd);

    // Replies start with "OK ", so the number begins at the fourth character.
    auto value = [&](const char* v) {
        return std::atof(host.control(std::string("get ") + v).c_str() + 3);
    };
    // The clock was started at 2 and only runs on from there, so no upper bound is checked.
    const double clock = std::atof(host.control("clock").c_str() + 3);
    EXPECT_GE(clock, 2.0);
    EXPECT_EQ(value("Z_LAST"), 5);
    EXPECT_EQ(value("A:FIRST"), 1);
    // The two reads may straddle a model step, so allow a few steps of drift.
    EXPECT_NEAR(value("T_MINUS") + value("A_SECOND"), 600, 2.0);
    // How far the model has run by each read is not known, so moving values are held to their
    // range: the ramp between 0 and 20, the sine at 100 give or take 10, the noise at 50 give or
    // take 0.5.
    EXPECT_GE(value("RAMPED"), 0);
    EXPECT_LE(value("RAMPED"), 20);
    EXPECT_NEAR(value("WAVE"), 100, 10);
    EXPECT_NEAR(value("JITTER"), 50, 0.5);

    // The port is taken while this host runs: a second one refuses to start.
    ModelHostProcess twin("127.0.0.28", {}, "", host.masterPort());
    EXPECT_FALSE(twin.ok());
    EXPECT_NE(twin.error().find("cannot listen on 127.0.0.28:" + std::to_string(host.masterPort())),
              std::string::npos)
        << twin.error();

    // A steady clock keeps a change of the system time from affecting the measured stop.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host.stop(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(host.waitForLog("STOP", 100));
}

// A timer runs while none of its holds is on and stands while one is; a
// tank's content moves at its rate toward empty with its drain valve open,
// toward full with its fill valve open, and stands with both closed or both
// open, never past its range; what follows it moves with it.
TEST(ModelHostProcess, GatedMotionsMoveAsTheirGatesSay) {
    const ScratchDir scratch("gated");
    ASSERT_TRUE(scratch.ok());
    const std::string file = scratch.path() + "/model.def";
    // CONTENT starts full at 100 and moves 2 a second, so a full run either way takes 50 s. LEVEL
    // starts at 50, which is already 100 * 0.5.
    std::ofstream(file) << "var 0 COUNT 1 -600 timer 1 HOLD_A HOLD_B\n"
                           "var 1 HOLD_A 0 0 const\n"
                           "var 2 HOLD_B 0 0 const\n"
                           "var 3 CONTENT 1 100 tank 2 0 100 DRAIN FILL\n"
                           "var 4 DRAIN 0 0 const\n"
                           "var 5 FILL 0 0 const\n"
                           "var 6 LEVEL 1 50 follow CONTENT 0.5 0\n";
    // 70 s is longer than the 50 s a tank needs, so a phase sees both the motion and 20 s at the
    // limit. `kScale` must match the --time-scale given below, because the time allowed is worked
    // out from it.
    constexpr double kScale = 100, kPhase = 70;  // model seconds a phase is watched
    ModelHostProcess host("127.0.0.34", {"--time-scale", "100", "--period", "100"}, file, kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error() << host.output();
    // Commands and data use separate links, so a reply is never mixed with value blocks.
    int fd = ConnectTo(host.address(), host.terminalPort());
    int data = ConnectTo(host.address(), host.terminalPort());
    ASSERT_GE(fd, 0);
    ASSERT_GE(data, 0);
    ASSERT_TRUE(Register(data, 1, {0, 3, 6}));
    struct Phase {
        std::vector<std::string> commands;
        double count_rate, content_rate;  // units a model second
    };
    // Gates keep their state from one phase to the next, so the order matters: the last phase only
    // opens DRAIN, but FILL is still open from the one before, and the content stands.
    const Phase phases[] = {
        {{}, 1, 0},
        {{"SET HOLD_A ON;"}, 0, 0},
        {{"SET HOLD_A OFF;", "SET HOLD_B ON;"}, 0, 0},
        {{"SET HOLD_B OFF;"}, 1, 0},
        {{"SET DRAIN ON;"}, 1, -2},  // empties in 50 s and stays empty
        {{"SET DRAIN OFF;", "SET FILL ON;"}, 1, 2},  // fills in 50 s and stays full
        {{"SET DRAIN ON;"}, 1, 0},
    };
    LinkValues v;
    for (const auto& p : phases) {
        std::string what;
        for (const auto& c : p.commands) {
            std::string reply;
            ASSERT_TRUE(SendCommand(fd, c) && RecvString(fd, reply)) << c;
            ASSERT_EQ(reply, "OK") << c;
            what += c;
        }
        // The starting values are taken only after every command is answered and the link has
        // caught up; older ones would mix in motion under the previous gates.
        ASSERT_TRUE(CatchUp(host, data, v)) << what;
        const double t0 = v.clock, count0 = v.value[0], content0 = v.value[3];
        const bool ran = WatchUntil(
            data, v, t0 + kPhase,
            [&](const LinkValues& x) {
                // Time is measured on the model clock sent with the values, so late delivery does
                // not upset the expected numbers.
                const double dt = x.clock - t0;
                // Draining from 100, 30 s gives 40, while 60 s gives -20, which is clamped to 0.
                const double content = std::clamp(content0 + p.content_rate * dt, 0.0, 100.0);
                EXPECT_NEAR(x.value.at(0), count0 + p.count_rate * dt, 1e-6)
                    << what << " COUNT at " << dt << " s";
                EXPECT_NEAR(x.value.at(3), content, 1e-6) << what << " CONTENT at " << dt << " s";
                // Halving a double is exact here, so no tolerance is needed, provided both values
                // belong to the same model step.
                EXPECT_EQ(x.value.at(6), x.value.at(3) * 0.5) << what << " LEVEL";
            },
            static_cast<int>(4 * kPhase * 1000 / kScale));
        // Without this check, a clock that stood still would pass with few values compared or
        // none.
        ASSERT_TRUE(ran) << what << ": the model clock did not run " << kPhase << " s";
    }
    CloseFd(data);
    CloseFd(fd);
}

TEST(ModelHostProcess, RefusesBadModelFiles) {
    const ScratchDir scratch("badmodel");
    ASSERT_TRUE(scratch.ok());
    const std::string& dir = scratch.path();
    struct {
        const char* text;
        // Only a part of the message has to match, so some cases leave out the line number.
        const char* error;
    } cases[] = {
        {"var 0 lower 1 0 const\n", "line 1: bad name lower"},
        {"var 0 A 1 0 const\nvar 0 B 1 0 const\n", "line 2: index 0 defined twice"},
        {"var 0 A 1 0 const\nvar 1 A 1 0 const\n", "line 2: name A defined twice"},
        {"var 0 A 1 0 wobble\n", "line 1: unknown motion wobble"},
        {"var 0 A 1 0 sine 1\n", "line 1: sine takes 2 arguments"},
        {"var 0 A 1 0 sine 1 0\n", "line 1: period must be above 0"},
        {"var 0 A 1 0 follow\n", "line 1: follow takes a name, or a name, scale and offset"},
        {"var 0 A 1 0 follow B 2\n", "line 1: follow takes a name, or a name, scale and offset"},
        {"var 0 A 1 0 follow B\n", "line 1: no variable B"},
        {"var 0 A 1 0 const\nvar 1 B 1 0 const upset C 1 5\n", "line 2: no variable C"},
        {"var 0 A 1 0 const upset A 0 5\n", "line 1: upset rate must be above 0"},
        {"var 0 A 1 0 const upset B 1\n", "line 1: upset takes a trigger name, a rate above 0"},
        {"var 0 A 1 0 follow B\nvar 1 B 1 0 const upset A 1 5\n", "depends on itself"},
        {"var 0 A 1 0 const upset A 1 5\n", "line 1: A depends on itself"},
        {"var 0 A 1 nan const\n", "line 1: bad initial value nan"},
        {"indexes 2\nvar 5 A 1 0 const\n", "index 5 is not below the declared count"},
        {"model X\n", "the model defines no value index"},
        {"frob\n", "line 1: unknown statement frob"},
        {"var 0 AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA 1 0 const\n",
         "bad name"},
        {"var 0 A 1 0 timer 1\n", "line 1: timer takes a rate and at least one hold"},
        {"var 0 A 1 0 timer x B\n", "line 1: bad argument x"},
        {"var 0 A 1 0 timer 1 B\n", "line 1: no variable B"},
        {"var 0 A 1 0 tank 1 0 100 B\n", "line 1: tank takes a rate, a minimum, a maximum"},
        {"var 0 A 1 0 tank 0 0 100 A A\n", "line 1: tank needs a rate above 0 and MIN < MAX"},
        {"var 0 A 1 0 tank 1 100 0 A A\n", "line 1: tank needs a rate above 0 and MIN < MAX"},
        {"var 0 A 1 0 timer 1 B\nvar 1 B 1 0 follow A\n", "depends on itself"},
    };
    // Numbers the files bad0.def, bad1.def and so on, so each case has its own.
    int n = 0;
    for (auto& c : cases) {
        const std::string file = dir + "/bad" + std::to_string(n++) + ".def";
        std::ofstream(file) << c.text;
        // The host is destroyed at the end of each pass, before the next one is started on the
        // same address.
        ModelHostProcess host("127.0.0.29", {}, file);
        EXPECT_FALSE(host.ok()) << c.text;
        EXPECT_NE(host.error().find(c.error), std::string::npos) << host.error();
    }
    // A file that cannot be opened is reported with its path and the system's error text, not a
    // line number.
    ModelHostProcess missing("127.0.0.29", {}, dir + "/none.def");
    EXPECT_NE(missing.error().find(dir + "/none.def: No such file or directory"), std::string::npos)
        << missing.error();
}

}  // namespace

}  // namespace orven::testing
