// Receiving from a plain-socket peer: every check of the body against its
// type, the connection staying aligned after a refused frame, the ends of a
// connection, frames that arrive a byte at a time; and the round trip of
// every type between two library sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "QrxTestKit.h"

namespace orven::testing {

namespace {

using namespace qrx;

// Loopback addresses of this file.
constexpr const char* kAddrStream = "127.0.0.234";
constexpr const char* kAddrEnds = "127.0.0.235";
constexpr const char* kAddrBytes = "127.0.0.236";
constexpr const char* kAddrRoundTrip = "127.0.0.237";

// The explicit length matters: n counts the zero bytes themselves, and n = 0 gives an empty body.
std::string Zeros(size_t n) { return std::string(n, '\0'); }

// A counted body: the count at offset, the rest zero up to size bytes.
std::string Counted(int32_t count, size_t offset, size_t size) {
    // The count overwrites four of the zeros in host byte order, so offset + 4 must not exceed
    // size. Counted(2, 8, 112) keeps bytes 0 to 7 zero, puts the 2 in bytes 8 to 11 and leaves the
    // rest zero up to byte 111.
    std::string b = Zeros(size);
    std::memcpy(b.data() + offset, &count, sizeof count);
    return b;
}

class QrxReceive : public QrxTest {};

// One stream of frames, each checked in turn: a refused frame is consumed
// whole, so the next one is read normally. The last frame is oversized and
// ends the connection.
TEST_F(QrxReceive, EveryCheckOnOneAlignedStream) {
    // l.sd is the library's end, which the receive calls read; l.peer is the plain end, which the
    // test writes to.
    const Link l = Linked(kAddrStream);
    const int sd = l.sd;
    // Refusals name the descriptor, which differs from run to run, so the prefix is built here and
    // joined to the fixed part of each expected line.
    const std::string e = Fmt("RecvFromQRXIF[%d]: ", sd);
    // With its zero byte this makes a body of 4096 bytes. In the text rows the body must stop
    // right at the zero byte: "abc\0zz" behind a 4-byte number is 10 bytes and is refused, because
    // 4 + 4 = 8 are expected.
    std::string text4095(4095, 't');
    // One frame with the expected return code and the exact stderr output, where an empty line
    // means that nothing may be printed. The optional check looks at the message, or at the state
    // left behind, right after that receive.
    struct Row {
        std::string frame;
        QRXIF_RETURN_CODE result;
        std::string line;
        std::function<void(const QRXIF_Msg&)> check = nullptr;
    };
    // Accepted sizes of counted bodies hold one element more than the count: 4 + 4 * (3 + 1) = 20
    // for 3 fdid's, 16 + 32 * (2 + 1) = 112 for 2 changes, 4 + 2 * (3 + 1) = 12 for 3 LDB 150
    // words. By the same rule 499 changes give 16016, the largest body allowed. A new row must go
    // before the last one, since no frame can be read after QRXIF_ERROR.
    const std::vector<Row> rows = {
        {Frame(QRXIF_RESET, Bytes(int32_t{42}), 3), QRXIF_SUCCESS, "",
         [](const QRXIF_Msg& m) {
             EXPECT_EQ(m.body.reset.fdid, 42);
             EXPECT_EQ(m.header.cmd_num, 3);
         }},
        {Frame(QRXIF_RESET, Zeros(8), 9), QRXIF_FAILURE,
         e + "Msg Error: QRXIF_RESET body size (8) should be 4\n",
         [](const QRXIF_Msg&) { EXPECT_EQ(Wrap_Cmd_Num, 9u); }},
        {Frame(150, Zeros(12)), QRXIF_FAILURE,
         e + "Invalid message type: QRXIF_UPLK_TWO_STAGE_BUFFER_CLEAR Size: 12\n"},
        {Frame(QRXIF_SOCKET_CLOSED, Zeros(12)), QRXIF_FAILURE,
         e + "Invalid message type: QRXIF_SOCKET_CLOSED Size: 12\n"},
        {Frame(-1, ""), QRXIF_FAILURE, e + "Invalid message type: -1 (Undefined type) Size: 0\n"},
        {Frame(174, Zeros(4)), QRXIF_FAILURE,
         e + "Invalid message type: 174 (Undefined type) Size: 4\n"},
        {Frame(QRXIF_LDB_CMD_INHIBIT_DATA_ACQ, ""), QRXIF_SUCCESS, ""},
        {Frame(QRXIF_LDB_CMD_TERMINATE, Zeros(2)), QRXIF_FAILURE,
         e + "Msg Error: QRXIF_LDB_CMD_TERMINATE body size (2) should be 0\n"},
        {Frame(QRXIF_LDB_CMD_AI_GLOBAL_CMD_ISSUANCE, Zeros(4)), QRXIF_SUCCESS, ""},
        {Frame(QRXIF_LDB_CMD_AI_GLOBAL_CMD_ISSUANCE, Zeros(1040)), QRXIF_FAILURE,
         e + "Msg Error: QRXIF_LDB_CMD_AI_GLOBAL_CMD_ISSUANCE body size (1040) should be 4\n"},
        {Frame(QRXIF_LDB_CANCEL_ECP_RSP, Zeros(4)), QRXIF_SUCCESS, ""},
        {Frame(QRXIF_LDB_CANCEL_ECP_RSP, ""), QRXIF_FAILURE,
         e + "Msg Error: QRXIF_LDB_CANCEL_ECP_RSP body size (0) should be 4\n"},
        {Frame(QRXIF_LDB_CALL_ECP_RSP, Zeros(4)), QRXIF_FAILURE,
         e + "Msg Error: QRXIF_LDB_CALL_ECP_RSP body size (4) should be 0\n"},
        {Frame(QRXIF_REGISTER, Counted(3, 0, 20)), QRXIF_SUCCESS, ""},
        {Frame(QRXIF_REGISTER, Counted(0, 0, 8)), QRXIF_FAILURE,
         e + "Msg Error: QRXIF_REGISTER block count (0) out of range (1-499)\n"},
        {Frame(QRXIF_DEREGISTER, Counted(3, 0, 16)), QRXIF_FAILURE,
         e + "Msg Error: QRXIF_DEREGISTER body size (16) for 3 fdid's should be 20\n"},
        {Frame(QRXIF_REGISTER_RSP, Counted(500, 0, 2004)), QRXIF_FAILURE,
         e + "Msg Error: QRXIF_REGISTER_RSP block count (500) out of range (1-499)\n"},
        {Frame(QRXIF_CHANGE_BLOCK, Counted(2, 8, 112)), QRXIF_SUCCESS, ""},
        {Frame(QRXIF_CHANGE_BLOCK, Counted(2, 8, 100)), QRXIF_FAILURE,
         e + "Msg Error: QRXIF_CHANGE_BLOCK body size (100) for 2 changes should be 112\n"},
        {Frame(QRXIF_CHANGE_BLOCK, Counted(500, 8, 16016)), QRXIF_FAILURE,
         e + "Msg Error: QRXIF_CHANGE_BLOCK block count (500) out of range (1-499)\n"},
        {Frame(QRXIF_CHANGE_BLOCK, Counted(499, 8, 16016)), QRXIF_SUCCESS, ""},
        {Frame(QRXIF_LDB_150, Counted(3, 0, 12)), QRXIF_SUCCESS, ""},
        {Frame(QRXIF_LDB_150_RSP, Counted(520, 0, 1044)), QRXIF_FAILURE,
         e + "Msg Error: QRXIF_LDB_150_RSP word count (520) out of range (1-519)\n"},
        {Frame(QRXIF_LDB_150, Counted(3, 0, 14)), QRXIF_FAILURE,
         e + "Msg Error: QRXIF_LDB_150 body size (14) should be 12\n"},
        {Frame(QRXIF_DIO_CMD, Counted(33, 0, 137)), QRXIF_FAILURE,
         e + "Msg Error: QRXIF_DIO_COMMAND word count (33) out of range (1-32)\n"},
        {Frame(QRXIF_DIO_RSP, Counted(0, 0, 137)), QRXIF_FAILURE,
         e + "Msg Error: QRXIF_DIO_RESPONSE word count (0) out of range (1-32)\n"},
        {Frame(QRXIF_DIO_RSP, Counted(2, 0, 136) + std::string("hi", 3)), QRXIF_SUCCESS, "",
         [](const QRXIF_Msg& m) { EXPECT_STREQ(m.body.dio_cmd.message, "hi"); }},
        {Frame(QRXIF_DIO_RSP, Counted(2, 0, 136) + std::string("hi\0x", 4)), QRXIF_FAILURE,
         e + "Msg Error: QRXIF_DIO_RESPONSE body size (140) should be 139\n"},
        {Frame(QRXIF_ISSUE_TEXT, Bytes(int32_t{5}) + std::string("abc", 4)), QRXIF_SUCCESS, "",
         [](const QRXIF_Msg& m) { EXPECT_STREQ(m.body.issue_text.value, "abc"); }},
        {Frame(QRXIF_ISSUE_TEXT, Bytes(int32_t{5}) + std::string("abc\0zz", 6)), QRXIF_FAILURE,
         e + "Msg Error: QRXIF_ISSUE_TEXT body size (10) should be 8\n"},
        {Frame(QRXIF_CHECK_NAME, text4095 + std::string(1, '\0')), QRXIF_SUCCESS, "",
         [](const QRXIF_Msg& m) { EXPECT_EQ(std::strlen(m.body.string.value), 4095u); }},
        {Frame(QRXIF_HIM_COMMAND_RSP, Zeros(6) + std::string("ok", 3)), QRXIF_SUCCESS, ""},
        {Frame(QRXIF_APPLY, 16, 1, Zeros(16).data(), 16, 0x12345678), QRXIF_SUCCESS, "",
         [](const QRXIF_Msg& m) { EXPECT_EQ(m.header.spare, 0x12345678); }},
        {Frame(QRXIF_APPLY, 16017, 1, "", 0), QRXIF_ERROR,
         e + "Msg type (QRXIF_APPLY) body size (16017) is larger than max (16016)\n"},
    };
    // The frames are joined without gaps, so a receive that takes too few or too many bytes for
    // one row makes the following rows fail as well.
    std::string stream;
    for (const Row& r : rows) stream += r.frame;
    stream += std::string(64, 'x');  // must never be read: the oversized frame ends it all
    // Sending runs on its own thread because the stream holds several bodies of up to 16016 bytes,
    // and a send with nobody reading could block once the socket buffers are full. The result of
    // SendAll is not looked at, as the receiver closes its end while bytes are still unread.
    std::thread writer([&] { SendAll(l.peer, stream); });

    // One message serves all rows and is overwritten as they go, so a row's check has to run
    // before the next receive.
    auto m = NewMsg();
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "row " << i << ": " << rows[i].line);
        ::testing::internal::CaptureStderr();
        // Capture starts just before this call and ends just after it, which ties the printed line
        // to this one frame.
        const QRXIF_RETURN_CODE rc = RecvFromQRXIF(sd, m.get());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), rows[i].line);
        EXPECT_EQ(rc, rows[i].result);
        // Rows without a check hold an empty std::function, which tests false; calling it would
        // throw.
        if (rows[i].check) rows[i].check(*m);
    }
    // The thread uses l and stream by reference and must end before they go out of scope. The loop
    // uses EXPECT rather than ASSERT, so a failed row can't return early past this join and
    // destroy a running thread.
    writer.join();
    EXPECT_EQ(tamsel::socket_close(sd), -1);  // closed by the receive
    EXPECT_TRUE(PeerClosed(l.peer, 5000));
    CloseFd(l.peer);
}

