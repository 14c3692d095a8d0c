// A model's name and procedure tables, fetched into segments.
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Hubrin.h"
#include "HubrinTestUtil.h"
#include "ShmToolsPOSIX.h"
#include "TamselTables.h"
#include "win.h"

namespace orven::testing::hubrinpeer {

namespace {

namespace fs = std::filesystem;

// One emulator address per test, so the tests run side by side.
constexpr const char* kHost = "127.0.0.32";
constexpr const char* kFaultHost = "127.0.0.37";
constexpr const char* kLimitHost = "127.0.9.1";

// Adds to the base fixture the naming of segments and a look at the files behind them, so a test
// can check a segment without attaching it.
class HubrinTables : public HubrinTest {
  protected:
    // A segment name as the data server makes it.
    static std::string Name(const char* suffix, const char* host = kHost) {
        char name[kShmNameMax];
        // HUBRIN_PORT goes into the name even though the emulators here are started with kAnyPort,
        // so the name does not depend on the port a test connects to.
        ShmFileGen(name, sizeof name, host, HUBRIN_PORT, 0, suffix);
        return name;
    }
    // The backing file of a segment name.
    static std::string File(const std::string& name) { return SEGMENT_FILE_MARK + name.substr(1); }
    // Gives 0 for a missing file as well as for an empty one. A test that must tell the two apart
    // also asks fs::exists.
    static std::uintmax_t Size(const std::string& file) {
        std::error_code ec;
        auto n = fs::file_size(file, ec);
        return ec ? 0 : n;
    }
};

TEST_F(HubrinTables, NameAndProcedureTables) {
    // Entered before any call, because the segment files are made in the current folder.
    ScratchDir work("hubrin", ScratchDir::kEnter);
    ModelHostProcess host(kHost, {}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    int sd = ConnectToHubrin(kHost, host.masterPort(), "Tamsel");
    // Descriptors 0 to 2 are the standard streams, so a new connection is 3 or higher.
    ASSERT_GE(sd, 3);

    std::string rit = Name("RIT");
    // The calls take a writable char pointer, so the name is copied. The range leaves out the
    // terminator, which is added by hand.
    std::vector<char> buf(rit.begin(), rit.end());
    buf.push_back('\0');
    int names = 0, dvs = 0;
    Capture out;
    ASSERT_EQ(GetNameTable(sd, 1, buf.data(), &names, &dvs), 0);
    EXPECT_EQ(out.take(), "");
    EXPECT_EQ(names, 12);
    EXPECT_EQ(dvs, 12);
    // The segment holds one 88-byte entry for each name and nothing else: 12 * 88 = 1056 bytes.
    EXPECT_EQ(Size(File(rit)), 12u * 88);
    EXPECT_TRUE(host.waitForLog("HUBRIN GetNameTable 1\n", 2000));

    // The directory serves the ordered name lookup as it stands.
    auto* dir = static_cast<RealIndexTableEntry*>(ShmAttachP(buf.data(), 0, 0));
    ASSERT_NE(dir, nullptr);
    // The last argument is the highest index, not the count: 11 for 12 names. This search returns
    // a position in the directory, from which the entry is read, while FindDVSIndexByName below
    // gives the value index itself.
    EXPECT_EQ(dir[FindRealIndexByName("eclss:cabin_press", dir, names - 1)].Offset, 7);
    EXPECT_EQ(FindDVSIndexByName("GOX_VENT_HOOD", dir, names - 1), 8);
    EXPECT_EQ(dir[FindRealIndexByName("HOLD_FLAG", dir, names - 1)].Continuous, 0);
    ShmDetachP(dir);

    std::string pt = Name("PT");
    std::vector<char> pbuf(pt.begin(), pt.end());
    pbuf.push_back('\0');
    int procs = 0;
    // Sent on the same connection as the name table. Bytes left unread by the first call would be
    // taken here for the procedure count.
    ASSERT_EQ(GetProcedureTable(sd, 1, pbuf.data(), &procs), 0);
    EXPECT_EQ(procs, 3);
    EXPECT_EQ(Size(File(pt)), 3u * 64);
    std::ifstream in(File(pt), std::ios::binary);
    // Zeroed first, so a short read leaves empty strings and the comparisons below fail instead of
    // reading stray bytes.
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
    // With a single model, id 1 has tables and id 9 has none. The master answers the latter with a
    // count of -1, which is the one case that needs no fault.
    ModelHostProcess host(kFaultHost, {"--models", "1"}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    struct Case {
        std::vector<std::string> faults;
        bool names;  // GetNameTable, else GetProcedureTable
        int id;
        int result;
        const char* line;
        // Also decides whether the file may exist: 0 means that there must be none, not that an
        // empty one is accepted.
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
         "GetNameTable: 30000000 names, more than 131072\n",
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
         "GetProcedureTable: 40000000 procedures, more than 65536\n",
         0},
    };
    // One emulator serves all the cases, so each fault has to be undone before the next case. The
    // list covers every kind of fault used above.
    const char* resets[] = {"count names auto", "count dvs auto", "count procs auto",
                            "truncate names off", "truncate procs off"};
    int n = 0;
    for (auto& c : cases) {
        const std::string what = (c.faults.empty() ? std::string("id 9") : c.faults[0]);
        for (auto& f : c.faults) ASSERT_EQ(host.control(f), "OK") << f;
        // A new connection for each case, since a failed call has closed the one before. The
        // faults are set by then.
        const int sd = ConnectToHubrin(kFaultHost, host.masterPort(), "Tamsel");
        ASSERT_GE(sd, 3);
        // Each case gets its own suffix, T0, T1 and so on, so a file left by one case cannot pass
        // for the segment of another.
        std::string name = Name(("T" + std::to_string(n++)).c_str(), kFaultHost);
        std::vector<char> buf(name.begin(), name.end());
        buf.push_back('\0');
        int entries = 0, dvs = 0;
        // Starts after the connection is made, so the text compared below comes from the table
        // call alone.
        Capture out;
        const int rc = c.names ? GetNameTable(sd, c.id, buf.data(), &entries, &dvs)
                               : GetProcedureTable(sd, c.id, buf.data(), &entries);
        EXPECT_EQ(rc, c.result) << what;
        EXPECT_TRUE(Printed(out.take(), c.line)) << what;
        EXPECT_EQ(Size(File(name)), c.file_size) << what;
        // Needed beside the size check: with a procedure count of 0 the call succeeds and yet must
        // leave no file, which a size of 0 alone would not show.
        EXPECT_EQ(fs::exists(File(name)), c.file_size > 0) << what;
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
    // An array and not a literal, because the calls take a writable char pointer.
    char name[] = "/_x_1_0_RIT";
    int entries = 0;
    EXPECT_EQ(GetNameTable(sd, 1, name, nullptr, &entries), -1);
    EXPECT_EQ(GetNameTable(sd, 1, name, &entries, nullptr), -1);
    EXPECT_EQ(GetProcedureTable(sd, 1, name, nullptr), -1);
    // Unlike the failures above, these refusals leave the connection open, so the test still has
    // to close it.
    EXPECT_TRUE(NothingPending(sd));
    tamsel::socket_close(sd);
}

// Sees every file created in a folder from its construction on.
class Creations {
  public:
    // Non-blocking, so that any() can read until the queue is empty and then return instead of
    // waiting for the next event.
    explicit Creations(const std::string& dir) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        // The watch is added only when the descriptor is valid. If either step fails, ok_ is
        // false, and a test must check it, since any() would then report no files at all.
        ok_ = fd_ >= 0 && inotify_add_watch(fd_, dir.c_str(), IN_CREATE) >= 0;
    }
    ~Creations() {
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return ok_; }
    // Whether any file was created since the last look.
    bool any() {
        // The kernel writes inotify_event records here, hence the alignment. A read fails when the
        // buffer cannot hold the next event, and 4096 bytes is ample even for the longest file
        // name. The records are not parsed, as their arrival is enough.
        alignas(inotify_event) char buf[4096];
        bool seen = false;
        while (read(fd_, buf, sizeof buf) > 0) seen = true;
        // The queue has been drained, so the next call reports only what is created from here on.
        return seen;
    }

  private:
    // Owned by this object and closed in the destructor, which also ends the watch.
    int fd_;
    bool ok_ = false;
};

// Every count the start-up reads from the master, at its limit and over it.
// At the limit the call takes the whole answer. Over it the call refuses
// with a line naming the count and the limit before anything is sized: the
// master sends the counts and then nothing, so a call that went on to size
// and read would create its segment or wait and time out instead.
TEST_F(HubrinTables, CountsAtAndOverTheirLimits) {
    ScratchDir work("hubrin", ScratchDir::kEnter);
    ModelHostProcess host(kLimitHost, {}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    const int port = host.masterPort();
    // Written by names and procs, then read by the loop to find the file of the call just made.
    char segment[kShmNameMax];
    int entries = 0, dvs = 0;
    // Each call on a new connection; the result is the call's (0 for a
    // descriptor handed back).
    auto names = [&] {
        const int sd = ConnectToHubrin(kLimitHost, port, "Tamsel");
        ShmFileGen(segment, sizeof segment, kLimitHost, HUBRIN_PORT, 0, "RIT");
        // -2 stands for a connection that was never made. It keeps such a failure from passing as
        // the -1 expected of a refusal.
        const int rc = sd < 0 ? -2 : GetNameTable(sd, 1, segment, &entries, &dvs);
        // Closed here only on success, as a failing call has already closed the descriptor.
        if (rc == 0) tamsel::socket_close(sd);
        return rc;
    };
    auto procs = [&] {
        const int sd = ConnectToHubrin(kLimitHost, port, "Tamsel");
        ShmFileGen(segment, sizeof segment, kLimitHost, HUBRIN_PORT, 0, "PT");
        const int rc = sd < 0 ? -2 : GetProcedureTable(sd, 1, segment, &entries);
        if (rc == 0) tamsel::socket_close(sd);
        return rc;
    };
    auto models = [&] {
        ModelTableEntry* list = nullptr;
        // This call makes its own connection and returns the descriptor. A failed connection and a
        // refusal both become -1 here, and the printed line tells them apart.
        const int sd = GetRunningModels(kLimitHost, port, -1, &list, &entries);
        // The list is the caller's to free. It starts out null, so freeing it is harmless when the
        // call has stored nothing.
        std::free(list);
        if (sd < 0) return -1;
        tamsel::socket_close(sd);
        return 0;
    };
    auto targets = [&] {
        const int sd = ConnectToHubrin(kLimitHost, port, "Tamsel");
        TargetTableEntry* list = nullptr;
        const int rc = sd < 0 ? -2 : GetAvailableTargets(sd, &list, &entries);
        std::free(list);
        if (rc < 0) return rc;
        tamsel::socket_close(sd);
        return 0;
    };
    const std::string names_max = std::to_string(kMaxModelNames);
    const std::string indexes_max = std::to_string(kMaxModelIndexes);
    const std::string procs_max = std::to_string(kMaxModelProcedures);
    const std::string list_max = std::to_string(kMaxHostListEntries);
    struct Case {
        std::vector<std::string> faults;
        std::function<int()> call;
        int entries;  // the count field after the call (-1: as it was)
        std::uintmax_t file_size;  // at the limit: the segment made (0: none)
        std::string line;  // over the limit: the line
    };
    // Each count takes four bytes, so 8 lets both name counts through. The answers with a single
    // count stall after 4.
    const std::string stall_names = "stall names 8";  // both counts, then nothing
    // The name count is stored before the index count is looked at, so the case with too many
    // indexes expects 12 in entries, while the other refusals expect -1. The index count does not
    // change the segment: at its limit the file is still 12 * 88 = 1056 bytes. INT_MAX * 88 does
    // not fit in 32 bits, so the limit has to be checked before the size is worked out.
    const Case cases[] = {
        {{"count names " + names_max}, names, kMaxModelNames, kMaxModelNames * 88ull, ""},
        {{"count names " + std::to_string(kMaxModelNames + 1), stall_names},
         names,
         -1,
         0,
         "GetNameTable: " + std::to_string(kMaxModelNames + 1) + " names, more than " + names_max},
        {{"count names " + std::to_string(INT_MAX), stall_names},
         names,
         -1,
         0,
         "GetNameTable: " + std::to_string(INT_MAX) + " names, more than " + names_max},
        {{"count dvs " + indexes_max}, names, 12, 12 * 88, ""},
        {{"count dvs " + std::to_string(kMaxModelIndexes + 1), stall_names},
         names,
         12,
         0,
         "GetNameTable: " + std::to_string(kMaxModelIndexes + 1) + " value indexes, more than " +
             indexes_max},
        {{"count procs " + procs_max}, procs, kMaxModelProcedures, kMaxModelProcedures * 64ull, ""},
        {{"count procs " + std::to_string(kMaxModelProcedures + 1), "stall procs 4"},
         procs,
         -1,
         0,
         "GetProcedureTable: " + std::to_string(kMaxModelProcedures + 1) +
             " procedures, more than " + procs_max},
        {{"count models " + list_max}, models, kMaxHostListEntries, 0, ""},
        {{"count models " + std::to_string(kMaxHostListEntries + 1), "stall models 4"},
         models,
         -1,
         0,
         "GetRunningModels: " + std::to_string(kMaxHostListEntries + 1) + " models, more than " +
             list_max},
        {{"count targets " + list_max}, targets, kMaxHostListEntries, 0, ""},
        {{"count targets " + std::to_string(kMaxHostListEntries + 1), "stall targets 4"},
         targets,
         -1,
         0,
         "GetAvailableTargets: " + std::to_string(kMaxHostListEntries + 1) +
             " targets, more than " + list_max},
    };
    // The one "stall off" ends the stall of whichever table the case named. A stall left on would
    // hold back the next case's answer.
    const char* resets[] = {"count names auto",  "count dvs auto",     "count procs auto",
                            "count models auto", "count targets auto", "stall off"};
    // Watches from before the first call, on the folder in which the segments are made.
    Creations created(work.path());
    ASSERT_TRUE(created.ok());
    for (const Case& c : cases) {
        const std::string what = c.faults[0];
        for (auto& f : c.faults) ASSERT_EQ(host.control(f), "OK") << f;
        // -1 is no valid count, so a value still at -1 after the call shows that nothing was
        // stored.
        entries = dvs = -1;
        segment[0] = '\0';
        Capture out;
        const int rc = c.call();
        const std::string printed = out.take();
        EXPECT_EQ(entries, c.entries) << what;
        if (c.line.empty()) {
            EXPECT_EQ(rc, 0) << what << ": " << printed;
            // Also looked at when no segment is due: the model and target lists are returned in
            // memory and must create no file.
            EXPECT_EQ(created.any(), c.file_size > 0) << what;
            if (c.file_size > 0) {
                const std::string file = File(segment);
                EXPECT_EQ(Size(file), c.file_size) << what;
                // The names cases share one segment name. If the file stayed, the next call would
                // open it rather than create it, and the watch would see nothing.
                fs::remove(file);
            }
        } else {
            EXPECT_EQ(rc, -1) << what;
            EXPECT_TRUE(Printed(printed, c.line + "\n")) << what;
            EXPECT_FALSE(created.any()) << what << ": a file was made";
            // The refused count is stored nowhere.
            EXPECT_EQ(dvs, -1) << what;
        }
        for (auto& r : resets) ASSERT_EQ(host.control(r), "OK");
    }
}

}  // namespace

}  // namespace orven::testing::hubrinpeer
