// Gathering a console's model names, its command name block, its Model
// Names list lines and the right-click hit test, on the generated sample
// data base and on small fixtures.
#include "ModelNames.h"
#include "Consoles.h"
#include "SampleDataBase.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace orven::testing {

namespace {

class SampleNames : public ::testing::Test {
  protected:
    // A failed ASSERT here makes the framework skip the test body, so the tests can dereference db
    // without a check of their own. Record 183 is a spot check that the expected data was read.
    void SetUp() override {
        db = ReadSampleDataBase();
        ASSERT_NE(db, nullptr);
        ASSERT_STREQ(db->records[183].name, "LCC_T1_PC");
    }
    std::unique_ptr<ModelVariablesDataBase> db;
};

TEST_F(SampleNames, GatheredPerSubsystem) {
    // These counts belong to the generated sample data. If that data changes, the 62 and 60 of the
    // command block test below must change with subsystems 1 and 3 here.
    struct Case {
        int subsystem;
        size_t count;
    } cases[] = {{1, 62}, {2, 62}, {3, 60}, {4, 54}, {5, 31}, {6, 166}, {7, 59}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subsystem);
        std::vector<NameEntry> names = GatherModelNames(*db, c.subsystem);
        EXPECT_EQ(names.size(), c.count);
        for (const NameEntry& e : names) {
            const ModelVariableRecord& r = db->records[e.valueIndex];
            EXPECT_STREQ(e.name, r.name);
            // Gathering takes in more than showing does: a record marked kEverySubsystem is
            // gathered for each console although ShowsOn turns it down.
            EXPECT_TRUE(ShowsOn(r, c.subsystem) || r.subsystem == kEverySubsystem) << e.name;
        }
    }
}

TEST_F(SampleNames, SortedByNameInByteOrder) {
    std::vector<NameEntry> names = GatherModelNames(*db, 1);
    SortModelNames(names);
    // The strict comparison also rejects two equal neighbours, so a name gathered twice fails here
    // as well as a wrong order.
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(std::strcmp(names[i - 1].name, names[i].name), 0) << names[i].name;
}

TEST_F(SampleNames, TheBlockEndsAfterItsLastEntrySoTorqThreeDoesNotInheritTorqOnesRows) {
    // Sized for subsystem 1, which has 94 rows, and then reused for subsystem 3 without clearing,
    // so that rows of the longer list are still there when the shorter one is written.
    std::vector<CommandNameRow> storage(CommandBlockRows(1));
    CommandBlock block{storage.data(), static_cast<int>(storage.size())};
    std::vector<NameEntry> one = GatherModelNames(*db, 1);
    SortModelNames(one);
    // The result counts entries and leaves out the end mark: 62 names fill rows 0 to 61 and the
    // mark goes in row 62.
    EXPECT_EQ(WriteCommandBlock(block, one), 62);
    EXPECT_EQ(block.rows[62].text[0], 'x');
    std::vector<NameEntry> three = GatherModelNames(*db, 3);
    SortModelNames(three);
    EXPECT_EQ(WriteCommandBlock(block, three), 60);
    // Rows 60 and 61 were TORQ 1's; the end mark now stands before them.
    EXPECT_EQ(block.rows[60].text[0], 'x');
    int rows = 0;
    std::set<std::string> names;
    // A reader needs both conditions: the 'x' ends a list shorter than the block, while a list
    // that fills the block leaves no room for a mark and ends at count.
    for (; rows < block.count && block.rows[rows].text[0] != 'x'; ++rows) {
        const char* row = block.rows[rows].text;
        // A row holds three digits, a null, then the name from offset 4. The null lets the digits
        // be read as a string of their own.
        EXPECT_EQ(row[3], '\0');
        // atoi reads base ten whatever the leading zeros, so the padded digits give back the index
        // into db->records.
        int v = std::atoi(row);
        EXPECT_EQ(IndexDigits(v), std::string(row, 3));
        EXPECT_STREQ(row + 4, db->records[v].name);
        EXPECT_TRUE(GathersOn(db->records[v], kTorq3Console)) << row + 4;
        names.insert(row + 4);
    }
    EXPECT_EQ(rows, 60);
    // Equal to the row count, so no name was written twice.
    EXPECT_EQ(names.size(), 60u);
}

