// The emulated model host, run with the generated model definition, serves
// at each value index the variable the console's data base file names there,
// with the kind the console expects and analog values that start inside
// their normal band, and obeys the console's commands by those names.
#include <gtest/gtest.h>

#include "ModelHostProcess.h"
#include "Records.h"
#include "TestSocket.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace orven::testing;
using modelhost::WireBlockHeader;
using modelhost::WireChange;
using modelhost::WireNameEntry;

const std::string kSample = ORVEN_SAMPLE_DIR;
const char* kAddress = "127.0.0.100";

struct DbRecord {
    int index = -1;
    std::string name;
    double limits[4] = {0, 0, 0, 0};  // fail low, low, high, fail high
};

// The console's data base file: 26 blank-separated fields a line, '#' lines skipped.
std::map<int, DbRecord> ReadDataBase() {
    std::map<int, DbRecord> out;
    std::ifstream in(kSample + "/Data/ModelVariablesAll/ModelVariablesDataBase.dat");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ss(line);
        std::vector<std::string> f;
        for (std::string w; ss >> w;) f.push_back(w);
        if (f.size() != 26) continue;
        DbRecord r;
        r.index = std::stoi(f[0]);
        r.name = f[3];
        for (int k = 0; k < 4; ++k) r.limits[k] = std::stod(f[21 + k]);
        out[r.index] = r;
    }
    return out;
}

// Kind (the name table's Continuous) of each index in the model definition.
std::map<int, int> ReadModelKinds() {
    std::map<int, int> out;
    std::ifstream in(kSample + "/SkyraneModel.def");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        std::string word, name;
        int index, kind;
        if (ss >> word && word == "var" && ss >> index >> name >> kind) out[index] = kind;
    }
    return out;
}

class SampleModelHost : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = ReadDataBase();
        kinds_ = ReadModelKinds();
        ASSERT_EQ(db_.size(), 419u);
        // ports chosen by the system, so that test runs side by side never meet
        host_ = std::make_unique<ModelHostProcess>(kAddress,
                                                   std::vector<std::string>{"--period", "100"},
                                                   kSample + "/SkyraneModel.def", 0);
        ASSERT_TRUE(host_->ok()) << host_->error() << host_->output();
    }

    // The name table of model 1 as the master sends it.
    std::vector<WireNameEntry> NameTable(int32_t& dvs_count) {
        std::vector<WireNameEntry> out;
        int fd = ConnectTo(kAddress, host_->masterPort());
        EXPECT_GE(fd, 0);
        if (fd < 0) return out;
        std::string greeting("Tamsel sampletest tester", 25);
        unsigned char accept[2] = {0, 0};
        std::string prompt;
        EXPECT_TRUE(SendAll(fd, greeting));
        EXPECT_TRUE(RecvExact(fd, accept, 2));
        EXPECT_EQ(accept[0], 1);
        EXPECT_TRUE(RecvString(fd, prompt));
        int32_t id = 1, count = -1;
        std::string cmd("GetNameTable", 13);
        EXPECT_TRUE(SendAll(fd, cmd) && SendAll(fd, &id, sizeof id));
        EXPECT_TRUE(RecvExact(fd, &count, sizeof count) &&
                    RecvExact(fd, &dvs_count, sizeof dvs_count));
        if (count > 0 && count < 100000) {
            out.resize(count);
            EXPECT_TRUE(RecvExact(fd, out.data(), out.size() * sizeof(WireNameEntry)));
        }
        CloseFd(fd);
        return out;
    }

    std::map<int, DbRecord> db_;
    std::map<int, int> kinds_;
    std::unique_ptr<ModelHostProcess> host_;
};

