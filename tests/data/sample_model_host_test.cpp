// The emulated model host, run with the generated model definition, serves
// at each value index the variable the console's data base file names there,
// with the kind the console expects and analog values that start inside
// their normal band, and obeys the console's commands by those names; it
// behaves as a model would: an LCC follows its measurement, a hold criterion
// its hold command, the vent arm its retract command, a commanded variable
// keeps its command, a hint's malfunction moves its measurement; what
// changes by itself is what a running vehicle changes. Alone, with every
// malfunction and hint trigger held off, nothing fails; each malfunction
// then fails another measurement, moving toward that failure, and lets it
// back; the GOX relief and the engines' shutdown and ignition act.
#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "Consoles.h"
#include "DataTables.h"
#include "Limits.h"
#include "Model.h"
#include "Peer.h"
#include "WeatherPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace orven::testing {

namespace {

const std::string kSample = ORVEN_SAMPLE_DIR;
const char* kAddress = "127.0.0.100";

constexpr int kPeriodMs = 100;

struct DbRecord {
    int index = -1;
    std::string name;
    char subsystem = '0', alt_view = '0';
    double limits[4] = {0, 0, 0, 0};  // fail low, low, high, fail high
    bool limited() const { return limits[0] || limits[1] || limits[2] || limits[3]; }
};

// How an LCC read-out or a console's colour reads a value, by the consoles'
// own rule: GOOD inside the normal band, FAIL beyond a fail limit, else a
// warning (on a limit the LCC read-out keeps what it showed).
enum class Reading { Good, Warning, Fail };

Reading ReadingOf(const DbRecord& r, double value) {
    const Limits l = {static_cast<float>(r.limits[0]), static_cast<float>(r.limits[1]),
                      static_cast<float>(r.limits[2]), static_cast<float>(r.limits[3])};
    switch (ShownBand(static_cast<float>(value), l)) {
        case LimitBand::Normal: return Reading::Good;
        case LimitBand::Failure: return Reading::Fail;
        default: return Reading::Warning;
    }
}

const char* NameOf(Reading r) {
    return r == Reading::Good ? "GOOD" : r == Reading::Fail ? "FAIL" : "warning";
}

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
        r.subsystem = f[1][0];
        r.alt_view = f[2][0];
        for (int k = 0; k < 4; ++k) r.limits[k] = std::stod(f[21 + k]);
        out[r.index] = r;
    }
    return out;
}

// The model definition's var lines by name: the words after "var".
std::map<std::string, std::vector<std::string>> ReadModelLines() {
    std::map<std::string, std::vector<std::string>> out;
    std::ifstream in(kSample + "/SkyraneModel.def");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ss(line);
        std::vector<std::string> w;
        for (std::string x; ss >> x;) w.push_back(x);
        if (w.size() >= 5 && w[0] == "var") out[w[2]] = {w.begin() + 1, w.end()};
    }
    return out;
}

// Kind (the name table's Continuous) of each index in the model definition.
std::map<int, int> ReadModelKinds() {
    std::map<int, int> out;
    for (const auto& [name, w] : ReadModelLines()) out[std::stoi(w[0])] = std::stoi(w[2]);
    return out;
}

// The variables whose being on can move a variable beyond its limits: its
// own upsets' triggers and those of what it follows or is scaled by, in turn.
std::vector<std::string> CausesOf(const std::map<std::string, std::vector<std::string>>& model,
                                  const std::string& name) {
    std::vector<std::string> causes, todo = {name};
    std::set<std::string> seen;
    while (!todo.empty()) {
        const std::string at = todo.back();
        todo.pop_back();
        if (!model.count(at) || !seen.insert(at).second) continue;
        const auto& w = model.at(at);  // INDEX NAME KIND INITIAL MOTION ...
        for (std::size_t k = 4; k + 1 < w.size(); ++k)
            if (w[k] == "upset")
                causes.push_back(w[k + 1]);
            else if (w[k] == "scale")
                todo.push_back(w[k + 1]);
        if (w.size() >= 6 && w[4] == "follow") todo.push_back(w[5]);
    }
    return causes;
}

// The consoles that colour measurements by their limits, by their numbers
// (data/consoles.tsv, made into ConsoleTable.h).
std::vector<int> ColouringConsoles() {
    std::vector<int> out;
    for (const ConsoleTableRow& row : kConsoleRows)
        if (row.colours) out.push_back(row.console);
    return out;
}

// Whether the console shows the record, by the consoles' own rule.
bool Shows(const DbRecord& r, int console) {
    const struct {
        int subsystem, altView;
        const char* name;
    } shown{r.subsystem - '0', r.alt_view - '0', r.name.c_str()};
    return ShowsOn(shown, console);
}

// What each malfunction moves (data/malfunctions.tsv): the variable, 1 up
// or -1 down, and how it is seen ("fail", "warning" or "storm").
struct Effect {
    std::string malfunction, variable;
    int side;
    std::string seen;
};

std::vector<Effect> Effects() {
    std::vector<Effect> out;
    for (const auto& row : ReadTable(DataDir() + "/malfunctions.tsv")) {
        EXPECT_EQ(row.size(), 4u) << "malfunctions.tsv: malfunction, variable, direction, seen";
        if (row.size() == 4) out.push_back({row[0], row[1], row[2] == "up" ? 1 : -1, row[3]});
    }
    return out;
}

