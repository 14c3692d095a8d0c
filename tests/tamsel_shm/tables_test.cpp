// The value table built from the name directory, and the name lookups.
#include "PeerProcess.h"
#include "ShmToolsPOSIX.h"
#include "TamselTables.h"

#include <cstring>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

// Checks how CreateDVSITable derives a value table from a name directory, and how the name lookups
// search such a directory. Entry builds directory records for both halves. In the table tests,
// MakeDirectory writes them to a shared segment, then Create runs the library call and copies the
// resulting table into table_, where the test reads it after the mapping is gone. MakeDirectory
// must therefore come before Create unless the missing directory is itself the case. The lookup
// tests need no segment: they pass a plain vector together with the index of its last entry.
RealIndexTableEntry Entry(const std::string& name, int offset = 0, int continuous = 0) {
    RealIndexTableEntry e;
    memset(&e, 0, sizeof e);
    memcpy(e.ModelName, name.data(), std::min(name.size(), sizeof e.ModelName));
    e.Offset = offset;
    e.Continuous = continuous;
    return e;
}

class ValueTable : public shm::ScratchDir {
  protected:
    // Writes a name directory segment holding `entries`.
    void MakeDirectory(const std::vector<RealIndexTableEntry>& entries) {
        // The name needs a writable array, because the library rewrites it in place:
        // "/_h_2525_0_RIT" comes back as "X_h_2525_0_RIT". That is why each attach starts from a
        // fresh copy of the original spelling.
        char name[kShmNameMax] = "/_h_2525_0_RIT";
        int bytes = int(entries.size() * sizeof(RealIndexTableEntry));
        // An empty vector still asks for a non-zero size, so that a segment comes into being.
        void* p = ShmAttachP(name, 0, bytes > 0 ? bytes : 88);
        ASSERT_NE(p, nullptr);
        if (bytes > 0) memcpy(p, entries.data(), size_t(bytes));
        ShmDetachP(p);
        tamsel::shm_munmap(p, 0);
    }
    // Runs CreateDVSITable; its result, the line it printed, and the table.
    int Create(int ritsize, int entries, std::string* printed = nullptr) {
        // Both arrays are set anew for every call, since the call changes them.
        char rit[kShmNameMax] = "/_h_2525_0_RIT";
        char dit[kShmNameMax] = "/_h_2525_0_DIT";
        ::testing::internal::CaptureStdout();
        int rc = CreateDVSITable(rit, ritsize, dit, entries);
        std::string out = ::testing::internal::GetCapturedStdout();
        if (printed != nullptr) *printed = out;
        // Checked before rc is looked at, so the rewritten name is expected from failing calls as
        // well.
        EXPECT_STREQ(rit, "X_h_2525_0_RIT");
        // Cleared first so that a failed call leaves an empty table, not the rows of an earlier
        // one.
        table_.clear();
        if (rc == 0) {
            char again[kShmNameMax] = "/_h_2525_0_DIT";
            // Size 0 attaches to the table just created without stating its size.
            auto* d = static_cast<DVSIndexTableEntry*>(ShmAttachP(again, 0, 0));
            EXPECT_NE(d, nullptr);
            if (d != nullptr) {
                // The rows are copied out while the segment is still mapped; d must not be used
                // after the unmapping below.
                table_.assign(d, d + entries);
                ShmDetachP(d);
                tamsel::shm_munmap(d, 0);
            }
        }
        return rc;
    }
    std::vector<DVSIndexTableEntry> table_;
};

// A and C share index 2. Its FirstRealIndex is A's position 0, not C's 2, and its continuous bits
// are 5 AND 3, that is 101 AND 011 = 001. B alone uses index 0, so its position 1 and its value 2
// arrive unchanged. The file is 4 rows of 32 bytes.
TEST_F(ValueTable, SharedIndexKeepsLowestPosition) {
    MakeDirectory({Entry("A", 2, 5), Entry("B", 0, 2), Entry("C", 2, 3)});
    ASSERT_EQ(Create(3, 4), 0);
    EXPECT_EQ(FileSize("X_h_2525_0_DIT"), 4 * 32);
    ASSERT_EQ(table_.size(), 4u);
    EXPECT_EQ(table_[0].FirstRealIndex, 1);
    EXPECT_EQ(table_[0].State, 2u << kDvsContinuousShift);
    EXPECT_EQ(table_[2].FirstRealIndex, 0);
    EXPECT_EQ(DvsContinuous(table_[2].State), 1u);  // 5 AND 3
    EXPECT_EQ(table_[2].State & ~kDvsContinuousMask, 0u);
    // No name refers to indices 1 and 3, so their rows stay zero. A FirstRealIndex of 0 thus does
    // not tell an unused row from one whose first name is at position 0.
    for (int i : {1, 3}) {
        const auto& e = table_[i];
        EXPECT_EQ(e.Value, 0.0);
        EXPECT_EQ(e.FirstRealIndex, 0);
        EXPECT_EQ(e.State, 0u);
        EXPECT_EQ(e.RegMask, 0u);
    }
}

