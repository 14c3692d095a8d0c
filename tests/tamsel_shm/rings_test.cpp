// The tracker's rings: slot rules, text bounds, counter wrap, reply pairing,
// and a stress run across two processes.
#include "PeerProcess.h"
#include "ShmToolsPOSIX.h"
#include "TamselRings.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace orven::testing {

using namespace tamsel;

namespace {

// The memset clears the whole object byte by byte, padding included, so that AllZero can compare
// entire slots and every counter starts at 0.
std::unique_ptr<ShmTrackerEntry> FreshTracker() {
    auto t = std::make_unique<ShmTrackerEntry>();
    memset(t.get(), 0, sizeof *t);
    return t;
}

// Used to show that slots nobody should have written are untouched; a length of 0 counts as all
// zero.
bool AllZero(const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != 0) return false;
    return true;
}

TEST(Rings, FreshTrackerIsEmpty) {
    auto t = FreshTracker();
    char text[kCommandTextSize];
    uint32_t thr = 99;
    EXPECT_EQ(RingTakeCommand(*t, text, &thr), 0);
    EXPECT_EQ(RingScanReplies(*t, 0, text, sizeof text), 0);
    EXPECT_EQ(RingTakeReply(*t, 0, 0, text, sizeof text), 0);
    // An empty take must leave the reader's count alone, or the reader would get ahead of
    // ToModelFifoIn.
    EXPECT_EQ(t->ToModelFifoOut, 0u);
}

TEST(Rings, CommandSlotsWrapAt150) {
    auto t = FreshTracker();
    char text[kCommandTextSize];
    uint32_t thr = 0;
    // 151 posts make one full turn and one step: count 150 goes to slot 150 % 150 = 0 and replaces
    // C0, while slot 149 keeps C149. Each command is taken before the next is posted, so nothing
    // unread is overwritten.
    for (uint32_t i = 0; i < 151; ++i) {
        // 12345 is a marker the call must replace. It gets the running count of the command, not
        // its slot, so the last round yields 150 and not 0.
        uint32_t at = 12345;
        ASSERT_EQ(RingPostCommand(*t, ("C" + std::to_string(i)).c_str(), 2, &at), 0);
        EXPECT_EQ(at, i);
        ASSERT_EQ(RingTakeCommand(*t, text, &thr), 1);
        EXPECT_EQ(std::string(text), "C" + std::to_string(i));
        EXPECT_EQ(thr, 2u);
    }
    EXPECT_STREQ(t->ToModel[0].Command, "C150");
    EXPECT_STREQ(t->ToModel[149].Command, "C149");
    // The array is longer than the ring; the ten entries behind slot 149 must stay unused.
    EXPECT_TRUE(AllZero(&t->ToModel[150], 10 * sizeof(ToModelEntry)));
    // The counters run on past 150; a count is reduced to a slot number where the slot is
    // addressed, not in the shared field.
    EXPECT_EQ(t->ToModelFifoIn, 151u);
    EXPECT_EQ(t->ToModelFifoOut, 151u);
}

TEST(Rings, CommandTextMustFitItsSlot) {
    auto t = FreshTracker();
    // 31 characters and the terminator just fill a 32-byte slot; 32 characters leave no room for
    // the terminator and are refused, not cut.
    std::string fits(31, 'A'), too_long(32, 'B');
    EXPECT_EQ(RingPostCommand(*t, too_long.c_str(), 0, nullptr), -1);
    EXPECT_EQ(RingPostCommand(*t, nullptr, 0, nullptr), -1);
    // A refused post must leave both counter and slot as they were, because a raised counter tells
    // the reader that a command is there.
    EXPECT_EQ(t->ToModelFifoIn, 0u);
    EXPECT_TRUE(AllZero(&t->ToModel[0], sizeof(ToModelEntry)));
    EXPECT_EQ(RingPostCommand(*t, fits.c_str(), 0, nullptr), 0);
    EXPECT_EQ(std::string(t->ToModel[0].Command), fits);

    // A slot filled to the brim by another program is cut, never overread.
    memset(t->ToModel[1].Command, 'Z', kCommandTextSize);
    // Announces slot 1 by hand, as a foreign writer would. The first take below returns the 31 A's
    // of slot 0, the second the unterminated Z's.
    t->ToModelFifoIn = 2;
    char text[kCommandTextSize];
    ASSERT_EQ(RingTakeCommand(*t, text, nullptr), 1);
    ASSERT_EQ(RingTakeCommand(*t, text, nullptr), 1);
    EXPECT_EQ(std::string(text), std::string(31, 'Z'));
}