// A weather panel word without the blanks that align it.
std::string Word(const char* text) {
    std::string w = text ? text : "";
    w.erase(0, w.find_first_not_of(' '));
    return w;
}

class SampleModelHost : public ::testing::Test {
  protected:
    void SetUp() override {
        db_ = ReadDataBase();
        kinds_ = ReadModelKinds();
        model_ = ReadModelLines();
        ASSERT_EQ(db_.size(), 419u);
        for (const auto& [index, rec] : db_) by_name_[rec.name] = &rec;
        std::vector<std::string> args = {"--period", std::to_string(kPeriodMs)};
        const std::vector<std::string> extra = extraArgs();
        args.insert(args.end(), extra.begin(), extra.end());
        // ports chosen by the system, so that test runs side by side never meet
        host_ = std::make_unique<ModelHostProcess>(kAddress, args, kSample + "/SkyraneModel.def",
                                                   kAnyPort);
        ASSERT_TRUE(host_->ok()) << host_->error() << host_->output();
    }

    virtual std::vector<std::string> extraArgs() const { return {}; }

    const DbRecord& rec(const std::string& name) const { return *by_name_.at(name); }
    Reading reading(const std::string& name) const {
        return ReadingOf(rec(name), Value(*host_, name));
    }

    // A model command on a terminal link, as the relay sends it; gives the reply.
    std::string command(int fd, const std::string& text) {
        std::string reply;
        if (!SendCommand(fd, text) || !RecvString(fd, reply)) return "<no reply>";
        return reply;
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
    std::map<std::string, const DbRecord*> by_name_;
    std::map<int, int> kinds_;
    std::map<std::string, std::vector<std::string>> model_;
    std::unique_ptr<ModelHostProcess> host_;
};

// The same host with its model clock running 100 times wall time.
class FastSampleModelHost : public SampleModelHost {
  protected:
    static constexpr double kScale = 100;
    std::vector<std::string> extraArgs() const override { return {"--time-scale", "100"}; }

    // Wall milliseconds to allow for `model_s` model seconds.
    static int Bound(double model_s) { return static_cast<int>(4 * model_s * 1000 / kScale); }

