#include "HeldProcess.h"

#include "ChildProcess.h"
#include "Process.h"
#include "ScratchDir.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace orven::testing {

namespace {

// /proc/<pid>/comm keeps at most this many characters of a program's name.
constexpr size_t kCommLength = 15;

// `dir` as canonical path, as /proc/<pid>/cwd shows it.
std::string Canonical(const std::string& dir) {
    std::error_code ec;
    const std::string canonical = std::filesystem::weakly_canonical(dir, ec).string();
    return ec ? dir : canonical;
}

// The program name in /proc/<pid>/comm: the base name of the path it was
// executed by (a shell run as /bin/sh is "sh", whatever file that links to).
std::string ProgramName(pid_t pid) {
    std::string comm = ReadFile("/proc/" + std::to_string(pid) + "/comm");
    if (!comm.empty() && comm.back() == '\n') comm.pop_back();
    return comm;
}

std::string WorkingDirectory(pid_t pid) {
    std::error_code ec;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec).string();
}

}  // namespace

HeldProcess::HeldProcess() = default;

HeldProcess::HeldProcess(pid_t pid, const std::string& program, const std::string& dir)
    : pid_(pid) {
    const std::string which = "pid " + std::to_string(pid);
    if (pid <= 0) {
        why_ = which + ": no process";
        return;
    }
    errno = 0;
    auto held = std::make_unique<process::OtherProcess>(pid);
    if (!held->Running()) {
        // A failed pidfd_open sets errno (ESRCH: it ended and was reaped);
        // a held process that has ended leaves errno at 0.
        why_ = which + (errno != 0 ? std::string(": ") + std::strerror(errno) : " has ended");
        return;
    }
    // /proc is read by pid only once the pidfd is open: while the held
    // process runs, its pid cannot be reused.
    const std::string name = ProgramName(pid), cwd = WorkingDirectory(pid);
    const std::string want = dir.empty() ? "" : Canonical(dir);
    if (name != program.substr(0, kCommLength))
        why_ = which + " is " + name + ", not " + program;
    else if (!dir.empty() && cwd != want && cwd != want + " (deleted)")
        why_ = which + " (" + name + ") works in " + cwd + ", not " + want;
    else if (!held->Running())
        why_ = which + " has ended";
    else
        process_ = std::move(held);
}

HeldProcess::~HeldProcess() = default;

HeldProcess::HeldProcess(HeldProcess&& other) noexcept { *this = std::move(other); }

HeldProcess& HeldProcess::operator=(HeldProcess&& other) noexcept {
    if (this != &other) {
        process_ = std::move(other.process_);
        pid_ = std::exchange(other.pid_, -1);
        why_ = std::move(other.why_);
    }
    return *this;
}

bool HeldProcess::running() const { return held() && process_->Running(); }

bool HeldProcess::waitEnded(int ms) const {
    return WaitFor([&] { return !running(); }, ms, 10);
}

bool HeldProcess::stop(int grace_ms) const {
    if (!held()) return false;
    return process_->Stop(grace_ms) || waitEnded(std::max(grace_ms, 5000));
}

}  // namespace orven::testing
