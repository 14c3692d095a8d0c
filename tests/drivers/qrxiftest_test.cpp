// QRXIFTest as processes: its options and usage, a sender and a receiver
// exchanging over loopback, and the model host's imitation against raw
// clients and the library's own calls.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "DriverTestKit.h"
#include "ModelHostProcess.h"
#include "QrxTestKit.h"
#include "ScratchDir.h"
#include "TestSocket.h"

namespace orven::testing {

namespace {

using drivers::Count;
using qrx::Fmt;
using qrx::QrxTest;

constexpr const char* kAddrPair = "127.0.0.197";
constexpr const char* kAddrNobody = "127.0.0.199";
constexpr const char* kLoopback = "127.0.0.1";  // the imitation listens on every address

std::string Usage(const std::string& pname, const std::string& server, const std::string& testi) {
    return "Usage: " + pname +
           " [-m] [-r] [-s server] [-p port] [-t testi]\n"
           "\t-m            Start as Hubrin process at port[49000]\n"
           "\t-r            Start as a receiver process\n"
           "\t-s            Have receiver connect to server [default: " +
           server +
           "]\n"
           "\t-p            Specify TCP port [default: 0 (system assigns)]\n"
           "\t-t            Run for testi seconds [default: " +
           testi +
           "]\n"
           "\t-h            This usage message\n"
           "\n";
}

TEST(QrxifTestOptions, UsageAndMissingValues) {
    const std::string bin = BinPath("QRXIFTest");
    char host[128] = "";
    gethostname(host, sizeof host);
    const struct {
        std::vector<std::string> args;
        std::string server, testi;
    } cases[] = {
        {{"-h"}, host, "10"},
        // -h is taken last, so it shows the values given with it.
        {{"-h", "-s", "far.example", "-t", "2.5"}, "far.example", "2.5"},
        // An option whose value is missing, or followed by another option.
        {{"-s"}, host, "10"},
        {{"-p", "-t", "3"}, host, "10"},
        {{"-r", "-t"}, host, "10"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> argv{bin};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = RunToEnd(Launch(argv), 10000);
        EXPECT_EQ(r.status, 255) << argv[1];
        EXPECT_EQ(r.output, Usage(bin, c.server, c.testi)) << argv[1];
    }
}

// The port the sender chose, from its waiting line (given whole in line).
int WaitingPort(const ChildProcess& sender, std::string& line) {
    int found = -1;
    sender.waitWhileRunning(
        [&] {
            const std::string out = sender.output();
            const size_t at = out.find("Sender: Waiting for a client on fd ");
            const size_t end = out.find(" ...\n", at == std::string::npos ? 0 : at);
            if (at == std::string::npos || end == std::string::npos) return false;
            line = out.substr(at, end + 5 - at);
            const size_t colon = line.rfind(": ");
            found = std::atoi(line.c_str() + colon + 2);
            return true;
        },
        10000);
    return found;
}

// A sender for one second of model time and a receiver: 20 change blocks and
// texts rendered, every command answered while the sender runs, and the one
// in flight at its end gets the connection's loss.
TEST(QrxifTestExchange, SenderAndReceiver) {
    ScratchDir dir("qrxiftest");
    Launch send({BinPath("QRXIFTest"), "-t", "1", "-s", kAddrPair});
    send.output = dir.file("sender.out");
    ChildProcess sender(send);
    std::string waiting;
    const int port = WaitingPort(sender, waiting);
    ASSERT_GT(port, 0) << sender.output();
    EXPECT_NE(waiting.find(std::string("(") + kAddrPair + ": "), std::string::npos);

    Launch receive({BinPath("QRXIFTest"), "-r", "-s", kAddrPair, "-p", std::to_string(port)});
    receive.output = dir.file("receiver.out");
    ChildProcess receiver(receive);
    EXPECT_EQ(sender.wait(30000), 0) << sender.output();
    // The receiver ends within a few seconds of the sender.
    EXPECT_EQ(receiver.wait(5000), 255);

    const std::string s = sender.output();
    const std::string r = receiver.output();
    // The sender's texts in order.
    const std::vector<std::string> in_order = {waiting, "client_setup: sd ", " (QRXClient) is ",
                                               "Sender: Client OK on fd ", "\nReceived: "};
    size_t at = 0;
    for (const auto& t : in_order) {
        const size_t next = s.find(t, at);
        EXPECT_NE(next, std::string::npos) << t << "\n" << s;
        if (next != std::string::npos) at = next + t.size();
    }
    EXPECT_NE(s.find(" (127.0.0."), std::string::npos) << s;  // the peer, a loopback address
    EXPECT_EQ(Count(s, "\nReceived: "), Count(s, "\nSending: QRXIF_RSP(11)"));
    EXPECT_EQ(s.find("Unexpected message received"), std::string::npos);

    EXPECT_NE(r.find(Fmt("Connected to server (%s:%d) on fd ", kAddrPair, port)), std::string::npos)
        << r;
    EXPECT_EQ(Count(r, "QRXIF_CHANGE_BLOCK(141)"), 20u) << r;
    EXPECT_EQ(Count(r, "QRXIF_CHANGE_TEXT(142)"), 20u);
    EXPECT_EQ(Count(r, "Hello world!"), 20u + Count(r, "QRXIF_ISSUE_TEXT(3)"));
    EXPECT_EQ(r.find("Unexpected msg type"), std::string::npos);
    EXPECT_EQ(r.find("Out of sequence"), std::string::npos);
    // Every command but the last was answered; the last got the loss.
    const size_t commands = Count(r, "\nSendCommandToQRX: ");
    EXPECT_GE(commands, 10u);
    EXPECT_EQ(Count(r, "QRXIF_RSP(11)"), commands - 1) << r;
    EXPECT_EQ(Count(r, "QRXIF_SOCKET_CLOSED(143)"), 1u);
    EXPECT_EQ(Count(s, "\nReceived: "), commands - 1);
    EXPECT_EQ(Count(r, "Elapsed time: "), commands);
    // A pass's commands in their order.
    const std::vector<std::string> pass = {
        "QRXIF_APPLY(0)",    "QRXIF_SET(1)",        "QRXIF_ISSUE(2)",      "QRXIF_FAIL_APPLY(4)",
        "QRXIF_FAIL_SET(5)", "QRXIF_FAIL_ISSUE(6)", "QRXIF_ISSUE_TEXT(3)", "QRXIF_RESET(7)",
        "QRXIF_REGISTER(8)", "QRXIF_DEREGISTER(9)", "QRXIF_APPLY(0)"};
    at = 0;
    for (const auto& t : pass) {
        const size_t next = r.find(t, at);
        EXPECT_NE(next, std::string::npos) << t;
        if (next != std::string::npos) at = next;
    }
}

TEST(QrxifTestExchange, ReceiverWithoutServerEnds) {
    int port = 0;
    const int listener = ListenAt(kAddrNobody, port);
    CloseFd(listener);
    const auto r = RunToEnd(
        Launch({BinPath("QRXIFTest"), "-r", "-s", kAddrNobody, "-p", std::to_string(port)}), 10000);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.output.find("ConnectToQRX: Failed to open connection to "), std::string::npos)
        << r.output;
}

// The imitation of the model host. Its ports are fixed: its tests hold one
// lock, so two runs of the suite never meet there. The ports lie in the
// kernel's range for outgoing connections, so another test's connection
// may hold one for a while: the imitation is started again until it gets
// them.
class QrxifTestEmulator : public QrxTest {
  protected:
    void SetUp() override {
        QrxTest::SetUp();
        auto listening = [&] {
            Launch m({BinPath("QRXIFTest"), "-m"});
            m.output = dir_.file("emulator.out");
            emulator_ = ChildProcess(m);
            emulator_.waitWhileRunning(
                [&] {
                    const std::string out = Output();
                    return out.find("Master: Waiting") != std::string::npos ||
                           out.find("Cannot open port") != std::string::npos;
                },
                10000);
            if (Output().find("Master: Waiting") != std::string::npos) return true;
            emulator_.stop();
            return false;
        };
        ASSERT_TRUE(WaitFor(listening, 120000, 1000)) << Output();
    }
    void TearDown() override {
        emulator_.stop();
        QrxTest::TearDown();
    }
    std::string Output() const { return emulator_.output(); }
    bool Printed(const std::string& text, int ms = 5000, size_t from = 0) const {
        return emulator_.waitForText(text, ms, from);
    }