    // A data link registered for the named variables, its first block read.
    int Watch(const std::vector<std::string>& names, LinkValues& v) {
        int fd = ConnectTo(kAddress, host_->terminalPort());
        std::vector<int32_t> idx;
        for (const auto& n : names) idx.push_back(rec(n).index);
        if (fd >= 0 && !(Register(fd, 1, idx) && v.next(fd))) {
            CloseFd(fd);
            return -1;
        }
        return fd;
    }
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
        // The console shows a variable with the on/off limits as ON/OFF only
        // when the model calls it discrete.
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

namespace {

// However its measurement changes, an LCC shows it at once, and the LCC
// read-out reads it against the LCC's own limits as the measurement's. The
// host's own model, which no tick moves, shows it at once too: the host
// recomputes after every change, so its values alone cannot tell whether a
// set moved the LCC or the tick after it.
TEST_F(SampleModelHost, AnLccFollowsItsMeasurementAtOnce) {
    modelhost::ModelDef def;
    std::string error;
    ASSERT_TRUE(modelhost::ParseModelFile(kSample + "/SkyraneModel.def", def, error)) << error;
    modelhost::Model model(def, 1, 0);
    int fd = ConnectTo(kAddress, host_->terminalPort());
    ASSERT_GE(fd, 0);
    int data = ConnectTo(kAddress, host_->terminalPort());
    ASSERT_GE(data, 0);
    struct Case {
        std::string how;  // "set ..." through the control connection, else a model command
        std::string lcc, measurement;
        double value;
        Reading shown;
    };
    const Case cases[] = {
        {"set T1_MCC_PC 2500", "LCC_T1_PC", "T1_MCC_PC", 2500, Reading::Fail},
        {"APPLY 3000 TO T1_MCC_PC;", "LCC_T1_PC", "T1_MCC_PC", 3000, Reading::Good},
        {"APPLY 1870 TO T1_HPFT_DT;", "LCC_T1_HPFT", "T1_HPFT_DT", 1870, Reading::Fail},
        {"set T3_VIB_HPF 7", "LCC_T3_VIB", "T3_VIB_HPF", 7, Reading::Warning},
        {"set ET_LO2_LVL 50", "LCC_ET_LO2", "ET_LO2_LVL", 50, Reading::Good},
        {"APPLY 29 TO ET_GOX_PRESS;", "LCC_ET_GOX", "ET_GOX_PRESS", 29, Reading::Fail},
        {"set CAB_TEMP 85", "LCC_CABIN_T", "CAB_TEMP", 85, Reading::Fail},
    };
    std::vector<int32_t> lccs;
    for (const auto& c : cases) lccs.push_back(rec(c.lcc).index);
    ASSERT_TRUE(Register(data, 1, lccs));
    for (const auto& c : cases) {
        bool changed = false;
        if (c.how.rfind("set ", 0) == 0) {
            ASSERT_EQ(host_->control(c.how), "OK") << c.how;
            ASSERT_TRUE(model.set(c.measurement, c.value)) << c.how;
        } else {
            ASSERT_EQ(command(fd, c.how), "OK") << c.how;
            ASSERT_EQ(model.command(c.how, changed), "OK") << c.how;
        }
        EXPECT_EQ(model.value(rec(c.lcc).index), c.value) << c.how << ", the model alone";
        EXPECT_EQ(Value(*host_, c.lcc), c.value) << c.how;
        EXPECT_EQ(ReadingOf(rec(c.lcc), c.value), c.shown) << c.how;
        // and a data link, as the console gets it, within a tick
        const int lcc = rec(c.lcc).index;
        Block b;
        EXPECT_TRUE(BlockWhere(
            data, b,
            [&](const Block& x) {
                const WireChange* v = Find(x, lcc);
                return v && v->value == c.value;
            },
            2 * kPeriodMs))
            << c.how << ": no block carried " << c.lcc << " " << c.value;
    }
    CloseFd(data);
    CloseFd(fd);
}

// The console's hold and retract commands move the criteria and read-outs
// that show them, both ways.
TEST_F(SampleModelHost, HoldAndRetractCommandsMoveTheirReadOuts) {
    int fd = ConnectTo(kAddress, host_->terminalPort());
    ASSERT_GE(fd, 0);
    struct Case {
        std::string command;
        std::vector<std::pair<std::string, double>> shown;
    };
    const Case cases[] = {
        {"SET HOLDWEATHERCMD ON;", {{"LCC_WX_HOLD", 1}, {"LCC_BIO_HOLD", 0}}},
        {"SET HOLDCOUNTBIO ON;", {{"LCC_WX_HOLD", 1}, {"LCC_BIO_HOLD", 1}}},
        {"SET HOLDWEATHERCMD OFF;", {{"LCC_WX_HOLD", 0}, {"LCC_BIO_HOLD", 1}}},
        {"SET HOLDCOUNTBIO OFF;", {{"LCC_WX_HOLD", 0}, {"LCC_BIO_HOLD", 0}}},
        {"SET ETVENTCAPRETRACTCMD ON;", {{"ET_ARM_RETR", 1}, {"ET_ARM_EXTD", 0}}},
        {"SET ETVENTCAPRETRACTCMD OFF;", {{"ET_ARM_RETR", 0}, {"ET_ARM_EXTD", 1}}},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(command(fd, c.command), "OK") << c.command;
        for (const auto& [name, value] : c.shown) {
            EXPECT_EQ(Value(*host_, name), value) << c.command << ": " << name;
        }
    }
    // A hold criterion on is an LCC violation on INTEGRATION.
    ASSERT_EQ(command(fd, "SET HOLDWEATHERCMD ON;"), "OK");
    EXPECT_EQ(reading("LCC_WX_HOLD"), Reading::Fail);
    EXPECT_EQ(reading("LCC_BIO_HOLD"), Reading::Good);
    CloseFd(fd);
}

// Commanded, the holds and the arm keep their state for 250 model seconds:
// no change block in that time carries a change of any of them.
TEST_F(FastSampleModelHost, CommandedStatesKeepFor250ModelSeconds) {
    int fd = ConnectTo(kAddress, host_->terminalPort());
    ASSERT_GE(fd, 0);
    for (const char* c :
         {"SET HOLDWEATHERCMD ON;", "SET HOLDCOUNTBIO ON;", "SET ETVENTCAPRETRACTCMD ON;"})
        ASSERT_EQ(command(fd, c), "OK") << c;
    const std::map<std::string, double> want = {
        {"HOLDWEATHERCMD", 1}, {"HOLDCOUNTBIO", 1}, {"ETVENTCAPRETRACTCMD", 1}, {"LCC_WX_HOLD", 1},
        {"LCC_BIO_HOLD", 1},   {"ET_ARM_RETR", 1},  {"ET_ARM_EXTD", 0}};
    std::vector<int32_t> idx;
    for (const auto& [name, v] : want) idx.push_back(rec(name).index);
    ASSERT_TRUE(Register(fd, 1, idx));
    Block b;
    ASSERT_TRUE(RecvBlock(fd, b));  // the registration's block: every value
    ASSERT_EQ(b.recs.size(), want.size());
    for (const auto& c : b.recs)
        EXPECT_EQ(c.value, want.at(db_[c.index].name)) << db_[c.index].name;
    const double start = b.head.clock;
    double last = start;
    // 250 model seconds are 2.5 s of wall time.
    const bool ran = BlockWhere(
        fd, b,
        [&](const Block& x) {
            if (x.text.empty()) last = x.head.clock;
            for (const auto& c : x.recs)
                ADD_FAILURE() << db_[c.index].name << " changed to " << c.value << " at model time "
                              << x.head.clock - start << " s";
            return x.text.empty() && x.head.clock >= start + 250;
        },
        static_cast<int>(4 * 250 * 1000 / kScale));
    EXPECT_TRUE(ran) << "the model clock did not run 250 s: it ran " << last - start << " s";
    CloseFd(fd);
}

// A malfunction a hint announces, or one a command turns on, moves each
// measurement data/malfunctions.tsv names for it out of its normal band in
// the direction it gives, and the LCC watching that measurement with it;
// ended, the measurement is back in its band. (The weather word of a storm
// is watched by TheLightningMalfunctionBringsThunderstorms.)
TEST_F(FastSampleModelHost, MalfunctionsMoveTheirMeasurements) {
    struct Case {
        std::string trigger, measurement, lcc;  // lcc "": none watches it
        Reading shown;
        int side;  // 1 up, -1 down
    };
    // The LCC that follows a measurement, from the model definition.
    const auto lcc_of = [&](const std::string& measurement) {
        for (const auto& [name, w] : model_)
            if (name.find("LCC") != std::string::npos && w.size() >= 6 && w[4] == "follow" &&
                w[5] == measurement)
                return name;
        return std::string();
    };
    const std::vector<Effect> effects = Effects();
    std::vector<Case> cases;
    // A malfunction that moves another's trigger: that trigger is held off
    // here with the others (TheLightningMalfunctionTurnsTheLightningAlertOn).
    const auto trigger = [&](const std::string& name) {
        return std::any_of(effects.begin(), effects.end(),
                           [&](const Effect& m) { return m.malfunction == name; });
    };
    for (const Effect& e : effects) {
        if (e.seen == "storm" || trigger(e.variable)) continue;
        if (e.variable.find("LCC") == std::string::npos) {
            cases.push_back({e.malfunction, e.variable, lcc_of(e.variable),
                             e.seen == "fail" ? Reading::Fail : Reading::Warning, e.side});
            continue;
        }
        // an LCC is checked with the measurement it follows, which the table names too
        const auto& w = model_.at(e.variable);
        ASSERT_TRUE(w.size() >= 6 && w[4] == "follow") << e.variable << " follows nothing";
        EXPECT_TRUE(std::any_of(effects.begin(), effects.end(),
                                [&](const Effect& m) {
                                    return m.malfunction == e.malfunction && m.variable == w[5] &&
                                           m.side == e.side && m.seen == e.seen;
                                }))
            << e.malfunction << " moves " << e.variable << " but not the " << w[5] << " it follows";
    }
    ASSERT_FALSE(cases.empty()) << "no measurement in " << DataDir() << "/malfunctions.tsv";
    // The malfunctions come and go by themselves: held off, then each on alone.
    for (const auto& c : cases) ASSERT_EQ(host_->control("set " + c.trigger + " 0"), "OK");
    // Bounds in wall time: 1000 model seconds.
    const int bound = static_cast<int>(1000 * 1000 / kScale);
    for (const auto& c : cases) {
        EXPECT_TRUE(WaitFor([&] { return reading(c.measurement) == Reading::Good; }, bound))
            << c.measurement << " stays out of its normal band while " << c.trigger << " is off";
        ASSERT_EQ(host_->control("set " + c.trigger + " 1"), "OK");
        Reading got = Reading::Good, lcc_got = Reading::Good;
        double m = 0, l = 0;
        const DbRecord& r = rec(c.measurement);
        const bool moved = WaitFor(
            [&] {
                m = Value(*host_, c.measurement);
                got = ReadingOf(r, m);
                if (got != c.shown || (c.side > 0 ? m < r.limits[2] : m > r.limits[1]))
                    return false;
                if (c.lcc.empty()) return true;
                // the measurement stands at its malfunction's end, so a read
                // of both meets it
                l = Value(*host_, c.lcc);
                lcc_got = ReadingOf(rec(c.lcc), l);
                return lcc_got == c.shown && l == Value(*host_, c.measurement);
            },
            bound);
        const std::string lcc_read =
            c.lcc.empty() ? "" : ", " + c.lcc + " " + NameOf(lcc_got) + " at " + std::to_string(l);
        EXPECT_TRUE(moved) << c.trigger << ": " << c.measurement << " reads " << NameOf(got)
                           << " at " << m << lcc_read << "; want " << NameOf(c.shown)
                           << (c.side > 0 ? " above" : " below") << " its normal band";
        ASSERT_EQ(host_->control("set " + c.trigger + " 0"), "OK");
        EXPECT_TRUE(WaitFor([&] { return reading(c.measurement) == Reading::Good; }, bound))
            << c.measurement << " stays out of its normal band after " << c.trigger;
    }
}

// The lightning malfunction brings the lightning alert, the lightning
// hint's trigger, as the model's own lightning period does: on from its
// first second for as long as it is on, through the alert's own off spells.
TEST_F(FastSampleModelHost, TheLightningMalfunctionTurnsTheLightningAlertOn) {
    LinkValues v;
    const int fd = Watch({"WX_LIGHTNING", "MAL_WX_LTNG"}, v);
    ASSERT_GE(fd, 0);
    const int alert = rec("WX_LIGHTNING").index, mal = rec("MAL_WX_LTNG").index;
    ASSERT_EQ(host_->control("set MAL_WX_LTNG 1"), "OK");
    ASSERT_TRUE(ReadUntil(
        fd, v, [&](const LinkValues& x) { return x.value.at(mal) == 1; }, [](const LinkValues&) {},
        Bound(10)));
    const double on = v.clock;
    // Longer than an off spell of the alert's own period (150 s).
    int samples = 0, off = 0;
    double offAt = -1;
    ASSERT_TRUE(WatchUntil(
        fd, v, on + 400,
        [&](const LinkValues& x) {
            if (x.clock < on + 1) return;
            ++samples;
            if (x.value.at(alert) != 1 && off++ == 0) offAt = x.clock - on;
        },
        Bound(400)));
    EXPECT_GT(samples, 0);
    EXPECT_EQ(off, 0) << "WX_LIGHTNING off " << offAt << " s after MAL_WX_LTNG came on";
    CloseFd(fd);
}

// Over 900 model seconds with nothing commanded, the malfunctions coming and
// going by themselves: a measurement fails only while the malfunction that
// moves it is on, each console's measurements drift into a warning somewhere,
// the tanks stand with their valves closed, and the weather panel never shows
// a clear sky beside stormy weather, while the lightning brings thunderstorms.
TEST_F(FastSampleModelHost, InNineHundredModelSecondsOnlyACauseFailsAMeasurement) {
    const std::vector<int> consoles = ColouringConsoles();
    std::vector<std::string> names;
    for (const auto& [index, r] : db_) names.push_back(r.name);
    LinkValues v;
    int fd = Watch(names, v);
    ASSERT_GE(fd, 0);
    const double start = v.clock;
    std::set<std::string> reported;
    std::set<int> drifted;
    const int sky = rec("WX_SKY_COND").index, wx = rec("WX_WEATHER").index;
    std::string sky_word, wx_word;
    bool storm = false;
    const std::vector<std::string> tanks = {"ET_LH2_LVL", "ET_LO2_LVL", "ET_LH2_MASS",
                                            "ET_LO2_MASS"};
    std::map<std::string, std::pair<double, double>> spread;  // lowest, highest
    // A cause counts while it is on and, once off, as long again as it was
    // on: what it moved comes back at the rate it went. Its last spell on:
    struct Spell {
        double from = -1e300, to = -1e300;  // `to` below `from` while it lasts
    };
    std::map<std::string, Spell> spells;
    const auto moves = [&](const LinkValues& x, const std::string& c) {
        Spell& s = spells[c];
        const bool on = x.value.at(rec(c).index) != 0, lasting = s.to < s.from;
        if (on && !lasting) s = {x.clock, -1e300};
        if (!on && lasting) s.to = x.clock;
        return on || x.clock - s.to <= s.to - s.from;
    };
    const bool ran = WatchUntil(
        fd, v, start + 900,
        [&](const LinkValues& x) {
            const double t = x.clock - start;
            for (const auto& [index, r] : db_) {
                if (kinds_[index] != 1 || !r.limited()) continue;
                const Reading got = ReadingOf(r, x.value.at(index));
                const std::vector<std::string> causes = CausesOf(model_, r.name);
                bool caused = false;
                for (const auto& c : causes) caused = moves(x, c) || caused;
                if (got == Reading::Fail && !caused && reported.insert(r.name).second)
                    ADD_FAILURE() << r.name << " reads FAIL at " << x.value.at(index) << " at " << t
                                  << " s, "
                                  << (causes.empty() ? "moved by nothing" : causes[0] + " off");
                if (got == Reading::Warning && !caused)
                    for (int c : consoles)
                        if (Shows(r, c)) drifted.insert(c);
            }
            for (const auto& n : tanks) {
                const double y = x.value.at(rec(n).index);
                auto [it, fresh] = spread.try_emplace(n, y, y);
                it->second = {std::min(it->second.first, y), std::max(it->second.second, y)};
            }
            // a code without a word leaves the panel's word as it was
            const std::string sky_now = Word(weather::SkyWord(x.value.at(sky))),
                              wx_now = Word(weather::WeatherWord(x.value.at(wx)));
            if (!sky_now.empty()) sky_word = sky_now;
            if (!wx_now.empty()) wx_word = wx_now;
            storm = storm || wx_word == "Thunderstorms";
            if (sky_word == "Clear" && (wx_word == "Thunderstorms" || wx_word == "Rain") &&
                reported.insert("weather").second)
                ADD_FAILURE() << "Sky Condition: Clear beside Weather: " << wx_word << " at " << t
                              << " s";
        },
        Bound(900));
    EXPECT_TRUE(ran) << "the model clock did not run 900 s: it ran " << v.clock - start << " s";
    ASSERT_FALSE(consoles.empty());
    for (int c : consoles)
        EXPECT_TRUE(drifted.count(c))
            << "no measurement of console " << c << " drifted into a warning";
    // Levels in percent: less than 1 in all; masses: less than a hundredth of full.
    for (const auto& n : tanks) {
        const auto [lo, hi] = spread[n];
        const double room = n.find("LVL") != std::string::npos ? 1 : hi / 100;
        EXPECT_LT(hi - lo, room) << n << " moved from " << lo << " to " << hi
                                 << " with its valves closed";
    }
    EXPECT_TRUE(storm) << "the lightning never brought Weather: Thunderstorms";
    CloseFd(fd);
}

// Each hold stands the countdown clock for as long as it is on; released,
// the clock runs on a second a model second.
TEST_F(FastSampleModelHost, EachHoldStandsTheCountdown) {
    int fd = ConnectTo(kAddress, host_->terminalPort());
    ASSERT_GE(fd, 0);
    LinkValues v;
    int data = Watch({"CNTDN_CLOCK"}, v);
    ASSERT_GE(data, 0);
    const int clock = rec("CNTDN_CLOCK").index;
    for (const std::string hold : {"HOLDWEATHERCMD", "HOLDCOUNTBIO", "CNTDN_HOLD"}) {
        for (const bool on : {true, false}) {
            const std::string c = "SET " + hold + (on ? " ON;" : " OFF;");
            ASSERT_EQ(command(fd, c), "OK") << c;
            ASSERT_TRUE(CatchUp(*host_, data, v)) << c;
            const double t0 = v.clock, c0 = v.value.at(clock);
            const bool ran = WatchUntil(
                data, v, t0 + 60,
                [&](const LinkValues& x) {
                    EXPECT_NEAR(x.value.at(clock), c0 + (on ? 0 : x.clock - t0), 1e-6)
                        << c << ": CNTDN_CLOCK at " << x.clock - t0 << " s";
                },
                Bound(60));
            ASSERT_TRUE(ran) << c << ": the model clock did not run 60 s";
        }
    }
    CloseFd(data);
    CloseFd(fd);
}

// The hydrogen tank's mass falls at its drain rate while its fill/drain
// valve is open, stands when it closes and rises while its replenish valve is
// open; its level and flow show it.
TEST_F(FastSampleModelHost, TheTankMovesAsItsValvesSay) {
    // "INDEX NAME KIND INITIAL tank RATE MIN MAX DRAIN FILL"
    const auto& w = model_.at("ET_LH2_MASS");
    ASSERT_TRUE(w.size() >= 10 && w[4] == "tank") << "ET_LH2_MASS is no tank";
    const double rate = std::stod(w[5]), full = std::stod(w[7]);
    int fd = ConnectTo(kAddress, host_->terminalPort());
    ASSERT_GE(fd, 0);
    LinkValues v;
    int data = Watch({"ET_LH2_MASS", "ET_LH2_LVL", "ET_LH2_FLOW"}, v);
    ASSERT_GE(data, 0);
    const int mass = rec("ET_LH2_MASS").index, level = rec("ET_LH2_LVL").index,
              flow = rec("ET_LH2_FLOW").index;
    struct Phase {
        std::vector<std::string> commands;
        double sign;  // of the mass's motion
        bool flowing;
    };
    const Phase phases[] = {
        {{"SET ET_LH2_FDV ON;"}, -1, true},
        {{"SET ET_LH2_FDV OFF;"}, 0, false},
        {{"SET ET_LH2_REPL ON;"}, 1, false},
        {{"SET ET_LH2_REPL OFF;"}, 0, false},
    };
    for (const auto& p : phases) {
        std::string what;
        for (const auto& c : p.commands) {
            ASSERT_EQ(command(fd, c), "OK") << c;
            what += c;
        }
        ASSERT_TRUE(CatchUp(*host_, data, v)) << what;
        const double t0 = v.clock, m0 = v.value.at(mass);
        const bool ran = WatchUntil(
            data, v, t0 + 60,
            [&](const LinkValues& x) {
                const double dt = x.clock - t0;
                EXPECT_NEAR(x.value.at(mass), std::clamp(m0 + p.sign * rate * dt, 0.0, full), 1e-6)
                    << what << " ET_LH2_MASS at " << dt << " s";
                EXPECT_NEAR(x.value.at(level), 100 * x.value.at(mass) / full, 1e-3)
                    << what << " ET_LH2_LVL at " << dt << " s";
                EXPECT_EQ(x.value.at(flow) > 0, p.flowing)
                    << what << " ET_LH2_FLOW " << x.value.at(flow) << " at " << dt << " s";
            },
            Bound(60));
        ASSERT_TRUE(ran) << what << ": the model clock did not run 60 s";
    }
    CloseFd(data);
    CloseFd(fd);
}

// The host alone, one model second a change block, with every malfunction
// and hint trigger held off; then one cause at a time.
class QuietSampleModelHost : public FastSampleModelHost {
  protected:
    std::vector<std::string> extraArgs() const override {
        return {"--time-scale", "100", "--period", "10"};
    }