TEST(Rings, ReplySlotsWrapAt8) {
    auto t = FreshTracker();
    for (int i = 0; i < 9; ++i)
        RingStoreReply(*t, ("R" + std::to_string(i)).c_str(), uint32_t(i % 2));
    // Nine replies into eight slots: R8 has 8 % 8 = 0 and thread 8 % 2 = 0, so it replaces R0,
    // while slot 7 still holds R7 for thread 1.
    EXPECT_STREQ(t->ZEVA_Response[0].response, "R8");
    EXPECT_EQ(t->ZEVA_Response[0].thrdnum, 0u);
    EXPECT_STREQ(t->ZEVA_Response[7].response, "R7");
    EXPECT_EQ(t->ZEVA_Response[7].thrdnum, 1u);
    EXPECT_TRUE(AllZero(&t->ZEVA_Response[8], 2 * sizeof(ResponseEntry)));
    EXPECT_EQ(t->ResponseFifoIn, 9u);

    // A long reply is cut to its slot and terminated.
    std::string big(300, 'x');
    // This is the tenth reply, count 9, hence slot 9 % 8 = 1. Unlike a command that is too long,
    // it is stored shortened, since its command would otherwise stay unanswered.
    RingStoreReply(*t, big.c_str(), 0);
    EXPECT_EQ(strlen(t->ZEVA_Response[1].response), size_t(kResponseTextSize - 1));
}

TEST(Rings, ScanFindsOwnThreadAndPassesEveryReply) {
    auto t = FreshTracker();
    RingStoreReply(*t, "for one", 1);
    RingStoreReply(*t, "for zero", 0);
    RingStoreReply(*t, "for one again", 1);
    char text[kResponseTextSize] = "";
    // The scan skips the reply for thread 1 and still moves thread 0's own count to 3, past the
    // reply stored after the match. A second scan therefore finds nothing.
    EXPECT_EQ(RingScanReplies(*t, 0, text, sizeof text), 1);
    EXPECT_STREQ(text, "for zero");
    EXPECT_EQ(t->ResponseFifoOut[0], 3u);
    EXPECT_EQ(RingScanReplies(*t, 0, text, sizeof text), 0);
    // Thread 1 has its own out count, so thread 0's scan took nothing from it. Of its two waiting
    // replies it gets the later one; "for one" is passed over for good.
    EXPECT_EQ(RingScanReplies(*t, 1, text, sizeof text), 1);
    EXPECT_STREQ(text, "for one again");
    EXPECT_EQ(RingScanReplies(*t, 5, text, sizeof text), 0);
}

TEST(Rings, ReplyPairedByCount) {
    auto t = FreshTracker();
    char text[kResponseTextSize];
    uint32_t k = 0;
    ASSERT_EQ(RingPostCommand(*t, "SET A ON;", 0, &k), 0);
    // 0 means the reply has not been stored yet, so the caller may ask again; -1, further down,
    // means it is lost.
    EXPECT_EQ(RingTakeReply(*t, 0, k, text, sizeof text), 0);
    RingStoreReply(*t, "done A", 0);
    EXPECT_EQ(RingTakeReply(*t, 0, k, text, sizeof text), 1);
    EXPECT_STREQ(text, "done A");
    // A paired take sets the thread's count to just behind the reply taken.
    EXPECT_EQ(t->ResponseFifoOut[0], k + 1);
    // Reply 1 arrives late, after replies 1..9 have all been stored: its slot
    // now holds reply 9, which is never taken for reply 1.
    for (int i = 1; i <= 9; ++i) RingStoreReply(*t, ("late " + std::to_string(i)).c_str(), 0);
    // Reply 9 went to slot 9 % 8 = 1, the slot of reply 1.
    EXPECT_EQ(RingTakeReply(*t, 0, 1, text, sizeof text), -1);
    // The buffer is emptied on a loss, so "done A" from the earlier take cannot be mistaken for
    // the answer.
    EXPECT_STREQ(text, "");
    // Reply 2 shares its slot with reply 10, which is not under way while
    // command 10 has not been posted: reply 2 is whole.
    EXPECT_EQ(RingTakeReply(*t, 0, 2, text, sizeof text), 1);
    EXPECT_STREQ(text, "late 2");
    // Once command 10 exists its reply may be going into that slot.
    t->ToModelFifoIn = 11;
    // An in count of 11 means commands 0 to 10 are posted, and 10 % 8 = 2 is the slot of reply 2.
    // Reply 3 shares its slot with reply 11, whose command does not exist yet, so it can still be
    // taken.
    EXPECT_EQ(RingTakeReply(*t, 0, 2, text, sizeof text), -1);
    EXPECT_EQ(RingTakeReply(*t, 0, 3, text, sizeof text), 1);
    EXPECT_STREQ(text, "late 3");
    EXPECT_EQ(t->ResponseFifoOut[0], 4u);
}

