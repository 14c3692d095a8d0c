// Test fixture pieces: a scratch working directory per test, and a peer
// process (tamsel_shm_peer) driven line by line with bounded waits.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace shmtest {

// Runs each test in a fresh temporary working directory, since segment files
// live in the working directory.
class ScratchDir : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/tamsel_shm_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    static bool Exists(const std::string& file) { return std::filesystem::exists(file); }
    static long FileSize(const std::string& file) {
        std::error_code ec;
        auto n = std::filesystem::file_size(file, ec);
        return ec ? -1 : long(n);
    }
    std::filesystem::path dir_, old_;
};

class Peer {
  public:
    Peer() {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        std::string prog = std::string(ORVEN_BIN_DIR) + "/tamsel_shm_peer";
        char* argv[] = {prog.data(), nullptr};
        if (posix_spawn(&pid_, prog.c_str(), &fa, nullptr, argv, environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~Peer() {
        if (to_ >= 0) close(to_);
        if (pid_ > 0) Wait(5000);
        if (from_ >= 0) close(from_);
    }
    bool Running() const { return pid_ > 0; }

    // Sends one request and returns the answer line ("" after the time-out
    // or when the peer has gone).
    std::string Ask(const std::string& request, int timeout_ms = 10000) {
        return Send(request) ? ReadLine(timeout_ms) : "";
    }
    bool Send(const std::string& request) {
        std::string line = request + "\n";
        return to_ >= 0 && write(to_, line.data(), line.size()) == ssize_t(line.size());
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
            pollfd p{from_, POLLIN, 0};
            if (poll(&p, 1, int(left)) <= 0) continue;
            char c;
            if (read(from_, &c, 1) != 1) return "";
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
    // did not end in time (it is killed then) or died by a signal.
    int Quit(int timeout_ms = 5000) {
        if (to_ >= 0) close(to_);
        to_ = -1;
        return Wait(timeout_ms);
    }

  private:
    int Wait(int timeout_ms) {
        int status = 0;
        for (int waited = 0; waited <= timeout_ms; waited += 10) {
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return -1;
    }
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
};

}  // namespace shmtest