    void SetUp() override {
        FastSampleModelHost::SetUp();
        if (HasFatalFailure()) return;
        for (const auto& [name, w] : model_)
            if (name.rfind("MAL_", 0) == 0 || w[4] == "toggle") {
                ASSERT_EQ(host_->control("set " + name + " 0"), "OK") << name;
                quiet_.push_back(name);
            }
        for (const auto& [index, r] : db_) names_.push_back(r.name);
        data_ = Watch(names_, v_);
        ASSERT_GE(data_, 0);
        ASSERT_TRUE(CatchUp(*host_, data_, v_));
    }
    void TearDown() override { CloseFd(data_); }

    // The measurements a console colours, the discretes included.
    std::vector<const DbRecord*> Limited() const {
        std::vector<const DbRecord*> out;
        for (const auto& [index, r] : db_)
            if (r.limited()) out.push_back(&r);
        return out;
    }
    double now(const std::string& name) const { return v_.value.at(rec(name).index); }

    // Sets a variable through the control port and reads the link on to the
    // first block that shows it set. The set takes effect at a model time the
    // test cannot choose: the clock runs on while the control call is on its
    // way. `before` gets what the link showed last before that block, the
    // model as it stood when the set took effect, so that what moved earlier
    // is never taken for the set's doing.
    bool SetAndSee(const std::string& name, int value, LinkValues& before) {
        if (host_->control("set " + name + " " + std::to_string(value)) != "OK") return false;
        const int index = rec(name).index;
        before = v_;
        return ReadUntil(
            data_, v_,
            [&](const LinkValues& x) {
                if (x.value.at(index) == value) return true;
                before = x;
                return false;
            },
            [](const LinkValues&) {}, Bound(150));
    }

