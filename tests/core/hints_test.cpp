// The hint tables and the stepping of hint sequences, against a value table
// in memory and a sink that records what it was asked to play: the rows the
// table keeps, steps in order, passages not played, two hint threads of one
// console stepping at once, and another console's hint stepping while a
// passage plays.
#include "Counts.h"
#include "ModelVariablesDataBase.h"
#include "StatusLines.h"
#include "Tamsel.h"
#include "ScratchDir.h"
#include "TestLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace orven::testing {

namespace {

constexpr int kTime = 182;
constexpr int kGate = 373;

class RecordingSink : public HintSink {
  public:
    std::vector<std::pair<int, int>> played;
    bool plays = true;  // false: every passage is given up
    bool PlayHint(int start, int end) override {
        if (plays) played.emplace_back(start, end);
        return plays;
    }
};

RealIndexTableEntry Entry(const char* name, int offset) {
    RealIndexTableEntry e{};
    std::strncpy(e.ModelName, name, sizeof e.ModelName - 1);
    e.Offset = offset;
    return e;
}

// Eleven triples: the given ones first, the rest zero.
std::string Triples(std::vector<std::string> given) {
    std::string s;
    for (int k = 0; k < kHintSteps; ++k)
        s += " " + (k < static_cast<int>(given.size()) ? given[k] : std::string("0 0 0"));
    return s;
}

class Hints : public ::testing::Test {
  protected:
    void SetUp() override {
        tamsel::SetQuiet(true);
        dir.write("Data/ModelVariablesAll/Hint_Table.dat",
                  std::string("NAME N DELAY START END ...\n") + "H191 0" +
                      Triples({"5 10 20", "12 30 40", "0 0 0", "20 50 60"}) + "\n" + "H192 0" +
                      Triples({"1.0 70 80", "3 90 100"}) + "\n" + "H370 0" + Triples({"2 1 2"}) +
                      "\n" + "H371 0" + Triples({"2 3 4"}) + "\n" + "NOT_IN_DIRECTORY 0" +
                      Triples({"2 5 6"}) + "\n" +
                      "H202 0 7 111 222\n");  // fewer triples: the rest read as 0
        dir.write("Data/ModelVariablesAll/HintStatements.dat",
                  "first statement\nsecond statement\nlast");
        dir.enter();
        db = std::make_unique<ModelVariablesDataBase>();
        std::memset(values, 0, sizeof values);
        db->UseSegments(nullptr, values, kEntries);
        db->ReadHintTable(directory, kNames);
        db->SetHintSink(&sink);
        Set(kGate, 1);
    }
    void Set(int index, double v) { values[index].Value = v; }
    void Check(int console, double time) {
        Set(kTime, time);
        db->CheckHintTriggers(console);
    }

