// ConnectToModel against the emulated model host: the two channels, the
// listener's address, refusals, and trackers left by a server that is gone.
#include <cstring>
#include <fstream>
#include <thread>

#include "E2eFixture.h"

namespace dstest {
namespace {

using ConnectTest = ModelHostCase;

TEST_F(ConnectTest, DataAndCommandChannelWithTheirCounts) {
    ASSERT_TRUE(StartHost("127.0.0.40"));
    ShmTrackerEntry first{}, second{};
    const int dsd = Connect(&first);
    ASSERT_GE(dsd, 3);
    EXPECT_NE(trk, nullptr);
    EXPECT_EQ(first.InUse, 1);
    EXPECT_GT(first.ServerPort, 0);
    EXPECT_GT(first.ServerPID, 0);
    EXPECT_EQ(first.RITCount, kNameCount);
    EXPECT_EQ(first.DITCount, kIndexCount);
    EXPECT_EQ(Total_Model_Names, kNameCount);
    EXPECT_STREQ(first.Local.Model, "DSTEST");
    EXPECT_EQ(first.RealIndexTable[0], 'X');
    EXPECT_EQ(first.DVSIndexTable[0], 'X');

    const int csd = Connect(&second);
    ASSERT_GE(csd, 3);
    EXPECT_NE(csd, dsd);
    EXPECT_EQ(second.InUse, 2);

    // Another process's channels count on: its first is a data channel.
    RawChannel other = OpenRawChannel(first.ServerPort, 4242);
    EXPECT_EQ(other.count, "3");
    EXPECT_EQ(other.revision, "21.0");
    RawChannel other_cmd = OpenRawChannel(first.ServerPort, 4242);
    EXPECT_EQ(other_cmd.count, "4");

    for (const char* s : {"T", "RIT", "DIT"}) EXPECT_TRUE(FileExists(SegmentFile(s))) << s;
    info_ = first;
    const DVSIndexTableEntry* dit = ValueTable();
    ASSERT_NE(dit, nullptr);
    EXPECT_EQ(dit[kConstIndex].RegMask, 0u);
}

TEST_F(ConnectTest, ListenerTakesLoopbackOnly) {
    ASSERT_TRUE(StartHost("127.0.0.41"));
    ConnectBoth();
    // The model host's own address reaches this machine too, but not the server.
    EXPECT_LT(OpenClientConnection("127.0.0.41", info_.ServerPort), 0);
    RawChannel local = OpenRawChannel(info_.ServerPort, 555);
    EXPECT_EQ(local.revision, "21.0");
}

TEST_F(ConnectTest, RefusedModels) {
    ASSERT_TRUE(StartHost("127.0.0.42"));
    ShmTrackerEntry info{};
    EXPECT_EQ(ConnectToModel(-1, address_, port_, &info), -1);
    EXPECT_EQ(ConnectToModel(77, address_, port_, &info), -1);  // no such model
    ASSERT_EQ(host_->control("duplicate-model on"), "OK");
    EXPECT_EQ(Connect(&info), -1);
    ASSERT_EQ(host_->control("duplicate-model off"), "OK");
    ASSERT_EQ(host_->control("healthy 0"), "OK");
    EXPECT_EQ(Connect(&info), -1);
    EXPECT_EQ(ConnectToModel(kShmId, "127.0.0.59", port_, &info), -1);  // no master there
    EXPECT_FALSE(FileExists(SegmentFile("T")));
    EXPECT_EQ(trk, nullptr);
}

// A tracker file as a server that is gone left it, naming its tables by
// their file names.
void WriteTracker(const std::string& path, int pid, int port, const std::string& rit,
                  const std::string& dit, const std::string& pt) {
    ShmTrackerEntry t{};
    t.ServerPID = pid;
    t.ServerPort = port;
    snprintf(t.RealIndexTable, sizeof t.RealIndexTable, "%s", rit.c_str());
    snprintf(t.DVSIndexTable, sizeof t.DVSIndexTable, "%s", dit.c_str());
    snprintf(t.ProcedureTable, sizeof t.ProcedureTable, "%s", pt.c_str());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(&t), sizeof t);
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

TEST_F(ConnectTest, DeadServersSegmentsAreRemoved) {
    ASSERT_TRUE(StartHost("127.0.0.43"));
    WriteTracker(SegmentFile("T"), -1, -1, BaseName(SegmentFile("RIT")),
                 BaseName(SegmentFile("DIT")), BaseName(SegmentFile("PT")));
    for (const char* s : {"RIT", "DIT", "PT"}) std::ofstream(SegmentFile(s)) << "stale";
    ShmTrackerEntry info{};
    EXPECT_EQ(Connect(&info), -2);
    for (const char* s : {"RIT", "DIT", "PT"}) EXPECT_FALSE(FileExists(SegmentFile(s))) << s;
    // The tracker stays while this process maps it.
    EXPECT_TRUE(FileExists(SegmentFile("T")));
}

TEST_F(ConnectTest, TrackerWithoutNamesOnlyItselfIsRemoved) {
    ASSERT_TRUE(StartHost("127.0.0.44"));
    WriteTracker(SegmentFile("T"), 0, -1, "", "", "");
    std::ofstream(SegmentFile("RIT")) << "someone else's";
    ShmTrackerEntry info{};
    EXPECT_EQ(Connect(&info), -2);
    EXPECT_TRUE(FileExists(SegmentFile("RIT")));
}

TEST_F(ConnectTest, WrongRevisionLeavesTheCopyAlone) {
    ASSERT_TRUE(StartHost("127.0.0.45"));
    int port = 0;
    const int listener = OpenLocalServerConnection(1, &port);
    ASSERT_GE(listener, 3);
    WriteTracker(SegmentFile("T"), 1234, port, "", "", "");
    std::thread fake([listener] {
        if (WaitOnSocket(listener, 5000) != 1) return;
        const int fd = tamsel::socket_accept(listener, nullptr, nullptr);
        char buf[64];
        if (WaitOnSocket(fd, 5000) != 1) return;
        SockGetS(fd, buf, sizeof buf);
        SockPutS(fd, "1");
        SockPutS(fd, "20.0");
        // Holds the channel until the client has given up on it.
        if (WaitOnSocket(fd, 5000) == 1) SockGetS(fd, buf, sizeof buf);
        tamsel::socket_close(fd);
    });
    ShmTrackerEntry info;
    memset(&info, 0xAB, sizeof info);
    EXPECT_EQ(Connect(&info), -1);
    fake.join();
    EXPECT_EQ(info.ServerPort, static_cast<int32_t>(0xABABABAB));
}

}  // namespace
}  // namespace dstest
