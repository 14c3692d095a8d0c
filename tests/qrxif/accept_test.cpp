// The server's accept against raw clients: handshake lines, the caller's
// check and its status, and clients that say too little or nothing.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <future>
#include <string>

#include "QrxTestKit.h"

namespace orven::testing {

namespace {

using namespace qrx;

constexpr const char* kAddrAccept = "127.0.0.195";
constexpr const char* kAddrSilent = "127.0.0.196";

// What the check was handed, and the status it gives.
struct Check {
    int sd = -1;
    std::string id, host, ip, user;
    int calls = 0;
    int32_t status = 0;
} check;

QRXIF_RETURN_CODE ClientSetup(int con_sd, const char* id, const char* host, const char* ip,
                              const char* user) {
    check.sd = con_sd;
    check.id = id;
    check.host = host;
    check.ip = ip;
    check.user = user;
    ++check.calls;
    return static_cast<QRXIF_RETURN_CODE>(check.status);
}

// The local address of a connected socket, as dotted text.
std::string LocalAddress(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    char ip[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &a.sin_addr, ip, sizeof ip);
    return ip;
}

class AcceptTest : public QrxTest {
  protected:
    void SetUp() override {
        QrxTest::SetUp();
        check = Check{};
        listener_ = OpenServerConnection(1, &port_);
        ASSERT_GE(listener_, 3);
    }

    // Starts the accept, connects a raw client to address and sends bytes:
    // the client's socket; accepted gets the accept's result.
    int Client(const char* address, const std::string& bytes, std::future<int>& accepted) {
        accepted = std::async(std::launch::async,
                              [this] { return AcceptQRXClient(listener_, ClientSetup); });
        const int fd = ConnectTo(address, port_);
        EXPECT_GE(fd, 0);
        if (!bytes.empty()) { EXPECT_TRUE(SendAll(fd, bytes)); }
        return fd;
    }

    int listener_ = -1;
    int port_ = 0;
};

// Lines that the check sees split into three tokens, and lines refused
// before it is called.
TEST_F(AcceptTest, HandshakeLines) {
    const struct {
        std::string bytes;
        const char* line;  // the refusal's line; null when the check is called
        const char* id = "";
        const char* host = "";
        const char* user = "";
    } cases[] = {
        {std::string("QRXClient h1 u1") + '\0', nullptr, "QRXClient", "h1", "u1"},
        {"  QRXClient   h2  u2   extra more\n", nullptr, "QRXClient", "h2", "u2"},
        {"QRXClient h3 u3\r\n", nullptr, "QRXClient", "h3", "u3"},
        {"other-word h4 u4\n", nullptr, "other-word", "h4", "u4"},
        {std::string("QRXClient") + '\0', "AcceptQRXClient: Invalid host: QRXClient\n"},
        {"QRXClient host\n", "AcceptQRXClient: Invalid user: QRXClient host\n"},
        {std::string("") + '\0', "AcceptQRXClient: Invalid handshake: \n"},
        {"    \n", "AcceptQRXClient: Invalid handshake:     \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        check = Check{};
        ::testing::internal::CaptureStderr();
        std::future<int> accepted;
        const int fd = Client(kAddrAccept, c.bytes, accepted);
        const int sd = accepted.get();
        const std::string err = ::testing::internal::GetCapturedStderr();
        int32_t reply = -1;
        ASSERT_TRUE(RecvExact(fd, &reply, sizeof reply));
        if (c.line) {
            EXPECT_EQ(err, c.line);
            EXPECT_EQ(check.calls, 0);
            EXPECT_EQ(reply, 1);
            EXPECT_EQ(sd, -1);
            EXPECT_TRUE(PeerClosed(fd, 2000));
        } else {
            EXPECT_EQ(err, "");
            EXPECT_EQ(check.calls, 1);
            EXPECT_EQ(check.id, c.id);
            EXPECT_EQ(check.host, c.host);
            EXPECT_EQ(check.ip, LocalAddress(fd));
            EXPECT_EQ(check.user, c.user);
            EXPECT_EQ(reply, 0);
            EXPECT_EQ(sd, check.sd);
            EXPECT_GE(sd, 3);
            tamsel::socket_close(sd);
        }
        CloseFd(fd);
    }
}

// The check's status goes back to the client; only 0 admits it, and the
// admitted connection carries messages.
TEST_F(AcceptTest, CheckDecides) {
    for (int32_t status : {3, 1, -7, 0}) {
        SCOPED_TRACE(status);
        check = Check{};
        check.status = status;
        std::future<int> accepted;
        const int fd = Client(kAddrAccept, std::string("QRXClient h u") + '\0', accepted);
        const int sd = accepted.get();
        int32_t reply = 99;
        ASSERT_TRUE(RecvExact(fd, &reply, sizeof reply));
        EXPECT_EQ(reply, status);
        if (status != 0) {
            EXPECT_EQ(sd, -1);
            EXPECT_TRUE(PeerClosed(fd, 2000));
        } else {
            ASSERT_GE(sd, 3);
            auto m = NewMsg(QRXIF_RESET);
            EXPECT_EQ(SendThruQRXIF(sd, m.get(), nullptr), QRXIF_SUCCESS);
            auto got = NewMsg();
            EXPECT_TRUE(ReadFrame(fd, *got));
            EXPECT_EQ(got->header.type, QRXIF_RESET);
            tamsel::socket_close(sd);
        }
        CloseFd(fd);
    }
}

TEST_F(AcceptTest, ClientGoneBeforeItsLine) {
    ::testing::internal::CaptureStderr();
    std::future<int> accepted;
    const int fd = Client(kAddrAccept, "QRXCl", accepted);
    shutdown(fd, SHUT_WR);
    EXPECT_EQ(accepted.get(), -1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("AcceptQRXClient: Failed to read handshake\n"), std::string::npos) << err;
    int32_t reply = -1;
    EXPECT_TRUE(RecvExact(fd, &reply, sizeof reply));
    EXPECT_EQ(reply, 1);
    CloseFd(fd);
}

// A client that sends nothing, or stops inside its line, is answered 1
// after about 5 s.
TEST_F(AcceptTest, SilentClientsTimeOut) {
    for (const char* bytes : {"", "QRXClient hal"}) {
        SCOPED_TRACE(bytes);
        ::testing::internal::CaptureStderr();
        const auto start = std::chrono::steady_clock::now();
        std::future<int> accepted;
        const int fd = Client(kAddrSilent, bytes, accepted);
        EXPECT_EQ(accepted.get(), -1);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - start)
                            .count();
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "AcceptQRXClient: Timed out waiting for handshake\n");
        EXPECT_GE(ms, 4900);
        EXPECT_LT(ms, 8000);
        int32_t reply = -1;
        EXPECT_TRUE(RecvExact(fd, &reply, sizeof reply));
        EXPECT_EQ(reply, 1);
        EXPECT_TRUE(PeerClosed(fd, 2000));
        EXPECT_EQ(check.calls, 0);
        CloseFd(fd);
    }
}

}  // namespace

}  // namespace orven::testing
