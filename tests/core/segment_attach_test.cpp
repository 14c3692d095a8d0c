// Attaching the segments on the first Model Connect, against segments that
// the test creates the way the data relay does.
#include "ModelVariablesDataBase.h"
#include "StatusLines.h"
#include "Tamsel.h"
#include "ScratchDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

constexpr const char* kHost = "127.0.0.81";
// One more than the index count the tracker announces: DITCount is set to 419, and an attached
// data base is expected to report 420 entries.
constexpr int kValues = 420;

// The segments as the data relay leaves them once it is ready.
class Segments : public ::testing::Test {
  protected:
    // The scratch directory is entered before anything is created, because the address file, the
    // data base file and the segment files are all found relative to the working directory.
    void SetUp() override {
        tamsel::SetQuiet(true);
        dir.enter();
        dir.write(MODEL_SERVER_ADDRESS_FILE, std::string(kHost) + "\n");
        dir.write("Data/ModelVariablesAll/ModelVariablesDataBase.dat",
                  "118 1 0 TORQ1_CHAMBER_PRESS\n5 9 0 LCC_VALVE_OPEN\n");
        tracker = static_cast<ShmTrackerEntry*>(Create("T", sizeof(ShmTrackerEntry)));
        values =
            static_cast<DVSIndexTableEntry*>(Create("DIT", kValues * sizeof(DVSIndexTableEntry)));
        directory =
            static_cast<RealIndexTableEntry*>(Create("RIT", 2 * sizeof(RealIndexTableEntry)));
        // Stops the set-up before the lines below write through a null pointer.
        ASSERT_TRUE(tracker && values && directory);
        // The directory lists the two names in the opposite order to the data base file, so
        // pairing them by position instead of by name would give each record the other's flag.
        std::strcpy(directory[0].ModelName, "LCC_VALVE_OPEN");
        directory[0].Offset = 5;
        directory[0].Continuous = 0;
        std::strcpy(directory[1].ModelName, "TORQ1_CHAMBER_PRESS");
        directory[1].Offset = 118;
        directory[1].Continuous = 1;
        // AttachNameDirectory follows the name stored here; one of the failure cases below
        // overwrites it to make only that step fail.
        Name("RIT", tracker->RealIndexTable);
        tracker->RITCount = 2;
        tracker->tot_model_names = 2;
        tracker->DITCount = kValues - 1;
        tracker->ServerPID = 1234;
        tracker->ServerPort = 40000;
        tracker->ServerReady = 1;
        // Sevens stand for leftovers of an earlier client, so the first test can tell that
        // attaching really zeroes these counters.
        for (uint32_t& c : tracker->FromModelFifoOut) c = 7;
        for (uint32_t& c : tracker->ClientReady) c = 7;
    }
    static void Name(const char* suffix, char* out) {
        ShmFileGen(out, kSegmentNameSize, kHost, HUBRIN_PORT, 0, suffix);
    }
    static void* Create(const char* suffix, size_t size) {
        char name[kSegmentNameSize];
        Name(suffix, name);
        return ShmAttachP(name, 0, static_cast<int>(size));
    }
    ScratchDir dir;
    ShmTrackerEntry* tracker = nullptr;
    DVSIndexTableEntry* values = nullptr;
    RealIndexTableEntry* directory = nullptr;
};

