// The QRX client against scripted peers: the handshake and its limits, the
// command exchange with its receiver thread, stray and late responses, and
// the end of a connection.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "QRXClient.h"
#include "QrxTestKit.h"

namespace orven::testing {

namespace {

using namespace qrx;

// Loopback addresses of this file.
constexpr const char* kAddrHandshake = "127.0.0.190";
constexpr const char* kAddrSecond = "127.0.0.191";
constexpr const char* kAddrExchange = "127.0.0.192";
constexpr const char* kAddrEnd = "127.0.0.193";
constexpr const char* kAddrTimeOut = "127.0.0.194";
constexpr const char* kAddrAbandoned = "127.0.2.2";

// What the callback saw, from the receiver thread.
struct Seen {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::pair<QRXIF_MSG_TYPE, double>> messages;  // type, model clock
} seen;

void Callback(QRXIF_MSG_TYPE type, QRXIF_Msg_Body* body) {
    std::lock_guard<std::mutex> hold(seen.m);
    seen.messages.emplace_back(type, body->change_block.model_clock);
    seen.cv.notify_all();
}

size_t SeenCount() {
    std::lock_guard<std::mutex> hold(seen.m);
    return seen.messages.size();
}

// A log stream that the test reads back.
class LogFile {
  public:
    LogFile() : f_(std::tmpfile()) {}
    ~LogFile() { std::fclose(f_); }
    FILE* get() const { return f_; }
    std::string text() const {
        std::fflush(f_);
        std::rewind(f_);
        std::string s;
        char buf[4096];
        for (size_t n; (n = std::fread(buf, 1, sizeof buf, f_)) > 0;) s.append(buf, n);
        return s;
    }

  private:
    FILE* f_;
};

// How the scripted peer answers the handshake.
enum class Reply { Status, Silent, Partial, Close };

struct Peer {
    int fd = -1;
    std::string handshake;  // as received, without its zero byte
};

ModelTableEntry EntryFor(const char* address, int port) {
    ModelTableEntry e{};
    std::snprintf(e.Model, sizeof e.Model, "%s", "constant");
    e.ShmID = 1111;
    std::snprintf(e.Target, sizeof e.Target, "%s", "loopback");
    std::snprintf(e.TargetIP, sizeof e.TargetIP, "%s", address);
    e.QRXPort = port;
    return e;
}

// A response to the command numbered cmd_num: a performed QRXIF_RSP, or the
// LDB cancel's response.
std::string Response(int32_t cmd_num, int32_t type = QRXIF_RSP) {
    const int32_t error = QRX_COMMAND_PERFORMED;
    const std::string body =
        type == QRXIF_RSP ? Bytes(error) : std::string(sizeof(LDBRspHdr_ECP_CANCEL), '\0');
    return Frame(type, body, cmd_num);
}

std::string ChangeBlock(double clock) {
    QRXIF_Change_Block b{};
    b.model_clock = clock;
    b.count = 1;
    b.change[0].fdid = 7;
    return Frame(QRXIF_CHANGE_BLOCK, std::string(reinterpret_cast<const char*>(&b), 48 + 32));
}

class ClientTest : public QrxTest {
  protected:
    void SetUp() override {
        QrxTest::SetUp();
        std::lock_guard<std::mutex> hold(seen.m);
        seen.messages.clear();
    }
    // The peer goes first, so the receiver sees the end and lets go of its
    // descriptor before the table is cleared.
    void TearDown() override {
        Disconnect();
        QrxTest::TearDown();
    }

    // Ends the connection from the peers' side and waits for its receiver.
    void Disconnect() {
        for (int fd : peers_) CloseFd(fd);
        peers_.clear();
        auto c = tamsel::qrxif::CurrentConnection();
        if (c) {
            EXPECT_TRUE(WaitFor([&] { return c->lost.load(); }, 5000));
        }
        tamsel::qrxif::DropConnection();
    }

