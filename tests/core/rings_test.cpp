// Posting commands into the tracker's to-model ring and waiting for the
// replies, against a tracker in memory and a relay played by the test.
#include "MessageBox.h"
#include "ModelVariablesDataBase.h"
#include "StatusLines.h"
#include "Tamsel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace orven::testing {

namespace {

struct Box {
    std::string caption;
    std::string text;
};
std::vector<Box> g_boxes;
void RecordBox(const char* caption, const char* text) { g_boxes.push_back({caption, text}); }

class Rings : public ::testing::Test {
  protected:
    void SetUp() override {
        tamsel::SetQuiet(true);
        tracker = std::make_unique<ShmTrackerEntry>();
        std::memset(tracker.get(), 0, sizeof(ShmTrackerEntry));
        db = std::make_unique<ModelVariablesDataBase>();
        std::memset(values, 0, sizeof values);
        db->UseSegments(tracker.get(), values, kEntries);
        db->SetStatusSink(&status);
        g_boxes.clear();
        previous = msgbox::SetHandler(RecordBox);
    }
    void TearDown() override { msgbox::SetHandler(previous); }

    // What the command relay does for one command: take it, answer it.
    std::string Answer(const char* reply) {
        char text[kCommandTextSize];
        uint32_t thr = 0;
        if (tamsel::RingTakeCommand(*tracker, text, &thr) != 1) return "<none>";
        tamsel::RingStoreReply(*tracker, reply, thr);
        return text;
    }

