// Equipment of the console's process and window tests: an X server of a
// given screen size per test, programs started with their own environment,
// working directory and output file, and bounded waits for all of them.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace harness {

// An Xvfb of its own, on a display number it picks itself.
class XServer {
  public:
    XServer(int width, int height);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    bool Ok() const { return pid_ > 0 && !display_.empty(); }
    const std::string& Display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Program {
    std::vector<std::string> argv;
    std::vector<std::string> env;  // NAME=value, added to this process's
    std::string cwd;
    std::string output;  // file taking standard output and error
};

pid_t Start(const Program& p);
// The exit status once it ends within the time, else -1 (it is then killed).
int WaitExit(pid_t pid, std::chrono::milliseconds limit);
// Runs a program to its end and gives its standard output.
std::string Capture(const Program& p, std::chrono::milliseconds limit = std::chrono::seconds(30));

std::string ReadFile(const std::string& path);
bool CopyProgram(const std::string& from, const std::string& to);
// Polls until the condition holds or the time is over.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit);
bool Alive(pid_t pid);

}  // namespace harness