    // Listens on address and has ConnectToQRX connect there, the peer
    // answering as told; result gets ConnectToQRX's result.
    Peer Connect(const char* address, QRXIF_RETURN_CODE& result, Reply reply = Reply::Status,
                 int32_t status = 0, ModelTableEntry* entry = nullptr) {
        Peer p;
        int port = 0;
        const int listener = ListenAt(address, port);
        EXPECT_GE(listener, 0);
        std::thread peer([&] {
            p.fd = AcceptWithin(listener, 5000);
            RecvString(p.fd, p.handshake);
            switch (reply) {
                case Reply::Status: SendAll(p.fd, &status, sizeof status); break;
                case Reply::Partial: SendAll(p.fd, &status, 2); break;
                case Reply::Close: shutdown(p.fd, SHUT_RDWR); break;
                case Reply::Silent: break;
            }
        });
        ModelTableEntry e = EntryFor(address, port);
        result = ConnectToQRX(entry ? entry : &e, Callback);
        peer.join();
        CloseFd(listener);
        peers_.push_back(p.fd);
        return p;
    }

    Peer Connected(const char* address) {
        QRXIF_RETURN_CODE result;
        Peer p = Connect(address, result);
        EXPECT_EQ(result, QRXIF_SUCCESS);
        EXPECT_GE(QRX_sd, 3);
        return p;
    }

    // Sends one command from a thread of its own, as a program's main thread
    // would while the peer plays its part here.
    struct Exchange {
        ClientTest* test = nullptr;
        std::thread t;
        std::atomic<bool> done{false};
        QRXIF_RETURN_CODE result = QRXIF_RETRY;
        std::unique_ptr<QRXIF_Msg> cmd = NewMsg(QRXIF_APPLY);
        std::unique_ptr<QRXIF_Msg> rsp = NewMsg(0);
        explicit Exchange(ClientTest* owner) : test(owner) {}
        void Start(QRXIF_Msg* into, FILE* log) {
            t = std::thread([this, into, log] {
                result = SendCommandToQRX(cmd.get(), into, log);
                done = true;
            });
        }
        // The command's result; a wait that does not end in 10 s fails the
        // test, and the peers' shut-down ends it.
        QRXIF_RETURN_CODE Finish() {
            if (!WaitFor([this] { return done.load(); }, 10000)) {
                ADD_FAILURE() << "the command got no answer";
                for (int fd : test->peers_) shutdown(fd, SHUT_RDWR);
            }
            t.join();
            return result;
        }
    };

    std::vector<int> peers_;
};

TEST_F(ClientTest, NullArgumentsAreRefusedSilently) {
    ModelTableEntry e = EntryFor(kAddrHandshake, 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ConnectToQRX(nullptr, Callback), QRXIF_ERROR);
    EXPECT_EQ(ConnectToQRX(&e, nullptr), QRXIF_ERROR);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(QRX_sd, -1);
}

TEST_F(ClientTest, HandshakeTextAndReplies) {
    char host[64] = "";
    gethostname(host, sizeof host - 1);
    char user[USER_NAME_SIZE] = "";
    GetEffectiveUserName(user);

    const struct {
        Reply reply;
        int32_t status;
        QRXIF_RETURN_CODE result;
        const char* line;
    } cases[] = {
        {Reply::Status, 0, QRXIF_SUCCESS, ""},
        {Reply::Status, 1, QRXIF_FAILURE, ""},
        {Reply::Status, 3, QRXIF_RETRY, ""},
        {Reply::Close, 0, QRXIF_ERROR, "ConnectToQRX: Failed to receive handshake reply\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        ::testing::internal::CaptureStderr();
        QRXIF_RETURN_CODE result;
        const Peer p = Connect(kAddrHandshake, result, c.reply, c.status);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.line);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(p.handshake, std::string("QRXClient ") + host + " " + user);
        if (result != QRXIF_SUCCESS) {
            EXPECT_EQ(QRX_sd, -1);
            EXPECT_TRUE(PeerClosed(p.fd, 2000));
        }
        Disconnect();
    }
}

TEST_F(ClientTest, ConnectionRefusedNamesTheModel) {
    int port = 0;
    const int listener = ListenAt(kAddrHandshake, port);
    CloseFd(listener);  // nothing listens there now
    ModelTableEntry e = EntryFor(kAddrHandshake, port);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ConnectToQRX(&e, Callback), QRXIF_ERROR);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              Fmt("OpenClientConnection: connect: Connection refused\n"
                  "ConnectToQRX: Failed to open connection to constant(1111) on "
                  "loopback(%s:%d)\n",
                  kAddrHandshake, port));
    EXPECT_EQ(QRX_sd, -1);
}