TEST_F(Segments, FirstConnectAttachesTrackerValuesAndDirectory) {
    ModelVariablesDataBase db;
    StatusLines status;
    db.SetStatusSink(&status);
    ASSERT_EQ(db.AttachModelServer(), 0);
    EXPECT_EQ(status.Last(), "SERVER IP ADDRESS = 127.0.0.81");
    EXPECT_STREQ(db.modelHost, kHost);
    // The fixture never fills this name in, so finding it here shows that attaching wrote it into
    // the shared tracker.
    EXPECT_STREQ(tracker->DVSIndexTable, "/_127.0.0.81_2525_0_DIT");
    EXPECT_EQ(tracker->num_threads_active, 1);
    for (int t = 0; t < kTrackerThreads; ++t) {
        EXPECT_EQ(tracker->FromModelFifoOut[t], 0u);
        EXPECT_EQ(tracker->ClientReady[t], 0u);
    }
    // The console's views share the relay's memory.
    values[118].Value = 42.5;
    EXPECT_DOUBLE_EQ(db.ReadValue(118), 42.5);
    EXPECT_EQ(db.ValueEntries(), kValues);
    // Removing names still in use leaves the files in place.
    EXPECT_TRUE(std::filesystem::exists("X_127.0.0.81_2525_0_T"));
    EXPECT_TRUE(std::filesystem::exists("X_127.0.0.81_2525_0_DIT"));

    ASSERT_EQ(db.AttachNameDirectory(), 0);
    EXPECT_EQ(db.modelNameCount, 2);
    db.Clear();
    ASSERT_TRUE(db.ReadDataBaseFile());
    // The expected flag is the opposite of the directory's Continuous: offset 5 has Continuous 0
    // and becomes discrete 1, offset 118 has 1 and becomes 0.
    EXPECT_EQ(db.records[5].discrete, 1);
    EXPECT_EQ(db.records[118].discrete, 0);
    float v = 0;
    db.GetValue(118, v);
    EXPECT_FLOAT_EQ(v, 42.5f);
}

// ServerReady is still 1 here, so the zero port alone must make the attach fail. The name
// directory then fails too, as there is no tracker to take its name from.
TEST_F(Segments, NoDataServerPortGivesUp) {
    tracker->ServerPort = 0;
    ModelVariablesDataBase db;
    EXPECT_EQ(db.AttachModelServer(), -1);
    EXPECT_EQ(db.Tracker(), nullptr);
    EXPECT_EQ(db.AttachNameDirectory(), -1);
}

// Runs for at least 31.5 seconds: the default wait of 30, then one of 1500 milliseconds on the
// same object, which also shows that a timed-out data base can be tried again.
TEST_F(Segments, ReadyFlagIsAwaitedForThirtySecondsAtMost) {
    tracker->ServerReady = 0;
    ModelVariablesDataBase db;
    StatusLines status;
    db.SetStatusSink(&status);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(db.AttachModelServer(), -1);
    auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, std::chrono::seconds(30));
    EXPECT_LT(waited, std::chrono::seconds(35));
    EXPECT_EQ(status.Last(), " MODEL SERVER NOT READY AFTER 30 SECONDS...");
    EXPECT_EQ(db.Tracker(), nullptr);
    // The line gives the time it waited.
    EXPECT_EQ(db.AttachModelServer(1500), -1);
    std::string all;
    for (const std::string& line : status.lines) all += line + "\n";
    EXPECT_EQ(status.Last(), " MODEL SERVER NOT READY AFTER 1.5 SECONDS...") << all;
}

TEST_F(Segments, MissingValueTableMarksTheServerDeadAndEnds) {
    std::filesystem::remove("X_127.0.0.81_2525_0_DIT");
    ModelVariablesDataBase db;
    // The attach ends the process, so it runs in a death test's child. The tracker is shared
    // memory, which is why the parent can read the child's -1 marks afterwards.
    EXPECT_EXIT(db.AttachModelServer(), ::testing::ExitedWithCode(255), "");
    EXPECT_EQ(tracker->ServerPID, -1);
    EXPECT_EQ(tracker->ServerPort, -1);
}

// This process's mappings of the model's segment files, and its open
// descriptors.
int SegmentMappings() {
    // Each line of this listing is one mapping and ends with the mapped file's path, so a file
    // mapped twice counts twice and a forgotten mapping shows up.
    std::ifstream maps("/proc/self/maps");
    int n = 0;
    for (std::string line; std::getline(maps, line);)
        n += line.find("_127.0.0.81_2525_0_") != std::string::npos;
    return n;
}

