// A process the test did not start (a relay the console started, found by
// name or read from a pid file), held through a pidfd (the platform's
// process::OtherProcess): a stop reaches that process or none, never a
// later one that reused its pid. This class adds the check that the pid is
// the process the test means: its program name and working directory.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "Process.h"

namespace orven::testing {

class HeldProcess {
  public:
    HeldProcess();
    // Holds `pid` when it runs now and is what the test takes it for: its
    // program name is `program` and, with `dir` given, its working directory
    // is `dir` (or was, and `dir` has been removed since). Else it holds
    // nothing and why() says what it found.
    HeldProcess(pid_t pid, const std::string& program, const std::string& dir = "");
    // Closes the pidfd; the process keeps running.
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
    // Held and not ended; a zombie counts as ended.
    bool running() const;
    // Waits up to `ms` until it is no longer running.
    bool waitEnded(int ms) const;
    // SIGTERM, then SIGKILL when it still runs after `grace_ms` (at once for
    // 0), then waits up to `grace_ms`, and at least 5 s, for its end. True
    // once it has ended; false, with nothing sent, when nothing is held.
    bool stop(int grace_ms = 1000) const;

  private:
    std::unique_ptr<process::OtherProcess> process_;
    pid_t pid_ = -1;
    std::string why_;
};

}  // namespace orven::testing