// Every handshake the peer leaves unfinished ends after about 5 s, also one
// whose reply stops half way.
TEST_F(ClientTest, UnansweredHandshakeTimesOutAsAWhole) {
    for (Reply reply : {Reply::Silent, Reply::Partial}) {
        ::testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        QRXIF_RETURN_CODE result;
        Connect(kAddrTimeOut, result, reply);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "ConnectToQRX: Handshake not received within 5000 ms\n");
        EXPECT_EQ(result, QRXIF_ERROR);
        EXPECT_GE(ms, 4900);
        EXPECT_LT(ms, 8000);
        EXPECT_EQ(QRX_sd, -1);
    }
}

TEST_F(ClientTest, SecondConnectLeavesTheFirstIntact) {
    const Peer p = Connected(kAddrSecond);
    const int first = QRX_sd;
    // Refused before it connects anywhere.
    ModelTableEntry other = EntryFor(kAddrSecond, 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ConnectToQRX(&other, Callback), QRXIF_ERROR);
    const std::string line = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(line.find(Fmt("ConnectToQRX: Socket %d is already open to constant(1111) on "
                            "loopback(",
                            first)),
              std::string::npos)
        << line;
    EXPECT_EQ(QRX_sd, first);

    // The first connection still carries a command and its response.
    Exchange x(this);
    x.Start(x.rsp.get(), nullptr);
    auto got = NewMsg();
    ASSERT_TRUE(ReadFrame(p.fd, *got));
    ASSERT_TRUE(SendAll(p.fd, Response(got->header.cmd_num)));
    EXPECT_EQ(x.Finish(), QRXIF_SUCCESS);
}

