// The data base file reader on a fixture holding the edge cases of its
// format, and the exact name search.
#include "ModelVariablesDataBase.h"
#include "Tamsel.h"
#include "ScratchDir.h"
#include "TestLimit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

RealIndexTableEntry Entry(const char* name, int offset, int continuous = 1, int io = 0) {
    RealIndexTableEntry e{};
    std::strncpy(e.ModelName, name, sizeof e.ModelName - 1);
    e.Offset = offset;
    e.Continuous = continuous;
    e.IO = io;
    return e;
}

std::string LongLine() {
    std::string s = "13 1 0 LONG_LINE";
    while (s.size() < 400) s += " 1";
    return s + " 77\n";
}

// Each line is one edge case; the comments name the data line it fills.
std::string Fixture() {
    return std::string(
               // data line 0: all 26 fields
               "118 1 0 TORQ1_CHAMBER_PRESS 10 20 30 40 11 21 PSI 1.5 2.5 100 200 5.1 "
               "3.5 4.5 300 400 6.2 -10 0 90 100 Chamber-Pressure-One\n"
               "# a comment line is no data line\n"
               // data line 1: two blanks read as one separator
               "5  9  4  LCC_WIND_SPEED 0 0 0 0 0 0 KTS 0 0 0 0 4.0 0 0 0 0 4.0 0 1 2 3 "
               "wind-speed\n"
               // data line 2: lower-case lcc is no LCC
               "7 2 0 lcc_lower_case\n"
               // data line 3, twice: a line ending in a blank does not advance
               "8 3 0 TRAILING_BLANK \n"
               "9 3 0 OVERWRITES_SLOT_3\n"
               // a comment cuts the name: fields before it stay, no advance
               "10 4 0 CUT_NAME#comment 1 2\n"
               // data line 4
               "11 5 0 AFTER_CUT\n"
               // data line 5: an empty line is value index 0
               "\n"
               // value indexes outside 0-418 are dropped with their line
               "419 1 0 OUT_OF_RANGE\n"
               "-1 1 0 NEGATIVE\n"
               // data line 6: fields cut to their buffers
               "12 1 0 ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 0 0 0 0 0 0 VERYLONGUNITTEXT\n") +
           // data line 7: only the first 274 characters of a line count
           LongLine() +
           // data line 8: a tab belongs to its field; '\r' of a line end does not
           "20 1 0 TAB\tNAME 0 0 0 0 0 0 *\r\n";
}

class DataBaseFile : public ::testing::Test {
  protected:
    void SetUp() override {
        tamsel::SetQuiet(true);
        dir.write("Data/ModelVariablesAll/ModelVariablesDataBase.dat", Fixture());
        dir.enter();
        db = std::make_unique<ModelVariablesDataBase>();
        db->UseNameDirectory(directory, 2);
        db->Clear();
        ASSERT_TRUE(db->ReadDataBaseFile());
    }
    ScratchDir dir;
    RealIndexTableEntry directory[2] = {Entry("LCC_WIND_SPEED", 5, 0, 1),
                                        Entry("TORQ1_CHAMBER_PRESS", 118, 1, 0)};
    std::unique_ptr<ModelVariablesDataBase> db;
};

TEST_F(DataBaseFile, FullLineFillsItsRecord) {
    const ModelVariableRecord& r = db->records[118];
    EXPECT_EQ(db->lineTable[0], 118);
    EXPECT_EQ(db->inverseLineTable[118], 0);
    EXPECT_EQ(r.index, 118);
    EXPECT_EQ(r.subsystem, 1);
    EXPECT_EQ(r.altView, 0);
    EXPECT_STREQ(r.name, "TORQ1_CHAMBER_PRESS");
    EXPECT_EQ(r.masterX, 10);
    EXPECT_EQ(r.masterY, 20);
    EXPECT_EQ(r.masterW, 30);
    EXPECT_EQ(r.masterH, 40);
    EXPECT_EQ(r.masterHitX, 11);
    EXPECT_EQ(r.masterHitY, 21);
    EXPECT_STREQ(r.unit, "PSI");
    EXPECT_FLOAT_EQ(r.labelX, 1.5f);
    EXPECT_FLOAT_EQ(r.labelY, 2.5f);
    EXPECT_EQ(r.hitX, 100);
    EXPECT_EQ(r.hitY, 200);
    EXPECT_FLOAT_EQ(r.format, 5.1f);
    EXPECT_FLOAT_EQ(r.labelXAlt, 3.5f);
    EXPECT_FLOAT_EQ(r.labelYAlt, 4.5f);
    EXPECT_EQ(r.hitXAlt, 300);
    EXPECT_EQ(r.hitYAlt, 400);
    EXPECT_FLOAT_EQ(r.formatAlt, 6.2f);
    EXPECT_FLOAT_EQ(r.failLow, -10.0f);
    EXPECT_FLOAT_EQ(r.low, 0.0f);
    EXPECT_FLOAT_EQ(r.high, 90.0f);
    EXPECT_FLOAT_EQ(r.failHigh, 100.0f);
    EXPECT_STREQ(r.spokenName, "Chamber Pressure One");
    // Continuous and no output in the directory.
    EXPECT_EQ(r.discrete, 0);
    EXPECT_EQ(r.output, 0);
}

