// An X server of a given screen size for one window test.
#pragma once

#include <string>

#include "ChildProcess.h"

namespace orven::testing {

// An Xvfb of its own, on a display number it picks itself. Made on the
// test's main thread, it ends with the test's process however that ends.
class XServer {
  public:
    XServer(int width, int height);
    bool ok() const { return server_.pid() > 0 && !display_.empty(); }
    const std::string& display() const { return display_; }
    pid_t pid() const { return server_.pid(); }
    // As ChildProcess::Signal: refused once the server has ended.
    ::testing::AssertionResult Signal(int sig) { return server_.Signal(sig); }
    // Ends the server, as a lost display does to its clients.
    void Stop() { server_.stop(); }

  private:
    ChildProcess server_;
    std::string display_;
};

}  // namespace orven::testing
