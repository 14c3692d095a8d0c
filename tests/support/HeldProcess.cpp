#include "HeldProcess.h"

#include "ChildProcess.h"
#include "ScratchDir.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace orven::testing {

namespace {

// The kernel keeps this much of a program's name.
constexpr size_t kCommLength = 15;

std::string ProgramName(pid_t pid) {
    std::string comm = ReadFile("/proc/" + std::to_string(pid) + "/comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    return comm;
}

std::string WorkingDirectory(pid_t pid) {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec).string();
}

// Called as system calls: this C library's header of them is not one C++
// can include.
int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
int PidfdSignal(int fd, int sig) {
    return static_cast<int>(syscall(SYS_pidfd_send_signal, fd, sig, nullptr, 0));
}

bool Readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

}  // namespace

HeldProcess::HeldProcess(pid_t pid, const std::string& program, const std::string& dir)
    : pid_(pid) {
    const std::string which = "pid " + std::to_string(pid);
    if (pid <= 0) {
        why_ = which + ": no process";
        return;
    }
    const int fd = PidfdOpen(pid);
    if (fd < 0) {
        why_ = which + ": " + std::strerror(errno);
        return;
    }
    // Read through the pid once held: while the held process has not ended,
    // the pid is still its own.
    const std::string name = ProgramName(pid), cwd = WorkingDirectory(pid);
    std::string want = dir;
    if (!dir.empty()) {
        std::error_code ec;
        want = std::filesystem::weakly_canonical(dir, ec).string();
        if (ec) want = dir;
    }
    if (Readable(fd))
        why_ = which + " has ended";
    else if (name != program.substr(0, kCommLength))
        why_ = which + " is " + name + ", not " + program;
    else if (!dir.empty() && cwd != want && cwd != want + " (deleted)")
        why_ = which + " (" + name + ") works in " + cwd + ", not " + want;
    if (!why_.empty()) {
        close(fd);
        return;
    }
    fd_ = fd;
}

HeldProcess::~HeldProcess() {
    if (fd_ >= 0) close(fd_);
}

HeldProcess::HeldProcess(HeldProcess&& other) noexcept { *this = std::move(other); }

HeldProcess& HeldProcess::operator=(HeldProcess&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        pid_ = std::exchange(other.pid_, -1);
        why_ = std::move(other.why_);
    }
    return *this;
}

bool HeldProcess::running() const { return held() && !Readable(fd_); }

bool HeldProcess::collected() const {
    return held() && !running() && PidfdSignal(fd_, 0) != 0 && errno == ESRCH;
}

bool HeldProcess::waitEnded(int ms) const {
    return WaitFor([&] { return !running(); }, ms, 10);
}

::testing::AssertionResult HeldProcess::Signal(int sig) const {
    const std::string what = "signal " + std::to_string(sig) + " not sent: ";
    if (!held()) return ::testing::AssertionFailure() << what << why_;
    if (!running()) return ::testing::AssertionFailure() << what << "pid " << pid_ << " has ended";
    if (PidfdSignal(fd_, sig) != 0)
        return ::testing::AssertionFailure()
               << what << "pid " << pid_ << ": " << std::strerror(errno);
    return ::testing::AssertionSuccess();
}

bool HeldProcess::stop(int grace_ms) const {
    if (!running()) return held();
    if (grace_ms > 0 && Signal(SIGTERM) && waitEnded(grace_ms)) return true;
    return (!running() || Signal(SIGKILL)) && waitEnded(grace_ms > 0 ? grace_ms : 5000);
}

}  // namespace orven::testing
