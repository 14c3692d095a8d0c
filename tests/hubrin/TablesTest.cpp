// A model's name and procedure tables, fetched into segments.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Hubrin.h"
#include "HubrinTestUtil.h"
#include "ShmToolsPOSIX.h"
#include "TamselTables.h"
#include "win.h"

namespace hubrin_test {
namespace {

namespace fs = std::filesystem;

// One emulator address per test, so the tests run side by side.
constexpr const char* kHost = "127.0.0.32";
constexpr const char* kFaultHost = "127.0.0.37";

class HubrinTables : public HubrinTest {
  protected:
    // A segment name as the data server makes it.
    static std::string Name(const char* suffix, const char* host = kHost) {
        char name[kShmNameMax];
        // The name uses the fixed HUBRIN_PORT, while the tests connect to host.masterPort(). The
        // segment name therefore does not depend on the port the emulator happened to get.
        ShmFileGen(name, sizeof name, host, HUBRIN_PORT, 0, suffix);
        return name;
    }
    // The backing file of a segment name.
    static std::string File(const std::string& name) { return SEGMENT_FILE_MARK + name.substr(1); }
    // Gives 0 for a missing file as well as for an empty one, because the error_code overload
    // reports failure without throwing. A test that has to tell the two apart must also ask
    // fs::exists.
    static std::uintmax_t Size(const std::string& file) {
        std::error_code ec;
        auto n = fs::file_size(file, ec);
        return ec ? 0 : n;
    }
};

TEST_F(HubrinTables, NameAndProcedureTables) {
    ScratchDir work("hubrin", ScratchDir::kEnter);
    ModelHostProcess host(kHost, {}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    int sd = ConnectToHubrin(kHost, host.masterPort(), "Tamsel");
    ASSERT_GE(sd, 3);

    std::string rit = Name("RIT");
    // The table calls take a writable char pointer, so the name is copied into a vector. The
    // string's range leaves out its terminator, which is why a zero is pushed after it.
    std::vector<char> buf(rit.begin(), rit.end());
    buf.push_back('\0');
    int names = 0, dvs = 0;
    Capture out;
    ASSERT_EQ(GetNameTable(sd, 1, buf.data(), &names, &dvs), 0);
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(names, 12);
    EXPECT_EQ(dvs, 12);
    // The file holds the bare records, 12 of 88 bytes, so 1056 bytes with no header and no
    // rounding up to a page.
    EXPECT_EQ(Size(File(rit)), 12u * 88);
    EXPECT_TRUE(host.waitForLog("HUBRIN GetNameTable 1\n", 2000));

    // The directory serves the ordered name lookup as it stands.
    auto* dir = static_cast<RealIndexTableEntry*>(ShmAttachP(buf.data(), 0, 0));
    ASSERT_NE(dir, nullptr);
    // Both lookups take the last valid index, here 11, and not the count of 12. This one yields a
    // position in dir, which is then used to read the entry's Offset.
    EXPECT_EQ(dir[FindRealIndexByName("eclss:cabin_press", dir, names - 1)].Offset, 7);
    EXPECT_EQ(FindDVSIndexByName("GOX_VENT_HOOD", dir, names - 1), 8);
    EXPECT_EQ(dir[FindRealIndexByName("HOLD_FLAG", dir, names - 1)].Continuous, 0);
    ShmDetachP(dir);

    std::string pt = Name("PT");
    std::vector<char> pbuf(pt.begin(), pt.end());
    pbuf.push_back('\0');
    int procs = 0;
    ASSERT_EQ(GetProcedureTable(sd, 1, pbuf.data(), &procs), 0);
    EXPECT_EQ(procs, 3);
    EXPECT_EQ(Size(File(pt)), 3u * 64);
    std::ifstream in(File(pt), std::ios::binary);
    // Zeroed first, so that a short read leaves empty strings and the comparisons below fail
    // instead of looking at leftover memory.
    ProcedureTableEntry first{};
    in.read(reinterpret_cast<char*>(&first), sizeof first);
    EXPECT_STREQ(first.ProcName, "STARTUP");
    EXPECT_STREQ(first.ProcMask, "RUN");

    // The connection stays usable after both.
    EXPECT_TRUE(NothingPending(sd));
    tamsel::socket_close(sd);
}

// Each case: faults, the call, the line printed, and whether a segment file
// is left. Every failure closes the connection.
TEST_F(HubrinTables, TableFailures) {
    ScratchDir work("hubrin", ScratchDir::kEnter);
    // One emulator serves all the cases, so a fault set for one case stays in force until the
    // reset loop at the end of that pass.
    ModelHostProcess host(kFaultHost, {"--models", "1"}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    // A file_size of 0 means that no file may exist, not that an empty one is left. With "count
    // names 3" the segment is 3 * 88 = 264 bytes. A count of 0 is a failure for names but a
    // success without a file for procedures.
    struct Case {
        std::vector<std::string> faults;
        bool names;  // GetNameTable, else GetProcedureTable
        int id;
        int result;
        const char* line;
        std::uintmax_t file_size;
    } cases[] = {
        {{"count names 3"}, true, 1, 0, "", 3 * 88},
        {{"count names -3"}, true, 1, -1, "GetNameTable: Model server error: Entries: -3\n", 0},
        {{"count dvs -1"}, true, 1, -1, "GetNameTable: Model server error: DVSEntries: -1\n", 0},
        {{}, true, 9, -1, "GetNameTable: Model server error: Entries: -1\n", 0},
        {{"count names 0"},
         true,
         1,
         -1,
         "GetNameTable: Failed to create shm for 0 name entries\n",
         0},
        {{"count names 30000000"},
         true,
         1,
         -1,
         "GetNameTable: Failed to create shm for 30000000 name entries\n",
         0},
        {{"truncate names 1"}, true, 1, -1, "GetNameTable: Failed to read name entries\n", 0},
        {{"count procs 0"}, false, 1, 0, "", 0},
        {{"count procs -2"},
         false,
         1,
         -1,
         "GetProcedureTable: Model server error: Entries: -2\n",
         0},
        {{"count procs 3", "truncate procs 2"},
         false,
         1,
         -1,
         "GetProcedureTable: Failed to read proc entries\n",
         0},
        {{"count procs 40000000"},
         false,
         1,
         -1,
         "GetProcedureTable: Failed to create shm for 40000000 proc entries\n",
         0},
    };
    // Undoes each kind of fault used in the table above. A case with a new kind of fault needs its
    // reset added here, or the fault reaches the cases after it.
    const char* resets[] = {"count names auto", "count dvs auto", "count procs auto",
                            "truncate names off", "truncate procs off"};
    int n = 0;
    for (auto& c : cases) {
        const std::string what = (c.faults.empty() ? std::string("id 9") : c.faults[0]);
        for (auto& f : c.faults) ASSERT_EQ(host.control(f), "OK") << f;
        const int sd = ConnectToHubrin(kFaultHost, host.masterPort(), "Tamsel");
        ASSERT_GE(sd, 3);
        // The running number gives suffixes T0, T1 and so on. Each case thus has a segment of its
        // own, and a file left by one case cannot satisfy or spoil the check of another.
        std::string name = Name(("T" + std::to_string(n++)).c_str(), kFaultHost);
        std::vector<char> buf(name.begin(), name.end());
        buf.push_back('\0');
        int entries = 0, dvs = 0;
        Capture out;
        const int rc = c.names ? GetNameTable(sd, c.id, buf.data(), &entries, &dvs)
                               : GetProcedureTable(sd, c.id, buf.data(), &entries);
        EXPECT_EQ(rc, c.result) << what;
        EXPECT_TRUE(Printed(out.take(), c.line)) << what;
        EXPECT_EQ(Size(File(name)), c.file_size) << what;
        // Needed beside the size check, since Size alone would let an empty leftover file pass as
        // no file.
        EXPECT_EQ(fs::exists(File(name)), c.file_size > 0) << what;
        // Ownership of the descriptor depends on the result: after 0 the caller still holds an
        // open connection and closes it, after -1 the call has already closed it.
        if (rc == 0) {
            EXPECT_TRUE(NothingPending(sd)) << what;
            tamsel::socket_close(sd);
        } else {
            // Closed by the call: the descriptor is free again.
            EXPECT_EQ(tamsel::socket_close(sd), -1) << what;
        }
        for (auto& r : resets) ASSERT_EQ(host.control(r), "OK");
    }

    // Null out-arguments are refused before anything is sent.
    const int sd = ConnectToHubrin(kFaultHost, host.masterPort(), "Tamsel");
    ASSERT_GE(sd, 3);
    char name[] = "/_x_1_0_RIT";
    int entries = 0;
    EXPECT_EQ(GetNameTable(sd, 1, name, nullptr, &entries), -1);
    EXPECT_EQ(GetNameTable(sd, 1, name, &entries, nullptr), -1);
    EXPECT_EQ(GetProcedureTable(sd, 1, name, nullptr), -1);
    // Unlike the failures in the table, a refused argument leaves the connection open, so the test
    // closes it itself.
    EXPECT_TRUE(NothingPending(sd));
    tamsel::socket_close(sd);
}

}  // namespace
}  // namespace hubrin_test
