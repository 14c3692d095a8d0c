// Opening and greeting a master connection, and the user command.
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Hubrin.h"
#include "HubrinTestUtil.h"
#include "TamselUtil.h"
#include "win.h"

namespace orven::testing::hubrinpeer {

namespace {

using Clock = std::chrono::steady_clock;

using HubrinConnect = HubrinTest;

// Greetings that fail, each against a fake master: what it answers, the
// debug switch, the line printed, and a bound on the time taken.
TEST_F(HubrinConnect, FailedGreetings) {
    FakePeer peer;
    ASSERT_TRUE(peer.ok());
    // Missing arguments: refused without a line and without traffic.
    peer.serve([](int) {}, 300);
    {
        Capture out;
        EXPECT_EQ(ConnectToHubrin(kFakeAddress, 0, "Tamsel"), -1);
        EXPECT_EQ(ConnectToHubrin(nullptr, peer.port(), "Tamsel"), -1);
        EXPECT_EQ(ConnectToHubrin(kFakeAddress, peer.port(), nullptr), -1);
        // Joined before accepted() is asked, so the peer has finished its wait and a false answer
        // means that no connection came, not that none has come yet.
        peer.join();
        EXPECT_FALSE(peer.accepted());
        EXPECT_EQ(out.take(), "");
    }
    // The time bounds tell a timeout from a quick refusal. The silent peer holds on for 3000 ms
    // while the call must end between 1900 and 2900 ms, so it is the client's own limit that ends
    // the wait and not the peer's close.
    struct Case {
        const char* what;
        // Written with the s suffix so that embedded zeros count: "\x01\0"s is two bytes, where a
        // plain literal would stop after the first.
        std::string answer;  // sent after the greeting arrived
        int hold_ms;  // then the peer waits this long before closing
        bool debug;
        const char* line;
        int min_ms, max_ms;
    } cases[] = {
        {"silent", "", 3000, false, "ConnectToHubrin: Timed out waiting for handshake\n", 1900,
         2900},
        {"rejected", "\0\n"s, 1000, false, "ConnectToHubrin: Rejected by Hubrin\n", 0, 900},
        {"two-byte accept", "\x01\x01\0"s, 1000, false, "", 0, 900},
        {"two-byte accept, debug", "\x01\x01\0"s, 1000, true,
         "ConnectToHubrin: SockGetS: Failed to get handshake\n", 0, 900},
        {"closes after accept", "\x01\0"s, 0, true,
         "ConnectToHubrin: SockGetS: Failed to get prompt\n", 0, 900},
        {"closes after accept, quiet", "\x01\0"s, 0, false, "", 0, 900},
        {"silent after accept", "\x01\0"s, 6000, false,
         "ConnectToHubrin: Timed out waiting for prompt\n", 4900, 5900},
        {"64 bytes without prompt", "\x01\0"s + std::string(64, 'x'), 1000, true,
         "ConnectToHubrin: SockGetS: Failed to get prompt\n", 0, 900},
    };
    for (auto& c : cases) {
        // Atomic because the peer's handler sets it while this thread is inside the connect call.
        std::atomic<bool> closed_by_client{false};
        peer.serve([&](int fd) {
            std::string greeting;
            // The greeting is read before answering. Closing a TCP socket with unread input can
            // reset the connection, and in the cases that hold for 0 ms the client might then lose
            // the answer.
            RecvString(fd, greeting);
            SendAll(fd, c.answer);
            closed_by_client = PeerClosed(fd, c.hold_ms);
        });
        // Set both ways on each pass, since the flag is global and would otherwise carry over from
        // the case before.
        tamsel::masterdebugflag = c.debug ? 1 : 0;
        Capture out;
        const auto start = Clock::now();
        EXPECT_EQ(ConnectToHubrin(kFakeAddress, peer.port(), "Tamsel"), -1) << c.what;
        // Measured before peer.join(), which may have to wait out the peer's hold time and would
        // distort the figure.
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        EXPECT_TRUE(Printed(out.take(), c.line)) << c.what;
        EXPECT_GE(ms, c.min_ms) << c.what;
        EXPECT_LE(ms, c.max_ms) << c.what;
        // The handler refers to c and closed_by_client, so it must have finished before this pass
        // ends and before the flag is read.
        peer.join();
        // With a hold of 0 the peer does not wait for the client's close and so cannot report it.
        if (c.hold_ms > 0) {
            EXPECT_TRUE(closed_by_client) << c.what << ": the half-open connection stayed open";
        }
    }
}

// The wait for the prompt never ends before its time. A master sends the
// accept and, shortly before the wait's end, the prompt's first letters and
// nothing more; the wait looks again every few milliseconds, so its last look
// falls where the letters' time puts it. Twenty-four connections at once,
// the letters a quarter millisecond later on each, spread the last looks
// over the wait's last milliseconds.
TEST_F(HubrinConnect, PromptWaitNeverEndsBeforeItsTime) {
    constexpr int kConnections = 24;
    int port = 0;
    const int listener = ListenAt(kFakeAddress, port);
    ASSERT_GE(listener, 0);
    // Each connection writes its own element, so the threads need no lock. An accepted time still
    // at its default value marks a connection that the master never served.
    std::array<Clock::time_point, kConnections> accepted{}, ended{};
    std::array<int, kConnections> result{};
    std::vector<std::thread> peers, clients;
    std::thread acceptor([&] {
        for (int n = 0; n < kConnections; ++n) {
            const int fd = AcceptWithin(listener, 10000);
            if (fd < 0) return;
            peers.emplace_back([&, fd] {
                std::string greeting;
                RecvString(fd, greeting);
                // The client's word is "w<i>".
                const int i = std::atoi(greeting.c_str() + 1);
                if (i >= 0 && i < kConnections) {
                    // Taken before the accept bytes go out, so it cannot be later than the start
                    // of the client's wait for the prompt. The lower bound checked at the end
                    // therefore holds however slowly the threads are scheduled.
                    accepted[i] = Clock::now();
                    SendAll(fd, "\x01\0"s);
                    // An absolute wake-up time keeps the delay of SendAll out of the schedule.
                    // Connection 0 gets its letters 10 ms before the wait's end, connection 23
                    // gets them 23 * 250 microseconds later, 4.25 ms before the end.
                    std::this_thread::sleep_until(
                        accepted[i] + std::chrono::milliseconds(HUBRIN_PROMPT_WAIT_MS - 10) +
                        std::chrono::microseconds(250 * i));
                    SendAll(fd, "si"s);
                    // Holds the connection for up to twice the prompt wait, so that the client
                    // runs into its time limit and not into a closed connection.
                    PeerClosed(fd, 2 * HUBRIN_PROMPT_WAIT_MS);
                }
                CloseFd(fd);
            });
        }
    });
    Capture out;
    for (int i = 0; i < kConnections; ++i)
        clients.emplace_back([&, i] {
            const std::string word = "w" + std::to_string(i);
            result[i] = ConnectToHubrin(kFakeAddress, port, word.c_str());
            ended[i] = Clock::now();
        });
    // The order of the joins matters: the acceptor appends to peers, so that vector may be walked
    // only after the acceptor has ended. The listener stays open until then.
    for (auto& t : clients) t.join();
    acceptor.join();
    for (auto& t : peers) t.join();
    CloseFd(listener);
    EXPECT_TRUE(Printed(out.take(), "ConnectToHubrin: Timed out waiting for prompt\n"));
    for (int i = 0; i < kConnections; ++i) {
        EXPECT_EQ(result[i], -1) << i;
        // Must come before the time check: with a default accepted time the difference below would
        // be huge and the check would pass without meaning.
        ASSERT_NE(accepted[i], Clock::time_point{}) << i << ": the master never saw it";
        EXPECT_GE(ended[i] - accepted[i], std::chrono::milliseconds(HUBRIN_PROMPT_WAIT_MS)) << i;
    }
}

TEST_F(HubrinConnect, GreetingAndPrompt) {
    FakePeer peer;
    ASSERT_TRUE(peer.ok());
    char host[256] = {};
    // One byte less than the buffer, because gethostname need not write a terminator when it cuts
    // a long name. The zero-filled last byte then ends the string.
    gethostname(host, sizeof host - 1);
    char user[USER_NAME_SIZE] = {};
    GetEffectiveUserName(user);

    // What the client sends, and what it leaves pending, by client word.
    struct Case {
        // The client word decides who reads the prompt. With "Tamsel" the call consumes it up to
        // its zero byte, even when it comes in two halves 300 ms apart. With "Corvin" the six
        // bytes of "sim> " and its zero are left for the caller.
        const char* client;
        std::string answer;
        int pause_ms;  // the prompt's second half comes this much later
        std::string pending;
    } cases[] = {
        {"Tamsel", "\x01\0sim> \0"s, 0, ""},
        {"Corvin", "\x01\0sim> \0"s, 0, "sim> \0"s},
        {"Tamsel", "\x01\0si"s, 300, ""},
    };
    for (auto& c : cases) {
        std::string greeting;
        peer.serve([&](int fd) {
            RecvString(fd, greeting);
            if (c.pause_ms == 0) {
                SendAll(fd, c.answer);
            } else {
                SendAll(fd, c.answer);
                std::this_thread::sleep_for(std::chrono::milliseconds(c.pause_ms));
                SendAll(fd, "m> \0"s);
            }
            PeerClosed(fd, 3000);
        });
        Capture out;
        const int sd = ConnectToHubrin(kFakeAddress, peer.port(), c.client);
        ASSERT_GE(sd, 3) << c.client;
        ASSERT_LE(sd, 31);
        std::string pending(16, '\0');
        int n = 0;
        // Reads only when something has arrived within 300 ms, since a receive on a quiet
        // connection could block. The result is clipped at 0 below because a failed receive may be
        // negative.
        if (!NothingPending(sd, 300)) n = tamsel::socket_recvf(sd, pending.data(), 16, 0);
        pending.resize(static_cast<std::size_t>(n > 0 ? n : 0));
        EXPECT_EQ(pending, c.pending) << c.client;
        tamsel::socket_close(sd);
        // The descriptor is closed first because the handler waits up to 3000 ms for that. After
        // the join the handler has finished with greeting, which is compared below.
        peer.join();
        EXPECT_EQ(out.take(), "");
        // The greeting: client word, host name (cut to 62 characters), user.
        EXPECT_EQ(greeting,
                  std::string(c.client) + " " + std::string(host).substr(0, 62) + " " + user);
    }
}

TEST_F(HubrinConnect, AuthenticateAgainstTheEmulator) {
    ModelHostProcess host("127.0.0.33", {"--user", "bob:pw", "--user", "ann"}, "", kAnyPort);
    ASSERT_TRUE(host.ok()) << host.error();
    const int sd = ConnectToHubrin("127.0.0.33", host.masterPort(), "Tamsel");
    ASSERT_GE(sd, 3);
    struct {
        const char* user;
        const char* password;
        int result;
    } cases[] = {
        {"ann", nullptr, 1}, {"bob", "pw", 1},  {"bob", "wrong", 0},
        {"zed", nullptr, 0}, {"ann", "any", 1},
    };
    for (auto& c : cases) {
        Capture out;
        EXPECT_EQ(AuthenticateUser(sd, c.user, c.password), c.result) << c.user;
        EXPECT_EQ(out.take(), "");
        EXPECT_TRUE(NothingPending(sd, 100)) << c.user << ": the answer was not read to its prompt";
    }
    // A password wanted: 0, and the master is left waiting for it.
    EXPECT_EQ(AuthenticateUser(sd, "bob", nullptr), 0);
    EXPECT_TRUE(NothingPending(sd, 100));
    // The count includes the terminator: two letters and a zero byte make 3.
    ASSERT_EQ(SockPutS(sd, "pw"), 3);
    char line[128];
    ASSERT_GT(SockGetS(sd, line, sizeof line), 0);
    EXPECT_STREQ(line, "User bob authenticated as bob");
    // The answer comes in three reads: the message up to its newline, then a lone zero byte
    // counted as 1, then the prompt, whose five characters and zero make 6.
    ASSERT_EQ(SockGetS(sd, line, sizeof line), 1);
    ASSERT_EQ(SockGetS(sd, line, sizeof line), 6);
    EXPECT_STREQ(line, "sim> ");

    // No user: -1, nothing sent, the connection still open and usable.
    EXPECT_EQ(AuthenticateUser(sd, nullptr, "pw"), -1);
    EXPECT_EQ(AuthenticateUser(sd, "ann", nullptr), 1);
    tamsel::socket_close(sd);
    // Looks for the two letters anywhere in the log, so a new password or user name in this test
    // must not occur in other log text.
    EXPECT_EQ(host.log().find("pw"), std::string::npos);
}

TEST_F(HubrinConnect, AuthenticateAnswersOfAFakeMaster) {
    FakePeer peer;
    ASSERT_TRUE(peer.ok());
    // A complete answer is a message line, a newline, a zero byte and the prompt with its zero.
    // The -1 cases cut that sequence off at successive places, and the printed line names the
    // first part that is lacking.
    struct Case {
        const char* what;
        std::string answer;
        int result;
        const char* line;
    } cases[] = {
        {"authenticated", "abc authenticated as abc\n\0sim> \0"s, 1, ""},
        {"password wanted", "Password: \0"s, 0, ""},
        {"closed at once", "", -1, "AuthenticateUser: Failed to get response from model server\n"},
        {"no empty line", "abc authenticated as abc\0"s, -1,
         "AuthenticateUser: No newline from model server\n"},
        {"no prompt", "abc authenticated as abc\n\0"s, -1,
         "AuthenticateUser: No prompt from model server\n"},
        {"refused", "who is abc?\n\0sim> \0"s, 0, ""},
    };
    for (auto& c : cases) {
        std::string command;
        peer.serve([&](int fd) {
            Greet(fd);
            command = RecvAll(fd, 300);
            SendAll(fd, c.answer);
            // In the -1 cases the peer closes straight after its bytes, so the client meets the
            // end of the stream at the lacking part instead of waiting for it.
            PeerClosed(fd, c.result == -1 ? 0 : 1000);
        });
        const int sd = ConnectToHubrin(kFakeAddress, peer.port(), "Tamsel");
        ASSERT_GE(sd, 3) << c.what;
        Capture out;
        EXPECT_EQ(AuthenticateUser(sd, "abc", nullptr), c.result) << c.what;
        EXPECT_TRUE(Printed(out.take(), c.line)) << c.what;
        // A null password still leaves its separating space: the command is the nine characters of
        // "user abc " and a zero byte.
        EXPECT_EQ(command, "user abc \0"s) << c.what;
        if (c.result != -1) {
            EXPECT_TRUE(NothingPending(sd, 100)) << c.what;
            tamsel::socket_close(sd);
        }
        peer.join();
    }

    // The trace names the password's place, never the password.
    tamsel::DEBUG = 6;
    peer.serve([&](int fd) {
        Greet(fd);
        RecvAll(fd, 300);
        SendAll(fd, "Authentication failed for bob\n\0sim> \0"s);
        PeerClosed(fd, 1000);
    });
    const int sd = ConnectToHubrin(kFakeAddress, peer.port(), "Tamsel");
    ASSERT_GE(sd, 3);
    Capture out;
    EXPECT_EQ(AuthenticateUser(sd, "bob", "s3cret"), 0);
    const std::string text = out.take();
    EXPECT_NE(text.find("AuthenticateUser: cmd: \"user bob PASSWORD\"\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("AuthenticateUser: Authentication failed for bob\n"), std::string::npos)
        << text;
    // Searches everything captured during the call, so the password also fails the test if it
    // shows up on a line other than the command trace.
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    tamsel::socket_close(sd);
    peer.join();
}

}  // namespace

}  // namespace orven::testing::hubrinpeer
