// The headers made from the tables under data/: the consoles' fixed value
// indexes and command names (indexes.tsv, commands.tsv) and the readers'
// file facts (files.tsv). A table a header cannot make one constant a row
// of is refused with the line named and the header left as it was; a table
// whose header text is the one already written leaves the file untouched,
// so nothing recompiles for it.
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

// The header a table makes, and the program that makes it.
struct Header {
    const char* script;
    const char* file;
};
constexpr Header kIndexesHeader{"indexes_header.py", "ModelIndexes.h"};
constexpr Header kFilesHeader{"files_header.py", "FileFacts.h"};

RunResult Make(const ScratchDir& dir, const Header& h) {
    return RunToEnd(Launch({kPython, kDatagen + "/" + h.script, "--data", dir.path(), "--out",
                            dir.file(h.file)}),
                    kScriptMs);
}
RunResult MakeHeader(const ScratchDir& dir) { return Make(dir, kIndexesHeader); }
RunResult MakeFilesHeader(const ScratchDir& dir) { return Make(dir, kFilesHeader); }

constexpr const char* kOneCommand = "kGate\tGATE_CMD\tthe gate toggle\n";
constexpr const char* kOneFile = "kHints\tData/Hints.dat\t1048576\t255\t31\tthe console\thints\n";

struct Refused {
    const char* name;
    const char* file;  // the table written
    const char* table;
    const char* line;  // the place the message must name
};

const Refused kRefused[] = {
    {"RepeatedName", "indexes.tsv", "# name\tnumber\tnote\nkGate\t373\tgate\nkGate\t374\tagain\n",
     "indexes.tsv:3"},
    {"NotAWholeNumber", "indexes.tsv", "kGate\t373\tgate\nkFull\t2.5\tfull\n", "indexes.tsv:2"},
    {"NoConstantName", "indexes.tsv", "kGate\t373\tgate\ngate\t374\tlower case\n", "indexes.tsv:2"},
    {"NameWithABlank", "indexes.tsv", "kGate 1\t373\tgate\n", "indexes.tsv:1"},
    {"NoNote", "indexes.tsv", "kGate\t373\n", "indexes.tsv:1"},
    // A command name belongs to a value index of the indexes table and is
    // a model variable's name.
    {"CommandOfNoIndex", "commands.tsv", "kGate\tGATE_CMD\tgate\nkDoor\tDOOR_CMD\tno index\n",
     "commands.tsv:2"},
    {"LowerCaseCommand", "commands.tsv", "kGate\tgate_cmd\tgate\n", "commands.tsv:1"},
    {"CommandIndexAgain", "commands.tsv", "kGate\tGATE_CMD\tgate\nkGate\tGATE2\tagain\n",
     "commands.tsv:2"},
    {"CommandWithoutNote", "commands.tsv", "kGate\tGATE_CMD\n", "commands.tsv:1"},
    // A file's row: a constant, a path inside the working directory, caps
    // of at least 1 (the field's may be -), its reader and a note.
    {"FileNameAgain", "files.tsv",
     "# facts\nkHints\tA.dat\t1\t1\t1\tr\tn\nkHints\tB.dat\t1\t1\t1\tr\tn\n", "files.tsv:3"},
    {"FilePathAgain", "files.tsv", "kHints\tA.dat\t1\t1\t1\tr\tn\nkNames\tA.dat\t1\t1\t1\tr\tn\n",
     "files.tsv:2"},
    {"FileOutside", "files.tsv", "kHints\t../A.dat\t1\t1\t1\tr\tn\n", "files.tsv:1"},
    {"FileAbsolute", "files.tsv", "kHints\t/A.dat\t1\t1\t1\tr\tn\n", "files.tsv:1"},
    {"FileOfNoBytes", "files.tsv", "kHints\tA.dat\t0\t1\t1\tr\tn\n", "files.tsv:1"},
    {"FileOfNoLine", "files.tsv", "kHints\tA.dat\t1\t-\t1\tr\tn\n", "files.tsv:1"},
    {"FileWithoutReader", "files.tsv", "kHints\tA.dat\t1\t1\t1\tn\n", "files.tsv:1"},
};

class RefusedTable : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedTable, IsNamedByItsLineAndLeavesTheHeaderAsItWas) {
    const ScratchDir dir("orven-indexes");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.write("indexes.tsv", "kGate\t373\tgate\n"));
    ASSERT_TRUE(dir.write("commands.tsv", kOneCommand));
    ASSERT_TRUE(dir.write("files.tsv", kOneFile));
    const Header& h = std::string(GetParam().file) == "files.tsv" ? kFilesHeader : kIndexesHeader;
    ASSERT_EQ(Make(dir, h).status, 0);
    const std::string before = ReadFile(dir.file(h.file));
    ASSERT_NE(before.find(&h == &kFilesHeader ? "kHints{\"Data/Hints.dat\", 1048576, 255, 31};"
                                              : "kGateName = \"GATE_CMD\";"),
              std::string::npos)
        << before;

    ASSERT_TRUE(dir.write(GetParam().file, GetParam().table));
    RunResult r = Make(dir, h);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(GetParam().line), std::string::npos) << r.output;
    EXPECT_EQ(ReadFile(dir.file(h.file)), before);
}

INSTANTIATE_TEST_SUITE_P(IndexesTable, RefusedTable, ::testing::ValuesIn(kRefused),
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

TEST(FilesTable, AFieldOfNoneIsZeroAndAChangedCapRewritesTheHeader) {
    const ScratchDir dir("orven-files");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(
        dir.write("files.tsv", "kStatements\tData/S.dat\t4096\t274\t-\tthe console\tstatements\n"));
    ASSERT_EQ(MakeFilesHeader(dir).status, 0);
    const fs::path header = dir.file("FileFacts.h");
    EXPECT_NE(ReadFile(header).find("kStatements{\"Data/S.dat\", 4096, 274, 0};"),
              std::string::npos)
        << ReadFile(header);
    const fs::file_time_type old = fs::last_write_time(header) - std::chrono::hours(1);
    fs::last_write_time(header, old);
    ASSERT_TRUE(
        dir.write("files.tsv", "kStatements\tData/S.dat\t4096\t273\t-\tthe console\tstatements\n"));
    ASSERT_EQ(MakeFilesHeader(dir).status, 0);
    EXPECT_NE(fs::last_write_time(header), old);
    EXPECT_NE(ReadFile(header).find("kStatements{\"Data/S.dat\", 4096, 273, 0};"),
              std::string::npos)
        << ReadFile(header);
}

}  // namespace

}  // namespace orven::testing
