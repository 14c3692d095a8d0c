// Loading and killing models, and the print of a tracker's model.
#include <cstdio>
#include <cstring>

#include "Hubrin.h"
#include "HubrinTestUtil.h"
#include "win.h"

namespace orven::testing::hubrinpeer {

namespace {

constexpr const char* kHost = "127.0.0.39";

using HubrinText = HubrinTest;

// A stream whose text the test reads back.
class Stream {
  public:
    // tmpfile gives an unnamed file opened for both writing and reading, which is deleted when it
    // is closed.
    Stream() : f_(std::tmpfile()) {}
    ~Stream() { std::fclose(f_); }
    // Lends the stream. The callee must not close it, because the destructor does.
    FILE* get() { return f_; }
    std::string text() {
        // Pushes out buffered writes before the position moves back to the start.
        std::fflush(f_);
        std::rewind(f_);
        std::string s;
        // c is an int so that EOF stays distinct from a byte of value 0xFF.
        for (int c; (c = std::fgetc(f_)) != EOF;) s.push_back(static_cast<char>(c));
        // Back to the end, so later writes append. An update stream also needs a reposition
        // between reading and writing.
        std::fseek(f_, 0, SEEK_END);
        return s;
    }

  private:
    FILE* f_;
};

TEST_F(HubrinText, LoadAndKillOnTheEmulator) {
    ModelHostProcess host(kHost, {}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    const int sd = ConnectToHubrin(kHost, host.masterPort(), "Tamsel");
    ASSERT_GE(sd, 3);

    ModelTableEntry entry{};
    Stream s;
    // The result 1 means that the model was loaded. The master's text goes to the stream, and the
    // record is filled from what follows the text.
    ASSERT_EQ(LoadModel(sd, "/models", "NEWMODEL", "-fast", s.get(), &entry), 1);
    EXPECT_EQ(
        s.text(),
        "Loading NEWMODEL from /models\nNEWMODEL load complete.\nNEWMODEL running as ShmID 2\n");
    EXPECT_STREQ(entry.Model, "NEWMODEL");
    EXPECT_EQ(entry.ShmID, 2);
    EXPECT_EQ(entry.VantorPort, host.terminalPort());
    EXPECT_TRUE(host.waitForLog("HUBRIN load /models NEWMODEL -fast\n", 2000));

    // Not loaded: 0 at the prompt, the record untouched.
    ModelTableEntry untouched{};
    // A marker the master would not hand out here, to show that a refused load writes nothing into
    // the record.
    untouched.ShmID = 77;
    Stream s2;
    EXPECT_EQ(LoadModel(sd, "/models", "SKYRANE", "", s2.get(), &untouched), 0);
    EXPECT_EQ(s2.text(), "Loading SKYRANE from /models\nload failed: SKYRANE is already running\n");
    EXPECT_EQ(untouched.ShmID, 77);
    EXPECT_EQ(LoadModel(sd, "/m", "OTHER", "x", nullptr, &entry), 1);  // no stream: the same answer
    // 3 and not 4: the refused load of SKYRANE used up no ShmID.
    EXPECT_EQ(entry.ShmID, 3);

    Stream s3;
    EXPECT_EQ(KillModel(sd, 2, s3.get()), 1);
    EXPECT_EQ(s3.text(), "NEWMODEL (ShmID 2) killed from EMULATOR\n");
    // The model is already gone, so the answer is 0. That is a refusal by the master and not a
    // failed connection, which stays usable.
    EXPECT_EQ(KillModel(sd, 2, nullptr), 0);
    EXPECT_TRUE(host.waitForLog("HUBRIN kill 2\n", 2000));

    // Refused for null arguments, the connection left as it was.
    EXPECT_EQ(LoadModel(sd, nullptr, "A", "", nullptr, &entry), -1);
    EXPECT_EQ(LoadModel(sd, "/m", "A", nullptr, nullptr, &entry), -1);
    EXPECT_EQ(LoadModel(sd, "/m", "A", "", nullptr, nullptr), -1);
    EXPECT_TRUE(NothingPending(sd));
    // Model 3 is OTHER from above. Killing it shows that the connection still carries commands
    // after the refused calls.
    EXPECT_EQ(KillModel(sd, 3, nullptr), 1);
    tamsel::socket_close(sd);
}

// Answers of a fake master: each case its bytes, the call, the result and
// the last line printed.
TEST_F(HubrinText, AnswersOfAFakeMaster) {
    FakePeer peer;
    ASSERT_TRUE(peer.ok());
    ModelTableEntry good{};
    std::strcpy(good.Model, "M");
    good.ShmID = 9;
    // The count follows the text as four raw bytes, so its type is exactly 32 bits wide.
    int32_t one = 1, two = 2;
    // The bytes of the struct as they lie in memory, which is how the record travels on the
    // connection.
    const std::string record(reinterpret_cast<const char*>(&good), sizeof good);
    struct Case {
        const char* what;
        bool load;
        // Built from s literals, which keep the zero bytes inside the text. A plain C string would
        // end at the first one and lose the prompt or the count behind it.
        std::string answer;
        int result;
        const char* line;
    } cases[] = {
        {"kill answered", false, "M killed from T\n\0sim> \0"s, 1, ""},
        {"kill closed before the prompt", false, "M killed from T\n\0"s, -1,
         "KillModel: Failed to get response from model server: kill 5\n"},
        {"load of two models", true,
         "M load complete.\n\0"s + std::string(reinterpret_cast<char*>(&two), 4), -1,
         "LoadModel: Hubrin error: model count: 2\n"},
        {"load without count", true, "M load complete.\n\0"s, -1,
         "LoadModel: Failed to get model count from model server\n"},
        {"load cut in the record", true,
         "M load complete.\n\0"s + std::string(reinterpret_cast<char*>(&one), 4) +
             record.substr(0, 100),
         -1, "LoadModel: Failed to read model entry\n"},
        {"load complete", true,
         "M load complete.\n\0"s + std::string(reinterpret_cast<char*>(&one), 4) + record +
             "sim> \0"s,
         1, ""},
        {"load closed at once", true, "", -1,
         "LoadModel: Failed to get response from model server: load d M p\n"},
    };
    for (auto& c : cases) {
        // Declared outside the handler, which fills it with what the call sent. The check below
        // compares it.
        std::string command;
        peer.serve([&](int fd) {
            Greet(fd);
            RecvString(fd, command);
            SendAll(fd, c.answer);
            // The failing cases pass 0, because they need the connection to end where their bytes
            // end, such as 100 bytes into the record. The others leave the client time to finish.
            PeerClosed(fd, c.result == -1 ? 0 : 1000);
        });
        const int sd = ConnectToHubrin(kFakeAddress, peer.port(), "Tamsel");
        ASSERT_GE(sd, 3) << c.what;
        ModelTableEntry entry{};
        Stream s;
        Capture out;
        const int rc =
            c.load ? LoadModel(sd, "d", "M", "p", s.get(), &entry) : KillModel(sd, 5, s.get());
        EXPECT_EQ(rc, c.result) << c.what;
        // Error lines are captured here, while the master's own text goes to the stream s.
        EXPECT_TRUE(Printed(out.take(), c.line)) << c.what;
        EXPECT_EQ(command, c.load ? "load d M p" : "kill 5") << c.what;
        if (rc == 1 && c.load) { EXPECT_EQ(entry.ShmID, 9); }
        // After -1 the call has already closed the descriptor. In the other cases it is still the
        // caller's.
        if (rc != -1) tamsel::socket_close(sd);
        // Joined before the next round, since the handler refers to c and command, which end with
        // this one.
        peer.join();
    }
}

TEST_F(HubrinText, PrintModelInfo) {
    {
        // Kept in its own block so that this capture ends before the second one starts.
        Capture out;
        PrintModelInfo(nullptr);
        EXPECT_EQ(out.take(), "\nModel Info\n");
    }
    auto t = std::make_unique<ShmTrackerEntry>();
    // Fields not set below then print as zero, which the check of RasketPort and QRXPort relies
    // on.
    std::memset(t.get(), 0, sizeof *t);
    std::strcpy(t->Local.Model, "SKYRANE");
    t->Local.ShmID = 1;
    std::strcpy(t->Local.User, "trainer");
    std::strcpy(t->Local.RAlias, "trn");
    // The print has to stop at the field's size. The text expected below has exactly 64 letters
    // before the line ends.
    std::memset(t->Local.Target, 'T', sizeof t->Local.Target);  // no terminator
    t->Local.LoadTime = 0;
    t->Local.Clock = 1.5;
    t->Local.Mode = 1;
    t->Local.Healthy = 1;
    t->Local.VantorPort = 2526;
    std::strcpy(t->RealIndexTable, "X_h_2525_0_RIT");
    t->RITCount = 12;
    t->ServerPID = 1234;
    t->ServerPort = 40000;
    t->InUse = 2;
    Capture out;
    PrintModelInfo(t.get());
    const std::string text = out.take();
    const std::string target(64, 'T');
    EXPECT_NE(
        text.find("\nModel Info\n  Model: SKYRANE ShmID: 1 User: trainer (Alias: trn) Target: " +
                  target + "\n"),
        std::string::npos)
        << text;
    // Only the label is checked, so the test does not depend on how the time is written.
    EXPECT_NE(text.find("  LoadTime: "), std::string::npos);
    EXPECT_NE(
        text.find(
            "  Clock: 1.500000 Mode: 1 Healthy: 1\n  VantorPort: 2526 RasketPort: 0 QRXPort: 0\n"),
        std::string::npos);
    EXPECT_NE(text.find("\nTracker Info\n  RealIndexTable: X_h_2525_0_RIT RITCount: 12\n"),
              std::string::npos);
    EXPECT_NE(text.find("  ServerPID: 1234 ServerPort: 40000 InUse: 2\n\n"), std::string::npos);
}

}  // namespace

}  // namespace orven::testing::hubrinpeer
