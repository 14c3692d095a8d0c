/*
 * Starts Xvfb and holds the constructor until the server reports its display number, the pipe
 * closes or 20 seconds pass.
 */
#include "XServer.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>

namespace orven::testing {

XServer::XServer(int width, int height) {
    // Xvfb writes the display number it took on the pipe that it inherits.
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    Launch launch({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                   "-nolisten", "tcp", "-noreset"});
    launch.output = "/dev/null";
    server_ = ChildProcess(launch);
    // While this copy stayed open, the read below would see no end of file if Xvfb ended early.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (server_.pid() > 0 && std::chrono::steady_clock::now() < deadline) {
        // Slices of 200 ms let the loop check the deadline while the pipe is silent.
        if (poll(&p, 1, 200) <= 0) continue;
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    // "99\n" read gives ":99"; nothing read leaves display_ empty, so ok() is false.
    if (!number.empty()) display_ = ":" + number;
}

}  // namespace orven::testing
