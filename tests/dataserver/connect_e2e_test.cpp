// ConnectToModel against the emulated model host: the two channels, the
// listener's address, refusals, and trackers left by a server that is gone.
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "E2eFixture.h"

namespace orven::testing::dataserver {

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

// The names of the files in a folder.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    return names;
}

TEST_F(ConnectTest, DeadServersSegmentsAreRemoved) {
    ASSERT_TRUE(StartHost("127.0.0.43"));
    WriteTracker(SegmentFile("T"), -1, -1, BaseName(SegmentFile("RIT")),
                 BaseName(SegmentFile("DIT")), BaseName(SegmentFile("PT")));
    for (const char* s : {"RIT", "DIT", "PT"}) std::ofstream(SegmentFile(s)) << "stale";
    ShmTrackerEntry info{};
    EXPECT_EQ(Connect(&info), -2);
    // The tracker too: the call let go of its own view first.
    for (const char* s : {"RIT", "DIT", "PT", "T"}) EXPECT_FALSE(FileExists(SegmentFile(s))) << s;
}

TEST_F(ConnectTest, TrackerWithoutNamesOnlyItselfIsRemoved) {
    ASSERT_TRUE(StartHost("127.0.0.44"));
    WriteTracker(SegmentFile("T"), 0, -1, "", "", "");
    std::ofstream(SegmentFile("RIT")) << "someone else's";
    ShmTrackerEntry info{};
    EXPECT_EQ(Connect(&info), -2);
    EXPECT_TRUE(FileExists(SegmentFile("RIT")));
}

// The id of a process that has ended.
int GonePid() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return static_cast<int>(child);
}