TEST_F(SampleModelHost, NameTableHoldsTheDataBaseNamesAtTheirIndexes) {
    int32_t dvs = 0;
    auto names = NameTable(dvs);
    EXPECT_EQ(dvs, 419);
    ASSERT_EQ(names.size(), db_.size());
    std::map<std::string, const WireNameEntry*> by_name;
    for (const auto& e : names)
        by_name[std::string(e.ModelName, strnlen(e.ModelName, sizeof e.ModelName))] = &e;
    for (const auto& [index, rec] : db_) {
        auto it = by_name.find(rec.name);
        ASSERT_NE(it, by_name.end())
            << rec.name << " (index " << index << ") is not in the model's name table";
        EXPECT_EQ(it->second->Offset, index) << rec.name;
        EXPECT_EQ(it->second->Continuous, kinds_[index]) << rec.name;
        // the console shows a variable with the on/off limits as ON/OFF only when the model calls it discrete
        bool onoff = rec.limits[0] == -1 && rec.limits[1] == -0.5 && rec.limits[2] == 0.5 &&
                     rec.limits[3] == 0.9;
        if (onoff) { EXPECT_EQ(it->second->Continuous, 0) << rec.name; }
    }
}

TEST_F(SampleModelHost, ServedValuesStartInsideTheConsolesLimits) {
    int fd = ConnectTo(kAddress, host_->terminalPort());
    ASSERT_GE(fd, 0);
    std::string block = "IMAGUI 1 419\n";
    std::vector<int32_t> idx(419);
    for (int i = 0; i < 419; ++i) idx[i] = i;
    ASSERT_TRUE(SendAll(fd, block) && SendAll(fd, idx.data(), idx.size() * sizeof(int32_t)));
    std::map<int, double> value;
    double clock = -1;
    // the first block after a registration carries every registered index
    for (int blocks = 0; blocks < 20 && value.size() < 419; ++blocks) {
        std::string tag;
        ASSERT_TRUE(RecvString(fd, tag)) << "no change block";
        if (tag != "GUIDATA") continue;
        WireBlockHeader h{};
        ASSERT_TRUE(RecvExact(fd, &h, sizeof h));
        ASSERT_GE(h.count, 0);
        std::vector<WireChange> recs(h.count);
        ASSERT_TRUE(recs.empty() || RecvExact(fd, recs.data(), recs.size() * sizeof(WireChange)));
        for (const auto& c : recs) value.emplace(c.index, c.value);
        if (clock < 0) clock = h.clock;
    }
    CloseFd(fd);
    ASSERT_EQ(value.size(), 419u);
    ASSERT_LT(clock, 30.0) << "the model clock should have just started";
    for (const auto& [index, rec] : db_) {
        const double* l = rec.limits;
        double v = value[index];
        if (l[0] == 0 && l[1] == 0 && l[2] == 0 && l[3] == 0) continue;  // always shown as normal
        if (kinds_[index] == 0) continue;  // on/off indicators may start ON
        EXPECT_TRUE(l[1] < v && v < l[2])
            << rec.name << " starts at " << v << ", outside (" << l[1] << ", " << l[2] << ")";
    }
    EXPECT_NEAR(value[182], clock, 1.0) << "ELAPSED_TIME follows the model clock";
}

TEST_F(SampleModelHost, ConsoleCommandNamesReachTheirVariables) {
    int fd = ConnectTo(kAddress, host_->terminalPort());
    ASSERT_GE(fd, 0);
    struct Case {
        std::string command, name, value;
    };
    const Case cases[] = {{"SET HOLDCOUNTBIO ON;", "HOLDCOUNTBIO", "1"},
                          {"SET HOLDWEATHERCMD ON;", "HOLDWEATHERCMD", "1"},
                          {"SET ETVENTCAPRETRACTCMD ON;", "ETVENTCAPRETRACTCMD", "1"},
                          {"APPLY 12345.5 TO T1_MCC_PC;", "T1_MCC_PC", "12345.5"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(SendAll(fd, std::string(c.command.c_str(), c.command.size() + 1)));
        std::string reply;
        ASSERT_TRUE(RecvString(fd, reply)) << c.command;
        EXPECT_EQ(reply, "OK") << c.command;
        std::string got = host_->control("get " + c.name);
        EXPECT_EQ(got.rfind("OK " + c.value, 0), 0u) << c.command << " -> " << got;
    }
    CloseFd(fd);
}

}  // namespace
