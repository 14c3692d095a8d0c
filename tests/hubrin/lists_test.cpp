// The lists of running models and target machines.
#include <cstdlib>
#include <cstring>

#include "Hubrin.h"
#include "HubrinTestUtil.h"
#include "win.h"

namespace orven::testing::hubrinpeer {

namespace {

using HubrinLists = HubrinTest;

TEST_F(HubrinLists, RunningModelsFromTheEmulator) {
    ModelHostProcess host("127.0.0.31", {"--models", "3", "--shmid", "5"}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();

    // The count starts at -1, a value no successful call gives, so the 3 checked below must have
    // been written by the call.
    ModelTableEntry* list = nullptr;
    int count = -1;
    // The result is an open descriptor and not a status, and passing -1 as the id asks for all
    // models.
    int sd = GetRunningModels("127.0.0.31", host.masterPort(), -1, &list, &count);
    ASSERT_GE(sd, 3);
    ASSERT_EQ(count, 3);
    ASSERT_NE(list, nullptr);
    EXPECT_STREQ(list[0].Model, "SKYRANE");
    EXPECT_STREQ(list[2].Model, "SKYRANE_3");
    // Ids count up from the --shmid option: three models starting at 5 have the ids 5, 6 and 7.
    // This is why 6 and 7 are found further down and 70 is not.
    EXPECT_EQ(list[1].ShmID, 6);
    EXPECT_EQ(list[0].Healthy, 1);
    EXPECT_EQ(list[0].VantorPort, host.terminalPort());
    EXPECT_STREQ(list[0].TargetIP, "127.0.0.31");
    // The list belongs to the caller and is released with free, not delete.
    std::free(list);
    // Handed over open with nothing pending: the next command works.
    EXPECT_TRUE(NothingPending(sd));
    // Eleven letters and the terminator make 12 bytes. The 5 expected for the answer likewise
    // counts a four-character revision and its zero.
    ASSERT_EQ(SockPutS(sd, "APIRevCheck"), 12);
    char rev[16];
    EXPECT_EQ(SockGetS(sd, rev, sizeof rev), 5);
    tamsel::socket_close(sd);
    EXPECT_TRUE(host.waitForLog("HUBRIN GetModelTable\n", 2000));

    // One id; an id that no model has gives an empty list, not a failure.
    struct {
        int id;
        int count;
    } ids[] = {{6, 1}, {7, 1}, {70, 0}};
    for (auto& c : ids) {
        // Cleared on each pass, because the pointer still holds the address freed before, and the
        // check for an empty list needs a null to compare with.
        list = nullptr;
        sd = GetRunningModels("127.0.0.31", host.masterPort(), c.id, &list, &count);
        ASSERT_GE(sd, 3) << c.id;
        EXPECT_EQ(count, c.count) << c.id;
        if (c.count > 0) {
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list[0].ShmID, c.id);
        } else {
            EXPECT_EQ(list, nullptr);
        }
        std::free(list);
        tamsel::socket_close(sd);
        EXPECT_TRUE(host.waitForLog("HUBRIN GetModelTable " + std::to_string(c.id) + "\n", 2000));
    }
}

TEST_F(HubrinLists, RunningModelsFailures) {
    ModelHostProcess host("127.0.0.38", {"--models", "3"}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    const std::string port = std::to_string(host.masterPort());
    // Each fault stops the call at a different step: the greeting, the revision check, the count
    // or the records. A count above 4096 is refused by its value, with a line of its own, while a
    // cut list is reported as a failed read.
    struct Case {
        std::vector<std::string> faults;
        std::string line;
    } cases[] = {
        {{"revision 20.9"}, "GetRunningModels: Failed Tamsel rev check: rev 20.9 needed\n"},
        {{"count models -2"}, "GetRunningModels: Hubrin error: Entries: -2\n"},
        {{"truncate models 2"}, "GetRunningModels: Failed to read model entries\n"},
        {{"truncate models 0"}, "GetRunningModels: Failed to read model entries\n"},
        {{"count models 100000000"}, "GetRunningModels: 100000000 models, more than 4096\n"},
        {{"greeting reject"},
         "GetRunningModels: Failed to open socket to 127.0.0.38 port " + port + "\n"},
        {{"greeting close"},
         "GetRunningModels: Failed to open socket to 127.0.0.38 port " + port + "\n"},
    };
    // Covers the four kinds of fault used above. The host is shared by the cases and by the loop
    // after them, which expects normal answers.
    const char* resets[] = {"revision 21.0", "count models auto", "truncate models off",
                            "greeting normal"};
    for (auto& c : cases) {
        for (auto& f : c.faults) ASSERT_EQ(host.control(f), "OK");
        ModelTableEntry* list = nullptr;
        int count = 0;
        Capture out;
        EXPECT_EQ(GetRunningModels("127.0.0.38", host.masterPort(), -1, &list, &count), -1)
            << c.faults[0];
        EXPECT_TRUE(Printed(out.take(), c.line)) << c.faults[0];
        EXPECT_EQ(list, nullptr) << c.faults[0];
        for (auto& r : resets) ASSERT_EQ(host.control(r), "OK");
    }
    // Every failed call closed its descriptor: the table has room for all.
    for (int i = 0; i < 40; ++i) {
        // Forty rounds are more than the 29 descriptors from 3 to 31 that the greeting test
        // accepts, so a descriptor leaked on each round would exhaust that range before the loop
        // ends.
        ModelTableEntry* list = nullptr;
        int count = 0;
        const int sd = GetRunningModels("127.0.0.38", host.masterPort(), -1, &list, &count);
        ASSERT_GE(sd, 3) << i;
        std::free(list);
        tamsel::socket_close(sd);
    }
    // Nothing listening at all.
    ModelTableEntry* list = nullptr;
    int count = 0;
    // Relies on no listener at the emulator's port plus 1000. The call after it uses the live
    // port, so there the null list is the reason for the -1.
    EXPECT_EQ(GetRunningModels("127.0.0.38", host.masterPort() + 1000, -1, &list, &count), -1);
    EXPECT_EQ(GetRunningModels("127.0.0.38", host.masterPort(), -1, nullptr, &count), -1);
}

// A fake master's answers up to the model list: the revision, then `list`
// (a count and records) after the list command.
void AnswerModelTable(int fd, const std::string& list) {
    // The steps follow the order in which GetRunningModels talks: greeting, revision command, list
    // command. Each command is read before its answer is sent, so the list cannot run ahead of the
    // request.
    Greet(fd);
    std::string cmd;
    RecvString(fd, cmd);
    SendAll(fd, "21.0\0"s);
    RecvString(fd, cmd);
    SendAll(fd, list);
    PeerClosed(fd, 2000);
}

// Records as a faulty master might send them: texts without terminator,
// and a count that no list can have.
TEST_F(HubrinLists, RecordsOfAFakeMaster) {
    FakePeer peer;
    ASSERT_TRUE(peer.ok());
    int32_t one = 1;
    ModelTableEntry e;
    // Fills the whole record with letters so that no text in it has a zero byte. The id is set
    // afterwards, as the fill would otherwise overwrite it.
    std::memset(&e, 'A', sizeof e);
    e.ShmID = 4;
    // Both parts are built with explicit lengths, because the four bytes of the count contain
    // zeros that would end a plain C string early.
    const std::string unterminated = std::string(reinterpret_cast<char*>(&one), 4) +
                                     std::string(reinterpret_cast<char*>(&e), sizeof e);
    peer.serve([&](int fd) { AnswerModelTable(fd, unterminated); });
    ModelTableEntry* list = nullptr;
    int count = 0;
    int sd = GetRunningModels(kFakeAddress, peer.port(), -1, &list, &count);
    ASSERT_GE(sd, 3);
    ASSERT_EQ(count, 1);
    // A length of 63 shows that the call put a zero at index 63 itself, since the record sent had
    // a letter there. The other lengths check the same for each text.
    EXPECT_EQ(std::strlen(list[0].Model), 63u);
    EXPECT_EQ(std::strlen(list[0].User), 63u);
    EXPECT_EQ(std::strlen(list[0].RAlias), 15u);
    EXPECT_EQ(std::strlen(list[0].Target), 63u);
    EXPECT_EQ(std::strlen(list[0].TargetIP), 31u);
    EXPECT_EQ(list[0].ShmID, 4);
    std::free(list);
    tamsel::socket_close(sd);
    peer.join();

    // Read as a little-endian 32-bit number these bytes are 0x7fffffff, or 2147483647. No records
    // follow, so the call has to refuse on the count alone.
    peer.serve([](int fd) { AnswerModelTable(fd, "\xff\xff\xff\x7f"s); });
    Capture out;
    list = nullptr;
    EXPECT_EQ(GetRunningModels(kFakeAddress, peer.port(), -1, &list, &count), -1);
    EXPECT_TRUE(Printed(out.take(), "GetRunningModels: 2147483647 models, more than 4096\n"));
    EXPECT_EQ(list, nullptr);
    peer.join();
}

TEST_F(HubrinLists, TargetsFromTheEmulator) {
    ModelHostProcess host("127.0.0.35", {}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    int sd = ConnectToHubrin("127.0.0.35", host.masterPort(), "Tamsel");
    ASSERT_GE(sd, 3);
    TargetTableEntry* targets = nullptr;
    int count = 0;
    EXPECT_EQ(GetAvailableTargets(sd, nullptr, &count), -1);  // refused: the connection stays
    EXPECT_EQ(GetAvailableTargets(sd, &targets, &count), sd);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(targets[0].Name, "EMULATOR");
    EXPECT_EQ(targets[0].MaxModels, 8);
    EXPECT_EQ(targets[0].Avail, 7);
    std::free(targets);

    // An empty line marks the success case: zero targets is a valid answer that leaves the list
    // null and the connection open.
    struct {
        const char* fault;
        const char* line;
    } cases[] = {
        {"count targets -1", "GetAvailableTargets: Hubrin error: Entries: -1\n"},
        {"count targets 0", ""},
        {"truncate targets 0", "GetAvailableTargets: Failed to read target entries\n"},
    };
    for (auto& c : cases) {
        ASSERT_EQ(host.control(c.fault), "OK");
        // Here sd below 0 means that the last call failed and its connection is finished. The
        // second case therefore reconnects, while the third reuses the connection the second left
        // open, with its fault set after that connection was made.
        if (sd < 0) sd = ConnectToHubrin("127.0.0.35", host.masterPort(), "Tamsel");
        ASSERT_GE(sd, 3);
        targets = nullptr;
        Capture out;
        const int rc = GetAvailableTargets(sd, &targets, &count);
        EXPECT_TRUE(Printed(out.take(), c.line)) << c.fault;
        EXPECT_EQ(targets, nullptr) << c.fault;
        if (*c.line) {
            EXPECT_EQ(rc, -1) << c.fault;
            sd = -1;
        } else {
            EXPECT_EQ(rc, sd);
            EXPECT_EQ(count, 0);
        }
        ASSERT_EQ(host.control("count targets auto"), "OK");
        ASSERT_EQ(host.control("truncate targets off"), "OK");
    }
    // With the present table the last case fails and sd is -1 here. The close matters when the
    // table ends with a success.
    if (sd >= 0) tamsel::socket_close(sd);
}

}  // namespace

}  // namespace orven::testing::hubrinpeer