    std::vector<std::string> quiet_, names_;
    LinkValues v_;
    int data_ = -1;
};

// 1 above the failure high, -1 below the failure low, else 0.
int FailingSide(const DbRecord& r, double x) {
    return ReadingOf(r, x) != Reading::Fail ? 0 : x > r.limits[3] ? 1 : -1;
}

TEST_F(QuietSampleModelHost, NothingFailsWithEveryMalfunctionAndHintTriggerOff) {
    ASSERT_FALSE(quiet_.empty());
    std::set<std::string> reported;
    const double start = v_.clock;
    const bool ran = WatchUntil(
        data_, v_, start + 600,
        [&](const LinkValues& x) {
            for (const DbRecord* r : Limited())
                if (ReadingOf(*r, x.value.at(r->index)) == Reading::Fail &&
                    reported.insert(r->name).second)
                    ADD_FAILURE() << r->name << " reads FAIL at " << x.value.at(r->index) << " at "
                                  << x.clock - start << " s with every malfunction off";
        },
        Bound(600));
    EXPECT_TRUE(ran) << "the model clock did not run 600 s";
}

// Each malfunction fails another measurement within 150 model seconds, each
// one it fails moving toward that failure from its first second; switched
// off, it lets every measurement back, an analog one no faster than it came.
TEST_F(QuietSampleModelHost, EachMalfunctionFailsAnotherMeasurementAndLetsItBack) {
    // The largest change of each measurement in a second or more, from `last` on.
    const auto steepest = [this](std::map<int, std::pair<double, double>>& last,
                                 std::map<int, double>& most) {
        return [&, this](const LinkValues& x) {
            for (const DbRecord* r : Limited()) {
                auto& [t, prev] = last[r->index];
                const double y = x.value.at(r->index);
                if (x.clock < t + 1) continue;
                most[r->index] = std::max(most[r->index], std::fabs(y - prev) / (x.clock - t));
                t = x.clock;
                prev = y;
            }
        };
    };
    for (const std::string& mal : quiet_) {
        if (mal.rfind("MAL_", 0) != 0) continue;
        SCOPED_TRACE(mal);
        ASSERT_TRUE(CatchUp(*host_, data_, v_));
        LinkValues before;
        ASSERT_TRUE(SetAndSee(mal, 1, before)) << "the link never showed " << mal << " on";
        const double on = before.clock;
        std::map<int, std::pair<double, double>> last,
            seen;  // index -> clock, value a second apart
        for (const DbRecord* r : Limited())
            last[r->index] = seen[r->index] = {on, before.value.at(r->index)};
        std::map<int, double> came, went;  // index -> steepest change a second
        const auto coming = steepest(seen, came);
        // steps a second or more apart before the measurement fails: clock, change
        std::map<int, std::vector<std::pair<double, double>>> steps;
        std::map<std::string, int> failed;  // name -> side
        const auto watch = [&](const LinkValues& x) {
            coming(x);
            for (const DbRecord* r : Limited()) {
                if (r->name == mal || failed.count(r->name)) continue;
                const double y = x.value.at(r->index);
                auto& [t, prev] = last[r->index];
                if (x.clock >= t + 1) {
                    steps[r->index].emplace_back(x.clock - on, y - prev);
                    t = x.clock;
                    prev = y;
                }
                if (const int side = FailingSide(*r, y)) {
                    failed[r->name] = side;
                    for (const auto& [at, d] : steps[r->index])
                        if (d * side <= 0)
                            ADD_FAILURE() << r->name << " moved by " << d << " in the second to "
                                          << at << " s, away from the failure at " << y;
                }
            }
        };
        watch(v_);  // the block that showed the set
        const bool ran = WatchUntil(data_, v_, on + 150, watch, Bound(150));
        ASSERT_TRUE(ran) << "the model clock did not run 150 s";
        EXPECT_FALSE(failed.empty()) << "no other measurement failed within 150 model seconds";
        ASSERT_TRUE(SetAndSee(mal, 0, before)) << "the link never showed " << mal << " off";
        const double off = before.clock;
        for (const DbRecord* r : Limited()) seen[r->index] = {off, before.value.at(r->index)};
        const auto going = steepest(seen, went);
        std::string still;
        const auto back_watch = [&](const LinkValues& x) {
            going(x);
            still.clear();
            for (const DbRecord* r : Limited())
                if (ReadingOf(*r, x.value.at(r->index)) == Reading::Fail) still += r->name + " ";
        };
        back_watch(v_);
        const bool back = WatchUntil(data_, v_, off + 150, back_watch, Bound(150));
        ASSERT_TRUE(back);
        EXPECT_EQ(still, "") << "still failing 150 model seconds after " << mal << " is off";
        // Its own swing may slow the way out and speed the way back: twice.
        for (const auto& [name, side] : failed) {
            if (kinds_[rec(name).index] != 1) continue;
            EXPECT_LE(went[rec(name).index], 2 * came[rec(name).index])
                << name << " came at most " << came[rec(name).index]
                << " a second and went back by " << went[rec(name).index];
        }
    }
}

// With the GOX vent failed, the relief command the hint calls for brings the
// vent pressure under its warning high within 90 model seconds.
TEST_F(QuietSampleModelHost, TheReliefCommandLowersTheFailedVentsPressure) {
    const DbRecord& gox = rec("ET_GOX_PRESS");
    LinkValues before;
    ASSERT_TRUE(SetAndSee("MAL_ET_GOX", 1, before));
    ASSERT_TRUE(WatchUntil(
        data_, v_, before.clock + 150, [](const LinkValues&) {}, Bound(150)));
    ASSERT_EQ(ReadingOf(gox, now(gox.name)), Reading::Fail) << now(gox.name);
    int fd = ConnectTo(kAddress, host_->terminalPort());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(command(fd, "SET GOXPRESSRELIEFCMD ON;"), "OK");
    ASSERT_TRUE(CatchUp(*host_, data_, v_));
    const double relief = v_.clock;
    double under = -1;
    const bool ran = WatchUntil(
        data_, v_, relief + 90,
        [&](const LinkValues& x) {
            if (under < 0 && x.value.at(gox.index) < gox.limits[2]) under = x.clock - relief;
        },
        Bound(90));
    ASSERT_TRUE(ran);
    EXPECT_GE(under, 0) << "ET_GOX_PRESS reads " << now(gox.name)
                        << " 90 model seconds after relief";
    EXPECT_LT(now(gox.name), gox.limits[2]);
    CloseFd(fd);
}

// Each engine's shutdown command takes every reading of the running engine
// below half: its chamber pressure, pump speeds, flows, pressures and
// temperatures, all but its inlets, hydraulics, helium and gimbal. Stopped,
// no malfunction or hint trigger raises them; its ignition command brings
// them back.
TEST_F(QuietSampleModelHost, ShutdownTakesTheEngineDownAndIgnitionBringsItBack) {
    // data/unpowered.tsv: the name endings of the readings that do not follow the power level
    std::vector<std::string> unpowered;
    for (const auto& row : ReadTable(DataDir() + "/unpowered.tsv")) unpowered.push_back(row.at(0));
    ASSERT_FALSE(unpowered.empty()) << "no name ending in " << DataDir() << "/unpowered.tsv";
    // These follow the power level alone, so they come back to what they read.
    const std::set<std::string> exact = {"MCC_PC",   "HPFT_RPM", "HPOT_RPM", "LPFT_RPM",
                                         "LPOT_RPM", "FUEL_FLW", "LOX_FLW"};
    int fd = ConnectTo(kAddress, host_->terminalPort());
    ASSERT_GE(fd, 0);
    const auto wait = [&](double s) {
        return CatchUp(*host_, data_, v_) &&
               WatchUntil(
                   data_, v_, v_.clock + s, [](const LinkValues&) {}, Bound(s));
    };
    for (const std::string engine : {"T1_", "T2_", "T3_"}) {
        std::map<std::string, double> running, stopped;
        for (const DbRecord* r : Limited())
            if (r->name.rfind(engine, 0) == 0 && kinds_[r->index] == 1 &&
                std::none_of(unpowered.begin(), unpowered.end(), [&](const std::string& u) {
                    return r->name.size() > u.size() &&
                           r->name.compare(r->name.size() - u.size(), u.size(), u) == 0;
                }))
                running[r->name] = now(r->name);
        ASSERT_GE(running.size(), 20u) << engine;
        ASSERT_EQ(command(fd, "SET " + engine + "SHDN_CMD ON;"), "OK");
        ASSERT_TRUE(wait(30));
        for (const auto& [name, x] : running) {
            stopped[name] = now(name);
            EXPECT_LT(stopped[name], x / 2)
                << name << " 30 model seconds after the shutdown, from " << x;
        }
        for (const std::string& cause : quiet_)
            ASSERT_EQ(host_->control("set " + cause + " 1"), "OK") << cause;
        ASSERT_TRUE(wait(60));
        for (const auto& [name, x] : stopped)
            EXPECT_LE(now(name), x + 1e-9 * running[name])
                << name << " of the stopped engine rose with every malfunction on";
        for (const std::string& cause : quiet_)
            ASSERT_EQ(host_->control("set " + cause + " 0"), "OK") << cause;
        ASSERT_TRUE(wait(150));
        ASSERT_EQ(command(fd, "SET " + engine + "IGN_CMD ON;"), "OK");
        ASSERT_TRUE(wait(30));
        for (const auto& [name, x] : running) {
            if (exact.count(name.substr(engine.size())))
                EXPECT_NEAR(now(name), x, x / 100)
                    << name << " 30 model seconds after the ignition";
            else
                EXPECT_GT(now(name), x / 2) << name << " 30 model seconds after the ignition";
        }
    }
    CloseFd(fd);
}

// The lightning malfunction brings thunderstorms to the weather panel, under
// a sky that no longer reads Clear; switched off, the weather clears again.
TEST_F(QuietSampleModelHost, TheLightningMalfunctionBringsThunderstorms) {
    const int sky = rec("WX_SKY_COND").index, wx = rec("WX_WEATHER").index;
    const auto words = [&] {
        return Word(weather::SkyWord(v_.value.at(sky))) + " / " +
               Word(weather::WeatherWord(v_.value.at(wx)));
    };
    ASSERT_EQ(words(), "Clear / Clear");
    LinkValues before;
    ASSERT_TRUE(SetAndSee("MAL_WX_LTNG", 1, before));
    bool storm = false;
    ASSERT_TRUE(WatchUntil(
        data_, v_, before.clock + 150,
        [&](const LinkValues&) { storm = storm || words() == "Scattered Clouds / Thunderstorms"; },
        Bound(150)));
    EXPECT_TRUE(storm) << words();
    ASSERT_TRUE(SetAndSee("MAL_WX_LTNG", 0, before));
    ASSERT_TRUE(WatchUntil(
        data_, v_, before.clock + 150, [](const LinkValues&) {}, Bound(150)));
    EXPECT_EQ(words(), "Clear / Clear");
}

}  // namespace

}  // namespace orven::testing