    static constexpr int kEntries = 420;
    // More names than the highest trigger's value index, as the model has.
    static constexpr int kNames = 400;
    static std::vector<RealIndexTableEntry> Directory() {
        std::vector<RealIndexTableEntry> d = {Entry("H191", 191), Entry("H192", 192),
                                              Entry("H202", 202), Entry("H370", 370),
                                              Entry("H371", 371), Entry("H9", 9)};
        // Sorted after the triggers.
        for (int i = static_cast<int>(d.size()); i < kNames; ++i)
            d.push_back(Entry(("Z" + std::to_string(1000 + i)).c_str(), 400 + i));
        return d;
    }
    ScratchDir dir;
    std::vector<RealIndexTableEntry> names = Directory();
    const RealIndexTableEntry* directory = names.data();
    DVSIndexTableEntry values[kEntries];
    RecordingSink sink;
    std::unique_ptr<ModelVariablesDataBase> db;
};

TEST_F(Hints, TableLinesFillTheirVariablesSteps) {
    EXPECT_FLOAT_EQ(db->hintDelay[191][0], 5.0f);
    EXPECT_EQ(db->hintStartFrame[191][1], 30);
    EXPECT_EQ(db->hintEndFrame[191][3], 60);
    EXPECT_FLOAT_EQ(db->hintDelay[202][0], 7.0f);
    EXPECT_EQ(db->hintEndFrame[202][0], 222);
    EXPECT_FLOAT_EQ(db->hintDelay[202][1], 0.0f);
    EXPECT_EQ(db->hintStartFrame[202][1], 0);
}

TEST_F(Hints, StepsPlayInOrderOnceTheirDelayHasPassed) {
    Set(229, 1);
    Set(191, 1);
    Check(1, 100.0);  // the sequence starts; no delay has passed
    EXPECT_TRUE(sink.played.empty());
    EXPECT_FLOAT_EQ(db->hintStartTime[191], 100.0f);
    Check(1, 104.9);
    EXPECT_TRUE(sink.played.empty());
    Check(1, 105.0);  // step 0 at 5 s
    Check(1, 111.0);
    Check(1, 112.0);  // step 1 at 12 s
    Check(1, 500.0);  // step 2 has delay 0: it never plays and blocks the rest
    EXPECT_EQ(sink.played, (std::vector<std::pair<int, int>>{{10, 20}, {30, 40}}));
    EXPECT_EQ(db->hintStep[191], 2);

    // The variable returning to 0 resets its sequence.
    Set(191, 0);
    Check(1, 501.0);
    EXPECT_EQ(db->hintStep[191], 0);
    EXPECT_FLOAT_EQ(db->hintStartTime[191], 0.0f);
}

TEST_F(Hints, DelayOfOneSecondOrLessNeverPlays) {
    Set(229, 1);
    Set(192, 1);
    Check(1, 10.0);
    Check(1, 1000.0);
    EXPECT_TRUE(sink.played.empty());
    EXPECT_EQ(db->hintStep[192], 0);
}

TEST_F(Hints, GateAndTriggerDecideWhetherAnythingMoves) {
    Set(191, 1);
    Set(229, 1);
    for (double gate : {0.0, 2.0, 0.5}) {
        Set(kGate, gate);
        Check(1, 200.0);
        EXPECT_FLOAT_EQ(db->hintStartTime[191], 0.0f) << gate;
    }
    Set(kGate, 1.9);  // truncated toward zero: 1
    Check(1, 200.0);
    EXPECT_FLOAT_EQ(db->hintStartTime[191], 200.0f);

    // Console 1 looks only at its own trigger.
    Set(229, 0);
    Check(1, 300.0);
    EXPECT_TRUE(sink.played.empty());
    // Consoles other than 1, 2 and 5 step nothing.
    Set(229, 1);
    Check(3, 300.0);
    Check(99, 300.0);
    EXPECT_TRUE(sink.played.empty());
}

TEST_F(Hints, WeatherStepsOnlyTheFirstActiveVariable) {
    Set(370, 1);
    Set(371, 1);
    Check(5, 50.0);
    Check(5, 52.0);
    EXPECT_EQ(sink.played, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_FLOAT_EQ(db->hintStartTime[371], 0.0f);
    EXPECT_EQ(db->hintStep[371], 0);
}

// A weather trigger is stepped only while it is on (lightning's before
// wind's), yet one that went back to 0 starts its next sequence afresh:
// from its first step, its delays counted from the new start.
TEST_F(Hints, AWeatherTriggerBackAtZeroStartsItsNextSequenceAfresh) {
    struct Case {
        int trigger;
        std::pair<int, int> passage;
    } cases[] = {{370, {1, 2}}, {371, {3, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trigger);
        sink.played.clear();
        Set(c.trigger, 1);
        Check(5, 100.0);
        Check(5, 102.0);  // its one step, 2 s after the start
        Check(5, 150.0);
        ASSERT_EQ(sink.played.size(), 1u);
        Set(c.trigger, 0);
        Check(5, 200.0);
        EXPECT_EQ(db->hintStep[c.trigger], 0);
        EXPECT_FLOAT_EQ(db->hintStartTime[c.trigger], 0.0f);
        Set(c.trigger, 1);
        Check(5, 300.0);
        Check(5, 301.0);  // the old start (100) is not counted from
        EXPECT_EQ(sink.played.size(), 1u);
        Check(5, 302.0);
        EXPECT_EQ(sink.played, (std::vector<std::pair<int, int>>{c.passage, c.passage}));
        Set(c.trigger, 0);
    }
}

// Wind's sequence, cut off by lightning, is idle once wind reads 0 even
// while lightning's steps; and it keeps its state while both are on.
TEST_F(Hints, WindBackAtZeroWhileLightningStepsIsIdle) {
    Set(371, 1);
    Check(5, 100.0);
    Set(370, 1);
    Check(5, 101.0);
    EXPECT_FLOAT_EQ(db->hintStartTime[371], 100.0f);
    Set(371, 0);
    Check(5, 110.0);
    EXPECT_FLOAT_EQ(db->hintStartTime[371], 0.0f);
    EXPECT_FLOAT_EQ(db->hintStartTime[370], 101.0f);
    Set(370, 0);
    Set(371, 1);
    Check(5, 200.0);
    Check(5, 201.0);
    EXPECT_TRUE(std::find(sink.played.begin(), sink.played.end(), std::make_pair(3, 4)) ==
                sink.played.end());
    Check(5, 202.0);
    EXPECT_EQ(sink.played.back(), std::make_pair(3, 4));
}

// A console closed while its trigger was off never looked at it then: the
// look at every console's triggers, with no look of the console's own and
// whatever the gate reads, ends the sequence that had stopped at its step
// of delay 0, so the next turn on plays from the first step again.
TEST_F(Hints, ATriggerOffWhileNoLookOfItsConsoleSawItStartsAfresh) {
    struct Case {
        int console, hintSwitch, trigger;
        int stoppedAt;  // the step of delay 0
        double firstDelay;
        std::pair<int, int> firstPassage;
    } cases[] = {{1, 229, 191, 2, 5.0, {10, 20}},
                 {2, 230, 202, 1, 7.0, {111, 222}},
                 {5, -1, 370, 1, 2.0, {1, 2}}};
    for (const Case& c : cases) {
        for (double gate : {1.0, 0.0}) {
            SCOPED_TRACE(::testing::Message() << c.trigger << " gate " << gate);
            if (c.hintSwitch >= 0) Set(c.hintSwitch, 1);
            Set(c.trigger, 1);
            Check(c.console, 100.0);
            for (int look = 0; look < 4; ++look) Check(c.console, 200.0);
            ASSERT_EQ(db->hintStep[c.trigger], c.stoppedAt);
            sink.played.clear();

            Set(kGate, gate);
            Set(c.trigger, 0);
            db->IdleOffHints();
            Set(c.trigger, 1);
            Set(kGate, 1);
            Check(c.console, 300.0);
            EXPECT_FLOAT_EQ(db->hintStartTime[c.trigger], 300.0f);
            Check(c.console, 300.0 + c.firstDelay);
            EXPECT_EQ(sink.played, (std::vector<std::pair<int, int>>{c.firstPassage}));
            Set(c.trigger, 0);
            Check(c.console, 400.0);
        }
    }
}

TEST_F(Hints, EarlyModelTimeIsTakenAgainUntilAboveATenth) {
    Set(229, 1);
    Set(191, 1);
    Check(1, 0.05);
    EXPECT_FLOAT_EQ(db->hintStartTime[191], 0.05f);
    Check(1, 0.08);
    EXPECT_FLOAT_EQ(db->hintStartTime[191], 0.08f);
    Check(1, 3.0);
    EXPECT_FLOAT_EQ(db->hintStartTime[191], 3.0f);
    Check(1, 8.0);
    EXPECT_EQ(sink.played.size(), 1u);
}

TEST_F(Hints, ARowIsStoredOnlyWhenItsIndexIsNotAboveTheNameCount) {
    struct Case {
        int count;
        float delay370, delay371;
    } cases[] = {{371, 2.0f, 2.0f}, {370, 2.0f, 0.0f}, {369, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        ModelVariablesDataBase fresh;
        fresh.ReadHintTable(directory, c.count);
        EXPECT_FLOAT_EQ(fresh.hintDelay[370][0], c.delay370) << c.count;
        EXPECT_FLOAT_EQ(fresh.hintDelay[371][0], c.delay371) << c.count;
        EXPECT_FLOAT_EQ(fresh.hintDelay[191][0], 5.0f) << c.count;
    }
}

TEST_F(Hints, APassageNotPlayedIsNotCountedAndPlaysAtTheNextCheck) {
    Set(229, 1);
    Set(191, 1);
    Check(1, 100.0);
    sink.plays = false;
    Check(1, 106.0);
    EXPECT_EQ(db->hintStep[191], 0);
    sink.plays = true;
    Check(1, 107.0);
    EXPECT_EQ(sink.played, (std::vector<std::pair<int, int>>{{10, 20}}));
    EXPECT_EQ(db->hintStep[191], 1);
}

// A passage takes a while; the closed console's hint thread may still be
// inside one when the reopened console's hint thread checks the triggers.
class SlowSink : public HintSink {
  public:
    std::mutex m;
    std::vector<std::pair<int, int>> played;
    bool PlayHint(int start, int end) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::lock_guard<std::mutex> lock(m);
        played.emplace_back(start, end);
        return true;
    }
};

TEST_F(Hints, EachStepPlaysOnceWithTheOldAndTheReopenedConsolesHintThreads) {
    SlowSink slow;
    db->SetHintSink(&slow);
    Set(229, 1);
    Set(191, 1);
    Check(1, 100.0);
    Set(kTime, 200.0);  // both steps due
    auto hintThread = [this] {
        for (int i = 0; i < 10; ++i) db->CheckHintTriggers(1);
    };
    std::thread closed(hintThread), reopened(hintThread);
    closed.join();
    reopened.join();
    EXPECT_EQ(slow.played, (std::vector<std::pair<int, int>>{{10, 20}, {30, 40}}));
    EXPECT_EQ(db->hintStep[191], 2);
}

// A passage that plays until the test lets it end; the others end at once.
class HeldSink : public HintSink {
  public:
    explicit HeldSink(int heldStart) : held_(heldStart) {}
    bool PlayHint(int start, int end) override {
        std::unique_lock<std::mutex> lock(m_);
        played_.emplace_back(start, end);
        playing_ = start == held_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return start != held_ || released_; });
        playing_ = false;
        return true;
    }
    bool AwaitHeld() {
        std::unique_lock<std::mutex> lock(m_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return playing_; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(m_);
        released_ = true;
        changed_.notify_all();
    }
    std::vector<std::pair<int, int>> Played() {
        std::lock_guard<std::mutex> lock(m_);
        return played_;
    }

  private:
    const int held_;
    std::mutex m_;
    std::condition_variable changed_;
    std::vector<std::pair<int, int>> played_;
    bool playing_ = false, released_ = false;
};

TEST_F(Hints, AnotherConsolesHintStepsWhileAPassagePlays) {
    HeldSink held(10);
    db->SetHintSink(&held);
    Set(229, 1);
    Set(191, 1);
    Set(230, 1);
    Set(202, 1);
    Check(1, 100.0);
    Check(2, 100.0);
    Set(kTime, 110.0);  // 191's first step and 202's are due
    std::thread torq1([this] { db->CheckHintTriggers(1); });
    ASSERT_TRUE(held.AwaitHeld());
    auto torq2 = std::async(std::launch::async, [this] { db->CheckHintTriggers(2); });
    const bool stepped = torq2.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    held.Release();
    torq1.join();
    torq2.wait();
    EXPECT_TRUE(stepped) << "TORQ 2's hint waited for TORQ 1's passage";
    EXPECT_EQ(held.Played(), (std::vector<std::pair<int, int>>{{10, 20}, {111, 222}}));
    EXPECT_EQ(db->hintStep[191], 1);
    EXPECT_EQ(db->hintStep[202], 1);
}

// A trigger that went back to 0 while its passage played starts its new
// sequence from the first step.
TEST_F(Hints, ASequenceEndedWhileItsPassagePlaysStartsAgainFromItsFirstStep) {
    HeldSink held(10);
    db->SetHintSink(&held);
    Set(229, 1);
    Set(191, 1);
    Check(1, 100.0);
    Set(kTime, 110.0);
    std::thread hint([this] { db->CheckHintTriggers(1); });
    ASSERT_TRUE(held.AwaitHeld());
    // The console's other hint thread, while the passage plays: the step is
    // not played twice; then the trigger goes back to 0 and up again.
    auto other = std::async(std::launch::async, [this] {
        db->CheckHintTriggers(1);
        Set(191, 0);
        db->CheckHintTriggers(1);
        Set(191, 1);
    });
    const bool meanwhile = other.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    held.Release();
    hint.join();
    other.wait();
    EXPECT_TRUE(meanwhile);
    EXPECT_EQ(held.Played(), (std::vector<std::pair<int, int>>{{10, 20}}));
    EXPECT_EQ(db->hintStep[191], 0);
}

TEST_F(Hints, StatementsKeepTheirLineEnds) {
    db->ReadHintStatements();
    EXPECT_EQ(db->HintStatement(0), "first statement\n");
    EXPECT_EQ(db->HintStatement(1), "second statement\n");
    EXPECT_EQ(db->HintStatement(2), "last");
    EXPECT_EQ(db->HintStatement(3), "");
    EXPECT_EQ(db->HintStatement(kHintStatements), "");
    EXPECT_EQ(db->HintStatement(-1), "");
}

// The console keeps 274 characters of a statement, its line end not
// counted: 273 and 274 whole, 275 cut to 274 (and its line end kept).
TEST_F(Hints, AStatementKeepsItsFirst274Characters) {
    const std::string a(273, 'a'), b(274, 'b'), c(275, 'c');
    ASSERT_TRUE(
        dir.write("Data/ModelVariablesAll/HintStatements.dat", a + "\n" + b + "\n" + c + "\n"));
    db->ReadHintStatements();
    EXPECT_EQ(db->HintStatement(0), a + "\n");
    EXPECT_EQ(db->HintStatement(1), b + "\n");
    EXPECT_EQ(db->HintStatement(2), c.substr(0, 274) + "\n");
}

// The reader keeps the first statements of a longer file, as many as
// counts.tsv says, and 25 is the count this test means: a reader that keeps
// another number, the table's or not, fails one case.
TEST_F(Hints, OnlyTheFirstTwentyFiveStatementsAreRead) {
    const int lines = std::max(kHintStatements, 25) + 2;
    std::string file;
    for (int i = 0; i < lines; ++i) file += "statement " + std::to_string(i) + "\n";
    ASSERT_TRUE(dir.write("Data/ModelVariablesAll/HintStatements.dat", file));
    db->ReadHintStatements();
    for (const int count : {kHintStatements, 25}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(db->HintStatement(count - 1), "statement " + std::to_string(count - 1) + "\n");
        EXPECT_EQ(db->HintStatement(count), "");
    }
}

// A hint file that is missing, or a FIFO or directory at its name, is said
// to be unreadable on the status console at once, never waited on.
TEST(HintFiles, UnreadableFilesAreReportedOnTheStatusConsole) {
    for (const Unreadable& c : UnreadableKinds()) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        ASSERT_TRUE(dir.write("Data/ModelVariablesAll/README", ""));
        ASSERT_TRUE(c.make(dir.file("Data/ModelVariablesAll/Hint_Table.dat")));
        ASSERT_TRUE(c.make(dir.file("Data/ModelVariablesAll/HintStatements.dat")));
        dir.enter();
        ModelVariablesDataBase db;
        StatusLines status;
        db.SetStatusSink(&status);
        RealIndexTableEntry e = Entry("H191", 191);
        {
            TestLimit bound("the hint files' reads", 10000);
            Doing step(std::string("reading hint files that are ") + c.what);
            db.ReadHintTable(&e, 1);
            db.ReadHintStatements();
        }
        const std::vector<std::string>& lines = status.lines;
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2],
                  "Can't open Hint_Table.dat file - No Hints will be played!");
        EXPECT_EQ(lines.back(),
                  "Can't open HintStatements.dat file - No Hint statements will be shown!");
        EXPECT_EQ(db.HintStatement(0), "");
    }
}

}  // namespace

}  // namespace orven::testing