    // A raw master client, greeted.
    int MasterClient() {
        const int fd = ConnectTo(kLoopback, 49000);
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(SendAll(fd, std::string("Tamsel host user") + '\0'));
        std::string accept_byte, prompt;
        EXPECT_TRUE(RecvString(fd, accept_byte)) << Output();
        EXPECT_EQ(accept_byte, "\x01");
        EXPECT_TRUE(RecvString(fd, prompt)) << Output();
        EXPECT_EQ(prompt, "sim> ");
        return fd;
    }
    // A raw data-server client's connection: the count it was given.
    int DataServerClient(std::string& count) {
        const int fd = ConnectTo(kLoopback, 49000);
        EXPECT_GE(fd, 0);
        EXPECT_TRUE(SendAll(fd, std::string("4242 6") + '\0'));
        std::string rev;
        EXPECT_TRUE(RecvString(fd, count));
        EXPECT_TRUE(RecvString(fd, rev));
        EXPECT_EQ(rev, "21.0");
        return fd;
    }

    AddressLock lock_{"qrxiftest-emulator"};
    ScratchDir dir_{"qrxifemu", ScratchDir::kEnter};
    ChildProcess emulator_;
};

TEST_F(QrxifTestEmulator, MasterAnswersRawClient) {
    const int fd = MasterClient();
    ASSERT_TRUE(Printed("Master: Received -> Tamsel host user\n"));
    std::string rev;
    ASSERT_TRUE(SendAll(fd, std::string("APIRevCheck") + '\0') && RecvString(fd, rev));
    EXPECT_EQ(rev, "21.0");

    // "GetModelTable" with a model id is answered like the plain command.
    ASSERT_TRUE(SendAll(fd, std::string("GetModelTable 5") + '\0'));
    int32_t n = 0;
    ModelTableEntry e{};
    ASSERT_TRUE(RecvExact(fd, &n, sizeof n) && RecvExact(fd, &e, sizeof e));
    EXPECT_EQ(n, 1);
    EXPECT_STREQ(e.Model, "constant");
    EXPECT_EQ(e.ShmID, 1111);
    EXPECT_STREQ(e.User, "foobar");
    EXPECT_STREQ(e.TargetIP, "127.0.0.1");
    EXPECT_EQ(e.VantorPort, 49001);
    EXPECT_EQ(e.QRXPort, 7);

    // Unknown commands get no answer, only the line.
    ASSERT_TRUE(SendAll(fd, std::string("kill 3") + '\0'));
    EXPECT_TRUE(Printed(": unrecognized command\n"));
    EXPECT_EQ(RecvAll(fd, 200), "");

    int32_t id = 1111;
    ASSERT_TRUE(SendAll(fd, std::string("GetProcedureTable") + '\0') && SendAll(fd, &id, 4));
    ASSERT_TRUE(RecvExact(fd, &n, sizeof n));
    EXPECT_EQ(n, 0);
    CloseFd(fd);
    EXPECT_TRUE(Printed(" stopping\n"));
}

// The library's own calls stay in step: after "load" the name table reads
// right on the same connection.
TEST_F(QrxifTestEmulator, LibraryCallsStayInStep) {
    const int sd = ConnectToHubrin(kLoopback, 49000, HUBRIN_CLIENT_TAMSEL);
    ASSERT_GE(sd, 3);
    ModelTableEntry loaded{};
    ASSERT_EQ(LoadModel(sd, "/models", "constant", "-x", nullptr, &loaded), 1);
    EXPECT_STREQ(loaded.Model, "constant");
    EXPECT_EQ(loaded.ShmID, 1111);

    char shmfile[kShmNameMax] = "/_qrxifemu_names";
    int names = 0, values = 0;
    ASSERT_EQ(GetNameTable(sd, 1111, shmfile, &names, &values), 0);
    EXPECT_EQ(names, 2);
    EXPECT_EQ(values, 0);
    ShmRemoveP(shmfile);
    tamsel::socket_close(sd);
}

TEST_F(QrxifTestEmulator, DataServerHandshakeAndRegister) {
    std::string count;
    const int data = DataServerClient(count);
    EXPECT_EQ(count, "1");
    const int command = DataServerClient(count);
    EXPECT_EQ(count, "2");
    ASSERT_TRUE(Printed("Master: Creating Data Server\n"));

    // A third connection while one client is served is closed.
    const int third = ConnectTo(kLoopback, 49000);
    ASSERT_TRUE(SendAll(third, std::string("4243 6") + '\0'));
    EXPECT_TRUE(PeerClosed(third, 5000));
    CloseFd(third);

    for (const char* request : {"1 55", "1 66", "1 7"}) {
        SCOPED_TRACE(request);
        ASSERT_TRUE(SendAll(command, std::string(request) + '\0'));
        std::string c;
        ShortChangedData block[2];
        ASSERT_TRUE(RecvString(data, c) && RecvExact(data, block, sizeof block));
        EXPECT_EQ(c, "C");
        EXPECT_EQ(block[0].index, 0);
        EXPECT_EQ(block[0].value, 98765.0);
        EXPECT_EQ(block[1].index, -1);
    }
    ASSERT_TRUE(SendAll(command, std::string("3 55") + '\0'));
    EXPECT_TRUE(Printed("command: 3 55\n"));
    EXPECT_EQ(RecvAll(data, 200), "");
    const std::string out = Output();
    EXPECT_EQ(Count(out, "command: register name COLOR\n"), 1u);
    EXPECT_EQ(Count(out, "command: register name VELOCITY\n"), 1u);

    // The client leaves; its data channel is closed with it, and the next
    // client is served from the start.
    CloseFd(command);
    EXPECT_TRUE(PeerClosed(data, 5000));
    CloseFd(data);
    const int again = DataServerClient(count);
    EXPECT_EQ(count, "1");
    CloseFd(again);
}

// Connections it no longer serves are closed, so the library's table of 29
// never fills: master clients come and go, the command port takes one text
// per connection, and a silent client is dropped after 5 s. A master
// client's slot is freed by its thread a moment after the client leaves;
// the next client waits for that thread's last line, so the table is never
// filled by slots about to be freed.
TEST_F(QrxifTestEmulator, ClosesWhatItNoLongerServes) {
    for (int i = 0; i < 35; ++i) {
        const int fd = MasterClient();
        const size_t served = Output().size();
        CloseFd(fd);
        ASSERT_TRUE(Printed(" stopping\n", 5000, served)) << i << "\n" << Output();
        const int vantor = ConnectTo(kLoopback, 49001);
        ASSERT_GE(vantor, 0);
        ASSERT_TRUE(SendAll(vantor, "text " + std::to_string(i) + '\0' + "second" + '\0'));
        EXPECT_TRUE(PeerClosed(vantor, 5000)) << i;
        CloseFd(vantor);
    }
    EXPECT_TRUE(Printed("Vantor: text 34\n"));
    EXPECT_EQ(Output().find("Vantor: second"), std::string::npos);
    EXPECT_NE(Output().find("Vantor: client arrived on port "), std::string::npos);

    const int silent = ConnectTo(kLoopback, 49000);
    EXPECT_TRUE(PeerClosed(silent, 8000));
    CloseFd(silent);
    EXPECT_TRUE(Printed("Master: Timed out waiting for handshake\n"));
    CloseFd(MasterClient());
}

// Greeted master clients hold a slot each until they leave. Once the
// library's table is full, an arriving connection is a failed accept, told
// as such, and the imitation goes on serving when slots come free.
TEST_F(QrxifTestEmulator, FullSocketTableIsAFailedAccept) {
    // A connection greeted and answered; -1 (closed again) when not answered.
    const auto greeted = [] {
        const int fd = ConnectTo(kLoopback, 49000);
        std::string accept_byte;
        if (fd >= 0 && SendAll(fd, std::string("Tamsel host user") + '\0') &&
            RecvString(fd, accept_byte) && accept_byte == "\x01")
            return fd;
        CloseFd(fd);
        return -1;
    };
    std::vector<int> held;
    for (int fd; held.size() < 40 && (fd = greeted()) >= 0;) held.push_back(fd);
    EXPECT_LT(held.size(), 40u);
    EXPECT_TRUE(Printed("Master: accept: Too many open files\n")) << Output();
    EXPECT_EQ(Output().find("Failed to read handshake"), std::string::npos) << Output();

    for (int fd : held) CloseFd(fd);
    int again = -1;
    EXPECT_TRUE(WaitFor([&] { return (again = greeted()) >= 0; }, 10000));
    CloseFd(again);
}

// A port that cannot be opened ends a second imitation with a line.
TEST_F(QrxifTestEmulator, PortInUseEndsWithALine) {
    const auto r = RunToEnd(Launch({BinPath("QRXIFTest"), "-m"}), 10000);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.output.find("Master: Cannot open port 4900"), std::string::npos) << r.output;
}

}  // namespace

}  // namespace orven::testing
