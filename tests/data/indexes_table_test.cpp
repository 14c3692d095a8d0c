// The headers made from the tables under data/: the consoles' fixed value
// indexes and command names (indexes.tsv, commands.tsv), which records each
// console shows and its block of command names (consoles.tsv, blocks.tsv),
// the readers' file facts (readers.tsv, files.tsv), the readers' counts
// (counts.tsv), the labelling files' keywords (label_styles.tsv) and the
// Model Names lists (model_lists.tsv). A
// table a header cannot be made of is refused with the line named and the
// header left as it was; a table whose header text is the one already
// written leaves the file untouched, so nothing recompiles for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "ChildProcess.h"
#include "ScratchDir.h"

namespace orven::testing {

namespace fs = std::filesystem;

namespace {

const std::string kDatagen = ORVEN_DATAGEN_DIR;
const std::string kPython = ORVEN_PYTHON;
constexpr int kScriptMs = 20000;

// A maker of a header, and a text of the header it makes of the tables
// every test here starts from.
struct Maker {
    const char* script;
    const char* header;
    const char* goodMark;
};

const Maker kIndexes{"indexes_header.py", "ModelIndexes.h", "kGateName = \"GATE_CMD\";"};
const Maker kConsoles{"consoles_header.py", "ConsoleTable.h", "kTorq1Console = 1;"};
const Maker kFiles{"files_header.py", "FileFacts.h",
                   "kHints{\"Data/Hints.dat\", 1048576, 255, 31};"};
const Maker kCounts{"counts_header.py", "Counts.h", "kHintSteps = 11;"};
const Maker kLabels{"labels_header.py", "LabelStyles.h", "{\"U\", {1, 11, 5.0f, 2.5f, 0.0f}},"};
const Maker kLists{"lists_header.py", "ModelLists.h", "{kTorq1Console, 0},  // T1_MCC_PC"};

RunResult MakeHeader(const ScratchDir& dir, const Maker& m = kIndexes) {
    return RunToEnd(Launch({kPython, kDatagen + "/" + m.script, "--data", dir.path(), "--out",
                            dir.file(m.header)}),
                    kScriptMs);
}

// Expects each line in the header's text.
void ExpectLines(const std::string& text, std::initializer_list<const char*> lines) {
    for (const char* line : lines)
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

constexpr const char* kOneCommand = "kGate\tGATE_CMD\tthe gate toggle\n";
constexpr const char* kOneReader = "kHintsReader\t1048576\t255\t31\tthe console\ta line\n";
constexpr const char* kOneFile = "kHints\tData/Hints.dat\tkHintsReader\thints\n";

// A row of variables.tsv: its index, name and subsystem, the other 27
// columns as they may be.
std::string Variable(int index, const char* name, int subsystem) {
    std::string row = std::to_string(index) + "\t" + name + "\t" + std::to_string(subsystem);
    for (int column = 3; column < 30; ++column) row += "\t0";
    return row + "\n";
}

// The tables every test here starts from.
bool WriteGoodTables(const ScratchDir& dir) {
    return dir.write("indexes.tsv", "kGate\t373\tgate\n") &&
           dir.write("commands.tsv", kOneCommand) && dir.write("readers.tsv", kOneReader) &&
           dir.write("files.tsv", kOneFile) && dir.write("counts.tsv", "kHintSteps\t11\tsteps\n") &&
           dir.write("blocks.tsv", "kTorqRows\t94\tTORQ\n") &&
           dir.write("consoles.tsv", "TORQ 1\t1\tyes\tsubsystem\tis\t1\t-\tkTorqRows\n") &&
           dir.write("label_styles.tsv", "U\t1\t11\t5\t2.5\t0\theading\n") &&
           dir.write("variables.tsv", Variable(0, "T1_MCC_PC", 1) + Variable(1, "T2_MCC_PC", 2)) &&
           dir.write("model_lists.tsv", "TORQ 1\tT1_MCC_PC\n");
}

struct Refused {
    const char* name;
    const Maker* maker;
    const char* file;  // the table written
    const char* table;
    const char* line;  // the place the message must name
};

const Refused kRefused[] = {
    {"RepeatedName", &kIndexes, "indexes.tsv",
     "# name\tnumber\tnote\nkGate\t373\tgate\nkGate\t374\tagain\n", "indexes.tsv:3"},
    {"NotAWholeNumber", &kIndexes, "indexes.tsv", "kGate\t373\tgate\nkFull\t2.5\tfull\n",
     "indexes.tsv:2"},
    {"NoConstantName", &kIndexes, "indexes.tsv", "kGate\t373\tgate\ngate\t374\tlower case\n",
     "indexes.tsv:2"},
    {"NameWithABlank", &kIndexes, "indexes.tsv", "kGate 1\t373\tgate\n", "indexes.tsv:1"},
    {"NoNote", &kIndexes, "indexes.tsv", "kGate\t373\n", "indexes.tsv:1"},
    // A command name belongs to a value index of the indexes table and is
    // a model variable's name.
    {"CommandOfNoIndex", &kIndexes, "commands.tsv",
     "kGate\tGATE_CMD\tgate\nkDoor\tDOOR_CMD\tno index\n", "commands.tsv:2"},
    {"LowerCaseCommand", &kIndexes, "commands.tsv", "kGate\tgate_cmd\tgate\n", "commands.tsv:1"},
    {"CommandIndexAgain", &kIndexes, "commands.tsv", "kGate\tGATE_CMD\tgate\nkGate\tGATE2\tagain\n",
     "commands.tsv:2"},
    {"CommandWithoutNote", &kIndexes, "commands.tsv", "kGate\tGATE_CMD\n", "commands.tsv:1"},
    // A reader's row: a constant, caps of at least 1 (the field's may be
    // -), its program and a note.
    {"ReaderNameAgain", &kFiles, "readers.tsv",
     "kHintsReader\t1\t1\t1\tr\tn\nkHintsReader\t2\t1\t1\tr\tn\n", "readers.tsv:2"},
    {"ReaderOfNoBytes", &kFiles, "readers.tsv", "kHintsReader\t0\t1\t1\tr\tn\n", "readers.tsv:1"},
    {"ReaderOfNoLine", &kFiles, "readers.tsv", "kHintsReader\t1\t-\t1\tr\tn\n", "readers.tsv:1"},
    {"ReaderWithoutProgram", &kFiles, "readers.tsv", "kHintsReader\t1\t1\t1\tn\n", "readers.tsv:1"},
    // A file's row: a constant, a path inside the working directory, a
    // reader of readers.tsv and a note.
    {"FileNameAgain", &kFiles, "files.tsv",
     "# facts\nkHints\tA.dat\tkHintsReader\tn\nkHints\tB.dat\tkHintsReader\tn\n", "files.tsv:3"},
    {"FilePathAgain", &kFiles, "files.tsv",
     "kHints\tA.dat\tkHintsReader\tn\nkNames\tA.dat\tkHintsReader\tn\n", "files.tsv:2"},
    {"FileOutside", &kFiles, "files.tsv", "kHints\t../A.dat\tkHintsReader\tn\n", "files.tsv:1"},
    {"FileAbsolute", &kFiles, "files.tsv", "kHints\t/A.dat\tkHintsReader\tn\n", "files.tsv:1"},
    {"FileWithoutReader", &kFiles, "files.tsv", "kHints\tA.dat\tn\n", "files.tsv:1"},
    {"FileOfNoReader", &kFiles, "files.tsv", "kHints\tA.dat\tkNamesReader\tn\n", "files.tsv:1"},
    {"FileNamedAsItsReader", &kFiles, "files.tsv", "kHintsReader\tA.dat\tkHintsReader\tn\n",
     "files.tsv:1"},
    // A count's row: a constant, a whole number of at least 1 and a note.
    {"CountNameAgain", &kCounts, "counts.tsv", "kHintSteps\t11\tn\nkHintSteps\t12\tn\n",
     "counts.tsv:2"},
    {"CountOfNoNumber", &kCounts, "counts.tsv", "kHintSteps\televen\tn\n", "counts.tsv:1"},
    {"CountOfNone", &kCounts, "counts.tsv", "kHintSteps\t0\tn\n", "counts.tsv:1"},
    {"CountWithoutNote", &kCounts, "counts.tsv", "kHintSteps\t11\n", "counts.tsv:1"},
    {"RepeatedConsoleNumber", &kConsoles, "consoles.tsv",
     "TORQ 1\t1\tyes\tsubsystem\tis\t1\t-\t-\nTORQ 2\t1\tyes\tsubsystem\tis\t2\t-\t-\n",
     "consoles.tsv:2"},
    {"ColoursNeitherYesNorNo", &kConsoles, "consoles.tsv",
     "# a comment\nTORQ 1\t1\tred\tsubsystem\tis\t1\t-\t-\n", "consoles.tsv:2"},
    {"NoColumnOfTheDataBase", &kConsoles, "consoles.tsv", "TORQ 1\t1\tyes\tconsole\tis\t1\t-\t-\n",
     "consoles.tsv:1"},
    {"NeitherIsNorHolds", &kConsoles, "consoles.tsv", "TORQ 1\t1\tyes\tsubsystem\tlike\t1\t-\t-\n",
     "consoles.tsv:1"},
    {"NoConsoleNumber", &kConsoles, "consoles.tsv", "TORQ 1\tone\tyes\tsubsystem\tis\t1\t-\t-\n",
     "consoles.tsv:1"},
    {"AColumnTheConsolesDoNotRead", &kConsoles, "consoles.tsv",
     "TORQ 1\t1\tyes\tunit\tis\tPSI\t-\t-\n", "TORQ 1 tests unit"},
    {"ASubsystemThatHoldsAText", &kConsoles, "consoles.tsv",
     "TORQ 1\t1\tyes\tsubsystem\tholds\t1\t-\t-\n", "TORQ 1"},
    {"NoPane", &kConsoles, "consoles.tsv", "TORQ 1\t1\tyes\tsubsystem\tis\t1\n", "consoles.tsv:1"},
    {"NoBlockRows", &kConsoles, "consoles.tsv", "TORQ 1\t1\tyes\tsubsystem\tis\t1\t-\n",
     "consoles.tsv:1"},
    {"BlockRowsOfNoBlock", &kConsoles, "consoles.tsv",
     "TORQ 1\t1\tyes\tsubsystem\tis\t1\t-\tkNoRows\n",
     "consoles.tsv:1: TORQ 1: block rows \"kNoRows\" is no block of blocks.tsv"},
    // A constant of the indexes table is no block size, however it reads.
    {"BlockRowsOfAnIndex", &kConsoles, "consoles.tsv",
     "TORQ 1\t1\tyes\tsubsystem\tis\t1\t-\tkGate\n",
     "consoles.tsv:1: TORQ 1: block rows \"kGate\" is no block of blocks.tsv"},
    // A block holds its end mark's row, and at most a row a value index.
    {"BlockOfNoRows", &kConsoles, "blocks.tsv", "kTorqRows\t0\tTORQ\n", "blocks.tsv:1"},
    {"BlockOfMoreRowsThanIndexes", &kConsoles, "blocks.tsv", "kTorqRows\t420\tTORQ\n",
     "blocks.tsv:1: kTorqRows has 420 rows, a block holds 1 to 419"},
    {"BlockNamedTwice", &kConsoles, "blocks.tsv", "kTorqRows\t94\tTORQ\nkTorqRows\t95\tTORQ\n",
     "blocks.tsv:2"},
    // A console's number is a settings slot above none (0).
    {"ConsoleNumberNone", &kConsoles, "consoles.tsv", "TORQ 1\t0\tyes\tsubsystem\tis\t1\t-\t-\n",
     "TORQ 1: console number 0"},
    {"ConsoleNumberPastTheSlots", &kConsoles, "consoles.tsv",
     "TORQ 1\t100\tyes\tsubsystem\tis\t1\t-\t-\n", "TORQ 1: console number 100"},
    // A label keyword: letters and digits the reader keeps whole, led by no
    // outline letter, once, with its font, size and colour.
    {"KeywordAgain", &kLabels, "label_styles.tsv", "U\t1\t11\t5\t2.5\t0\ta\nU\t0\t12\t5\t5\t5\tb\n",
     "label_styles.tsv:2"},
    {"KeywordOfAnOutlineLetter", &kLabels, "label_styles.tsv", "V\t1\t11\t5\t2.5\t0\tv\n",
     "label_styles.tsv:1: \"V\" is no label keyword"},
    {"KeywordLongerThanTheReaderKeeps", &kLabels, "label_styles.tsv",
     "T1234\t1\t11\t5\t2.5\t0\tlong\n", "label_styles.tsv:1: \"T1234\" is no label keyword"},
    {"KeywordWithAQuote", &kLabels, "label_styles.tsv", "U\"\t1\t11\t5\t2.5\t0\tq\n",
     "label_styles.tsv:1"},
    {"KeywordWithoutColour", &kLabels, "label_styles.tsv", "U\t1\t11\t5\t2.5\tn\n",
     "label_styles.tsv:1"},
    // A Model Names list names a console of consoles.tsv and a variable of
    // variables.tsv that it gathers, once.
    {"ListOfNoConsole", &kLists, "model_lists.tsv", "TORQ 9\tT1_MCC_PC\n",
     "model_lists.tsv:1: TORQ 9 is no console of consoles.tsv"},
    {"ListOfNoVariable", &kLists, "model_lists.tsv", "TORQ 1\tT1_MCC_PX\n",
     "model_lists.tsv:1: T1_MCC_PX is no variable of variables.tsv"},
    {"ListedTwice", &kLists, "model_lists.tsv", "TORQ 1\tT1_MCC_PC\nTORQ 1\tT1_MCC_PC\n",
     "model_lists.tsv:2: TORQ 1 lists T1_MCC_PC a second time"},
    {"ListsWhatItDoesNotGather", &kLists, "model_lists.tsv", "TORQ 1\tT2_MCC_PC\n",
     "model_lists.tsv:1: TORQ 1 lists T2_MCC_PC, which it does not gather"},
    {"AnAlternateViewOfNoNumber", &kConsoles, "consoles.tsv",
     "External Tank\t4\tyes\talt_view\tis\tET\t-\t-\n", "External Tank"},
};

class RefusedTable : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedTable, IsNamedByItsLineAndLeavesTheHeaderAsItWas) {
    const Maker& m = *GetParam().maker;
    const ScratchDir dir("orven-tables");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(WriteGoodTables(dir));
    ASSERT_EQ(MakeHeader(dir, m).status, 0);
    const std::string before = ReadFile(dir.file(m.header));
    ASSERT_NE(before.find(m.goodMark), std::string::npos) << before;