TEST(Rings, CountersWrapHarmlessly) {
    auto t = FreshTracker();
    // 16 below 2^32, so round 16 of the 40 uses count 0. Command slots jump there, from 4294967295
    // % 150 = 45 to 0, which does no harm with one command in flight; reply slots run on from 7 to
    // 0, since 8 divides 2^32.
    const uint32_t start = 0xFFFFFFF0u;
    t->ToModelFifoIn = t->ToModelFifoOut = start;
    t->ResponseFifoIn = t->ResponseFifoOut[0] = start;
    char text[kResponseTextSize];
    for (int i = 0; i < 40; ++i) {
        uint32_t k = 0;
        ASSERT_EQ(RingPostCommand(*t, ("W" + std::to_string(i)).c_str(), 0, &k), 0);
        EXPECT_EQ(k, start + uint32_t(i));
        uint32_t thr = 7;
        ASSERT_EQ(RingTakeCommand(*t, text, &thr), 1) << i;
        EXPECT_EQ(std::string(text), "W" + std::to_string(i));
        EXPECT_EQ(RingTakeCommand(*t, text, &thr), 0);
        RingStoreReply(*t, ("A" + std::to_string(i)).c_str(), thr);
        ASSERT_EQ(RingTakeReply(*t, 0, k, text, sizeof text), 1) << i;
        EXPECT_EQ(std::string(text), "A" + std::to_string(i));
    }
    EXPECT_EQ(t->ToModelFifoIn, start + 40);  // wrapped past zero
    // A plain < would give the opposite answer to both of these.
    EXPECT_TRUE(CounterBefore(0xFFFFFFFFu, 0u));
    EXPECT_FALSE(CounterBefore(0u, 0xFFFFFFFFu));
}

TEST(Rings, ValueChangesStartInSlot1) {
    auto t = FreshTracker();
    // This ring raises its count first and uses the new value for the slot, so record 1 lands in
    // slot 1, and slot 0 stays empty until record 150, as 150 % 150 = 0. The command and reply
    // rings start in slot 0.
    RingAppendChange(*t, 17, 2.5);
    EXPECT_EQ(t->FromModelFifoIn, 1u);
    EXPECT_EQ(t->FromModel[1].dvsindex, 17);
    EXPECT_FLOAT_EQ(t->FromModel[1].value, 2.5f);
    EXPECT_TRUE(AllZero(&t->FromModel[0], sizeof(FromModelEntry)));
    for (int i = 2; i <= 150; ++i) RingAppendChange(*t, i, i * 1.0);
    EXPECT_EQ(t->FromModel[0].dvsindex, 150);  // the 150th record
    EXPECT_EQ(t->FromModel[149].dvsindex, 149);
    for (const FromModelEntry& e : t->FromModel) EXPECT_EQ(e.type, 0);
    EXPECT_TRUE(AllZero(&t->FromModel[150], 10 * sizeof(FromModelEntry)));
}

TEST(Rings, SharedFieldsOfTheValueTable) {
    DVSIndexTableEntry e{};
    SharedStore(e.Value, 3.25);
    SharedStore(e.State, kDvsInitialized | kDvsFailed);
    EXPECT_EQ(SharedLoad(e.Value), 3.25);
    EXPECT_EQ(SharedLoad(e.State) & kDvsFailed, kDvsFailed);
}

// ---------------------------------------------------------------------------
// Across processes: the peer takes commands as the command relay does.

