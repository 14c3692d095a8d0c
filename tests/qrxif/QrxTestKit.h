// What the QRX tests share: a library descriptor linked to a plain socket
// that the test drives itself, raw frames, and messages to fill.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Tamsel.h"
#include "TestSocket.h"

namespace orven::testing::qrx {

// A zeroed message on the heap (16 KB each).
inline std::unique_ptr<QRXIF_Msg> NewMsg(int32_t type = 0) {
    auto m = std::make_unique<QRXIF_Msg>();
    std::memset(m.get(), 0, sizeof(QRXIF_Msg));
    m->header.type = static_cast<QRXIF_MSG_TYPE>(type);
    return m;
}

// The library side (sd, a descriptor of the socket table) and a plain peer
// socket on one loopback address.
struct Link {
    int sd = -1;
    int peer = -1;
};

inline Link Connect(const char* address) {
    Link l;
    int port = 0;
    const int listener = ListenAt(address, port);
    if (listener < 0) return l;
    l.sd = OpenClientConnection(address, port);
    l.peer = AcceptWithin(listener, 5000);
    CloseFd(listener);
    return l;
}

// A frame as a peer writes it: header fields, then the body bytes.
inline std::string Frame(int32_t type, uint32_t body_size, int32_t cmd_num, const void* body,
                         size_t n, int32_t spare = 0) {
    const int32_t h[4] = {type, static_cast<int32_t>(body_size), cmd_num, spare};
    std::string s(reinterpret_cast<const char*>(h), sizeof h);
    s.append(static_cast<const char*>(body), n);
    return s;
}
inline std::string Frame(int32_t type, const std::string& body, int32_t cmd_num = 0) {
    return Frame(type, static_cast<uint32_t>(body.size()), cmd_num, body.data(), body.size());
}

// The bytes of a value, for building bodies.
template <class T>
std::string Bytes(const T& v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// printf into a string, for expected diagnostic lines.
inline std::string Fmt(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
inline std::string Fmt(const char* fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// Reads one frame from a plain socket: header, then body_size bytes.
inline bool ReadFrame(int fd, QRXIF_Msg& m) {
    if (!RecvExact(fd, &m.header, sizeof m.header)) return false;
    if (m.header.body_size > sizeof m.body) return false;
    return m.header.body_size == 0 || RecvExact(fd, &m.body, m.header.body_size);
}

// The rendering of a message, made in a buffer of exactly the size that the
// rendering may use, so the sanitizer build sees any write past it.
inline std::string Render(const QRXIF_Msg& m) {
    auto text = std::make_unique<char[]>(QRXIF_MSG_TEXT_SIZE);
    EXPECT_EQ(DecodeQRXIFMessage(&m, text.get()), text.get());
    return text.get();
}

// A message to render and the lines expected after its header line.
struct RenderCase {
    const char* what;
    int32_t type;
    void (*fill)(QRXIF_Msg&);
    const char* lines;
};

// Library setup every QRX test needs; the library's own traces stay off.
class QrxTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tamsel::DEBUG = 0;
        ASSERT_EQ(tamsel::SocketsInit(), 0);
    }
    void TearDown() override { tamsel::SocketsFinalize(); }

    Link Linked(const char* address) {
        Link l = Connect(address);
        EXPECT_GE(l.sd, 3);
        EXPECT_GE(l.peer, 0);
        return l;
    }
};

}  // namespace orven::testing::qrx
