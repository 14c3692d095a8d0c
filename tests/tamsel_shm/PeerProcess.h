// Test fixture pieces: a scratch working directory per test, and a peer
// process (tamsel_shm_peer) driven line by line with bounded waits.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "ChildProcess.h"
#include "ScratchDir.h"

namespace orven::testing::shm {

// Runs each test in a fresh temporary working directory, since segment files
// live in the working directory.
class ScratchDir : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::make_unique<orven::testing::ScratchDir>("tamsel_shm",
                                                            orven::testing::ScratchDir::kEnter);
        ASSERT_TRUE(dir_->ok());
    }
    void TearDown() override { dir_.reset(); }
    static bool Exists(const std::string& file) { return std::filesystem::exists(file); }
    static long FileSize(const std::string& file) {
        std::error_code ec;
        auto n = std::filesystem::file_size(file, ec);
        return ec ? -1 : long(n);
    }
    std::unique_ptr<orven::testing::ScratchDir> dir_;
};

class Peer {
  public:
    Peer() {
        Launch launch({BinPath("tamsel_shm_peer")});
        launch.pipes = true;
        process_ = ChildProcess(launch);
    }
    ~Peer() { Quit(); }
    bool Running() const { return process_.pid() > 0; }

    // Sends one request and returns the answer line ("" after the time-out
    // or when the peer has gone).
    std::string Ask(const std::string& request, int timeout_ms = 10000) {
        return Send(request) ? ReadLine(timeout_ms) : "";
    }
    bool Send(const std::string& request) {
        std::string line = request + "\n";
        const int to = process_.inputFd();
        return to >= 0 && write(to, line.data(), line.size()) == ssize_t(line.size());
    }
    // The next answer line without its "= " mark, "" after the time-out or
    // when the peer has gone. Other lines of the peer are passed over.
    std::string ReadLine(int timeout_ms) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        std::string line;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now())
                            .count();
            if (left <= 0) return "";
            pollfd p{process_.outputFd(), POLLIN, 0};
            if (poll(&p, 1, int(left)) <= 0) continue;
            char c;
            if (read(process_.outputFd(), &c, 1) != 1) return "";
            if (c != '\n') {
                line += c;
            } else if (line.rfind("= ", 0) == 0) {
                return line.substr(2);
            } else {
                line.clear();
            }
        }
    }

    // Ends the peer's input and waits for it; its exit status, or -1 when it
    // did not end in time (it is killed then).
    int Quit(int timeout_ms = 5000) {
        process_.closeInput();
        const int status = process_.wait(timeout_ms);
        if (status == -1) process_.stop(0);
        return status;
    }

  private:
    ChildProcess process_;
};

}  // namespace orven::testing::shm