// With 4 rows the accepted offsets are 0 to 3: 3 passes, 4 and -1 are refused.
TEST_F(ValueTable, OffsetMustLieInsideTheTable) {
    MakeDirectory({Entry("CLOCKED", 3)});
    EXPECT_EQ(Create(1, 4), 0);  // the clock entry's index is accepted
    EXPECT_EQ(table_[3].FirstRealIndex, 0);

    // The valid first entry makes the failure come partway through the directory, when the value
    // table already exists and has to be removed.
    MakeDirectory({Entry("A", 1), Entry("TOO_FAR", 4)});
    std::string printed;
    EXPECT_EQ(Create(2, 4, &printed), -1);
    // The value table is removed again (with the removal's trace at the
    // default debug level).
    EXPECT_EQ(printed,
              "CreateDVSITable: Invalid DVS Index: 4 (TOO_FAR)\n"
              "ShmRemoveP: X_h_2525_0_DIT\n");
    EXPECT_FALSE(Exists("X_h_2525_0_DIT"));

    MakeDirectory({Entry("NEG", -1)});
    EXPECT_EQ(Create(1, 4, &printed), -1);
    EXPECT_EQ(printed,
              "CreateDVSITable: Invalid DVS Index: -1 (NEG)\n"
              "ShmRemoveP: X_h_2525_0_DIT\n");
    EXPECT_FALSE(Exists("X_h_2525_0_DIT"));
}

// A directory count of 0 is no error: the table is still made with all five requested rows.
TEST_F(ValueTable, EmptyDirectoryGivesZeroTable) {
    MakeDirectory({Entry("UNUSED", 1)});
    ASSERT_EQ(Create(0, 5), 0);
    ASSERT_EQ(table_.size(), 5u);
    for (const auto& e : table_) {
        EXPECT_EQ(e.FirstRealIndex, 0);
        EXPECT_EQ(e.State, 0u);
    }
}

// The order of the cases matters. The first needs the directory to be absent; the two-entry
// directory made after it serves all the later ones.
TEST_F(ValueTable, Failures) {
    std::string printed;
    // No name directory: nothing is created.
    EXPECT_EQ(Create(1, 4, &printed), -1);
    EXPECT_EQ(printed, "CreateDVSITable: Failed to attach to real index table\n");
    EXPECT_FALSE(Exists("X_h_2525_0_DIT"));

    // A count beyond the directory that is there is refused, not read.
    MakeDirectory({Entry("A", 0), Entry("B", 1)});
    // Three entries are asked for where two were written; the message is the same as for a missing
    // directory.
    EXPECT_EQ(Create(3, 4, &printed), -1);
    EXPECT_EQ(printed, "CreateDVSITable: Failed to attach to real index table\n");
    EXPECT_FALSE(Exists("X_h_2525_0_DIT"));

    // The count of 2 fits the directory, so this call gets past the attach and fails on the table
    // size instead.
    EXPECT_EQ(Create(2, 0, &printed), -1);
    EXPECT_EQ(printed, "CreateDVSITable: Failed to create shm for 0 entries\n");

    // A value table that a process still maps is not created anew.
    char dit[kShmNameMax] = "/_h_2525_0_DIT";
    auto* held = static_cast<unsigned char*>(ShmAttachP(dit, 0, 64));
    ASSERT_NE(held, nullptr);
    // A marker byte: if the refused call had cleared or rebuilt the segment, this value or the
    // 64-byte size would be lost, as four rows take 128 bytes.
    held[5] = 1;
    EXPECT_EQ(Create(2, 4, &printed), -1);
    EXPECT_EQ(printed, "CreateDVSITable: Failed to create shm for 4 entries\n");
    EXPECT_EQ(FileSize("X_h_2525_0_DIT"), 64);
    EXPECT_EQ(held[5], 1);
    ShmDetachP(held);
    tamsel::shm_munmap(held, 0);
}

// ---------------------------------------------------------------------------
// Name lookup.

