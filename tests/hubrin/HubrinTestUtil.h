// What the master client tests share: a scripted fake master for answers
// the emulator does not give, and output capture.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "ModelHostProcess.h"
#include "ScratchDir.h"
#include "SockTools.h"
#include "TamselRecords.h"
#include "TestSocket.h"
#include "win.h"

namespace orven::testing::hubrinpeer {

using namespace std::string_literals;

// A fake master that accepts one connection at a time and runs a script on
// it; every wait in a script is bounded. It listens on a port the system
// chooses, so tests with fake masters can share one loopback address.
constexpr const char* kFakeAddress = "127.0.0.30";

class FakePeer {
  public:
    FakePeer() { listener_ = ListenAt(kFakeAddress, port_); }
    int port() const { return port_; }
    ~FakePeer() {
        join();
        CloseFd(listener_);
    }
    bool ok() const { return listener_ >= 0; }

    // Accepts one connection (within accept_ms) and runs `script` on it.
    void serve(std::function<void(int)> script, int accept_ms = 10000) {
        join();
        accepted_ = false;
        thread_ = std::thread([this, script, accept_ms] {
            int fd = AcceptWithin(listener_, accept_ms);
            if (fd < 0) return;
            accepted_ = true;
            script(fd);
            CloseFd(fd);
        });
    }
    void join() {
        if (thread_.joinable()) thread_.join();
    }
    bool accepted() const { return accepted_; }

  private:
    int port_ = 0;
    int listener_ = -1;
    std::thread thread_;
    std::atomic<bool> accepted_{false};
};

// Emulators of these tests listen at a port the system chooses, so that
// they never meet another test run on the same machine.
constexpr int kAnyPort = 0;

// Every test starts with the socket table made and the library quiet.
class HubrinTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tamsel::SocketsInit();
        tamsel::DEBUG = 0;
        tamsel::masterdebugflag = 0;
    }
};

// The accept byte and the prompt, as the master greets.
inline void Greet(int fd) {
    std::string greeting;
    RecvString(fd, greeting);
    SendAll(fd, "\x01\0sim> \0"s);
}

// Captures what the library prints on standard output.
class Capture {
  public:
    Capture() { ::testing::internal::CaptureStdout(); }
    std::string take() {
        if (!taken_) {
            taken_ = true;
            text_ = ::testing::internal::GetCapturedStdout();
        }
        return text_;
    }
    ~Capture() { take(); }

  private:
    bool taken_ = false;
    std::string text_;
};

// The failure line of a call is among what was printed, as a whole line
// (the framing and segment calls under it may print their own lines too);
// "" means nothing was printed at all.
inline ::testing::AssertionResult Printed(const std::string& out, const std::string& line) {
    bool ok = out.empty();
    if (!line.empty()) {
        const auto at = out.find(line);
        ok = at != std::string::npos && (at == 0 || out[at - 1] == '\n');
    }
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "printed \"" << out << "\", wanted the line \"" << line << "\"";
}

// True when the library descriptor has nothing pending within `ms`.
inline bool NothingPending(int sd, int ms = 200) { return WaitOnSocket(sd, ms) == 0; }

}  // namespace orven::testing::hubrinpeer