TEST(CommandBlock, RowsBySubsystem) {
    // Numbers without a command block, among them 0, -1 and 99, give zero rows instead of failing.
    // Subsystem 5 gives zero too, though 31 names are gathered for it.
    struct Case {
        int subsystem;
        int rows;
    } cases[] = {{1, 94}, {2, 94}, {3, 94},  {4, 76}, {5, 0},  {6, 194}, {7, 78},
                 {8, 0},  {9, 0},  {10, 42}, {0, 0},  {-1, 0}, {99, 0}};
    for (const Case& c : cases) EXPECT_EQ(CommandBlockRows(c.subsystem), c.rows) << c.subsystem;
}

TEST(CommandBlock, AFullBlockIsWrittenToItsEndAndNoFurther) {
    // The block passed below claims two of these three rows. The third keeps its 'y' fill, which
    // is neither a digit nor the end mark, so a write past the end would show.
    CommandNameRow rows[3];
    std::memset(rows, 'y', sizeof rows);
    std::vector<NameEntry> names = {{"A", 1}, {"B", 22}, {"C", 333}, {"D", 4}};
    // Four names meet two rows: A and B are written, C and D are dropped, and the result is the
    // number written, not the number offered.
    EXPECT_EQ(WriteCommandBlock({rows, 2}, names), 2);
    EXPECT_STREQ(rows[0].text, "001");
    EXPECT_STREQ(rows[0].text + 4, "A");
    EXPECT_STREQ(rows[1].text, "022");
    EXPECT_EQ(rows[2].text[0], 'y');  // outside the block given
    // A block of no rows may come with a null pointer; nothing is written and the result is 0.
    EXPECT_EQ(WriteCommandBlock({nullptr, 0}, names), 0);
}

TEST(ModelListLine, NameOrDigitsBlankAndName) {
    NameEntry e{"T1_OPB_PC", 9};
    // The flag puts the same three padded digits in front as a command row has, but with a blank
    // where the command row has its null.
    EXPECT_EQ(ModelListLine(e, false), "T1_OPB_PC");
    EXPECT_EQ(ModelListLine(e, true), "009 T1_OPB_PC");
    EXPECT_EQ(IndexDigits(7), "007");
    EXPECT_EQ(IndexDigits(42), "042");
    EXPECT_EQ(IndexDigits(318), "318");
}

TEST(ModelListLine, ShownVariablesPerSubsystem) {
    // What is shown depends on the pair, not on the value index alone: index 0 is shown for
    // subsystem 1 but not for 2, 5, 7 or 10.
    struct Case {
        int subsystem, valueIndex;
        bool shown;
    } cases[] = {
        {1, 0, true},   {1, 389, true},  {1, 2, false},  {2, 28, true},   {2, 0, false},
        {3, 399, true}, {4, 104, true},  {4, 117, true}, {4, 118, false}, {4, 25, true},
        {5, 0, false},  {6, 300, false}, {7, 415, true}, {7, 0, false},   {10, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownInModelList(c.subsystem, c.valueIndex), c.shown)
            << c.subsystem << " " << c.valueIndex;
}

TEST(HitTest, BoundsAtTheThreeScreenSizes) {
    // Click point (384, 89) of the design.
    struct Case {
        // The scaled point loses its fraction before the reach of 25 across and 3 down is applied.
        // At 0.75, 89 becomes 66.75, then 66, giving 63 to 69; rounding would give 64 to 70.
        float sx, sy;
        int x0, x1, y0, y1;  // the inclusive bounds that hit
    } cases[] = {
        {1.0f, 1.0f, 359, 409, 86, 92},
        {0.8f, 0.75f, 282, 332, 63, 69},
        {0.625f, 0.5859375f, 215, 265, 49, 55},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sx);
        EXPECT_TRUE(HitsClickPoint(c.x0, c.y0, 384, 89, c.sx, c.sy));
        EXPECT_TRUE(HitsClickPoint(c.x1, c.y1, 384, 89, c.sx, c.sy));
        // Each miss lies one pixel outside a single bound while the other coordinate still hits,
        // so a failure points at one edge.
        EXPECT_FALSE(HitsClickPoint(c.x0 - 1, c.y0, 384, 89, c.sx, c.sy));
        EXPECT_FALSE(HitsClickPoint(c.x1 + 1, c.y0, 384, 89, c.sx, c.sy));
        EXPECT_FALSE(HitsClickPoint(c.x0, c.y0 - 1, 384, 89, c.sx, c.sy));
        EXPECT_FALSE(HitsClickPoint(c.x0, c.y1 + 1, 384, 89, c.sx, c.sy));
    }
}

