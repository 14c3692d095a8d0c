// Pilvar as a process against an emulated model host: its start-up and
// state file, the counter reset, the forwarding order, the shaping of
// replies, the bounded waits, the ring wraps and its failure ends.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>

#include "RelayTestKit.h"

namespace orven::testing {

using namespace relays;

namespace {

constexpr int kStartMs = 10000;

// A model host on `address`, a working folder naming it, a tracker as Noxel
// would have made it, and Pilvar started there and announced.
class PilvarRun : public HostAndDir {
  public:
    explicit PilvarRun(const std::string& address, std::vector<std::string> host_args = {},
                       std::vector<std::string> pilvar_args = {})
        : HostAndDir(address, std::move(host_args)), tracker(address) {
        if (!host.ok() || tracker.get() == nullptr) return;
        pilvar = std::make_unique<RelayProcess>("Pilvar", dir.path(), pilvar_args);
    }
    bool up() {
        return pilvar && WaitFor([&] { return Exists(dir.file(PILVAR_STATE_FILE)); }, kStartMs);
    }
    // The commands the model terminal received, in order.
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        std::istringstream in(host.log());
        std::string l;
        while (std::getline(in, l)) {
            if (l.rfind("COMMAND ", 0) != 0) continue;
            const size_t text = l.find(' ', 8);
            out.push_back(text == std::string::npos ? "" : l.substr(text + 1));
        }
        return out;
    }

    TestTracker tracker;
    std::unique_ptr<RelayProcess> pilvar;
};

TEST(Pilvar, StartResetsCountersAndWritesItsStateFile) {
    HostAndDir hd("127.0.0.60");
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    const ScratchDir& dir = hd.dir;
    dir.writeAddress("127.0.0.60 further words");
    dir.write(PILVAR_STATE_FILE, "an older and longer state file");
    TestTracker t("127.0.0.60");
    ASSERT_NE(t.get(), nullptr);
    t->ToModelFifoIn = 77;
    t->ToModelFifoOut = 70;
    t->ResponseFifoIn = 33;
    for (uint32_t& o : t->ResponseFifoOut) o = 12;

    RelayProcess p("Pilvar", dir.path());
    ASSERT_TRUE(WaitFor([&] { return PilvarUp(dir); }, kStartMs)) << p.output();
    EXPECT_EQ(ReadFile(dir.file(PILVAR_STATE_FILE)), "PilvarUp");
    EXPECT_EQ(t->ToModelFifoIn, 0u);
    EXPECT_EQ(t->ToModelFifoOut, 0u);
    EXPECT_EQ(t->ResponseFifoIn, 0u);
    for (uint32_t o : t->ResponseFifoOut) EXPECT_EQ(o, 0u);
    EXPECT_TRUE(p.running());
    // Without an argument nothing is printed.
    EXPECT_EQ(p.output(), "");
    // Two master connections stay open: the start-up's and the model list's.
    EXPECT_TRUE(hd.host.waitForLog("HUBRIN GetModelTable", 2000)) << hd.host.log();
}

TEST(Pilvar, ForwardsCommandsInRingOrderWithTheirThreadNumbers) {
    PilvarRun r("127.0.0.61", {}, {"-v"});
    ASSERT_TRUE(r.up()) << (r.pilvar ? r.pilvar->output() : r.host.error());
    ShmTrackerEntry& t = *r.tracker.get();
    // Three commands in one go, from three threads.
    const char* texts[] = {"SET HOLD_FLAG ON;", "APPLY 2.5 TO WX_WIND_SPEED;",
                           "SET NO_SUCH_VAR ON;"};
    const uint32_t thr[] = {0, 3, 1};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(tamsel::RingPostCommand(t, texts[i], thr[i], nullptr), 0);
    ASSERT_TRUE(WaitFor([&] { return tamsel::SharedLoad(t.ResponseFifoIn) == 3u; }, 5000));
    EXPECT_EQ(t.ToModelFifoOut, 3u);
    EXPECT_EQ(r.commands(), std::vector<std::string>(texts, texts + 3));
    EXPECT_STREQ(t.ZEVA_Response[0].response, "OK\n");
    EXPECT_STREQ(t.ZEVA_Response[1].response, "OK\n");
    EXPECT_STREQ(t.ZEVA_Response[2].response, "NO SUCH NAME\n");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t.ZEVA_Response[i].thrdnum, thr[i]);
    EXPECT_EQ(r.host.control("get HOLD_FLAG"), "OK 1 0");
    EXPECT_EQ(r.host.control("get WX_WIND_SPEED"), "OK 2.5 0");
    // With the diagnostic switch on, the send path says what it does.
    const std::string out = r.pilvar->output();
    EXPECT_NE(out.find("Model Server address = 127.0.0.61"), std::string::npos) << out;
    EXPECT_NE(out.find("Command = APPLY 2.5 TO WX_WIND_SPEED;"), std::string::npos) << out;
}

