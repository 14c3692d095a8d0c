#include "Shutdown.h"

#include "RelayChildren.h"
#include "SignalInLoop.h"
#include "TamselUtil.h"

#include <FL/Fl.H>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <poll.h>
#include <thread>

namespace orven {

namespace {
// What a stop signal ends the program with.
int g_stopStatus = 0;
}  // namespace

void AbortOrven(int status) {
    StopChildPrograms();
    std::exit(status);
}

void SetStopStatus(int status) { g_stopStatus = status; }

namespace {

// The read end of the pipe a stop signal writes to; the GUI thread does the rest.
int g_stopFd = -1;
void (*g_sayStop)() = nullptr;
// The thread that ends the program on a stop signal.
std::thread::id g_guiThread;

void StopRequested_cb(int, void*) { EndAsStopped(); }

}  // namespace

void EndAsStopped() {
    if (void (*say)() = g_sayStop) {
        g_sayStop = nullptr;
        say();
    }
    AbortOrven(g_stopStatus);
}

void CatchStopSignals(void (*say)()) {
    g_sayStop = say;
    g_guiThread = std::this_thread::get_id();
    g_stopFd = HandleSignalsInLoop({SIGTERM, SIGINT, SIGHUP}, StopRequested_cb);
}

void PauseOrStop(int ms, int fd) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms < 0 ? 0 : ms);
    pollfd fds[2];
    nfds_t n = 0;
    const bool watch = g_stopFd >= 0 && std::this_thread::get_id() == g_guiThread;
    if (watch) fds[n++] = {g_stopFd, POLLIN, 0};
    if (fd >= 0) fds[n++] = {fd, POLLIN, 0};
    for (;;) {
        int wait = -1;
        if (ms >= 0) {
            wait = PollMsLeft(deadline);
            if (wait == 0) return;
        }
        const int r = poll(fds, n, wait);
        if (r < 0 && errno == EINTR) continue;
        if (r == 0) continue;
        if (r > 0 && watch && (fds[0].revents & POLLIN)) EndAsStopped();
        return;
    }
}

void PauseHandlingEvents(int ms, const std::function<bool()>& over) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (int left = PollMsLeft(deadline); left > 0 && !(over && over());
         left = PollMsLeft(deadline))
        Fl::wait(left / 1000.0);
}

}  // namespace orven