TEST_F(SampleNames, HitLinesAtTheThreeScreenSizes) {
    // T1_MCC_PC (value index 0, line 0) is at (384, 89) of the TORQ 1 console.
    struct Case {
        float sx, sy;
        // The design point scaled with its fraction dropped: 384 by 0.8 is 307.2, so 307, and 89
        // by 0.75 is 66.75, so 66.
        int x, y;
    } cases[] = {{1.0f, 1.0f, 384, 89}, {0.8f, 0.75f, 307, 66}, {0.625f, 0.5859375f, 240, 52}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sx);
        EXPECT_EQ(HitModelLines(*db, 1, c.x, c.y, c.sx, c.sy), std::vector<int>{0});
        // Nothing far off hits.
        EXPECT_TRUE(HitModelLines(*db, 1, 5, 5, c.sx, c.sy).empty());
    }
}

TEST(HitTest, APointMovesWithItsValueAsShown) {
    // (384, 89) at 800x600 is (240, 52.1); shown 4.5 right and 6.25 down,
    // (244.5, 58.4): bounds 219 to 269 and 55 to 61.
    const ShownShift shift{4.5f, 6.25f};
    // The shift is in screen pixels and is added after scaling. Were it scaled too, 4.5 would
    // shrink to about 2.8 and the middle would be 242 instead of 244.
    const float sx = 0.625f, sy = 0.5859375f;
    EXPECT_TRUE(HitsClickPoint(219, 55, 384, 89, sx, sy, shift));
    EXPECT_TRUE(HitsClickPoint(269, 61, 384, 89, sx, sy, shift));
    EXPECT_FALSE(HitsClickPoint(218, 58, 384, 89, sx, sy, shift));
    EXPECT_FALSE(HitsClickPoint(270, 58, 384, 89, sx, sy, shift));
    EXPECT_FALSE(HitsClickPoint(244, 54, 384, 89, sx, sy, shift));
    EXPECT_FALSE(HitsClickPoint(244, 62, 384, 89, sx, sy, shift));
}

TEST_F(SampleNames, HitLinesFollowTheirValuesAsShown) {
    // T1_MCC_PC (line 0) shown 10 pixels lower than designed: its design
    // point misses, the point under the shown value hits; other lines stay.
    const auto shift = [](int line) { return line == 0 ? ShownShift{0, 10} : ShownShift{}; };
    // The shift has to exceed the vertical reach of 3 for the old point to miss: moved by 10, the
    // line answers from y 96 to 102, which leaves out 89.
    EXPECT_TRUE(HitModelLines(*db, 1, 384, 89, 1.0f, 1.0f, shift).empty());
    EXPECT_EQ(HitModelLines(*db, 1, 384, 99, 1.0f, 1.0f, shift), std::vector<int>{0});
}