TEST(Pilvar, ShapesRepliesAndDrainsLongOnes) {
    PilvarRun r("127.0.0.62");
    ASSERT_TRUE(r.up()) << (r.pilvar ? r.pilvar->output() : r.host.error());
    ShmTrackerEntry& t = *r.tracker.get();
    const std::string l25(25, 'a'), l30(30, 'b'), l150(150, 'c');
    struct Case {
        const char* name;
        std::string reply;  // what the terminal answers (control escapes)
        std::string stored;  // what the response slot holds
    } cases[] = {
        {"carriage return dropped", "OK\\r\\n", "OK\n"},
        {"zero byte ends a line", "DONE\\0", "DONE\n"},
        {"long first line, further lines dropped", l25 + "\\n" + l30 + "\\nshort\\n", l25 + "\n"},
        {"overlong line cut to 119", l150 + "\\nend\\n", l150.substr(0, 119) + "\n"},
        {"exactly 19 characters", std::string(19, 'x') + "\\n", std::string(19, 'x') + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(r.host.control("reply " + c.reply), "OK");
        EXPECT_EQ(PostAndWait(t, "SET HOLD_FLAG ON;"), c.stored);
        // The next command gets its own reply: nothing of the last one is left.
        EXPECT_EQ(PostAndWait(t, "SET HOLD_FLAG OFF;"), "OK\n");
    }
    // A 31-character command goes out whole.
    const std::string longest = "APPLY 1234567.125 TO HOLD_FLAG;";
    ASSERT_EQ(longest.size(), 31u);
    EXPECT_EQ(PostAndWait(t, longest), "OK\n");
    EXPECT_EQ(r.commands().back(), longest);
    EXPECT_EQ(r.host.control("get HOLD_FLAG"), "OK 1234567.125 0");
}

TEST(Pilvar, LateLinesAreDiscardedBeforeTheNextCommand) {
    PilvarRun r("127.0.0.63");
    ASSERT_TRUE(r.up()) << (r.pilvar ? r.pilvar->output() : r.host.error());
    ShmTrackerEntry& t = *r.tracker.get();
    // A short first line followed by a stray one: the stray line must not
    // become the next command's reply.
    ASSERT_EQ(r.host.control("reply FIRST\\nSTRAY\\n"), "OK");
    // The host writes both lines at once: the stray one is on the link by
    // the time the first has been read.
    EXPECT_EQ(PostAndWait(t, "SET HOLD_FLAG ON;"), "FIRST\n");
    EXPECT_EQ(PostAndWait(t, "SET NO_SUCH_VAR ON;"), "NO SUCH NAME\n");

    // A long first line whose closing short line never comes: the drain
    // gives up after a second and the next command is served.
    ASSERT_EQ(r.host.control("reply " + std::string(30, 'L') + "\\n"), "OK");
    const long t0 = long(tamsel::gethrtime() / 1000000);
    EXPECT_EQ(PostAndWait(t, "SET HOLD_FLAG ON;"), std::string(30, 'L') + "\n");
    EXPECT_EQ(PostAndWait(t, "SET HOLD_FLAG OFF;"), "OK\n");
    const long waited = long(tamsel::gethrtime() / 1000000) - t0;
    EXPECT_GE(waited, 900);
    EXPECT_LT(waited, 4000);
}

TEST(Pilvar, EveryCommandGetsOneReplyWhenTheTerminalIsSilentOrGone) {
    PilvarRun r("127.0.0.64");
    ASSERT_TRUE(r.up()) << (r.pilvar ? r.pilvar->output() : r.host.error());
    ShmTrackerEntry& t = *r.tracker.get();
    ASSERT_EQ(r.host.control("replies none"), "OK");
    const long t0 = long(tamsel::gethrtime() / 1000000);
    EXPECT_EQ(PostAndWait(t, "SET HOLD_FLAG ON;", 9000), "NO REPLY FROM VANTOR\n");
    const long waited = long(tamsel::gethrtime() / 1000000) - t0;
    EXPECT_GE(waited, 4900);
    EXPECT_LT(waited, 7000);
    EXPECT_NE(r.pilvar->output().find("SendCMD: No reply from Vantor to \"SET HOLD_FLAG ON;\""),
              std::string::npos);
    ASSERT_EQ(r.host.control("replies default"), "OK");
    EXPECT_EQ(PostAndWait(t, "SET HOLD_FLAG OFF;"), "OK\n");

    // The link closed: each command still gets its reply, at once.
    ASSERT_EQ(r.host.control("close-links"), "OK 1");
    for (int i = 0; i < 3; ++i) {
        const long s = long(tamsel::gethrtime() / 1000000);
        EXPECT_EQ(PostAndWait(t, "SET HOLD_FLAG ON;"), "NO REPLY FROM VANTOR\n");
        EXPECT_LT(long(tamsel::gethrtime() / 1000000) - s, 1500);
    }
    EXPECT_EQ(t.ResponseFifoIn, 5u);
    EXPECT_TRUE(r.pilvar->running());
}

TEST(Pilvar, RingsWrapAt150And8) {
    PilvarRun r("127.0.0.65");
    ASSERT_TRUE(r.up()) << (r.pilvar ? r.pilvar->output() : r.host.error());
    ShmTrackerEntry& t = *r.tracker.get();
    // Batches of 8, so that no reply is overwritten before it is read.
    std::vector<std::string> sent;
    for (int batch = 0; batch < 20; ++batch) {
        std::vector<uint32_t> ks;
        for (int i = 0; i < 8; ++i) {
            const int n = batch * 8 + i;
            // Odd commands name no variable: the replies tell the slots apart.
            const std::string text = n % 2 ? "APPLY " + std::to_string(n) + " TO NOPE;"
                                           : "APPLY " + std::to_string(n) + " TO HOLD_FLAG;";
            uint32_t k = 0;
            ASSERT_EQ(tamsel::RingPostCommand(t, text.c_str(), uint32_t(n % 5), &k), 0);
            ASSERT_EQ(k, uint32_t(n));
            sent.push_back(text);
            ks.push_back(k);
        }
        ASSERT_TRUE(
            WaitFor([&] { return tamsel::SharedLoad(t.ResponseFifoIn) == ks.back() + 1; }, 8000))
            << "batch " << batch;
        for (uint32_t k : ks) {
            const ResponseEntry& e = t.ZEVA_Response[k % 8];
            EXPECT_STREQ(e.response, k % 2 ? "NO SUCH NAME\n" : "OK\n") << k;
            EXPECT_EQ(e.thrdnum, k % 5) << k;
        }
    }
    EXPECT_EQ(t.ToModelFifoOut, 160u);
    EXPECT_EQ(t.ResponseFifoIn, 160u);
    EXPECT_EQ(r.commands(), sent);
    // Command 150 was read from slot 0; slots 150..159 and 8..9 stay unused.
    EXPECT_EQ(std::string(t.ToModel[0].Command), sent[150]);
    for (uint32_t s = 150; s < 160; ++s) EXPECT_EQ(t.ToModel[s].Command[0], '\0');
    for (uint32_t s = 8; s < 10; ++s) EXPECT_EQ(t.ZEVA_Response[s].response[0], '\0');
    EXPECT_EQ(r.host.control("get HOLD_FLAG"), "OK 158 0");
}

TEST(Pilvar, EndsWhenTheTrackerIsMissing) {
    HostAndDir hd("127.0.0.66");
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    RelayProcess p("Pilvar", hd.dir.path());
    EXPECT_EQ(p.wait(8000), 1) << p.output();
    EXPECT_NE(p.output().find("ConnectToModel: ShmAttachP: Failed to create tracker: No such file "
                              "or directory\n"),
              std::string::npos)
        << p.output();
    EXPECT_FALSE(Exists(hd.dir.file(PILVAR_STATE_FILE)));
    // Pilvar never creates the tracker.
    const std::string file = SegmentFile("127.0.0.66", TRACKER_SEGMENT);
    ASSERT_FALSE(file.empty());
    EXPECT_FALSE(Exists(hd.dir.file(file)));
}

TEST(Pilvar, EndsWhenNoModelRuns) {
    HostAndDir hd("127.0.0.67", {"--models", "0"});
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    TestTracker t("127.0.0.67");
    RelayProcess p("Pilvar", hd.dir.path(), {"diag"});
    EXPECT_EQ(p.wait(8000), 1) << p.output();
    const std::string out = p.output();
    EXPECT_NE(out.find("No models running on 127.0.0.67 port 2525"), std::string::npos) << out;
    EXPECT_NE(out.find("Failed to connect to vantor: 127.0.0.67 0"), std::string::npos) << out;
    EXPECT_NE(out.find("ERROR.... OpenVantorPort Failed"), std::string::npos) << out;
    EXPECT_FALSE(Exists(hd.dir.file(PILVAR_STATE_FILE)));
}

TEST(Pilvar, NameDirectoryMissingStillForwardsWithoutStateFile) {
    HostAndDir hd("127.0.0.68");
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    TestTracker t("127.0.0.68", false);
    ASSERT_NE(t.get(), nullptr);
    RelayProcess p("Pilvar", hd.dir.path());
    ASSERT_TRUE(p.waitForText("SendCommandDirectToVantor: unable to attach RealIndexTable", 8000))
        << p.output();
    EXPECT_EQ(PostAndWait(*t.get(), "SET HOLD_FLAG ON;", 12000), "OK\n");
    EXPECT_FALSE(Exists(hd.dir.file(PILVAR_STATE_FILE)));
}

// A name planted where the state file goes is replaced, never written
// through or waited on: a link to a file elsewhere, a link to nothing yet,
// a FIFO.
TEST(Pilvar, StateFileReplacesWhatWasPlantedAtItsName) {
    HostAndDir hd("127.0.9.43");
    ASSERT_TRUE(hd.host.ok()) << hd.host.error();
    TestTracker t("127.0.9.43");
    ASSERT_NE(t.get(), nullptr);
    ExpectStateFileReplacesWhatWasPlanted("Pilvar", hd.dir, PILVAR_STATE_FILE, PilvarUp, kStartMs);
}

// Without the address file, or with one that holds no usable token, Pilvar
// ends at once with status 1; only with the switch on does it say why, and
// wait 4 s.
TEST(Pilvar, AddressFileFailures) {
    struct Case {
        const char* name;
        const char* content;  // null: no file
        bool diag;
        const char* line;
        long min_ms;
    } cases[] = {
        {"missing, quiet", nullptr, false, "", 0},
        {"missing, diagnostics", nullptr, true,
         "Error opening modelserveraddress File\n"
         "modelserveraddress: No such file or directory\n",
         3900},
        {"empty, diagnostics", "\n", true,
         "Cannot read the modelserveraddress file to retrieve IP address of host\n", 3900},
        {"bad characters, quiet", "host;rm\n", false, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir("relays", ScratchDir::kEnter);
        if (c.content) dir.write(MODEL_SERVER_ADDRESS_FILE, c.content);
        RelayProcess p("Pilvar", dir.path(),
                       c.diag ? std::vector<std::string>{"x"} : std::vector<std::string>{});
        EXPECT_EQ(p.wait(8000), 1);
        EXPECT_EQ(p.output(), c.line);
        EXPECT_GE(p.runMs(), c.min_ms);
        // Wide enough for a loaded machine, still short of the 4 s wait.
        EXPECT_LT(p.runMs(), c.min_ms + 3500);
    }
}

// A terminal that sends its reply one byte a second: the wait bounds the
// whole line, not each byte, so Pilvar gives up and answers the console with
// the stored no-reply text long before the 12-byte line is in.
TEST(Pilvar, ReplySentByteByByteIsBoundedAsAWholeLine) {
    PilvarRun r("127.0.2.10");
    ASSERT_TRUE(r.up()) << (r.pilvar ? r.pilvar->output() : r.host.error());
    ShmTrackerEntry& t = *r.tracker.get();
    ASSERT_EQ(r.host.control("reply-pace 1000"), "OK");
    ASSERT_EQ(r.host.control("reply SLOW ANSWER\\n"), "OK");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PostAndWait(t, "SET HOLD_FLAG ON;", 30000), "NO REPLY FROM VANTOR\n");
    RecordProperty("reply_ms",
                   static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now() - start)
                                        .count()));
    EXPECT_NE(r.pilvar->output().find("SendCMD: No reply from Vantor to \"SET HOLD_FLAG ON;\""),
              std::string::npos)
        << r.pilvar->output();
    EXPECT_TRUE(r.pilvar->running());
}

}  // namespace

}  // namespace orven::testing
