// Fuzz target: the input is what a peer sends on a QRX connection. Every
// frame is received and rendered, whatever the receive made of it, until the
// connection ends; and the input itself is rendered as a message that never
// passed the receiver's checks.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Tamsel.h"

namespace orven::testing {

namespace {

// A listener on an abstract Unix address of this process: the receiving end
// is a descriptor of the library's socket table, the sending end a plain one.
struct Stage {
    int listener = -1;
    sockaddr_un address{};
    socklen_t length = 0;
    std::unique_ptr<QRXIF_Msg> msg = std::make_unique<QRXIF_Msg>();
    std::unique_ptr<char[]> text = std::make_unique<char[]>(QRXIF_MSG_TEXT_SIZE);

    Stage() {
        tamsel::DEBUG = 0;
        tamsel::SocketsInit();
        // The refusals' lines would drown the fuzzer's own output.
        tamsel::SetQuiet(true);
        address.sun_family = AF_UNIX;
        const int n = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1,
                                    "orven-qrxif-fuzz-%d", static_cast<int>(getpid()));
        length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
        listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener, 1) != 0)
            std::abort();
    }
};

}  // namespace

}  // namespace orven::testing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orven::testing;
    static Stage stage;
    // Larger inputs add nothing that a socket buffer's worth does not.
    if (size > 65536) return 0;

    // The input as a message straight from memory.
    std::memset(stage.msg.get(), 0, sizeof(QRXIF_Msg));
    std::memcpy(stage.msg.get(), data, std::min(size, sizeof(QRXIF_Msg)));
    DecodeQRXIFMessage(stage.msg.get(), stage.text.get());

    // The input as a stream of frames.
    const int sd = tamsel::socket_socket(AF_UNIX, SOCK_STREAM, 0);
    if (sd < 0 ||
        tamsel::socket_connect(sd, reinterpret_cast<sockaddr*>(&stage.address), stage.length) != 0)
        std::abort();
    const int peer = accept4(stage.listener, nullptr, nullptr, SOCK_CLOEXEC);
    const int big = 1 << 20;
    setsockopt(peer, SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    if (peer < 0 || (size > 0 && write(peer, data, size) != static_cast<ssize_t>(size)))
        std::abort();
    shutdown(peer, SHUT_WR);
    // Each call consumes at least a header, so the stream ends.
    while (RecvFromQRXIF(sd, stage.msg.get()) != QRXIF_ERROR)
        DecodeQRXIFMessage(stage.msg.get(), stage.text.get());
    DecodeQRXIFMessage(stage.msg.get(), stage.text.get());
    close(peer);
    return 0;
}
