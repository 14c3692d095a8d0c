// Test equipment: a subreaper, as a desktop session manager or a
// container's init is, that adopts the program it starts through a child
// which ends at once, so that the program's parent is this process:
//   orven_test_subreaper DIR PROGRAM [ARG...]
// The program runs in DIR; this process keeps its own working directory.
// It collects every child that ends, and when a stop signal comes it kills
// the program, if that still runs, and ends.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: orven_test_subreaper DIR PROGRAM [ARG...]\n", stderr);
        return 2;
    }
    sigset_t waited;
    sigemptyset(&waited);
    for (int s : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&waited, s);
    int pipeFds[2];
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0 || sigprocmask(SIG_BLOCK, &waited, nullptr) != 0 ||
        pipe(pipeFds) != 0) {
        std::perror("orven_test_subreaper");
        return 3;
    }
    const pid_t middle = fork();
    if (middle == 0) {
        const pid_t program = fork();
        if (program == 0) {
            close(pipeFds[0]);
            close(pipeFds[1]);
            sigprocmask(SIG_UNBLOCK, &waited, nullptr);
            if (chdir(argv[1]) == 0) execv(argv[2], argv + 2);
            std::perror(argv[2]);
            _exit(127);
        }
        (void)!write(pipeFds[1], &program, sizeof program);
        _exit(0);
    }
    close(pipeFds[1]);
    pid_t program = -1;
    if (middle < 0 || read(pipeFds[0], &program, sizeof program) != sizeof program || program <= 0)
        return 4;
    close(pipeFds[0]);
    // Until we reap the program its pid cannot be reused, so the signal
    // reaches it.
    bool collected = false;
    for (;;) {
        const int signal = sigwaitinfo(&waited, nullptr);
        if (signal < 0) {
            if (errno == EINTR) continue;
            return 5;
        }
        if (signal == SIGCHLD) {
            for (pid_t ended; (ended = waitpid(-1, nullptr, WNOHANG)) > 0;)
                if (ended == program) collected = true;
            continue;
        }
        if (!collected) {
            kill(program, SIGKILL);
            while (waitpid(program, nullptr, 0) < 0 && errno == EINTR) {}
        }
        return 0;
    }
}
