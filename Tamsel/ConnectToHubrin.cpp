// The simulation master's greeting and the user command.
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "Hubrin.h"
#include "SockTools.h"
#include "TamselUtil.h"
#include "win.h"

using tamsel::Message;
using tamsel::masterdebugflag;

namespace {

constexpr int kHostNameSize = 63;
constexpr int kShortReply = 64;
constexpr int kAnswerSize = 10240;
constexpr char kPrompt[] = "sim> ";

// The local host name, cut to the greeting's buffer when it is longer.
bool LocalHostName(char (&host)[kHostNameSize]) {
    char full[256] = {};
    if (gethostname(full, sizeof full - 1) != 0) return false;
    std::strncpy(host, full, sizeof host - 1);
    host[sizeof host - 1] = '\0';
    return true;
}

// Fails the greeting: close the half-open connection.
int Drop(int sd) {
    tamsel::socket_close(sd);
    return -1;
}

// Waits, without consuming anything, until the first prompt is pending.
// 1 when it is, 0 when it did not come in time, -1 when the peek failed or
// the peer closed. The prompt must be among the first 64 pending bytes.
int AwaitPrompt(int sd) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(HUBRIN_PROMPT_WAIT_MS);
    for (;;) {
        const int ms = PollMsLeft(deadline);
        if (ms == 0) return 0;
        if (WaitOnSocket(sd, ms) == 0) continue;
        char seen[kShortReply];
        const int n = tamsel::socket_recvf(sd, seen, sizeof seen, MSG_PEEK);
        if (n <= 0) return -1;
        if (memmem(seen, static_cast<size_t>(n), kPrompt, sizeof kPrompt - 1) != nullptr) return 1;
        if (n == static_cast<int>(sizeof seen)) return -1;  // full, and no prompt in it
        // Part of the prompt is there: give the rest a moment to follow.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace

int ConnectToHubrin(const char* server, int port, const char* clientid) {
    if (server == nullptr || port == 0 || clientid == nullptr) return -1;

    char host[kHostNameSize];
    if (!LocalHostName(host)) {
        tamsel::SysError("ConnectToHubrin: gethostname");
        return -1;
    }
    char user[USER_NAME_SIZE] = {};
    GetEffectiveUserName(user);

    const int sd = OpenClientConnection(server, port);
    if (sd == -1) return -1;

    const std::string greeting = std::string(clientid) + " " + host + " " + user;
    if (SockPutS(sd, greeting.c_str()) < static_cast<int>(greeting.size()) + 1) {
        if (masterdebugflag) Message("ConnectToHubrin: SockPutS: Failed to send handshake\n");
        return Drop(sd);
    }

    if (WaitOnSocket(sd, HUBRIN_ACCEPT_WAIT_MS) == 0) {
        Message("ConnectToHubrin: Timed out waiting for handshake\n");
        return Drop(sd);
    }
    char reply[kShortReply];
    // The accept byte has arrived: its terminator gets the same time limit
    // again.
    const int got = SockGetSWithin(sd, reply, sizeof reply, HUBRIN_ACCEPT_WAIT_MS);
    if (got == -2) {
        Message("ConnectToHubrin: Timed out waiting for handshake\n");
        return Drop(sd);
    }
    // An accept byte 0x00 ends the string by itself and so arrives as the
    // empty string: a rejection like any other byte but 0x01.
    if (got != 2 && got != 1) {
        if (masterdebugflag) Message("ConnectToHubrin: SockGetS: Failed to get handshake\n");
        return Drop(sd);
    }
    if (got == 1 || reply[0] != 0x01) {
        Message("ConnectToHubrin: Rejected by Hubrin\n");
        return Drop(sd);
    }

    const int prompt = AwaitPrompt(sd);
    if (prompt == 0) {
        Message("ConnectToHubrin: Timed out waiting for prompt\n");
        return Drop(sd);
    }
    if (prompt < 0) {
        if (masterdebugflag) Message("ConnectToHubrin: SockGetS: Failed to get prompt\n");
        return Drop(sd);
    }
    if (std::strcmp(clientid, HUBRIN_CLIENT_CORVIN) == 0) return sd;
    // The prompt's text is there; its zero byte may still not come.
    const int consumed = SockGetSWithin(sd, reply, sizeof reply, HUBRIN_PROMPT_WAIT_MS);
    if (consumed == -2) {
        Message("ConnectToHubrin: Timed out waiting for the prompt's zero byte\n");
        return Drop(sd);
    }
    if (consumed == -1) {
        if (masterdebugflag) Message("ConnectToHubrin: SockGetS: Failed to consume prompt\n");
        return Drop(sd);
    }
    return sd;
}

int AuthenticateUser(int sd, const char* User, const char* Password) {
    if (User == nullptr) {
        if (tamsel::DEBUG > 5) Message("AuthenticateUser: No user specified\n");
        return -1;
    }
    std::string cmd = std::string("user ") + User + " ";
    if (tamsel::DEBUG > 5)
        Message("AuthenticateUser: cmd: \"%s%s\"\n", cmd.c_str(), Password ? "PASSWORD" : "");
    if (Password != nullptr) cmd += Password;

    // Sent as the bytes of the string and its zero byte, without the string
    // trace of the framing layer, which would show the password.
    if (SockPut(sd, cmd.c_str(), static_cast<int>(cmd.size()) + 1) !=
        static_cast<int>(cmd.size()) + 1) {
        Message("AuthenticateUser: Failed to send command to model server\n");
        return Drop(sd);
    }
    char answer[kAnswerSize];
    if (SockGetS(sd, answer, sizeof answer) == -1) {
        Message("AuthenticateUser: Failed to get response from model server\n");
        return Drop(sd);
    }
    int result = 0;
    if (std::strstr(answer, "authenticated as") != nullptr) {
        result = 1;
    } else if (std::strstr(answer, "Password: ") != nullptr) {
        // The master now waits for the password: read nothing more.
        if (tamsel::DEBUG > 5) Message("AuthenticateUser: Password required\n");
        return 0;
    }
    if (tamsel::DEBUG > 5 || (tamsel::DEBUG > 2 && result == 0))
        Message("AuthenticateUser: %s\n", answer);

    char rest[kAnswerSize];
    if (SockGetS(sd, rest, sizeof rest) == -1) {
        Message("AuthenticateUser: No newline from model server\n");
        return Drop(sd);
    }
    if (SockGetS(sd, rest, sizeof rest) == -1) {
        Message("AuthenticateUser: No prompt from model server\n");
        return Drop(sd);
    }
    return result;
}