TEST(ShowsOn, EachConsoleShowsItsOwnRecordsAndGathersEveryConsolesToo) {
    // Holds just the members that ShowsOn and GathersOn read. Both must therefore accept a type
    // other than ModelVariableRecord, and renaming one of these members there breaks this test.
    struct Record {
        int subsystem, altView;
        const char* name;
    };
    // The subsystem or view each console's row of the table names.
    const auto of = [](int console) { return ConsoleRowOf(console)->number; };
    // The lambda dereferences the row it finds, so it may be used only for consoles that have a
    // row in the table.
    const int t1 = of(kTorq1Console), t3 = of(kTorq3Console), view = of(kExternalTankConsole);
    // The cases below rely on this number having no row; the assertion stops the build if the
    // table ever gains one. Without a row a console shows nothing, even a record whose subsystem
    // equals its number.
    constexpr int kNoConsole = 8;
    static_assert(!ConsoleRowOf(kNoConsole));
    const struct Case {
        Record record;
        int console;
        bool shows, gathers;
    } cases[] = {
        {{t1, 0, "T1_MCC_PC"}, kTorq1Console, true, true},
        {{t1, 0, "T1_MCC_PC"}, kTorq2Console, false, false},
        {{t3, view, "T3_LOX_INP"}, kTorq3Console, true, true},
        {{t3, view, "T3_LOX_INP"}, kExternalTankConsole, true, true},  // the tank by its view
        // not by its subsystem
        {{kExternalTankConsole, 0, "ET_LH2_MASS"}, kExternalTankConsole, false, false},
        {{of(kWeatherConsole), 0, "WX_TEMP"}, kWeatherConsole, true, true},
        {{of(kBioSysConsole), 0, "C1_PULSE"}, kBioSysConsole, true, true},
        {{of(kEclssConsole), 0, "CAB_TEMP"}, kEclssConsole, true, true},
        {{of(kEclssConsole), 0, "CAB_TEMP"}, kBioSysConsole, false, false},
        // every console's: gathered, never shown
        {{kEverySubsystem, 0, "CNTDN_CLOCK"}, kEclssConsole, false, true},
        {{kEverySubsystem, 0, "CNTDN_CLOCK"}, kExternalTankConsole, false, true},
        {{0, 0, "LCC_T1_PC"}, kMasterLccConsole, true, true},  // INTEGRATION by the name
        {{t1, 0, "T1_MCC_PC"}, kMasterLccConsole, false, false},
        {{kNoConsole, 0, "T1_MCC_PC"}, kNoConsole, false, false},
        {{kEverySubsystem, 0, "CNTDN_CLOCK"}, kNoConsole, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record.name) + " on " + std::to_string(c.console));
        EXPECT_EQ(ShowsOn(c.record, c.console), c.shows);
        EXPECT_EQ(GathersOn(c.record, c.console), c.gathers);
    }
    // Walks the table itself, so a console added to it is checked here without a new case.
    for (const ConsoleTableRow& row : kConsoleRows)
        EXPECT_EQ(ShowsAlternateView(row.console), row.console == kExternalTankConsole)
            << row.console;
    EXPECT_FALSE(ShowsAlternateView(kNoConsole));
}

TEST(HitTest, OverlappingItemsAllHitInFileOrderAndSharedRecordsNever) {
    auto db = std::make_unique<ModelVariablesDataBase>();
    db->Clear();
    // Sets both tables together so that line and value index lead to each other. Each call needs a
    // line and a value index of its own, or it would overwrite an earlier record.
    auto add = [&](int line, int v, int subsystem, int altView, int x, int y, int ax, int ay) {
        db->lineTable[line] = v;
        db->inverseLineTable[v] = line;
        ModelVariableRecord& r = db->records[v];
        r.index = v;
        r.subsystem = subsystem;
        r.altView = altView;
        r.hitX = x;
        r.hitY = y;
        r.hitXAlt = ax;
        r.hitYAlt = ay;
    };
    // The subsystems and the view of the consoles' rows of the table.
    const int torq1 = ConsoleRowOf(kTorq1Console)->number,
              eclss = ConsoleRowOf(kEclssConsole)->number,
              view = ConsoleRowOf(kExternalTankConsole)->number;
    // Lines beyond these hold value index 0 with its click point (0, 0).
    add(0, 12, torq1, 0, 100, 100, 0, 0);
    add(1, 5, torq1, 0, 120, 102, 0, 0);  // 20 right, 2 down: both hit
    add(2, 30, kEverySubsystem, 0, 100, 100, 0, 0);  // every console's: never hit
    add(3, 31, eclss, view, 100, 100, 100, 100);  // tank view by its alternate point
    add(4, 32, kExternalTankConsole, 0, 100, 100, 100, 100);  // tank record without the view: no
    // The click lies 10 across and 1 down from both points, within reach of each.
    EXPECT_EQ(HitModelLines(*db, kTorq1Console, 110, 101, 1.0f, 1.0f), (std::vector<int>{0, 1}));
    EXPECT_EQ(HitModelLines(*db, kExternalTankConsole, 100, 100, 1.0f, 1.0f),
              (std::vector<int>{3}));
    EXPECT_EQ(HitModelLines(*db, kEclssConsole, 100, 100, 1.0f, 1.0f), (std::vector<int>{3}));
}

}  // namespace

}  // namespace orven::testing