// The peer ends the connection: between frames, inside a header, inside a
// body.
TEST_F(QrxReceive, EndsOfTheConnection) {
    // The last case sends the 16-byte header and 8 of the 20 body bytes. The expected line still
    // says "Got: 0", so the 8 bytes that did arrive are not what it reports. An end inside a
    // header prints nothing, just like one between frames.
    const struct {
        const char* what;
        std::string bytes;
        const char* line;  // after the descriptor's prefix; "" for none
    } cases[] = {
        {"between frames", "", ""},
        {"inside a header", std::string(10, '\0'), ""},
        {"inside a body", Frame(QRXIF_REGISTER, Counted(3, 0, 20)).substr(0, 16 + 8),
         "Error reading msg body (Expected: 20 Got: 0)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh connection is needed for each case, because the failing receive closes the
        // library's end.
        const Link l = Linked(kAddrEnds);
        // A complete frame goes first. Its successful receive shows that data sent before the end
        // is still delivered, and that the error belongs to what follows it.
        ASSERT_TRUE(SendAll(l.peer, Frame(QRXIF_RESET, Bytes(int32_t{1})) + c.bytes));
        CloseFd(l.peer);
        auto m = NewMsg();
        EXPECT_EQ(RecvFromQRXIF(l.sd, m.get()), QRXIF_SUCCESS);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(RecvFromQRXIF(l.sd, m.get()), QRXIF_ERROR);
        // An empty c.line starts with the zero byte, so *c.line is false and silence is expected.
        const std::string line = *c.line ? Fmt("RecvFromQRXIF[%d]: %s", l.sd, c.line) : "";
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), line);
        // The -1 shows that the receive has already closed the descriptor.
        EXPECT_EQ(tamsel::socket_close(l.sd), -1);
    }
}