class RingAcrossProcesses : public shm::ScratchDir {
  protected:
    // The scratch directory must be entered before the peer starts, because the peer inherits the
    // working directory and looks for the segment file there. The segment must exist before the
    // peer attaches, since an attach with size 0 creates nothing.
    void SetUp() override {
        shm::ScratchDir::SetUp();
        char name[kShmNameMax] = "/_ringhost_2525_0_T";
        t_ = static_cast<ShmTrackerEntry*>(ShmAttachP(name, 0, sizeof(ShmTrackerEntry)));
        ASSERT_NE(t_, nullptr);
        peer_ = std::make_unique<shm::Peer>();
        ASSERT_TRUE(peer_->Running());
        // The name is spelled out again because ShmAttachP has rewritten the buffer.
        ASSERT_EQ(peer_->Ask("attach /_ringhost_2525_0_T 2 0"), "ok");
    }
    // Also runs after a fatal failure in SetUp, hence the null checks. The peer ends first, then
    // this process drops its view, and the directory goes last.
    void TearDown() override {
        if (peer_ != nullptr) peer_->Quit();
        if (t_ != nullptr) {
            ShmDetachP(t_);
            shm_munmap(t_, 0);
        }
        shm::ScratchDir::TearDown();
    }
    static bool TimeLeft(std::chrono::steady_clock::time_point deadline) {
        return std::chrono::steady_clock::now() < deadline;
    }
    ShmTrackerEntry* t_ = nullptr;
    std::unique_ptr<shm::Peer> peer_;
};

// The writer keeps the ring full: many turns of the ring.
TEST_F(RingAcrossProcesses, EveryCommandOnceAndInOrder) {
    const long n = 100000;
    // Send and not Ask: the peer's answer comes after the last command, and waiting for it here
    // would keep the commands from being posted.
    ASSERT_TRUE(peer_->Send("serve " + std::to_string(n) + " 0 0"));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    for (long i = 0; i < n; ++i) {
        // Stay within one ring of the reader.
        while (SharedLoad(t_->ToModelFifoIn) - SharedLoad(t_->ToModelFifoOut) >= kToModelSlots &&
               TimeLeft(deadline))
            std::this_thread::yield();
        // The wait above also ends at the deadline; without this check a stalled reader would have
        // its unread slots overwritten.
        ASSERT_TRUE(TimeLeft(deadline)) << "reader stalled at " << i;
        ASSERT_EQ(RingPostCommand(*t_, ("S" + std::to_string(i)).c_str(), 0, nullptr), 0);
    }
    EXPECT_EQ(peer_->ReadLine(100000), "ok " + std::to_string(n));
}

// Commands and replies cross the wrap of the counters. Near the wrap the
// slot rule (count mod 150) puts count 0 into the slot of count 2^32 - 46, so
// the writer stays a few entries ahead there, as every program of the system
// does (one command in flight).
TEST_F(RingAcrossProcesses, EveryReplyPairedWithItsCommand) {
    const long n = 20000;
    // 4096 below 2^32, so the counters wrap about a fifth of the way through the 20000 pairs. They
    // are set before "serve" is sent, so that the peer starts from them.
    const uint32_t start = 0xFFFFF000u;
    t_->ToModelFifoIn = t_->ToModelFifoOut = start;
    t_->ResponseFifoIn = t_->ResponseFifoOut[0] = start;
    ASSERT_TRUE(peer_->Send("serve " + std::to_string(n) + " 1 0"));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    char text[kResponseTextSize];
    uint32_t first = t_->ToModelFifoIn;
    long posted = 0, answered = 0;
    while (answered < n && TimeLeft(deadline)) {
        // At most eight replies outstanding, so none is overwritten.
        if (posted < n && posted - answered < long(kResponseSlots)) {
            ASSERT_EQ(RingPostCommand(*t_, ("S" + std::to_string(posted)).c_str(), 0, nullptr), 0);
            ++posted;
        }
        // Polls without blocking: 0 sends the loop round again to post more if there is room. The
        // expected count is computed in 32 bits and so wraps together with the ring's counters.
        int r = RingTakeReply(*t_, 0, first + uint32_t(answered), text, sizeof text);
        ASSERT_NE(r, -1) << "reply " << answered << " overwritten; in " << t_->ResponseFifoIn
                         << " k " << (first + uint32_t(answered)) << " posted " << posted;
        if (r == 1) {
            ASSERT_EQ(std::string(text), "R" + std::to_string(answered));
            ++answered;
        }
    }
    // Tells a finished run from one that ended at the deadline.
    EXPECT_EQ(answered, n);
    EXPECT_EQ(peer_->ReadLine(10000), "ok " + std::to_string(n));
}

}  // namespace

}  // namespace orven::testing