TEST_F(ClientTest, CommandChecksBeforeSending) {
    LogFile log;
    auto cmd = NewMsg(QRXIF_APPLY);
    EXPECT_EQ(SendCommandToQRX(cmd.get(), nullptr, log.get()), QRXIF_ERROR);
    const std::string text = log.text();
    EXPECT_EQ(text.rfind("\nSendCommandToQRX: ", 0), 0u) << text;
    EXPECT_NE(text.find("\nSendCommandToQRX: Not connected to QRX\nElapsed time: "),
              std::string::npos)
        << text;

    const Peer p = Connected(kAddrExchange);
    const struct {
        int32_t type;
        const char* line;  // "" for a command that the send refuses
    } cases[] = {
        {QRXIF_RSP, "SendCommandToQRX: Invalid message type: QRXIF_RSP: Not a command\n"},
        {QRXIF_CHANGE_BLOCK,
         "SendCommandToQRX: Invalid message type: QRXIF_CHANGE_BLOCK: Not a command\n"},
        {QRXIF_SOCKET_CLOSED,
         "SendCommandToQRX: Invalid message type: QRXIF_SOCKET_CLOSED: Not a command\n"},
        {QRXIF_UPLK_MDM_SINGLE, ""},
        {QRXIF_UPLK_PLD_MDM_MULTIPLE_SPC, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        LogFile each;
        auto m = NewMsg(c.type);
        EXPECT_EQ(SendCommandToQRX(m.get(), nullptr, each.get()), QRXIF_FAILURE);
        const std::string t = each.text();
        if (*c.line) {
            EXPECT_NE(t.find(c.line), std::string::npos) << t;
        } else {
            char name[QRXIF_NAME_SIZE];
            EXPECT_NE(t.find(QRXIF_Msg_Type(static_cast<QRXIF_MSG_TYPE>(c.type), name)),
                      std::string::npos)
                << t;
        }
        EXPECT_NE(t.find("Elapsed time: "), std::string::npos);
    }
    // None of them reached the peer.
    EXPECT_EQ(RecvAll(p.fd, 200), "");
}

// Responses by their numbers: the matching one fills rsp (or only answers
// when rsp is null), an earlier one is skipped and costs nothing, a later one
// fails the command and leaves the connection working.
TEST_F(ClientTest, ResponsesByTheirNumbers) {
    const Peer p = Connected(kAddrExchange);

    // A matched exchange; any response type answers, the LDB cancel's too.
    for (int32_t type : {int32_t{QRXIF_RSP}, int32_t{QRXIF_LDB_CANCEL_ECP_RSP}}) {
        for (bool keep : {true, false}) {
            Exchange x(this);
            LogFile log;
            x.Start(keep ? x.rsp.get() : nullptr, log.get());
            auto got = NewMsg();
            ASSERT_TRUE(ReadFrame(p.fd, *got));
            EXPECT_EQ(got->header.cmd_num, static_cast<int32_t>(Cmd_Num.load()));
            ASSERT_TRUE(SendAll(p.fd, Response(got->header.cmd_num, type)));
            EXPECT_EQ(x.Finish(), QRXIF_SUCCESS);
            if (keep) {
                EXPECT_EQ(x.rsp->header.type, type);
                EXPECT_EQ(x.rsp->header.cmd_num, got->header.cmd_num);
            } else {
                EXPECT_EQ(x.rsp->header.type, 0);
            }
            const std::string t = log.text();
            EXPECT_NE(t.find("QRXIF_APPLY"), std::string::npos) << t;
            char name[QRXIF_NAME_SIZE];
            EXPECT_NE(t.find(QRXIF_Msg_Type(static_cast<QRXIF_MSG_TYPE>(type), name)),
                      std::string::npos)
                << t;
        }
    }

    // A stray response to an earlier command waits in the buffer, is skipped
    // by the next command, and every later command is answered.
    ASSERT_TRUE(SendAll(p.fd, Response(static_cast<int32_t>(Cmd_Num.load()))));
    for (int i = 0; i < 3; ++i) {
        Exchange x(this);
        LogFile log;
        x.Start(nullptr, log.get());
        auto got = NewMsg();
        ASSERT_TRUE(ReadFrame(p.fd, *got));
        ASSERT_TRUE(SendAll(p.fd, Response(got->header.cmd_num)));
        EXPECT_EQ(x.Finish(), QRXIF_SUCCESS);
        const std::string t = log.text();
        EXPECT_EQ(t.find("Skipped a stray response") != std::string::npos, i == 0) << t;
        EXPECT_EQ(t.find("Out of sequence"), std::string::npos) << t;
    }

    // A response numbered ahead fails its command; the connection goes on,
    // and the late true answer is then skipped by the next command.
    {
        Exchange x(this);
        LogFile log;
        x.Start(nullptr, log.get());
        auto got = NewMsg();
        ASSERT_TRUE(ReadFrame(p.fd, *got));
        ASSERT_TRUE(SendAll(p.fd, Response(got->header.cmd_num + 5)));
        EXPECT_EQ(x.Finish(), QRXIF_ERROR);
        EXPECT_NE(log.text().find(Fmt("ERROR: Out of sequence response: Expecting %d: Got %d\n",
                                      got->header.cmd_num, got->header.cmd_num + 5)),
                  std::string::npos)
            << log.text();
        ASSERT_TRUE(SendAll(p.fd, Response(got->header.cmd_num)));
    }
    EXPECT_GE(QRX_sd, 3);
    Exchange x(this);
    x.Start(nullptr, nullptr);
    auto got = NewMsg();
    ASSERT_TRUE(ReadFrame(p.fd, *got));
    ASSERT_TRUE(SendAll(p.fd, Response(got->header.cmd_num)));
    EXPECT_EQ(x.Finish(), QRXIF_SUCCESS);
}

// Change reports go to the callback, also while a command waits, and the
// command still gets its response; an invalid frame is dropped.
TEST_F(ClientTest, ReportsReachTheCallbackDuringAWait) {
    const Peer p = Connected(kAddrExchange);
    ASSERT_TRUE(SendAll(p.fd, ChangeBlock(1.5)));
    ASSERT_TRUE(WaitFor([] { return SeenCount() == 1; }, 5000));

    Exchange x(this);
    x.Start(x.rsp.get(), nullptr);
    auto got = NewMsg();
    ASSERT_TRUE(ReadFrame(p.fd, *got));
    ASSERT_TRUE(SendAll(p.fd, ChangeBlock(2.5)));
    ASSERT_TRUE(SendAll(p.fd, Frame(QRXIF_UPLK_FRAME, std::string())));  // refused, consumed
    const std::string text = "Hello world!";
    ASSERT_TRUE(SendAll(p.fd, Frame(QRXIF_CHANGE_TEXT, std::string(12, '\0') + text + '\0')));
    ASSERT_TRUE(WaitFor([] { return SeenCount() == 3; }, 5000));
    ASSERT_TRUE(SendAll(p.fd, Response(got->header.cmd_num)));
    EXPECT_EQ(x.Finish(), QRXIF_SUCCESS);
    EXPECT_EQ(x.rsp->header.type, QRXIF_RSP);

    std::lock_guard<std::mutex> hold(seen.m);
    ASSERT_EQ(seen.messages.size(), 3u);
    EXPECT_EQ(seen.messages[0], std::make_pair(QRXIF_CHANGE_BLOCK, 1.5));
    EXPECT_EQ(seen.messages[1], std::make_pair(QRXIF_CHANGE_BLOCK, 2.5));
    EXPECT_EQ(seen.messages[2].first, QRXIF_CHANGE_TEXT);
}

// The peer closes while a command waits: the command gets 2 and the notice,
// and a new connection works.
TEST_F(ClientTest, CloseDuringAWaitThenReconnect) {
    Peer p = Connected(kAddrEnd);
    Exchange x(this);
    LogFile log;
    x.Start(nullptr, log.get());
    auto got = NewMsg();
    ASSERT_TRUE(ReadFrame(p.fd, *got));
    shutdown(p.fd, SHUT_RDWR);
    EXPECT_EQ(x.Finish(), QRXIF_ERROR);
    EXPECT_EQ(QRX_sd, -1);
    EXPECT_NE(log.text().find("QRXIF_SOCKET_CLOSED"), std::string::npos) << log.text();

    const Peer again = Connected(kAddrEnd);
    Exchange y(this);
    y.Start(nullptr, nullptr);
    ASSERT_TRUE(ReadFrame(again.fd, *got));
    ASSERT_TRUE(SendAll(again.fd, Response(got->header.cmd_num)));
    EXPECT_EQ(y.Finish(), QRXIF_SUCCESS);
}

// Lost while no command waits: the next command sends nothing through the
// old number, and a new connection needs no command first.
TEST_F(ClientTest, LostWhileIdle) {
    for (bool command_first : {true, false}) {
        SCOPED_TRACE(command_first);
        const Peer p = Connected(kAddrEnd);
        auto c = tamsel::qrxif::CurrentConnection();
        shutdown(p.fd, SHUT_RDWR);
        ASSERT_TRUE(WaitFor([&] { return c->lost.load(); }, 5000));
        if (command_first) {
            LogFile log;
            auto cmd = NewMsg(QRXIF_RESET);
            const uint32_t before = Cmd_Num.load();
            EXPECT_EQ(SendCommandToQRX(cmd.get(), nullptr, log.get()), QRXIF_ERROR);
            EXPECT_EQ(Cmd_Num.load(), before);  // not sent
            EXPECT_NE(log.text().find("QRXIF_SOCKET_CLOSED"), std::string::npos);
            EXPECT_EQ(QRX_sd, -1);
        }
        Connected(kAddrEnd);
        Disconnect();
    }
}

// Two responses arrive while no command waits, so the receiver holds the
// first in the buffer and waits to hand over the second; then the peer
// resets the connection and the next send fails at once. The receiver is
// released: its record and its socket slot are freed. More rounds than the
// table has slots show that no slot stays taken.
TEST_F(ClientTest, TwoStrayResponsesThenAFailedSendFreeTheConnection) {
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const Peer p = Connected(kAddrAbandoned);
        std::weak_ptr<tamsel::qrxif::Connection> record = tamsel::qrxif::CurrentConnection();
        const int sd = QRX_sd;
        const int32_t next = static_cast<int32_t>(Cmd_Num.load()) + 1;
        ASSERT_TRUE(SendAll(p.fd, Response(next - 1) + Response(next - 1)));
        // Both are read once nothing is left to peek at.
        char byte;
        ASSERT_TRUE(WaitFor(
            [&] {
                return tamsel::socket_recvf(sd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) < 0 &&
                       errno == EAGAIN;
            },
            5000));
        const linger reset{1, 0};
        ASSERT_EQ(setsockopt(p.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
        close(p.fd);
        peers_.pop_back();
        // The reset has come once the socket reads as ended.
        ASSERT_TRUE(WaitFor(
            [&] {
                const int n = tamsel::socket_recvf(sd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
                return n == 0 || (n < 0 && errno != EAGAIN);
            },
            5000));
        auto cmd = NewMsg(QRXIF_RESET);
        EXPECT_EQ(SendCommandToQRX(cmd.get(), nullptr, nullptr), QRXIF_ERROR);
        EXPECT_EQ(QRX_sd, -1);
        EXPECT_TRUE(WaitFor([&] { return record.expired(); }, 5000));
    }
}

}  // namespace

}  // namespace orven::testing