TEST_F(DataBaseFile, DoubleBlanksSeparateOnceAndDirectoryFlagsAreSet) {
    const ModelVariableRecord& r = db->records[5];
    EXPECT_EQ(db->lineTable[1], 5);
    EXPECT_EQ(r.subsystem, 9);
    EXPECT_EQ(r.altView, 4);
    EXPECT_STREQ(r.name, "LCC_WIND_SPEED");
    EXPECT_STREQ(r.unit, "KTS");
    EXPECT_FLOAT_EQ(r.failHigh, 3.0f);
    EXPECT_STREQ(r.spokenName, "wind speed");
    EXPECT_EQ(r.discrete, 1);
    EXPECT_EQ(r.output, 1);
}

TEST_F(DataBaseFile, LineCounterFollowsTheLineEnds) {
    // 2: lower-case name; 3: the trailing-blank line overwritten by the
    // next; the cut line takes no slot; 4: after the cut; 5: empty line.
    const int expected[] = {118, 5, 7, 9, 11, 0, 12, 13, 20, 0};
    for (int n = 0; n < 10; ++n) EXPECT_EQ(db->lineTable[n], expected[n]) << "line " << n;

    EXPECT_STREQ(db->records[8].name, "TRAILING_BLANK");
    EXPECT_EQ(db->inverseLineTable[8], 3);
    EXPECT_EQ(db->inverseLineTable[9], 3);
    // Fields before the '#' are stored, the field it cuts is dropped.
    EXPECT_EQ(db->records[10].subsystem, 4);
    EXPECT_STREQ(db->records[10].name, "");
    EXPECT_EQ(db->inverseLineTable[10], 4);
    EXPECT_EQ(db->inverseLineTable[11], 4);
}

TEST_F(DataBaseFile, OutOfRangeIndexesAndOverlongFieldsAreContained) {
    // Nothing of the dropped lines reached any record.
    for (const ModelVariableRecord& r : db->records) {
        EXPECT_STRNE(r.name, "OUT_OF_RANGE");
        EXPECT_STRNE(r.name, "NEGATIVE");
    }
    EXPECT_STREQ(db->records[12].name, "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234");
    EXPECT_STREQ(db->records[12].unit, "VERYLONGUNI");
    // The long line keeps its first 274 characters: 26 fields, and the
    // field after the cut is not read.
    EXPECT_STREQ(db->records[13].name, "LONG_LINE");
    EXPECT_FLOAT_EQ(db->records[13].failHigh, 1.0f);
    EXPECT_STREQ(db->records[13].spokenName, "1");
    EXPECT_STREQ(db->records[20].name, "TAB\tNAME");
    EXPECT_STREQ(db->records[20].unit, "*");
}

TEST_F(DataBaseFile, NamesWithCapitalLccGoToTheLccList) {
    EXPECT_EQ(db->lccIndexes, std::vector<int>({5}));
    std::vector<int> others = db->otherIndexes;
    EXPECT_TRUE(std::find(others.begin(), others.end(), 7) != others.end());
    EXPECT_TRUE(std::find(others.begin(), others.end(), 118) != others.end());
    EXPECT_EQ(others.front(), 118);
    // The directory is let go once the file is read.
    EXPECT_EQ(db->nameDirectory, nullptr);
    // Cleared and read again, the lists hold each record once.
    db->Clear();
    ASSERT_TRUE(db->ReadDataBaseFile());
    EXPECT_EQ(db->lccIndexes, std::vector<int>({5}));
    EXPECT_EQ(db->otherIndexes, others);
}