    ASSERT_TRUE(dir.write(GetParam().file, GetParam().table));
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
    ASSERT_TRUE(dir.write("commands.tsv", kOneCommand));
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
    EXPECT_NE(text.find("inline constexpr const char* kGateName = \"GATE_CMD\";"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("373"), std::string::npos) << text;
}

// Two files of one reader take its caps, so a change of its row changes
// both.
TEST(FilesTable, EachFileTakesItsReadersCapsAndAChangedCapRewritesTheHeader) {
    const ScratchDir dir("orven-files");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.write("readers.tsv",
                          "kLinesReader\t4096\t274\t-\tthe console\tstatements\n"
                          "kOtherReader\t8192\t80\t12\tNoxel\tnames\n"));
    const char* files =
        "kStatements\tData/S.dat\tkLinesReader\tstatements\n"
        "kMore\tData/M.dat\tkLinesReader\tmore\n"
        "kNames\tN.dat\tkOtherReader\tnames\n"
        "kVideo\tData/V.avi\t-\ta video its format's reader takes whole\n";
    ASSERT_TRUE(dir.write("files.tsv", files));
    ASSERT_EQ(MakeHeader(dir, kFiles).status, 0);
    const fs::path header = dir.file("FileFacts.h");
    std::string text = ReadFile(header);
    ExpectLines(text, {"kLinesReader{4096, 274, 0};", "kOtherReader{8192, 80, 12};",
                       "kStatements{\"Data/S.dat\", 4096, 274, 0};",
                       "kMore{\"Data/M.dat\", 4096, 274, 0};", "kNames{\"N.dat\", 8192, 80, 12};",
                       "inline constexpr Path kVideo{\"Data/V.avi\"};"});
    const fs::file_time_type old = fs::last_write_time(header) - std::chrono::hours(1);
    fs::last_write_time(header, old);
    ASSERT_TRUE(dir.write("readers.tsv",
                          "kLinesReader\t4096\t273\t-\tthe console\tstatements\n"
                          "kOtherReader\t8192\t80\t12\tNoxel\tnames\n"));
    ASSERT_EQ(MakeHeader(dir, kFiles).status, 0);
    EXPECT_NE(fs::last_write_time(header), old);
    text = ReadFile(header);
    ExpectLines(text, {"kLinesReader{4096, 273, 0};", "kStatements{\"Data/S.dat\", 4096, 273, 0};",
                       "kMore{\"Data/M.dat\", 4096, 273, 0};", "kNames{\"N.dat\", 8192, 80, 12};"});
    EXPECT_EQ(text.find("274"), std::string::npos) << text;
}

// The library takes the counts too, so they stand outside any namespace.
TEST(CountsTable, EachRowIsAConstantOutsideAnyNamespace) {
    const ScratchDir dir("orven-counts");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.write("counts.tsv",
                          "# name\tnumber\tnote\nkHintSteps\t11\tsteps\n"
                          "kModelNameMax\t64\tname\n"));
    ASSERT_EQ(MakeHeader(dir, kCounts).status, 0);
    const std::string text = ReadFile(dir.file(kCounts.header));
    ExpectLines(text, {"inline constexpr int kHintSteps = 11;",
                       "inline constexpr int kModelNameMax = 64;"});
    EXPECT_EQ(text.find("namespace"), std::string::npos) << text;
}

// A list names its variables, the header holds the value indexes
// variables.tsv gives them: a variable moved to another index moves there.
TEST(ModelListsTable, EachRowIsItsVariablesValueIndexInVariablesTsv) {
    const ScratchDir dir("orven-lists");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(WriteGoodTables(dir));
    ASSERT_TRUE(dir.write("variables.tsv", Variable(7, "T1_MCC_PC", 1) + Variable(9, "T1_PWR", 1)));
    ASSERT_TRUE(dir.write("model_lists.tsv", "TORQ 1\tT1_PWR\nTORQ 1\tT1_MCC_PC\n"));
    ASSERT_EQ(MakeHeader(dir, kLists).status, 0);
    ExpectLines(ReadFile(dir.file(kLists.header)),
                {"{kTorq1Console, 9},  // T1_PWR\n    {kTorq1Console, 7},  // T1_MCC_PC\n};"});
}

TEST(ConsolesTable, EachRowGivesItsConsolesNumberAndWhatItShows) {
    const ScratchDir dir("orven-consoles");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.write("blocks.tsv", "kTankRows\t76\tthe tank's block\n"));
    ASSERT_TRUE(dir.write("consoles.tsv",
                          "# console\tnumber\tcolours\tcolumn\ttest\tvalue\tpane\tblock rows\n"
                          "External Tank\t4\tyes\talt_view\tis\t4\t-\tkTankRows\n"
                          "BioSys\t6\tno\tsubsystem\tis\t6\t-\t-\n"
                          "ECLSS\t7\tyes\tsubsystem\tis\t8\t-\t-\n"
                          "Master LCC\t12\tyes\tname\tholds\tLCC\t-\t-\n"));
    ASSERT_EQ(MakeHeader(dir, kConsoles).status, 0);
    const std::string text = ReadFile(dir.file(kConsoles.header));
    ExpectLines(
        text,
        {
            "inline constexpr int kExternalTankConsole = 4;",
            "inline constexpr int kBioSysConsole = 6;",
            "inline constexpr int kEclssConsole = 7;",
            "inline constexpr int kMasterLccConsole = 12;",
            // the settings slots reach the highest number, the main window's
            // rows are the table's, in its order
            "inline constexpr int kSettingSlots = 13;",
            "inline constexpr int kTankRows = 76;",
            "    kExternalTankRow,  // External Tank\n    kBioSysRow,  // BioSys\n"
            "    kEclssRow,  // ECLSS\n    kMasterLccRow,  // Master LCC\n};",
            "inline constexpr int kSubsystems = 4;",
            "{kExternalTankConsole, true, ConsoleColumn::kAltView, false, 4, nullptr, kTankRows},",
            "{kBioSysConsole, false, ConsoleColumn::kSubsystem, false, 6, nullptr, 0},",
            "{kEclssConsole, true, ConsoleColumn::kSubsystem, false, 8, nullptr, 0},",
            "{kMasterLccConsole, true, ConsoleColumn::kName, true, 0, \"LCC\", 0},",
        });
}

}  // namespace

}  // namespace orven::testing