// A tracker that still shows a server, left by one that is gone (its
// process ended, or its port no longer listens): left over, removed, and
// the next call starts a server of its own.
TEST_F(ConnectTest, TrackerOfAServerThatIsGoneIsLeftOver) {
    ASSERT_TRUE(StartHost("127.0.2.1"));
    int closed_port = 0;
    const int listener = OpenLocalServerConnection(1, &closed_port);
    ASSERT_GE(listener, 3);
    tamsel::socket_close(listener);
    const struct {
        const char* what;
        int pid;
    } cases[] = {
        {"process ended", GonePid()},
        {"port refuses", static_cast<int>(getpid())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteTracker(SegmentFile("T"), c.pid, closed_port, BaseName(SegmentFile("RIT")), "", "");
        std::ofstream(SegmentFile("RIT")) << "stale";
        ShmTrackerEntry info{};
        EXPECT_EQ(Connect(&info), -2);
        EXPECT_FALSE(FileExists(SegmentFile("RIT")));
    }
    ConnectBoth();
    EXPECT_EQ(info_.DITCount, kIndexCount);
}

TEST_F(ConnectTest, WrongRevisionLeavesTheCopyAlone) {
    ASSERT_TRUE(StartHost("127.0.0.45"));
    int port = 0;
    const int listener = OpenLocalServerConnection(1, &port);
    ASSERT_GE(listener, 3);
    // The fake server runs in this process.
    WriteTracker(SegmentFile("T"), static_cast<int>(getpid()), port, "", "", "");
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

// The counts the master announces are bounded: up to its limit the server
// starts; above it the server refuses with a line before any table or
// buffer is sized from the count, and the refused start-up leaves nothing:
// no segment it made (a name directory at its limit is 11.5 MB), no tracker.
// Each case in a folder of its own, since a server that starts keeps its
// segments there.
TEST_F(ConnectTest, CountsAboveTheirLimitsAreRefused) {
    ASSERT_TRUE(StartHost("127.0.2.6"));
    const std::string names_max = "names " + std::to_string(kMaxModelNames);
    const struct {
        const char* table;
        int count;
        bool starts;
        const char* line;  // the refusal, after the count
        std::string first;  // a count set before, at its limit
    } cases[] = {
        {"dvs", kMaxModelIndexes + 1, false, " value indexes, more than 65536\n", ""},
        {"dvs", INT_MAX, false, " value indexes, more than 65536\n", ""},
        {"names", kMaxModelNames + 1, false, " names, more than 131072\n", ""},
        {"procs", kMaxModelProcedures + 1, false, " procedures, more than 65536\n", ""},
        {"procs", kMaxModelProcedures + 1, false, " procedures, more than 65536\n", names_max},
        {"dvs", kMaxModelIndexes, true, "", ""},
        {"names", kMaxModelNames, true, "", ""},
        {"procs", kMaxModelProcedures, true, "", ""},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.table) + " " + std::to_string(c.count);
        SCOPED_TRACE(what + (c.first.empty() ? "" : " after " + c.first));
        ScratchDir folder("dse2e", ScratchDir::kEnter);
        if (!c.first.empty()) { ASSERT_EQ(host_->control("count " + c.first), "OK"); }
        ASSERT_EQ(host_->control("count " + what), "OK");
        ShmTrackerEntry* const tracker_before = trk;
        ShmTrackerEntry info{};
        ::testing::internal::CaptureStdout();
        const int sd = Connect(&info);
        fflush(stdout);
        const std::string out = ::testing::internal::GetCapturedStdout();
        for (const char* table : {"names", "dvs", "procs"})
            ASSERT_EQ(host_->control(std::string("count ") + table + " auto"), "OK");
        if (c.starts) {
            EXPECT_GE(sd, 3) << out;
            const int32_t taken = c.table == std::string("dvs")     ? info.DITCount
                                  : c.table == std::string("names") ? info.RITCount
                                                                    : info.PTCount;
            EXPECT_EQ(taken, c.count);
            EXPECT_EQ(out.find(", more than"), std::string::npos) << out;
        } else {
            EXPECT_EQ(sd, -1);
            const std::string who =
                c.table == std::string("procs") ? "GetProcedureTable: " : "GetNameTable: ";
            EXPECT_NE(("\n" + out).find("\n" + who + std::to_string(c.count) + c.line),
                      std::string::npos)
                << out;
            EXPECT_NE(out.find("ConnectToModel: Server failed to start\n"), std::string::npos);
            EXPECT_EQ(FilesIn(folder.path()), std::vector<std::string>{});
            EXPECT_EQ(trk, tracker_before);
        }
    }
}

// A master on a slow but live link: the name table comes in pieces a
// quarter second apart, longer in all than the wait for a silent master.
// The server takes the whole table and the client connects.
TEST_F(ConnectTest, SlowButLiveHostConnects) {
    ASSERT_TRUE(StartHost("127.0.9.2", 50, {"-c", "pace names 250 4096"}));
    ShmTrackerEntry info{};
    const auto start = std::chrono::steady_clock::now();
    const int sd = Connect(&info);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_GE(sd, 3);
    EXPECT_EQ(info.RITCount, kNameCount);
    EXPECT_EQ(info.DITCount, kIndexCount);
    // The pace made the answer longer than the wait: a limit on the whole
    // answer would have failed here.
    EXPECT_GT(took, std::chrono::milliseconds(HUBRIN_ANSWER_WAIT_MS));
}

// A tracker whose name count is more than its name directory holds (here a
// stray write to the shared tracker, which the next client copies): the
// lookup refuses it with a line instead of reading past the mapping.
TEST_F(ConnectTest, NameCountBeyondTheDirectoryIsRefused) {
    ASSERT_TRUE(StartHost("127.0.2.7"));
    ConnectBoth();
    ASSERT_NE(trk, nullptr);
    tamsel::SharedStore(trk->RITCount, 1 << 28);
    ShmTrackerEntry info{};
    const int sd = Connect(&info);
    ASSERT_GE(sd, 3);
    ASSERT_EQ(info.RITCount, 1 << 28);
    ::testing::internal::CaptureStdout();
    // A name after every name of the model: the search goes to the end.
    EXPECT_EQ(RegisterName("ZZZZ", kRegister, &info, sd), -1);
    EXPECT_EQ(SendCommand(kCmdSet, "ZZZZ", 1.0, &info, sd), -1);
    fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("FindNameInDirectory: " + std::to_string(1 << 28) +
                       " names, but the directory holds " + std::to_string(kNameCount) + "\n"),
              std::string::npos)
        << out;
    // A count the directory holds finds names as ever.
    EXPECT_EQ(RegisterName(QuietName(99).c_str(), kRegister, &info_, csd_), kFirstQuiet + 99);
}

}  // namespace

}  // namespace orven::testing::dataserver