// Keeps the status lines the reader writes.
class LineSink : public StatusSink {
  public:
    void AddLine(const char* text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// A data base file that cannot be read is said to be so, with why, for the
// caller to end on; nothing is filled, and the name directory is let go. A
// FIFO at its name is refused at once, not waited on.
TEST(DataBaseFileUnreadable, IsRefusedWithTheReason) {
    tamsel::SetQuiet(true);
    for (const Unreadable& c : UnreadableKinds()) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ASSERT_TRUE(dir.write("Data/ModelVariablesAll/README", ""));
        ASSERT_TRUE(c.make(dir.file(kDataBaseFile)));
        dir.enter();
        RealIndexTableEntry directory[1] = {Entry("TORQ1_CHAMBER_PRESS", 118)};
        LineSink sink;
        auto db = std::make_unique<ModelVariablesDataBase>();
        db->SetStatusSink(&sink);
        db->UseNameDirectory(directory, 1);
        db->Clear();
        TestLimit bound("the data base file reads", 10000);
        Doing step(std::string("reading a data base file that is ") + c.what);
        const Result<void> read = db->ReadDataBaseFile();
        ASSERT_FALSE(read);
        EXPECT_EQ(read.failure().Words(),
                  c.regular ? "No such file or directory" : "not a regular file");
        EXPECT_TRUE(sink.lines.empty()) << sink.lines.front();
        EXPECT_TRUE(db->lccIndexes.empty() && db->otherIndexes.empty());
        EXPECT_EQ(db->nameDirectory, nullptr);
    }
}

// A file over the cap is read up to it, with a line saying so: the table's
// cap, and 1 MiB, the cap this test means (a reader that takes another than
// the table's fails one of them).
TEST(DataBaseFileOverlong, IsReadUpToTheCapAndNamed) {
    for (const long cap : {kMaxDataBaseFileBytes, 1048576L}) {
        SCOPED_TRACE(cap);
        std::string text = "118 1 0 TORQ1_CHAMBER_PRESS\n";
        while (text.size() < static_cast<size_t>(cap)) text += "# filler\n";
        text += "7 2 0 PAST_THE_CAP\n";
        ScratchDir dir;
        ASSERT_TRUE(dir.write(kDataBaseFile, text));
        dir.enter();
        LineSink sink;
        auto db = std::make_unique<ModelVariablesDataBase>();
        db->SetStatusSink(&sink);
        db->Clear();
        EXPECT_TRUE(db->ReadDataBaseFile());
        EXPECT_EQ(db->otherIndexes, std::vector<int>({118}));
        // The cap in KB, as the line names it.
        const std::string kb = std::to_string(cap / 1024);
        EXPECT_EQ(sink.lines, std::vector<std::string>(
                                  {" Data base file " + std::string(kDataBaseFile) + " is over " +
                                   kb + " KB: only its first " + kb + " KB are read"}));
    }
}

// Text that is no data base file: bytes of every value, blanks and line
// ends among them.
std::string Binary() {
    std::string bytes;
    uint32_t x = 12345;
    for (int i = 0; i < 65536; ++i) {
        x = x * 1103515245u + 12345u;
        bytes.push_back(static_cast<char>(x >> 16));
    }
    return bytes;
}

// A file with no line the consoles can use is accepted, and a status line
// names it; with one usable line there is no such status line.
TEST(DataBaseFileUnusable, IsNamedOnTheStatusLines) {
    const std::string line =
        " NO USABLE VARIABLE LINES IN Data/ModelVariablesAll/ModelVariablesDataBase.dat";
    const struct {
        const char* what;
        std::string text;
        bool named;
    } cases[] = {
        {"empty", "", true},
        {"comments only", "# heading\n#118 1 0 TORQ1_CHAMBER_PRESS\n", true},
        {"binary", Binary(), true},
        {"no name field", "118 1 0\n", true},
        {"index not a number", "x18 1 0 TORQ1_CHAMBER_PRESS\n", true},
        {"index out of range", "419 1 0 TORQ1_CHAMBER_PRESS\n", true},
        {"one usable line", "# heading\n\n118 1 0 TORQ1_CHAMBER_PRESS\n", false},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        dir.write("Data/ModelVariablesAll/ModelVariablesDataBase.dat", c.text);
        dir.enter();
        LineSink sink;
        auto db = std::make_unique<ModelVariablesDataBase>();
        db->SetStatusSink(&sink);
        db->Clear();
        EXPECT_TRUE(db->ReadDataBaseFile()) << c.what;
        const bool named =
            std::find(sink.lines.begin(), sink.lines.end(), line) != sink.lines.end();
        EXPECT_EQ(named, c.named) << c.what;
        EXPECT_LE(sink.lines.size(), 1u) << c.what;
    }
}

// The six settings arrays hold their defaults in every slot.
void ExpectDefaultSettings(const ModelVariablesDataBase& db) {
    for (int s = 0; s < kSettingSlots; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(db.settings.blinkData[s].load(), 1);
        EXPECT_EQ(db.settings.commandLine[s].load(), 1);
        EXPECT_EQ(db.settings.dataIndexesList[s].load(), 0);
        EXPECT_EQ(db.settings.dataIndexesSchematic[s].load(), 0);
        EXPECT_EQ(db.settings.speech[s].load(), 0);
        EXPECT_EQ(db.settings.alertPeriod[s].load(), 10);
    }
}

TEST(DataBase, ConstructionSetsDefaults) {
    ModelVariablesDataBase db;
    EXPECT_EQ(db.alert.armed.load(), 1);
    EXPECT_EQ(db.alert.f4Request.load(), 0);
    EXPECT_EQ(db.alert.f5Request.load(), 0);
    EXPECT_EQ(db.alert.alertSubsystem.load(), 10);
    EXPECT_EQ(db.alert.lastSpoken.load(), -1);
    ExpectDefaultSettings(db);
}

TEST(DataBase, ResetSettingsRestoresEverySlotAndLeavesTheAlertState) {
    ModelVariablesDataBase db;
    for (int s = 0; s < kSettingSlots; ++s) {
        db.settings.blinkData[s] = 0;
        db.settings.commandLine[s] = 0;
        db.settings.dataIndexesList[s] = 1;
        db.settings.dataIndexesSchematic[s] = 1;
        db.settings.speech[s] = 1;
        db.settings.alertPeriod[s] = 300;
    }
    db.alert.armed = 0;
    db.alert.lastSpoken = 183;
    db.ResetSettings();
    ExpectDefaultSettings(db);
    EXPECT_EQ(db.alert.armed.load(), 0);
    EXPECT_EQ(db.alert.lastSpoken.load(), 183);
}

TEST(DataBase, RecordValuesAndBlinkFlagsStayInsideTheRecords) {
    ModelVariablesDataBase db;
    db.Clear();
    db.StoreRecordValue(418, 2.5f);
    EXPECT_EQ(db.RecordValue(418), 2.5f);
    EXPECT_EQ(db.records[418].value, 2.5f);
    for (int outside : {-1, 419, 100000}) {
        db.StoreRecordValue(outside, 1.0f);
        db.SetBlinkFlag(outside, 1);
        EXPECT_EQ(db.RecordValue(outside), 0.0f);
        EXPECT_EQ(db.BlinkFlag(outside), 0);
        EXPECT_EQ(db.FlipBlinkFlag(outside), 0);
    }
    // The flag alternates and each flip gives the state it left.
    EXPECT_EQ(db.FlipBlinkFlag(7), 0);
    EXPECT_EQ(db.BlinkFlag(7), 1);
    EXPECT_EQ(db.FlipBlinkFlag(7), 1);
    EXPECT_EQ(db.BlinkFlag(7), 0);
}

TEST(FindDVSIndex, ExactSearchOverTheGivenRange) {
    RealIndexTableEntry one[] = {Entry("ABC", 7)};
    EXPECT_EQ(ModelVariablesDataBase::FindDVSIndex("ABC", one, 0), 7);
    EXPECT_EQ(ModelVariablesDataBase::FindDVSIndex("ABD", one, 0), -1);
    EXPECT_EQ(ModelVariablesDataBase::FindDVSIndex("abc", one, 0), -1);

    RealIndexTableEntry three[] = {Entry("A", 10), Entry("B:C", 11), Entry("C", 12)};
    struct Case {
        const char* name;
        int highest;
        int expected;
    };
    const Case cases[] = {
        {"A", 2, 10},  {"B:C", 2, 11}, {"C", 2, 12}, {"B_C", 2, -1},  // ':' is not read as '_'
        {"D", 2, -1},  {"0", 2, -1},   {"C", 1, -1},  // beyond the range given
        {"A", -1, -1},  // an empty directory is not read
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModelVariablesDataBase::FindDVSIndex(c.name, three, c.highest), c.expected)
            << c.name << " " << c.highest;
    EXPECT_EQ(ModelVariablesDataBase::FindDVSIndex(nullptr, three, 2), -1);
    EXPECT_EQ(ModelVariablesDataBase::FindDVSIndex("A", nullptr, 2), -1);
}

}  // namespace

}  // namespace orven::testing