TEST(FindRealIndexByName, Cases) {
    // Entry cuts this to the size of ModelName, which leaves the stored name without a terminator.
    // The neighbours "K" and "N" must still be found around it.
    const std::string unterminated(65, 'M');
    const std::string m64(64, 'M');
    const std::vector<std::vector<std::string>> dirs = {
        {"ABC"},        {"A", "B", "C"}, {"ALPHA", "RCS_PWR", "ZULU"}, {"ALPHA", "RCS:PWR", "ZULU"},
        {"ABC", "abc"}, {"A_B", "A_C"},  {"K", unterminated, "N"},
    };
    // Each case gives the directory, the key and the expected position, or -1. Keys match
    // regardless of their case, and ':' and '_' count as equal on either side: "rcs:pwr" finds
    // both RCS_PWR and RCS:PWR. Prefixes and extensions such as "AB" and "ABCD" do not match
    // "ABC". The names in each directory are listed in ascending order.
    struct Case {
        int dir;
        const char* key;
        int want;
    } cases[] =
        {
            {0, "abc", 0},   {0, "ABC", 0},        {0, "ABD", -1},    {0, "AB", -1},
            {0, "ABCD", -1}, {1, "A", 0},          {1, "B", 1},       {1, "c", 2},
            {1, "D", -1},    {1, "0", -1},         {2, "rcs:pwr", 1}, {2, "RCS_PWR", 1},
            {2, "Alpha", 0}, {2, "zulu", 2},       {3, "rcs:pwr", 1}, {3, "rcs_pwr", 1},
            {4, "abc", 0},   {4, "ABC", 0},  // the lower-case name is never found
            {5, "a:b", 0},   {5, "A:C", 1},        {5, "a_d", -1},    {6, "K", 0},
            {6, "N", 2},     {6, m64.c_str(), -1},
        };
    for (const Case& c : cases) {
        std::vector<RealIndexTableEntry> dir;
        // Offsets start at 100 so that a position cannot pass for a DVS index: key "c" in
        // directory 1 gives 2 from one lookup and 102 from the other.
        for (size_t i = 0; i < dirs[c.dir].size(); ++i)
            dir.push_back(Entry(dirs[c.dir][i], int(100 + i)));
        int last = int(dir.size()) - 1;
        ::testing::internal::CaptureStdout();
        int got = FindRealIndexByName(c.key, dir.data(), last);
        int dvs = FindDVSIndexByName(c.key, dir.data(), last);
        std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(got, c.want) << "dir " << c.dir << " key " << c.key;
        EXPECT_EQ(FindRealIndexByNameQuiet(c.key, dir.data(), last), c.want);
        if (c.want >= 0) {
            EXPECT_EQ(dvs, 100 + c.want);
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_EQ(dvs, -1);
            // Each failing call prints one line of its own, with the key as the caller spelled it;
            // FindDVSIndexByName does not add the other function's message.
            EXPECT_EQ(printed, std::string("FindRealIndexByName: Name not found: \"") + c.key +
                                   "\"\nFindDVSIndexByName: Name not found: \"" + c.key + "\"\n");
        }
    }
}

TEST(FindRealIndexByName, EmptyDirectoryAndBadArguments) {
    // An empty directory is not read at all (the sanitizer build checks it).
    auto* none = new RealIndexTableEntry[0];
    ::testing::internal::CaptureStdout();
    // A last index of -1 stands for an empty directory, and the miss is reported like any other.
    EXPECT_EQ(FindRealIndexByName("A", none, -1), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "FindRealIndexByName: Name not found: \"A\"\n");
    delete[] none;
    RealIndexTableEntry one = Entry("A");
    ::testing::internal::CaptureStdout();
    // Null arguments also give -1, but print nothing, unlike a name that is not found.
    EXPECT_EQ(FindRealIndexByName(nullptr, &one, 0), -1);
    EXPECT_EQ(FindRealIndexByName("A", nullptr, 0), -1);
    EXPECT_EQ(FindDVSIndexByName(nullptr, &one, 0), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // A key longer than any name can be is not found.
    std::string long_key(65, 'A');
    EXPECT_EQ(FindRealIndexByNameQuiet(long_key.c_str(), &one, 0), -1);
}

// The names carry the even numbers 00000 to 19998, padded to five digits so that text order equals
// number order. Each odd key falls between two neighbours, except 19999, which lies past the end.
TEST(FindRealIndexByName, LargeDirectoryEveryNameAndGap) {
    std::vector<RealIndexTableEntry> dir;
    for (int i = 0; i < 10000; ++i) {
        char name[32];
        snprintf(name, sizeof name, "VAR:%05d", i * 2);
        dir.push_back(Entry(name, i));
    }
    int last = int(dir.size()) - 1;
    for (int i = 0; i < 10000; ++i) {
        char key[32];
        snprintf(key, sizeof key, "var:%05d", i * 2);
        // The quiet lookup keeps the ten thousand misses from printing a line each.
        ASSERT_EQ(FindRealIndexByNameQuiet(key, dir.data(), last), i);
        snprintf(key, sizeof key, "VAR_%05d", i * 2 + 1);
        ASSERT_EQ(FindRealIndexByNameQuiet(key, dir.data(), last), -1);
    }
}

}  // namespace

}  // namespace orven::testing