int OpenDescriptors() {
    int n = 0;
    // The iterator's own descriptor is in the listing as well. It adds one to every count, so
    // comparing two counts still works.
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

TEST_F(Segments, FailedConnectsAndTheirRetriesLeaveNothingAttached) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        // Attached well, but a later step of Model Connect failed.
        bool attaches;
    } cases[] = {
        {"no data server port", [this] { tracker->ServerPort = 0; }, false},
        {"never ready", [this] { tracker->ServerReady = 0; }, false},
        {"index count out of range", [this] { tracker->DITCount = INT32_MAX; }, false},
        {"name directory missing",
         [this] { std::strcpy(tracker->RealIndexTable, "/_no_such_directory"); }, true},
    };
    // A copy of the good tracker, put back before each case, since both the spoiling and the
    // attaching write to the shared one. It is not put back between attempts, so a retry meets
    // what the last attempt left.
    std::vector<char> relays(sizeof(ShmTrackerEntry));
    std::memcpy(relays.data(), tracker, relays.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memcpy(tracker, relays.data(), relays.size());
        c.spoil();
        // The baseline is taken after spoiling and before the first attempt, so any difference at
        // the end comes from the three attempts.
        const int mappings = SegmentMappings();
        const int descriptors = OpenDescriptors();
        ASSERT_GE(mappings, 3);  // the relay's side of this fixture
        for (int attempt = 0; attempt < 3; ++attempt) {
            // A new object for each attempt, destroyed before the totals are compared; the null
            // checks at the end of the loop body run while it still exists.
            ModelVariablesDataBase db;
            StatusLines status;
            db.SetStatusSink(&status);
            if (c.attaches) {
                ASSERT_EQ(db.AttachModelServer(), 0);
                EXPECT_EQ(db.AttachNameDirectory(), -1);
                // The attach itself succeeded, so the caller has to undo it when a later step
                // fails.
                db.DetachModelServer();
            } else {
                // A wait of 200 milliseconds keeps the never-ready case to about 0.6 seconds for
                // its three attempts, instead of 30 seconds each.
                EXPECT_EQ(db.AttachModelServer(200), -1);
            }
            EXPECT_EQ(db.Tracker(), nullptr);
            EXPECT_EQ(db.ValueTable(), nullptr);
        }
        EXPECT_EQ(SegmentMappings(), mappings);
        EXPECT_EQ(OpenDescriptors(), descriptors);
    }
}

TEST_F(Segments, IndexCountThatLeavesNoRoomForTheClockIsRefused) {
    // The table holds one entry more than the count, and INT32_MAX + 1 does not fit an int; -1
    // covers a negative count.
    for (int count : {INT32_MAX, -1}) {
        tracker->DITCount = count;
        ModelVariablesDataBase db;
        StatusLines status;
        db.SetStatusSink(&status);
        EXPECT_EQ(db.AttachModelServer(), -1) << count;
        EXPECT_EQ(status.Last(),
                  " MODEL SERVER INDEX COUNT OUT OF RANGE: " + std::to_string(count));
        EXPECT_EQ(db.Tracker(), nullptr);
    }
    // The largest count that fits: the file bounds the entries used.
    tracker->DITCount = INT32_MAX - 1;
    ModelVariablesDataBase db;
    ASSERT_EQ(db.AttachModelServer(), 0);
    // The count would allow 2147483647 entries, but the file was created with room for 420, and
    // that is what is reported.
    EXPECT_EQ(db.ValueEntries(), kValues);
}

// Uses no fixture, so no segment exists. The second attempt gets past the address file and fails
// on the tracker, and must not create the tracker's file while looking for it.
TEST(SegmentsMissing, NoAddressFileOrNoTrackerGivesUp) {
    tamsel::SetQuiet(true);
    ScratchDir dir;
    dir.enter();
    ModelVariablesDataBase db;
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(db.AttachModelServer(), -1);  // no "modelserveraddress": 2 s pause
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    dir.write(MODEL_SERVER_ADDRESS_FILE, "127.0.0.82");
    EXPECT_EQ(db.AttachModelServer(), -1);  // no tracker: no relay made it
    EXPECT_FALSE(std::filesystem::exists("X_127.0.0.82_2525_0_T"));
}

}  // namespace

}  // namespace orven::testing
