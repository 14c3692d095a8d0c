// The host's series mode: the model run on a fast clock as request lines
// say, commands given at model times, and requests it cannot run refused.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ModelHostProcess.h"
#include "ScratchDir.h"

namespace orven::testing {

namespace {

// A countdown a hold stops (named twice) and a pressure a malfunction upsets.
const char* const kModel =
    "model M\n"
    "indexes 5\n"
    "var 0 CLOCK 1 0 clock\n"
    "var 1 HOLD 0 0 const\n"
    "var 2 COUNT 1 -10 timer 1 HOLD HOLD\n"
    "var 3 MAL 0 0 const\n"
    "var 4 PRESS 1 100 const upset MAL 2 90\n";

struct Answer {
    int status = -1;
    std::string out;
};

// The host in series mode on `model`, given `request` on standard input.
Answer Series(const ScratchDir& dir, const std::string& model, const std::string& request) {
    EXPECT_TRUE(dir.write("model.def", model));
    EXPECT_TRUE(dir.write("request", request));
    const RunResult r =
        RunToEnd(Launch({"/bin/sh", "-c", "exec \"$0\" --series \"$1\" <\"$2\" >\"$3\"",
                         ModelHostProcess::binary(), dir.file("model.def"), dir.file("request"),
                         dir.file("out")}),
                 30000);
    return {r.status, ReadFile(dir.file("out"))};
}

// The rows of the series that follows `from` in `out`: each the model clock
// and the watched values.
std::vector<std::vector<double>> Rows(const std::string& out, std::size_t& from) {
    const std::size_t nl = out.find('\n', from);
    unsigned long long samples = 0;
    std::size_t values = 0;
    if (nl == std::string::npos ||
        std::sscanf(out.c_str() + from, "series %llu %zu", &samples, &values) != 2) {
        ADD_FAILURE() << "no series at " << from << ": " << out.substr(from, 80);
        return {};
    }
    std::size_t at = nl + 1;
    std::vector<std::vector<double>> rows(samples);
    for (auto& row : rows) {
        for (std::size_t k = 0; k <= values; ++k, at += 8) {
            if (at + 8 > out.size()) {
                ADD_FAILURE() << "the series ends early";
                return {};
            }
            std::uint64_t bits = 0;
            for (int b = 7; b >= 0; --b)
                bits =
                    bits << 8 | static_cast<unsigned char>(out[at + static_cast<std::size_t>(b)]);
            row.push_back(std::bit_cast<double>(bits));
        }
    }
    from = at;
    return rows;
}

TEST(ModelHostSeries, CommandsActAtTheirModelTimes) {
    const ScratchDir dir("series");
    ASSERT_TRUE(dir.ok());
    const Answer a = Series(dir, kModel,
                            "watch COUNT PRESS\n"
                            "times 0 6 1\n"
                            "at 2 SET HOLD ON;\n"
                            "at 4 SET HOLD OFF;\n"
                            "at 3 APPLY 1 TO MAL;\n"
                            "run\n"
                            "# each run starts the model again\n"
                            "watch CLOCK\n"
                            "times 0 1 0.5\n"
                            "times 10 10 1\n"
                            "run\n");
    ASSERT_EQ(a.status, 0) << a.out.substr(0, 400);
    // the verdict first, each variable in the order the host computes them
    EXPECT_EQ(a.out.rfind("indexes 5\nmodel M\n", 0), 0u) << a.out.substr(0, 200);
    const std::size_t ready = a.out.find("ready\n");
    ASSERT_NE(ready, std::string::npos);
    EXPECT_NE(a.out.find("5 2 COUNT 1 -10 timer 1 ; - ; - ; HOLD HOLD ; - ; -10 999999999990\n"),
              std::string::npos);
    EXPECT_NE(a.out.find("7 4 PRESS 1 100 const ; - ; MAL 2 90 ;  ; - ; 100 100\n"),
              std::string::npos);
    std::size_t at = ready + 6;
    // a command acts from the step after it: the hold stops the steps into
    // 3 and 4 s; the upset moves 2 a second from 3 s
    const std::vector<std::vector<double>> want = {{0, -10, 100}, {1, -9, 100}, {2, -8, 100},
                                                   {3, -8, 100},  {4, -8, 98},  {5, -7, 96},
                                                   {6, -6, 94}};
    EXPECT_EQ(Rows(a.out, at), want);
    const std::vector<std::vector<double>> clock = {{0, 0}, {0.5, 0.5}, {1, 1}, {10, 10}};
    EXPECT_EQ(Rows(a.out, at), clock);
    EXPECT_EQ(at, a.out.size());
}

// Every sample time from FROM up to TO, however the quotient (TO - FROM) /
// STEP rounds: 4.3 / 0.1 rounds down to 42.99..., though 43 * 0.1 is 4.3;
// 1.7 / 0.1 rounds up to 17, though 17 * 0.1 is past 1.7.
TEST(ModelHostSeries, SampleTimesAreCountedNotTakenFromTheQuotient) {
    const ScratchDir dir("series");
    ASSERT_TRUE(dir.ok());
    const struct {
        const char* to;
        std::size_t samples;
        double last;
    } cases[] = {{"4.3", 44, 4.3}, {"1.7", 17, 1.6}, {"8.6", 87, 8.6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const Answer a =
            Series(dir, kModel, std::string("watch CLOCK\ntimes 0 ") + c.to + " 0.1\nrun\n");
        ASSERT_EQ(a.status, 0) << a.out.substr(0, 400);
        std::size_t at = a.out.find("ready\n");
        ASSERT_NE(at, std::string::npos);
        at += 6;
        const std::vector<std::vector<double>> rows = Rows(a.out, at);
        ASSERT_EQ(rows.size(), c.samples);
        EXPECT_NEAR(rows.back()[0], c.last, 1e-9);
    }
}

// Each variable's verdict ends with the values it can take with nothing on:
// its motion's bounds, through what it follows and its scale, no upset's
// target and no command.
TEST(ModelHostSeries, VerdictGivesWhatEachValueReachesWithNothingOn) {
    const ScratchDir dir("series");
    ASSERT_TRUE(dir.ok());
    const Answer a = Series(dir,
                            "indexes 8\n"
                            "var 0 MAL 0 0 const\n"
                            "var 1 WAVE 1 50 sine -4 30 upset MAL 1 500\n"
                            "var 2 HISS 1 -3 noise 0.5\n"
                            "var 3 SHOWN 1 0 follow WAVE -2 10\n"
                            "var 4 LEVEL 1 50 const\n"
                            "var 5 PUMP 1 200 sine 10 8 scale LEVEL 100\n"
                            "var 6 FLIP 0 0 toggle 5\n"
                            "var 7 BOUNCE 1 2 ramp 1 -1 6\n",
                            "");
    ASSERT_EQ(a.status, 0) << a.out.substr(0, 400);
    const struct {
        const char* name;
        const char* reach;
    } cases[] = {
        {"MAL", "0 0"},     {"WAVE", "46 54"}, {"HISS", "-3.5 -2.5"}, {"SHOWN", "-98 -82"},
        {"PUMP", "95 105"}, {"FLIP", "0 1"},   {"BOUNCE", "-1 6"},
    };
    for (const auto& c : cases) {
        const std::size_t at = a.out.find(std::string(" ") + c.name + " ");
        ASSERT_NE(at, std::string::npos) << c.name;
        const std::string line = a.out.substr(at, a.out.find('\n', at) - at);
        EXPECT_EQ(line.substr(line.rfind(" ; ") + 3), c.reach) << line;
    }
}

// A band is where a value stands against the limits the request gives, by
// the consoles' rule, on the value as the consoles' single-precision number.
TEST(ModelHostSeries, BandsFollowTheConsolesLimitRule) {
    const ScratchDir dir("series");
    ASSERT_TRUE(dir.ok());
    const struct {
        double value;
        double band;  // 0 normal, 1 warning, 2 failure, 3 on a limit
    } cases[] = {
        {50, 0},
        {20.5, 0},
        {15, 1},
        {85, 1},
        {5, 2},
        {95, 2},
        {20, 3},
        {80, 3},
        {10, 3},
        {90, 3},
        // 20.0000001 is 20 as a float: on the limit, not normal
        {20.0000001, 3},
    };
    std::string request = "watch PRESS\nband PRESS 10 20 80 90\nband PRESS 0 0 0 0\n";
    request += "times 0 " + std::to_string(std::size(cases) - 1) + " 1\n";
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        char line[96];
        std::snprintf(line, sizeof line, "at %zu APPLY %.9g TO PRESS;\n", k, cases[k].value);
        request += line;
    }
    const Answer a = Series(dir, kModel, request + "run\n");
    ASSERT_EQ(a.status, 0) << a.out.substr(0, 400);
    std::size_t at = a.out.find("ready\n") + 6;
    const std::vector<std::vector<double>> rows = Rows(a.out, at);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].value);
        // the clock, the value, its band, its band without limits: normal
        const std::vector<double> want = {static_cast<double>(k), cases[k].value, cases[k].band, 0};
        EXPECT_EQ(rows[k], want);
    }
}

