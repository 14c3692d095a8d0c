// The consoles' header of fixed value indexes, made from data/indexes.tsv:
// a table it cannot make one constant a row of is refused with the line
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

RunResult MakeHeader(const ScratchDir& dir) {
    return RunToEnd(Launch({kPython, kDatagen + "/indexes_header.py", "--data", dir.path(), "--out",
                            dir.file("ModelIndexes.h")}),
                    kScriptMs);
}

struct Refused {
    const char* name;
    const char* table;
    const char* line;  // the place the message must name
};

const Refused kRefused[] = {
    {"RepeatedName", "# name\tnumber\tnote\nkGate\t373\tgate\nkGate\t374\tagain\n",
     "indexes.tsv:3"},
    {"NotAWholeNumber", "kGate\t373\tgate\nkFull\t2.5\tfull\n", "indexes.tsv:2"},
    {"NoConstantName", "kGate\t373\tgate\ngate\t374\tlower case\n", "indexes.tsv:2"},
    {"NameWithABlank", "kGate 1\t373\tgate\n", "indexes.tsv:1"},
    {"NoNote", "kGate\t373\n", "indexes.tsv:1"},
};

class RefusedTable : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedTable, IsNamedByItsLineAndLeavesTheHeaderAsItWas) {
    const ScratchDir dir("orven-indexes");
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(dir.write("indexes.tsv", "kGate\t373\tgate\n"));
    ASSERT_EQ(MakeHeader(dir).status, 0);
    const std::string before = ReadFile(dir.file("ModelIndexes.h"));
    ASSERT_NE(before.find("kGate = 373;"), std::string::npos) << before;

    ASSERT_TRUE(dir.write("indexes.tsv", GetParam().table));
    RunResult r = MakeHeader(dir);
    EXPECT_EQ(r.status, 2) << r.output;
    EXPECT_NE(r.output.find(GetParam().line), std::string::npos) << r.output;
    EXPECT_EQ(ReadFile(dir.file("ModelIndexes.h")), before);
}

INSTANTIATE_TEST_SUITE_P(IndexesTable, RefusedTable, ::testing::ValuesIn(kRefused),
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

}  // namespace

}  // namespace orven::testing
