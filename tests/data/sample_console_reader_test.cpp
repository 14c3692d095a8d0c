// The console's own readers take from the generated working directory what
// the variable table says: every record of the data base file, the LCC split,
// the hint table (through a name directory made from the model definition)
// and the hint statements.
#include "DataTables.h"
#include "ModelVariablesDataBase.h"
#include "Tamsel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

const std::string kSample = ORVEN_SAMPLE_DIR;
const std::string kData = DataDir();

// Each test starts inside the sample directory with a freshly loaded data base. SetUp builds a
// name directory from the model definition and hands it to the data base by pointer and count; the
// tests then compare the loaded members with the tables. directory_ is declared before db_, so it
// is destroyed after it.
class ConsoleReadsSample : public ::testing::Test {
  protected:
    void SetUp() override {
        tamsel::SetQuiet(true);
        ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
        // The model definition is opened by a relative name below, so this must come first, and
        // the old directory is saved beforehand for TearDown.
        ASSERT_EQ(chdir(kSample.c_str()), 0) << kSample;
        // the model's name directory, sorted by name, from the model definition
        std::ifstream in("SkyraneModel.def");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream ss(line);
            std::string word, name;
            int index = 0, kind = 0;
            // A line such as "var 12 T1_PWR 1" gives index 12 and kind 1; blank lines, other words
            // and lines short of a field are skipped.
            if (!(ss >> word) || word != "var" || !(ss >> index >> name >> kind)) continue;
            // The zeroed entry and a copy of at most size - 1 characters keep ModelName
            // terminated; a longer name is cut.
            RealIndexTableEntry e{};
            std::strncpy(e.ModelName, name.c_str(), sizeof e.ModelName - 1);
            e.Offset = index;
            e.Continuous = kind;
            directory_.push_back(e);
        }
        std::sort(directory_.begin(), directory_.end(), [](const auto& a, const auto& b) {
            return std::strcmp(a.ModelName, b.ModelName) < 0;
        });
        // Also stops here when the definition could not be opened, since the directory is then
        // empty. A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_EQ(directory_.size(), 419u);
        db_ = std::make_unique<ModelVariablesDataBase>();
        const int n = static_cast<int>(directory_.size());
        db_->ReadHintTable(directory_.data(), n);
        db_->UseNameDirectory(directory_.data(), n);
        // The hint table is already read at this point, and the hint test expects its steps
        // afterwards.
        db_->Clear();
        ASSERT_TRUE(db_->ReadDataBaseFile());
        db_->ReadHintStatements();
    }
    void TearDown() override { EXPECT_EQ(chdir(cwd_), 0); }

    char cwd_[4096] = {};
    std::vector<RealIndexTableEntry> directory_;
    std::unique_ptr<ModelVariablesDataBase> db_;
};

TEST_F(ConsoleReadsSample, EveryRecordAsTheTableSaysIt) {
    auto rows = ReadTable(kData + "/variables.tsv");
    ASSERT_EQ(rows.size(), 419u);
    size_t lccs = 0;
    for (size_t line = 0; line < rows.size(); ++line) {
        const auto& c = rows[line];
        ASSERT_EQ(c.size(), 30u);
        int v = std::stoi(c[0]);
        const ModelVariableRecord& r = db_->records[v];
        SCOPED_TRACE(c[1]);
        // lineTable goes from a row's place in the file to its value index, while records is
        // addressed by the value index itself.
        EXPECT_EQ(db_->lineTable[line], v);
        EXPECT_EQ(r.index, v);
        EXPECT_STREQ(r.name, c[1].c_str());
        EXPECT_EQ(r.subsystem, std::stoi(c[2]));
        EXPECT_EQ(r.altView, std::stoi(c[3]));
        EXPECT_EQ(r.masterX, std::stoi(c[4]));
        EXPECT_EQ(r.masterHitY, std::stoi(c[9]));
        EXPECT_STREQ(r.unit, c[10].c_str());
        EXPECT_FLOAT_EQ(r.labelX, std::stof(c[11]));
        EXPECT_FLOAT_EQ(r.labelY, std::stof(c[12]));
        EXPECT_EQ(r.hitX, std::stoi(c[13]));
        EXPECT_FLOAT_EQ(r.format, std::stof(c[15]));
        EXPECT_FLOAT_EQ(r.labelXAlt, std::stof(c[16]));
        EXPECT_EQ(r.hitYAlt, std::stoi(c[19]));
        EXPECT_FLOAT_EQ(r.formatAlt, std::stof(c[20]));
        EXPECT_FLOAT_EQ(r.failLow, std::stof(c[21]));
        EXPECT_FLOAT_EQ(r.low, std::stof(c[22]));
        EXPECT_FLOAT_EQ(r.high, std::stof(c[23]));
        EXPECT_FLOAT_EQ(r.failHigh, std::stof(c[24]));
        std::string spoken = c[25];
        // The table writes hyphens where the record holds blanks: "MAIN-BUS" is expected as "MAIN
        // BUS".
        std::replace(spoken.begin(), spoken.end(), '-', ' ');
        EXPECT_STREQ(r.spokenName, spoken.c_str());
        // The sense is reversed: "0" in the column means discrete 1, any other text means 0.
        EXPECT_EQ(r.discrete, c[26] == "0" ? 1 : 0);
        if (c[1].find("LCC") != std::string::npos) ++lccs;
    }
    EXPECT_EQ(db_->lccIndexes.size(), lccs);
    // The two lists together must account for all 419 records.
    EXPECT_EQ(db_->otherIndexes.size(), 419 - lccs);
}

TEST_F(ConsoleReadsSample, HintTableAndStatements) {
    std::map<int, int> steps;  // value index -> steps read so far
    for (const auto& c : ReadTable(kData + "/hint_table.tsv")) {
        ASSERT_EQ(c.size(), 4u);
        auto it = std::find_if(directory_.begin(), directory_.end(),
                               [&](const RealIndexTableEntry& e) { return c[0] == e.ModelName; });
        ASSERT_NE(it, directory_.end()) << c[0];
        // A variable's rows are its steps in file order: its first row gets k = 0, its third k =
        // 2.
        int v = it->Offset, k = steps[v]++;
        SCOPED_TRACE(c[0] + " step " + std::to_string(k));
        EXPECT_FLOAT_EQ(db_->hintDelay[v][k], std::stof(c[1]));
        EXPECT_EQ(db_->hintStartFrame[v][k], std::stoi(c[2]));
        EXPECT_EQ(db_->hintEndFrame[v][k], std::stoi(c[3]));
    }
    // A variable absent from the table counts 0 steps here and fails.
    for (int v : {191, 192, 202, 203, 370, 371})
        EXPECT_GT(steps[v], 0) << "no hints for value index " << v;
    std::ifstream in(kData + "/hint_statements.txt");
    std::string line;
    for (int i = 0; std::getline(in, line); ++i) {
        // Only the start must match, so the reader's statement may have more text after the line.
        EXPECT_EQ(db_->HintStatement(i).rfind(line, 0), 0u) << "statement " << i;
    }
}

}  // namespace

}  // namespace orven::testing