TEST(ModelHostSeries, RefusesWhatCannotRun) {
    const ScratchDir dir("series");
    ASSERT_TRUE(dir.ok());
    const struct {
        const char* request;
        const char* line;  // the reason, after the verdict and the runs before it
        std::size_t runs = 0;
    } cases[] = {
        {"watch CLOCK NOPE\nrun\n", "request line 1: no variable NOPE"},
        {"watch CLOCK\ntimes 5 1 1\nrun\n",
         "request line 2: times takes FROM, TO and STEP above 0, from 0 to 1e+12 s, FROM not "
         "above TO"},
        {"times 0 9 1\ntimes 5 20 1\n", "request line 2: times go back before 9"},
        {"times 0 1e9 1e-3\n", "request line 1: more than 100000000 values in one run"},
        // the cap counts values, whichever line brings the one too many:
        // 5e7 samples of the clock and one value are 10^8
        {"watch CLOCK\ntimes 0 49999999 1\ntimes 5e7 5e7 1\n",
         "request line 3: more than 100000000 values in one run"},
        {"times 0 49999999 1\nwatch CLOCK\nwatch PRESS\n",
         "request line 3: more than 100000000 values in one run"},
        {"times 0 49999999 1\nwatch CLOCK\nband PRESS 1 2 3 4\n",
         "request line 3: more than 100000000 values in one run"},
        {"watch CLOCK COUNT PRESS\ntimes 0 25000000 1\n",
         "request line 2: more than 100000000 values in one run"},
        {"at 1 SET NOPE ON;\n", "request line 1: SET NOPE ON; is answered NO SUCH NAME"},
        {"at -1 SET HOLD ON;\n",
         "request line 1: at takes a model time from 0 to 1e+12 s and a command"},
        {"step\n", "request line 1: unknown request step"},
        {"band PRESS 1 2 3\n", "request line 1: band takes a name and four finite limits"},
        {"band PRESS 1 2 3 x\n", "request line 1: band takes a name and four finite limits"},
        {"band PRESS 1 2 inf 4\n", "request line 1: band takes a name and four finite limits"},
        {"band NOPE 1 2 3 4\n", "request line 1: no variable NOPE"},
        {"watch CLOCK\ntimes 0 1 1\n", "request line 2: the request ends without run"},
        // a step that cannot move the model time, and a quotient no integer holds
        {"times 5 5 1e-300\n", "request line 1: a step of 1e-300 s does not move 5 s"},
        {"times 0 1e12 1e-10\n", "request line 1: a step of 1e-10 s does not move 1e+12 s"},
        {"times 0 1e11 1e-4\n", "request line 1: more than 100000000 values in one run"},
        // the runs asked before a refusal are answered first
        {"watch CLOCK\ntimes 0 1 1\nrun\ntimes 0 2 1\nrun\ntimes 5 5 1e-300\n",
         "request line 6: a step of 1e-300 s does not move 5 s", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const Answer a = Series(dir, kModel, c.request);
        EXPECT_EQ(a.status, 2);
        const std::size_t ready = a.out.find("ready\n");
        ASSERT_NE(ready, std::string::npos) << a.out.substr(0, 200);
        std::size_t at = ready + 6;
        for (std::size_t run = 0; run < c.runs; ++run)
            EXPECT_EQ(Rows(a.out, at).size(), run + 2) << "run " << run;
        EXPECT_EQ(a.out.substr(at), std::string(c.line) + "\n");
    }
    // a file the host refuses gives its reason alone, and no request is read
    const Answer refused = Series(dir, "var 0 X 1 0 wobble\n", "run\n");
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "line 1: unknown motion wobble\n");
}

}  // namespace

}  // namespace orven::testing
