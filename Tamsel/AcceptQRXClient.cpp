// The server side of the QRX handshake: accept one client, read its line
// within the handshake's time, let the caller's check judge it, answer the
// status.
#include <arpa/inet.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>

#include "QRXIF.h"
#include "SockTools.h"
#include "win.h"

namespace {

using tamsel::ErrorMessage;

constexpr int kHandshakeSize = 10240;

// Accepts one connection, retrying after an interrupted call; returns the
// descriptor (the peer's address in peer), or -1 after reporting the
// system error.
int AcceptOne(int server_sd, sockaddr_in& peer) {
    for (;;) {
        socklen_t len = sizeof peer;
        const int sd = tamsel::socket_accept(server_sd, reinterpret_cast<sockaddr*>(&peer), &len);
        if (sd >= tamsel::SOCK_FIRST && sd <= tamsel::SOCK_LAST) return sd;
        if (sd < 0 && errno == EINTR) continue;
        if (sd > tamsel::SOCK_LAST) errno = EMFILE;  // the table was full: closed again
        tamsel::SysError("AcceptQRXClient: accept");
        return -1;
    }
}

// The status for a client's handshake line: the check's, or 1 after
// writing a line that says why the handshake was refused.
QRXIF_RETURN_CODE Judge(int sd, const sockaddr_in& peer, QRXIF_Client_Setup client_setup) {
    char line[kHandshakeSize];
    const int got = SockGetSWithin(sd, line, sizeof line, QRXIF_HANDSHAKE_MS);
    if (got == -2) {
        ErrorMessage("AcceptQRXClient: Timed out waiting for handshake\n");
        return QRXIF_FAILURE;
    }
    if (got == -1) {
        ErrorMessage("AcceptQRXClient: Failed to read handshake\n");
        return QRXIF_FAILURE;
    }

    // Split a copy: the line stays whole for the messages.
    char copy[kHandshakeSize];
    std::memcpy(copy, line, sizeof copy);
    char* rest = nullptr;
    const char* id = strtok_r(copy, " ", &rest);
    const char* host = id ? strtok_r(nullptr, " ", &rest) : nullptr;
    const char* user = host ? strtok_r(nullptr, " ", &rest) : nullptr;
    if (id == nullptr) {
        ErrorMessage("AcceptQRXClient: Invalid handshake: %s\n", line);
        return QRXIF_FAILURE;
    }
    if (host == nullptr) {
        ErrorMessage("AcceptQRXClient: Invalid host: %s\n", line);
        return QRXIF_FAILURE;
    }
    if (user == nullptr) {
        ErrorMessage("AcceptQRXClient: Invalid user: %s\n", line);
        return QRXIF_FAILURE;
    }
    char ip[INET_ADDRSTRLEN] = "";
    inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
    return client_setup(sd, id, host, ip, user);
}

}  // namespace

int AcceptQRXClient(int server_sd, QRXIF_Client_Setup client_setup) {
    sockaddr_in peer;
    std::memset(&peer, 0, sizeof peer);
    const int sd = AcceptOne(server_sd, peer);
    if (sd < 0) return -1;
    const int32_t status = Judge(sd, peer, client_setup);
    // The reply goes out whether or not it can be sent; SockPut reports it.
    SockPut(sd, &status, sizeof status);
    if (status == QRXIF_SUCCESS) return sd;
    tamsel::socket_close(sd);
    return -1;
}