TEST_F(QrxReceive, FramesArrivingByteByByteAreAssembled) {
    const Link l = Linked(kAddrBytes);
    const int one = 1;
    // Without TCP_NODELAY the kernel may gather small writes into larger segments, and the
    // receiver would no longer see the bytes trickle in.
    setsockopt(l.peer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The stream is 36 + 16 + 23 = 75 bytes: a header of 16 in each frame, with bodies of 20, 0
    // and 4 + 3 bytes. The middle frame covers a header with no body behind it.
    const std::string stream = Frame(QRXIF_REGISTER, Counted(3, 0, 20), 4) +
                               Frame(QRXIF_LDB_CMD_TERMINATE, "", 5) +
                               Frame(QRXIF_ISSUE_TEXT, Bytes(int32_t{8}) + std::string("go", 3));
    std::thread writer([&] {
        // The loop goes by the string's length, so the many zero bytes are sent too. With a pause
        // of at least 1 ms after each, the 75 bytes arrive while the receives below are already
        // waiting.
        for (char c : stream) {
            SendAll(l.peer, &c, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    auto m = NewMsg();
    EXPECT_EQ(RecvFromQRXIF(l.sd, m.get()), QRXIF_SUCCESS);
    EXPECT_EQ(m->header.type, QRXIF_REGISTER);
    EXPECT_EQ(m->body.register_block.count, 3);
    EXPECT_EQ(RecvFromQRXIF(l.sd, m.get()), QRXIF_SUCCESS);
    // Command number 5 was given to the second frame alone, so it proves that the first receive
    // stopped exactly at its own end.
    EXPECT_EQ(m->header.cmd_num, 5);
    EXPECT_EQ(RecvFromQRXIF(l.sd, m.get()), QRXIF_SUCCESS);
    EXPECT_STREQ(m->body.issue_text.value, "go");
    // The writer must finish before l.peer is closed, or it would go on sending through a closed
    // descriptor.
    writer.join();
    tamsel::socket_close(l.sd);
    CloseFd(l.peer);
}

// What one library socket sends, the other accepts unchanged, for every type
// that travels.
TEST_F(QrxReceive, EveryTypeRoundTripsBetweenLibrarySockets) {
    // Both ends in the library's table, on this file's own address.
    sockaddr_in sa{};
    // sin_port stays zero, so bind picks a free port, and the getsockname call below reads back
    // which one.
    sa.sin_family = AF_INET;
    inet_pton(AF_INET, kAddrRoundTrip, &sa.sin_addr);
    const int ls = tamsel::socket_socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(ls, 3);
    ASSERT_EQ(tamsel::socket_bind(ls, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(tamsel::socket_listen(ls, 1), 0);
    socklen_t len = sizeof sa;
    ASSERT_EQ(tamsel::socket_getsockname(ls, reinterpret_cast<sockaddr*>(&sa), &len), 0);
    // Connecting before accepting works in one thread because the kernel completes the connection
    // from the listen queue. Listen must therefore come before this line.
    const int a = OpenClientConnection(kAddrRoundTrip, ntohs(sa.sin_port));
    const int b = tamsel::socket_accept(ls, nullptr, nullptr);
    ASSERT_GE(a, 3);
    ASSERT_GE(b, 3);
    // The accepted connection lives on without the listening socket.
    tamsel::socket_close(ls);

    auto out = NewMsg();
    auto in = NewMsg();
    for (int t = 0; t < QRXIF_MSG_TYPE_LAST_ENTRY; ++t) {
        if (QRXIF_Msg_Class(t) == QRXIF_CLASS_INVALID) continue;
        SCOPED_TRACE(::testing::Message() << "type " << t);
        // A non-zero fill makes lost or cleared bytes visible. It also puts nonsense into
        // body_size, which the send has to replace for the comparisons below to hold.
        std::memset(out.get(), 0x41, sizeof(QRXIF_Msg));
        out->header.type = static_cast<QRXIF_MSG_TYPE>(t);
        // 32 lies within all the count ranges at this offset: 1-32 for DIO, 1-499 for the blocks
        // and 1-519 for LDB 150.
        out->body.dio_cmd.word_count = 32;  // the block and LDB 150 counts share offset 0
        // The change block keeps its count at offset 8, so it needs a write of its own. 499 is the
        // largest count and gives the largest body.
        out->body.change_block.count = 499;
        // Send and receive share this thread, so a whole frame, at most 16 + 16016 bytes, has to
        // fit into the socket buffers.
        ASSERT_EQ(SendThruQRXIF(a, out.get(), nullptr), QRXIF_SUCCESS);
        ASSERT_EQ(RecvFromQRXIF(b, in.get()), QRXIF_SUCCESS);
        EXPECT_EQ(std::memcmp(&in->header, &out->header, sizeof out->header), 0);
        // Bytes past body_size don't travel, so the comparison stops there.
        EXPECT_EQ(std::memcmp(&in->body, &out->body, out->header.body_size), 0);
    }
    tamsel::socket_close(a);
    tamsel::socket_close(b);
}

}  // namespace

}  // namespace orven::testing
