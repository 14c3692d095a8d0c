// The consoles' headers made from the tables under data/: of fixed value
// indexes from indexes.tsv, of which records each console shows from
// consoles.tsv. A table a header cannot be made of is refused with the line
// named and the header left as it was; a table whose header text is the one
// already written leaves the file untouched, so nothing recompiles for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ChildProcess.h"
#include "ScratchDir.h"

namespace orven::testing {

namespace fs = std::filesystem;

namespace {

const std::string kDatagen = ORVEN_DATAGEN_DIR;
const std::string kPython = ORVEN_PYTHON;
constexpr int kScriptMs = 20000;

// A maker of a header, its table and a table it makes a header of.
struct Maker {
    const char* script;
    const char* table;
    const char* header;
    const char* good;  // a table it takes
    const char* goodMark;  // a text of the header it makes of it
};

const Maker kIndexes{"indexes_header.py", "indexes.tsv", "ModelIndexes.h", "kGate\t373\tgate\n",
                     "kGate = 373;"};
const Maker kConsoles{"consoles_header.py", "consoles.tsv", "ConsoleTable.h",
                      "TORQ 1\t1\tyes\tsubsystem\tis\t1\n", "kTorq1Console = 1;"};

RunResult MakeHeader(const ScratchDir& dir, const Maker& m = kIndexes) {
    return RunToEnd(Launch({kPython, kDatagen + "/" + m.script, "--data", dir.path(), "--out",
                            dir.file(m.header)}),
                    kScriptMs);
}

struct Refused {
    const char* name;
    const Maker* maker;
    const char* table;
    const char* line;  // the place the message must name
};

const Refused kRefused[] = {
    {"RepeatedName", &kIndexes, "# name\tnumber\tnote\nkGate\t373\tgate\nkGate\t374\tagain\n",
     "indexes.tsv:3"},
    {"NotAWholeNumber", &kIndexes, "kGate\t373\tgate\nkFull\t2.5\tfull\n", "indexes.tsv:2"},
    {"NoConstantName", &kIndexes, "kGate\t373\tgate\ngate\t374\tlower case\n", "indexes.tsv:2"},
    {"NameWithABlank", &kIndexes, "kGate 1\t373\tgate\n", "indexes.tsv:1"},
    {"NoNote", &kIndexes, "kGate\t373\n", "indexes.tsv:1"},
    {"RepeatedConsoleNumber", &kConsoles,
     "TORQ 1\t1\tyes\tsubsystem\tis\t1\nTORQ 2\t1\tyes\tsubsystem\tis\t2\n", "consoles.tsv:2"},
    {"ColoursNeitherYesNorNo", &kConsoles, "# a comment\nTORQ 1\t1\tred\tsubsystem\tis\t1\n",
     "consoles.tsv:2"},
    {"NoColumnOfTheDataBase", &kConsoles, "TORQ 1\t1\tyes\tconsole\tis\t1\n", "consoles.tsv:1"},
    {"NeitherIsNorHolds", &kConsoles, "TORQ 1\t1\tyes\tsubsystem\tlike\t1\n", "consoles.tsv:1"},
    {"NoConsoleNumber", &kConsoles, "TORQ 1\tone\tyes\tsubsystem\tis\t1\n", "consoles.tsv:1"},
    {"AColumnTheConsolesDoNotRead", &kConsoles, "TORQ 1\t1\tyes\tunit\tis\tPSI\n",
     "TORQ 1 tests unit"},
    {"ASubsystemThatHoldsAText", &kConsoles, "TORQ 1\t1\tyes\tsubsystem\tholds\t1\n", "TORQ 1"},
    {"AnAlternateViewOfNoNumber", &kConsoles, "External Tank\t4\tyes\talt_view\tis\tET\n",
     "External Tank"},
};

class RefusedTable : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedTable, IsNamedByItsLineAndLeavesTheHeaderAsItWas) {
    const Maker& m = *GetParam().maker;
    const ScratchDir dir("orven-tables");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.write(m.table, m.good));
    ASSERT_EQ(MakeHeader(dir, m).status, 0);
    const std::string before = ReadFile(dir.file(m.header));
    ASSERT_NE(before.find(m.goodMark), std::string::npos) << before;

    ASSERT_TRUE(dir.write(m.table, GetParam().table));
    RunResult r = MakeHeader(dir, m);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(GetParam().line), std::string::npos) << r.output;
    EXPECT_EQ(ReadFile(dir.file(m.header)), before);
}

INSTANTIATE_TEST_SUITE_P(HeaderTables, RefusedTable, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<Refused>& i) { return i.param.name; });

TEST(IndexesTable, TheSameTextLeavesTheHeaderUntouchedAndAChangeRewritesIt) {
    const ScratchDir dir("orven-indexes");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.write("indexes.tsv", "kGate\t373\tgate\nkClock\t182\tclock\n"));
    ASSERT_EQ(MakeHeader(dir).status, 0);
    const fs::path header = dir.file("ModelIndexes.h");
    const fs::file_time_type old = fs::last_write_time(header) - std::chrono::hours(1);
    fs::last_write_time(header, old);

    // Another note is no other constant.
    ASSERT_TRUE(dir.write("indexes.tsv", "kGate\t373\tthe gate\nkClock\t182\tclock\n"));
    ASSERT_EQ(MakeHeader(dir).status, 0);
    EXPECT_EQ(fs::last_write_time(header), old);

    ASSERT_TRUE(dir.write("indexes.tsv", "kGate\t372\tgate\nkClock\t182\tclock\n"));
    ASSERT_EQ(MakeHeader(dir).status, 0);
    EXPECT_NE(fs::last_write_time(header), old);
    const std::string text = ReadFile(header);
    EXPECT_NE(text.find("inline constexpr int kGate = 372;"), std::string::npos) << text;
    EXPECT_NE(text.find("inline constexpr int kClock = 182;"), std::string::npos) << text;
    EXPECT_EQ(text.find("373"), std::string::npos) << text;
}

TEST(ConsolesTable, EachRowGivesItsConsolesNumberAndWhatItShows) {
    const ScratchDir dir("orven-consoles");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.write("consoles.tsv",
                          "# console\tnumber\tcolours\tcolumn\ttest\tvalue\n"
                          "External Tank\t4\tyes\talt_view\tis\t4\n"
                          "BioSys\t6\tno\tsubsystem\tis\t6\n"
                          "ECLSS\t7\tyes\tsubsystem\tis\t8\n"
                          "Master LCC\t10\tyes\tname\tholds\tLCC\n"));
    ASSERT_EQ(MakeHeader(dir, kConsoles).status, 0);
    const std::string text = ReadFile(dir.file(kConsoles.header));
    for (const char* line : {
             "inline constexpr int kExternalTankConsole = 4;",
             "inline constexpr int kBioSysConsole = 6;",
             "inline constexpr int kEclssConsole = 7;",
             "inline constexpr int kMasterLccConsole = 10;",
             "{kExternalTankConsole, true, ConsoleColumn::kAltView, false, 4, nullptr},",
             "{kBioSysConsole, false, ConsoleColumn::kSubsystem, false, 6, nullptr},",
             "{kEclssConsole, true, ConsoleColumn::kSubsystem, false, 8, nullptr},",
             "{kMasterLccConsole, true, ConsoleColumn::kName, true, 0, \"LCC\"},",
         })
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

}  // namespace

}  // namespace orven::testing
