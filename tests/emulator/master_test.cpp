// The emulated master: its greeting, lists and text answers, and the faults
// a test can make it commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "Peer.h"

namespace orven::testing {

using modelhost::WireProcEntry;
using modelhost::WireTargetEntry;

namespace {

// Gives the form in which the host orders its name table. ':' (0x3A) sorts below the capitals and
// '_' (0x5F) above them, so comparing the raw names could disagree with the table's order wherever
// a name such as ECLSS:CABIN_PRESS takes part.
std::string Key(const char* name) {
    std::string k = name;
    std::replace(k.begin(), k.end(), ':', '_');
    return k;
}

// One connection carries the whole conversation, so each answer must be read to its last byte
// before the next command goes out. A step that leaves bytes behind shows up as a wrong answer in
// a later step.
TEST(ModelHostMaster, ServesListsAndTextAnswers) {
    ModelHostProcess host("127.0.0.20", {"--models", "2", "--user", "bob:pw", "--user", "ann"}, "",
                          kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    int fd = GreetedMaster(host);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(host.waitForLog("GREETING Tamsel testhost tester", 2000));

    std::string rev;
    ASSERT_TRUE(SendCommand(fd, "APIRevCheck") && RecvString(fd, rev));
    EXPECT_EQ(rev, "21.0");

    // All models, one by id, none for an unknown id.
    struct {
        const char* cmd;
        std::vector<int> ids;
    } lists[] = {{"GetModelTable", {1, 2}}, {"GetModelTable 2", {2}}, {"GetModelTable 9", {}}};
    // The answer is a count and then that many records. The size is asserted before the inner loop
    // because that loop indexes l.ids by record number. For the unknown id 9 the count is 0,
    // nothing follows, and the connection is ready for the next request.
    for (auto& l : lists) {
        int32_t n = -9;
        ASSERT_TRUE(SendCommand(fd, l.cmd) && RecvInt(fd, n)) << l.cmd;
        auto recs = RecvRecords<WireModelEntry>(fd, n);
        ASSERT_EQ(recs.size(), l.ids.size()) << l.cmd;
        for (std::size_t i = 0; i < recs.size(); ++i) {
            EXPECT_EQ(recs[i].ShmID, l.ids[i]);
            EXPECT_STREQ(recs[i].Model, l.ids[i] == 1 ? "SKYRANE" : "SKYRANE_2");
            EXPECT_EQ(recs[i].VantorPort, host.terminalPort());
            EXPECT_EQ(recs[i].Healthy, 1);
            EXPECT_STREQ(recs[i].TargetIP, "127.0.0.20");
        }
    }

    // The name table: upper case, sorted by byte with ':' read as '_'.
    int32_t id = 1, names = 0, dvs = 0;
    // The id follows the command as four raw bytes, not as text. Two counts come back before any
    // record: the names, then the dvs.
    ASSERT_TRUE(SendCommand(fd, "GetNameTable") && SendAll(fd, &id, 4) && RecvInt(fd, names) &&
                RecvInt(fd, dvs));
    EXPECT_EQ(names, 12);
    EXPECT_EQ(dvs, 12);
    auto table = RecvRecords<WireNameEntry>(fd, names);
    ASSERT_EQ(table.size(), 12u);
    bool colon = false;
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_LT(table[i].Offset, dvs);
        // Strictly less, so two names with equal keys fail here as well as two in the wrong order.
        if (i > 0) { EXPECT_LT(Key(table[i - 1].ModelName), Key(table[i].ModelName)); }
        colon = colon || std::string(table[i].ModelName) == "ECLSS:CABIN_PRESS";
    }
    EXPECT_TRUE(colon);
    // An unknown id is told by -1 in both counts, with no records after them. The procedure
    // request below relies on that, as it reads its own count straight from the same connection.
    id = 9;
    ASSERT_TRUE(SendCommand(fd, "GetNameTable") && SendAll(fd, &id, 4) && RecvInt(fd, names) &&
                RecvInt(fd, dvs));
    EXPECT_EQ(names, -1);
    EXPECT_EQ(dvs, -1);

    id = 2;
    int32_t n = 0;
    ASSERT_TRUE(SendCommand(fd, "GetProcedureTable") && SendAll(fd, &id, 4) && RecvInt(fd, n));
    auto procs = RecvRecords<WireProcEntry>(fd, n);
    ASSERT_EQ(procs.size(), 3u);
    EXPECT_STREQ(procs[0].ProcName, "STARTUP");
    ASSERT_TRUE(SendCommand(fd, "GetTargetTable") && RecvInt(fd, n));
    auto targets = RecvRecords<WireTargetEntry>(fd, n);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_STREQ(targets[0].Name, "EMULATOR");
    // The logged line joins the command with the id that was sent separately as binary, so it
    // shows that the host read both.
    EXPECT_TRUE(host.waitForLog("HUBRIN GetNameTable 9", 2000));
    EXPECT_TRUE(host.waitForLog("HUBRIN GetProcedureTable 2", 2000));

    // Text answers: lines, each followed by the empty string, then the prompt.
    struct {
        const char* cmd;
        std::vector<std::string> lines;
    } texts[] = {
        {"user ann ", {"User ann authenticated as ann", ""}},
        {"user bob pw", {"User bob authenticated as bob", ""}},
        {"user bob wrong", {"Authentication failed for bob", ""}},
        {"user zed ", {"Unknown user zed", ""}},
        {"kill 99", {"kill: no model with ShmID 99", ""}},
        {"load onlydir", {"load: usage: load DIRECTORY MODEL PARAMETERS", ""}},
        {"load /m SKYRANE x",
         {"Loading SKYRANE from /m", "", "load failed: SKYRANE is already running", ""}},
        {"frobnicate", {"Unknown command: frobnicate", ""}},
    };
    // An empty string does not end an answer: the refused load has one in its middle, between the
    // "Loading" line and the failure. That load is refused because SKYRANE is already running as
    // ShmID 1, so the model list stays at two for the checks further down.
    for (auto& t : texts) {
        ASSERT_TRUE(SendCommand(fd, t.cmd));
        EXPECT_EQ(TextAnswer(fd), t.lines) << t.cmd;
    }
    // All the answers above have been read by now, so their commands were handled before this copy
    // of the log is taken. The password "wrong" is a usable marker because no other command sent
    // so far contains that word.
    std::string log = host.log();
    EXPECT_NE(log.find("HUBRIN user bob PASSWORD"), std::string::npos);
    EXPECT_EQ(log.find("wrong"), std::string::npos) << "a password reached the log";

    // A user with a password who gave none is asked for it.
    std::string s;
    // The trailing space leaves the password empty. The question comes as a single string with no
    // "sim> " after it, and the next string sent is taken as the reply to it.
    ASSERT_TRUE(SendCommand(fd, "user bob ") && RecvString(fd, s));
    EXPECT_EQ(s, "Password: ");
    ASSERT_TRUE(SendCommand(fd, "pw"));
    EXPECT_EQ(TextAnswer(fd), (std::vector<std::string>{"User bob authenticated as bob", ""}));
    // ... and may answer with the whole user command again.
    ASSERT_TRUE(SendCommand(fd, "user bob ") && RecvString(fd, s));
    EXPECT_EQ(s, "Password: ");
    ASSERT_TRUE(SendCommand(fd, "user bob pw"));
    EXPECT_EQ(TextAnswer(fd), (std::vector<std::string>{"User bob authenticated as bob", ""}));

    // load: the record follows the zero byte after "load complete.".
    ASSERT_TRUE(SendCommand(fd, "load /models NEWMODEL -fast"));
    std::vector<std::string> head;
    // Read by number, not with TextAnswer, because binary data follows the third string and must
    // not be parsed as text. The order is three strings, one extra zero byte, a count of 1, the
    // record, then text again up to the prompt.
    for (int i = 0; i < 3 && RecvString(fd, s); ++i) head.push_back(s);
    EXPECT_EQ(head, (std::vector<std::string>{"Loading NEWMODEL from /models", "",
                                              "NEWMODEL load complete."}));
    // Starts as non-zero so that the check below proves a zero byte really arrived.
    char zero = 1;
    ASSERT_TRUE(RecvExact(fd, &zero, 1) && RecvInt(fd, n));
    EXPECT_EQ(zero, '\0');
    EXPECT_EQ(n, 1);
    WireModelEntry loaded{};
    ASSERT_TRUE(RecvExact(fd, &loaded, sizeof loaded));
    EXPECT_STREQ(loaded.Model, "NEWMODEL");
    // Ids 1 and 2 belong to the models the host was started with, so the loaded one gets 3. The
    // kill below uses that id and brings the list back from three to two.
    EXPECT_EQ(loaded.ShmID, 3);
    EXPECT_EQ(TextAnswer(fd), (std::vector<std::string>{"NEWMODEL running as ShmID 3", ""}));
    ASSERT_TRUE(SendCommand(fd, "GetModelTable") && RecvInt(fd, n));
    EXPECT_EQ(RecvRecords<WireModelEntry>(fd, n).size(), 3u);

    ASSERT_TRUE(SendCommand(fd, "kill 3"));
    EXPECT_EQ(TextAnswer(fd),
              (std::vector<std::string>{"NEWMODEL (ShmID 3) killed from EMULATOR", ""}));
    ASSERT_TRUE(SendCommand(fd, "GetModelTable") && RecvInt(fd, n));
    EXPECT_EQ(RecvRecords<WireModelEntry>(fd, n).size(), 2u);
    CloseFd(fd);
}

// Connects by hand instead of through GreetedMaster, since several of these modes never complete a
// greeting. A mode is set on the host before each connection.
TEST(ModelHostMaster, GreetingFaults) {
    ModelHostProcess host("127.0.0.21", {}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    using namespace std::string_literals;
    struct {
        const char* mode;
        // Built from ""s literals, which keep embedded zero bytes. A plain C string would cut
        // "\x01\0sim> \0" down to its first byte.
        std::string bytes;
        bool closed;
    } cases[] = {
        {"normal", "\x01\0sim> \0"s, false},   {"reject", "\0\n"s, true},
        {"long", "\x01\x01\0sim> \0"s, false}, {"close", "\x01\0"s, true},
        {"no-prompt", "\x01\0"s, false},       {"silent", ""s, false},
        {"split", "\x01\0sim> \0"s, false},
    };
    for (auto& c : cases) {
        ASSERT_EQ(host.control("greeting "s + c.mode), "OK") << c.mode;
        int fd = ConnectTo(host.address(), host.masterPort());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(SendAll(fd, "Tamsel h u\0"s));
        // Gathers whatever arrives in the time allowed, so "silent" can be shown to send nothing
        // and "split" to send the same bytes as "normal".
        EXPECT_EQ(RecvAll(fd, 700), c.bytes) << c.mode;
        // Needed beside the byte check: "close" and "no-prompt" both send just "\x01\0" and differ
        // only in whether the connection stays open.
        EXPECT_EQ(PeerClosed(fd, 100), c.closed) << c.mode;
        CloseFd(fd);
    }
    EXPECT_EQ(host.control("greeting sideways"), "ERR unknown greeting sideways");
}

// Faults belong to the host, not to a connection: they are set before the client connects and stay
// until reset. Each case therefore uses a new connection and undoes the faults afterwards.
TEST(ModelHostMaster, ListFaults) {
    ModelHostProcess host("127.0.0.22", {}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    // Each case: control commands, the request, the counts sent, the records
    // that follow, and whether the host then closes the connection.
    struct Case {
        std::vector<std::string> faults;
        const char* request;
        int id;  // -1: no id follows the request
        // One entry for most tables, two for the name table (names, then dvs). A faked count need
        // not match the records: "count models 3" with "truncate models 2" announces 3, sends 2
        // and closes.
        std::vector<int32_t> counts;
        std::size_t record_size;
        int records;
        bool closed;
    } cases[] = {
        {{"count models 0"}, "GetModelTable", -1, {0}, 280, 0, false},
        {{"count models -2"}, "GetModelTable", -1, {-2}, 280, 0, false},
        {{"count models 3"}, "GetModelTable", -1, {3}, 280, 3, false},
        {{"count models 3", "truncate models 2"}, "GetModelTable", -1, {3}, 280, 2, true},
        {{"duplicate-model on"}, "GetModelTable", -1, {2}, 280, 2, false},
        {{"count names 3"}, "GetNameTable", 1, {3, 12}, 88, 3, false},
        {{"count names 0"}, "GetNameTable", 1, {0, 12}, 88, 0, false},
        {{"count dvs -1"}, "GetNameTable", 1, {12, -1}, 88, 12, false},
        {{"truncate names 1"}, "GetNameTable", 1, {12, 12}, 88, 1, true},
        {{"count procs 0"}, "GetProcedureTable", 1, {0}, 64, 0, false},
        {{"count procs 3", "truncate procs 1"}, "GetProcedureTable", 1, {3}, 64, 1, true},
        {{"count targets -1"}, "GetTargetTable", -1, {-1}, 72, 0, false},
        {{"truncate targets 0"}, "GetTargetTable", -1, {1}, 72, 0, true},
    };
    // Sent in full after each case, whichever faults it used, so a new fault command in the cases
    // needs its reset added here.
    const char* resets[] = {"count models auto",  "count names auto",   "count dvs auto",
                            "count procs auto",   "count targets auto", "truncate models off",
                            "truncate names off", "truncate procs off", "truncate targets off",
                            "duplicate-model off"};
    for (auto& c : cases) {
        const std::string what = c.faults[0] + " / " + c.request;
        for (auto& f : c.faults) ASSERT_EQ(host.control(f), "OK") << f;
        int fd = GreetedMaster(host);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(SendCommand(fd, c.request));
        if (c.id >= 0) { ASSERT_TRUE(SendAll(fd, &c.id, 4)); }
        for (int32_t want : c.counts) {
            int32_t got = 0;
            ASSERT_TRUE(RecvInt(fd, got)) << what;
            EXPECT_EQ(got, want) << what;
        }
        // Everything after the counts is taken as raw bytes, so surplus data is caught as well as
        // missing data. Where the host is to close, it gets longer to do so; otherwise the short
        // wait only has to show that nothing more comes.
        std::string rest = RecvAll(fd, c.closed ? 2000 : 300);
        // For three models truncated to two this is 2 * 280 = 560 bytes.
        EXPECT_EQ(rest.size(), c.records * c.record_size) << what;
        EXPECT_EQ(PeerClosed(fd, 100), c.closed) << what;
        CloseFd(fd);
        for (auto& r : resets) ASSERT_EQ(host.control(r), "OK");
    }

    // Health and revision as a test sets them.
    ASSERT_EQ(host.control("healthy 0"), "OK");
    ASSERT_EQ(host.control("revision 20.9"), "OK");
    int fd = GreetedMaster(host);
    ASSERT_GE(fd, 0);
    std::string rev;
    ASSERT_TRUE(SendCommand(fd, "APIRevCheck") && RecvString(fd, rev));
    EXPECT_EQ(rev, "20.9");
    int32_t n = 0;
    ASSERT_TRUE(SendCommand(fd, "GetModelTable") && RecvInt(fd, n));
    auto recs = RecvRecords<WireModelEntry>(fd, n);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].Healthy, 0);
    CloseFd(fd);
    EXPECT_EQ(host.control("count nothing 1"), "ERR unknown table nothing");
}

// A paced answer: the same bytes as without the pace, in pieces that come
// the pace apart.
TEST(ModelHostMaster, PacedAnswers) {
    ModelHostProcess host("127.0.9.4", {}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    // The name table (1064 bytes with its counts): four pieces of 300.
    auto names = [&] {
        // Makes a full request on a new connection and returns the raw answer, or an empty string
        // if any step failed. The caller's check that the plain answer is not empty keeps two
        // failures from comparing as equal.
        int fd = GreetedMaster(host);
        const int32_t id = 1;
        // Two 4-byte counts and 12 entries of 88 bytes: 8 + 1056 = 1064.
        std::string bytes(8 + 12 * sizeof(WireNameEntry), '\0');
        if (fd < 0 || !SendCommand(fd, "GetNameTable") || !SendAll(fd, &id, sizeof id) ||
            !RecvExact(fd, bytes.data(), bytes.size()))
            bytes.clear();
        CloseFd(fd);
        return bytes;
    };
    const std::string plain = names();
    ASSERT_FALSE(plain.empty());
    // 200 is the gap in milliseconds and 300 the piece size in bytes. The answer splits into 300 +
    // 300 + 300 + 164, which makes three gaps and the 600 ms expected below.
    ASSERT_EQ(host.control("pace names 200 300"), "OK");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(names(), plain);
    // Only a lower bound, because the measured time also includes connecting and greeting, and a
    // busy machine may add more.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3 * 200));
    ASSERT_EQ(host.control("pace off"), "OK");

    // Refused commands name the offending word: an answer that cannot be paced, a gap of zero, or
    // a size that is not a number.
    EXPECT_EQ(host.control("pace greeting 10 1"), "ERR unknown answer greeting");
    EXPECT_EQ(host.control("pace names 0 1"), "ERR bad number 0");
    EXPECT_EQ(host.control("pace names 10 x"), "ERR bad number x");
}

}  // namespace

}  // namespace orven::testing