    static constexpr int kEntries = 420;
    std::unique_ptr<ShmTrackerEntry> tracker;
    DVSIndexTableEntry values[kEntries];
    std::unique_ptr<ModelVariablesDataBase> db;
    StatusLines status;
    msgbox::Handler previous = nullptr;
};

TEST_F(Rings, CommandsGoIntoTheirSlotsAndWrapAfter150) {
    tracker->ToModelFifoIn = 149;
    ASSERT_EQ(db->PostCommand("SET A ON;", 0), 0);
    ASSERT_EQ(db->PostCommand("SET B OFF;", 0), 0);
    EXPECT_STREQ(tracker->ToModel[149].Command, "SET A ON;");
    EXPECT_STREQ(tracker->ToModel[0].Command, "SET B OFF;");
    EXPECT_EQ(tracker->ToModel[0].thrdnum, 0u);
    EXPECT_EQ(tracker->ToModelFifoIn, 151u);
    for (int slot = 150; slot < 160; ++slot) EXPECT_EQ(tracker->ToModel[slot].Command[0], '\0');
}

TEST_F(Rings, TooLongTextIsRefusedWithNothingPosted) {
    const std::string limit(31, 'A');
    EXPECT_EQ(db->PostCommand(limit.c_str(), 0), 0);
    EXPECT_STREQ(tracker->ToModel[0].Command, limit.c_str());
    EXPECT_EQ(db->PostCommand((limit + "B").c_str(), 0), -1);
    EXPECT_EQ(tracker->ToModelFifoIn, 1u);
    EXPECT_EQ(tracker->ToModel[1].Command[0], '\0');
    EXPECT_EQ(db->PostCommand("SET A ON;", 5), -1);
    EXPECT_EQ(db->PostCommand(nullptr, 0), -1);

    // The whole command path shows the refusal and does not wait.
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(db->SendModelCommand("APPLY 123456789.123 TO TORQ1_CHAMBER_PRESS;"), -1);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    ASSERT_EQ(g_boxes.size(), 1u);
    EXPECT_EQ(g_boxes[0].caption, "Invalid Command - Please Try Again");
    EXPECT_NE(g_boxes[0].text.find("too long"), std::string::npos);
    EXPECT_EQ(tracker->ToModelFifoIn, 1u);
}

TEST_F(Rings, ReplyIsPairedByCount) {
    // Replies of other thread numbers, and older replies, are passed over.
    ASSERT_EQ(db->PostCommand("SET A ON;", 0), 0);
    EXPECT_EQ(Answer("OK A\n"), "SET A ON;");
    EXPECT_EQ(db->WaitResponse(0, 1000), 0);
    EXPECT_EQ(tracker->ResponseFifoOut[0], 1u);

    ASSERT_EQ(db->PostCommand("SET B ON;", 0), 0);
    EXPECT_EQ(db->WaitResponse(0, 50), -1);  // no answer yet: times out
    ASSERT_EQ(db->PostCommand("SET C ON;", 0), 0);
    // The late answer to B comes first, then C's: C's wait takes reply 2.
    EXPECT_EQ(Answer("LATE B\n"), "SET B ON;");
    EXPECT_EQ(Answer("OK C\n"), "SET C ON;");
    EXPECT_EQ(db->WaitResponse(0, 1000), 0);
    EXPECT_EQ(tracker->ResponseFifoOut[0], 3u);
    // Waiting again without a new post does not wait at all.
    EXPECT_EQ(db->WaitResponse(0, 1000), -1);
}

TEST_F(Rings, WaitEndsWhenTheRelayAnswersLater) {
    std::atomic<bool> stop{false};
    std::thread relay([&] {
        while (!stop) {
            char text[kCommandTextSize];
            uint32_t thr = 0;
            if (tamsel::RingTakeCommand(*tracker, text, &thr) == 1) {
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                tamsel::RingStoreReply(*tracker, "OK\n", thr);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    for (int i = 0; i < 20; ++i) EXPECT_EQ(db->SendModelCommand("SET A ON;"), 0) << i;
    stop = true;
    relay.join();
    EXPECT_EQ(tracker->ResponseFifoIn, 20u);
    EXPECT_EQ(tracker->ResponseFifoOut[0], 20u);
}

TEST_F(Rings, NoReplyIsNamedOnTheStatusConsole) {
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(db->SendModelCommand("SET QUIET ON;"), -2);
    auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, std::chrono::milliseconds(ModelVariablesDataBase::kReplyTimeoutMs));
    EXPECT_LT(waited, std::chrono::milliseconds(ModelVariablesDataBase::kReplyTimeoutMs + 3000));
    const std::string& last = status.Last();
    EXPECT_NE(last.find("SET QUIET ON;"), std::string::npos);
}

TEST_F(Rings, TheRelaysStoredNoReplyTextCountsAsNoReply) {
    std::thread relay([&] {
        for (int i = 0; i < 2000 && Answer(kNoReplyText) == "<none>"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_EQ(db->SendModelCommand("SET SILENT ON;"), -2);
    relay.join();
    EXPECT_EQ(db->LastReply(0), kNoReplyText);
    const std::string& last = status.Last();
    EXPECT_NE(last.find("SET SILENT ON;"), std::string::npos) << last;

    // A real reply after it is a reply again.
    std::thread answer([&] {
        for (int i = 0; i < 2000 && Answer("OK\n") == "<none>"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_EQ(db->SendModelCommand("SET SILENT OFF;"), 0);
    answer.join();
    EXPECT_EQ(db->LastReply(0), "OK\n");
}

const char* g_gone = nullptr;
const char* Gone() { return g_gone; }

// Once the relays or the model link are gone nothing is posted or waited
// for: a command and Model Connect fail at once with a line naming why.
TEST_F(Rings, NothingIsPostedOnceTheLiveCheckNamesSomethingGone) {
    db->SetLiveCheck(Gone);
    g_gone = nullptr;
    std::thread relay([&] {
        for (int i = 0; i < 2000 && Answer("OK\n") == "<none>"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_EQ(db->SendModelCommand("SET A ON;"), 0);
    relay.join();
    EXPECT_TRUE(status.lines.empty());

    g_gone = "PILVAR HAS ENDED";
    EXPECT_EQ(db->SendModelCommand("SET A OFF;"), -2);
    EXPECT_EQ(tracker->ToModelFifoIn, 1u);
    EXPECT_EQ(status.Last(), " COMMAND \"SET A OFF;\" NOT SENT: PILVAR HAS ENDED");
    // A text that is too long is still refused with its box.
    EXPECT_EQ(db->SendModelCommand("APPLY 123456789.123 TO TORQ1_CHAMBER_PRESS;"), -1);
    EXPECT_EQ(g_boxes.size(), 1u);

    EXPECT_EQ(db->AttachModelServer(), -1);
    EXPECT_EQ(status.Last(), " NO MODEL CONNECT: PILVAR HAS ENDED");
    EXPECT_EQ(db->Tracker(), tracker.get());
    g_gone = nullptr;
}

// The relay watch as the program has it: a loss noticed while a command
// waits for its reply is named with its line, once.
const ShmTrackerEntry* g_waiting = nullptr;
StatusSink* g_watchSink = nullptr;
bool g_named = false;
constexpr const char* kLossLine = " NOXEL HAS ENDED... VALUES AND COMMANDS ARE NO LONGER LIVE";
const char* GoneOncePosted() {
    if (g_waiting->ToModelFifoIn == 0) return nullptr;
    if (!g_named) g_watchSink->AddLine(kLossLine);
    g_named = true;
    return "NOXEL HAS ENDED";
}

TEST_F(Rings, ALossDuringTheWaitStaysTheLastLine) {
    g_waiting = tracker.get();
    g_watchSink = &status;
    g_named = false;
    db->SetLiveCheck(GoneOncePosted);
    EXPECT_EQ(db->SendModelCommand("SET A ON;"), -2);
    EXPECT_EQ(tracker->ToModelFifoIn, 1u);
    EXPECT_EQ(status.lines, std::vector<std::string>{kLossLine});
}

TEST_F(Rings, ValuesAreCopiedIntoTheRecordsTheyBelongTo) {
    // Data lines: 0 -> 404, 1 -> 406, 2 -> 9 (shared), 3 -> 30 (tank alt view).
    const int lines[] = {404, 406, 9, 30, 31};
    for (int n = 0; n < 5; ++n) {
        db->lineTable[n] = lines[n];
        db->inverseLineTable[lines[n]] = n;
        db->records[lines[n]].index = lines[n];
    }
    db->records[9].subsystem = 9;
    db->records[30].subsystem = 7;
    db->records[30].altView = 4;
    db->records[31].subsystem = 4;
    db->records[31].altView = 0;
    db->records[404].subsystem = 4;
    for (int v : {404, 405, 406, 9, 30, 31}) values[v].Value = v + 0.5;

    db->RefreshRange(404, 410);
    EXPECT_FLOAT_EQ(db->records[404].value, 404.5f);
    EXPECT_FLOAT_EQ(db->records[406].value, 406.5f);
    EXPECT_FLOAT_EQ(db->records[405].value, 0.0f);  // not in the file: line 0's record instead

    values[404].Value = -1.0;
    db->RefreshSubsystem(4);
    EXPECT_FLOAT_EQ(db->records[9].value, 9.5f);  // shared
    EXPECT_FLOAT_EQ(db->records[30].value, 30.5f);  // alternate view on the tank
    EXPECT_FLOAT_EQ(db->records[31].value, 0.0f);  // subsystem 4, other alternate view
    EXPECT_FLOAT_EQ(db->records[404].value, 404.5f);

    float v = 0;
    db->GetValue(31, v);
    EXPECT_FLOAT_EQ(v, 31.5f);
    EXPECT_FLOAT_EQ(db->records[31].value, 31.5f);
    db->GetValue(kEntries + 5, v);  // outside the value table
    EXPECT_FLOAT_EQ(v, 0.0f);
    db->RefreshRange(-5, 1000);  // clamped to the records
}

}  // namespace

}  // namespace orven::testing
