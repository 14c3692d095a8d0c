// A process a test did not start itself (a relay the console started, found
// by its name or read from a pid file), held through the platform's
// process::OtherProcess (a pidfd): once held, a stop reaches that process
// or none, never one that took its pid after its end. What this adds is
// the check that the pid is the process the test takes it for.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace process {
class OtherProcess;
}

namespace orven::testing {

class HeldProcess {
  public:
    HeldProcess();
    // Holds `pid` when it runs now and is what the test takes it for: its
    // program name is `program` and, with `dir` given, its working directory
    // is `dir` (or was, and `dir` has been removed since). Else it holds
    // nothing and why() says what it found.
    HeldProcess(pid_t pid, const std::string& program, const std::string& dir = "");
    // Lets go of the process, which runs on.
    ~HeldProcess();
    HeldProcess(HeldProcess&& other) noexcept;
    HeldProcess& operator=(HeldProcess&& other) noexcept;
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;

    bool held() const { return process_ != nullptr; }
    // Why nothing is held.
    const std::string& why() const { return why_; }
    // The pid it was held by, for reads of /proc while it runs; -1 when
    // nothing is held.
    pid_t pid() const { return held() ? pid_ : -1; }
    // Held and not ended (a zombie has ended).
    bool running() const;
    // Waits up to `ms` until it is no longer running.
    bool waitEnded(int ms) const;
    // SIGTERM, then SIGKILL when it still runs after `grace_ms` (at once for
    // 0), then up to `grace_ms`, and at least 5 s, for its end; true once it
    // has ended, false, signalling nothing, when nothing is held.
    bool stop(int grace_ms = 1000) const;

  private:
    std::unique_ptr<process::OtherProcess> process_;
    pid_t pid_ = -1;
    std::string why_;
};

}  // namespace orven::testing
