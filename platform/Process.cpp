#include "Process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <pthread.h>
#include <string_view>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace orven::process {
namespace {

bool IsProgram(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Where a symbolic link points; empty when it cannot be read.
std::string Link(const std::string& path) {
    char buf[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

int StatusOf(int ws) {
    if (WIFEXITED(ws)) return WEXITSTATUS(ws);
    if (WIFSIGNALED(ws)) return 128 + WTERMSIG(ws);
    return -1;
}

}  // namespace

std::string OwnFolder() {
    std::string path = Link("/proc/self/exe");
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string FindProgram(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return {};
    std::string own = OwnFolder();
    if (!own.empty() && IsProgram(own + "/" + name)) return own + "/" + name;
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::string dirs(path);
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        // An empty entry would mean the working directory, which is never
        // searched.
        if (!dir.empty() && dir[0] == '/' && IsProgram(dir + "/" + name)) return dir + "/" + name;
        start = end + 1;
    }
    return {};
}

namespace {

// Closes the descriptors from `from` to `to`, both included; async-signal
// safe. close_range(2) closes them at once; where it is missing, they are
// closed one by one up to the limit read before the fork.
void CloseRange(int from, int to, int limit) {
    if (from > to) return;
    if (syscall(SYS_close_range, static_cast<unsigned>(from), static_cast<unsigned>(to), 0u) == 0)
        return;
    for (int fd = from; fd <= to && fd < limit; ++fd) close(fd);
}

// What the child of Spawn needs between fork and exec, prepared before the
// fork: there it makes only async-signal-safe calls.
struct ExecPlan {
    const char* path;
    char* const* argv;
    pid_t parent;
    int output;  // -1 to keep the standard streams
    int report;  // the pipe's write end, for the errno of a failure
    int limit;  // the descriptor limit, for CloseRange
};

// The child's signal state: nothing blocked; SIGTERM and every caught
// signal at their default, so our stop request works whatever we inherited
// and no handler of ours runs in the child; other ignored signals stay
// ignored, as nohup intends. Returns the errno of a failure.
int ResetSignals() {
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction now;
        if (sigaction(signal, nullptr, &now) != 0) continue;
        const bool caught = now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN;
        if (signal == SIGTERM || caught) sigaction(signal, &byDefault, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    return sigprocmask(SIG_SETMASK, &none, nullptr) != 0 ? errno : 0;
}

// The child's standard streams: input from /dev/null, output to `output`
// when given. The errno of a failure.
int RedirectStreams(int output) {
    const int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, STDIN_FILENO) < 0) return errno;
    if (in > STDIN_FILENO) close(in);
    if (output >= 0 && (dup2(output, STDOUT_FILENO) < 0 || dup2(output, STDERR_FILENO) < 0))
        return errno;
    return 0;
}

[[noreturn]] void ExecChild(const ExecPlan& plan) {
    int err = ResetSignals();
    // The death signal never comes for a parent that ended before the
    // prctl: a changed parent pid shows that case, and the child ends.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) err = errno;
    if (err == 0 && getppid() != plan.parent) err = ESRCH;
    if (err == 0) err = RedirectStreams(plan.output);
    if (err == 0) {
        // The program inherits only its standard streams (the report pipe
        // is close-on-exec).
        CloseRange(STDERR_FILENO + 1, plan.report - 1, plan.limit);
        CloseRange(std::max(plan.report + 1, STDERR_FILENO + 1), INT_MAX, plan.limit);
        execve(plan.path, plan.argv, environ);
        err = errno;
    }
    (void)!write(plan.report, &err, sizeof err);
    _exit(127);
}

// Whether the exec succeeded: a successful exec closes the report pipe
// with nothing written. A child whose exec failed is reaped.
bool Executed(pid_t pid, int report) {
    int err = 0;
    ssize_t n;
    while ((n = read(report, &err, sizeof err)) < 0 && errno == EINTR) {}
    close(report);
    if (n == 0) return true;
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
    errno = n == sizeof err && err != 0 ? err : ECHILD;
    return false;
}

}  // namespace

pid_t Spawn(const std::string& path, const std::string& name, int output) {
    std::string arg0 = name;
    char* argv[] = {arg0.data(), nullptr};
    const long openMax = sysconf(_SC_OPEN_MAX);
    const int limit = openMax > 0 && openMax < INT_MAX ? static_cast<int>(openMax) : 65536;
    // With SIGCHLD ignored (as a parent may leave it) the kernel reaps
    // ended children itself and their exit status is lost: Ended,
    // EndSignal and Stop need it.
    struct sigaction chld {};
    if (sigaction(SIGCHLD, nullptr, &chld) == 0 && chld.sa_handler == SIG_IGN) {
        chld.sa_handler = SIG_DFL;
        sigaction(SIGCHLD, &chld, nullptr);
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    const ExecPlan plan{path.c_str(), argv, getpid(), output, report[1], limit};
    // Every signal stays blocked across the fork until the child has reset
    // our handlers: one delivered earlier would run our handler there.
    sigset_t all, was;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &was);
    const pid_t pid = fork();
    if (pid == 0) ExecChild(plan);
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &was, nullptr);
    close(report[1]);
    if (pid < 0) {
        close(report[0]);
        errno = forkError;
        return -1;
    }
    return Executed(pid, report[0]) ? pid : -1;
}

bool Ended(pid_t pid) {
    if (pid <= 0) return true;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
    return info.si_pid == pid;
}

int EndSignal(pid_t pid) {
    if (pid <= 0) return 0;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return 0;
    const bool killed = info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED;
    return info.si_pid == pid && killed ? info.si_status : 0;
}

namespace {

// Where a link of /proc points, without the " (deleted)" the kernel adds
// once the target was replaced or removed.
std::string LinkKept(const std::string& path) {
    std::string target = Link(path);
    constexpr std::string_view kDeleted = " (deleted)";
    if (target.ends_with(kDeleted)) target.resize(target.size() - kDeleted.size());
    return target;
}

// The name of the program at /proc/<id>'s exe.
std::string ProgramAt(const std::string& base) {
    const std::string exe = LinkKept(base + "/exe");
    return exe.substr(exe.rfind('/') + 1);
}

std::string ProcBase(pid_t pid) { return "/proc/" + std::to_string(pid); }

// The canonical path of `dir`; empty when it cannot be had.
std::string Canonical(const std::string& dir) {
    char path[PATH_MAX];
    return realpath(dir.c_str(), path) ? std::string(path) : std::string();
}

}  // namespace

std::string ProgramOf(pid_t pid) { return pid > 0 ? ProgramAt(ProcBase(pid)) : std::string(); }

bool WorksIn(pid_t pid, const std::string& dir) {
    const std::string want = Canonical(dir);
    return pid > 0 && !want.empty() && Link(ProcBase(pid) + "/cwd") == want;
}

std::vector<pid_t> FindInDirectory(const std::string& name, const std::string& dir) {
    std::vector<pid_t> found;
    const std::string want = Canonical(dir);
    if (want.empty()) return found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    const std::string selfLink = Link("/proc/self");
    const long self = selfLink.empty() ? getpid() : std::strtol(selfLink.c_str(), nullptr, 10);
    while (dirent* e = readdir(proc)) {
        char* end = nullptr;
        const long id = std::strtol(e->d_name, &end, 10);
        if (id <= 0 || *end != '\0' || id == self) continue;
        const std::string base = std::string("/proc/") + e->d_name;
        if (ProgramAt(base) != name) continue;
        if (Link(base + "/cwd") == want) found.push_back(static_cast<pid_t>(id));
    }
    closedir(proc);
    return found;
}

bool HoldsFlockOn(pid_t pid, const std::string& dir, const std::string& name) {
    const std::string folder = Canonical(dir);
    if (pid <= 0 || folder.empty()) return false;
    const std::string want = folder + "/" + name;
    const std::string base = ProcBase(pid);
    DIR* fds = opendir((base + "/fd").c_str());
    if (!fds) return false;
    bool holds = false;
    while (dirent* e = readdir(fds)) {
        if (e->d_name[0] == '.' || LinkKept(base + "/fd/" + e->d_name) != want) continue;
        // The locks taken through this open file, a line each.
        std::ifstream info(base + "/fdinfo/" + e->d_name);
        for (std::string line; !holds && std::getline(info, line);)
            holds = line.starts_with("lock:") && line.find(" FLOCK ") != std::string::npos;
        if (holds) break;
    }
    closedir(fds);
    return holds;
}

namespace {

// The fields of /proc/<pid>/stat after the program's name (its state
// first); empty when it cannot be read.
std::string StatAfterName(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string s;
    std::getline(stat, s);
    const size_t close = s.rfind(')');
    return close != std::string::npos && close + 2 < s.size() ? s.substr(close + 2) : std::string();
}

}  // namespace

pid_t ParentOf(pid_t pid) {
    const std::string fields = StatAfterName(pid);
    char* end = nullptr;
    const long parent = fields.size() > 2 ? std::strtol(fields.c_str() + 2, &end, 10) : 0;
    return parent > 0 && parent <= INT_MAX ? static_cast<pid_t>(parent) : 0;
}

OtherProcess::OtherProcess(pid_t pid) {
    holdError_ = ESRCH;
    if (pid <= 0 || pid == getpid()) return;
    fd_ = static_cast<int>(syscall(SYS_pidfd_open, pid, 0u));
    holdError_ = fd_ < 0 ? errno : 0;
}

OtherProcess::~OtherProcess() {
    if (fd_ >= 0) close(fd_);
}

bool OtherProcess::Running() const {
    if (fd_ < 0) return false;
    // A pidfd turns readable when its process ends.
    pollfd ended{fd_, POLLIN, 0};
    return poll(&ended, 1, 0) == 0;
}

bool OtherProcess::WaitEnded(int waitMs) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    pollfd ended{fd_, POLLIN, 0};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int r = poll(&ended, 1, static_cast<int>(std::max<long>(0, left.count())));
        if (r > 0) return true;
        if (r == 0 || errno != EINTR) return false;
    }
}

bool OtherProcess::Stop(int waitMs) {
    if (fd_ < 0) return false;
    if (!Running()) return true;
    syscall(SYS_pidfd_send_signal, fd_, SIGTERM, nullptr, 0u);
    if (WaitEnded(waitMs)) return true;
    syscall(SYS_pidfd_send_signal, fd_, SIGKILL, nullptr, 0u);
    return WaitEnded(waitMs);
}

int Stop(pid_t pid, int waitMs) {
    if (pid <= 0) return -1;
    int ws = 0;
    pid_t r = waitpid(pid, &ws, WNOHANG);
    if (r == pid) return StatusOf(ws);
    if (r < 0) return -1;
    kill(pid, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        r = waitpid(pid, &ws, WNOHANG);
        if (r == pid) return StatusOf(ws);
        if (r < 0) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    while ((r = waitpid(pid, &ws, 0)) < 0 && errno == EINTR) {}
    return r == pid ? StatusOf(ws) : -1;
}

}  // namespace orven::process
