#include "SignalInLoop.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace orven {

namespace {

// The pipe each handled signal writes to.
int g_pipeOf[NSIG];

void OnSignal(int signal) {
    const int saved = errno;
    const char byte = 1;
    (void)!write(g_pipeOf[signal], &byte, 1);
    errno = saved;
}

}  // namespace

int HandleSignalsInLoop(std::initializer_list<int> signals, Fl_FD_Handler handler) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    Fl::add_fd(ends[0], FL_READ, handler);
    struct sigaction sa = {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    // A signal blocked since our start would never reach the loop.
    sigset_t unblock;
    sigemptyset(&unblock);
    for (int signal : signals) {
        if (signal <= 0 || signal >= NSIG) continue;
        sigaddset(&unblock, signal);
        // A signal ignored at our start was meant to be (nohup, a shell's
        // background job): it stays ignored.
        struct sigaction was = {};
        if (sigaction(signal, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) continue;
        g_pipeOf[signal] = ends[1];
        sigaction(signal, &sa, nullptr);
    }
    pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
    return ends[0];
}

}  // namespace orven
