/*
 * Starts and watches processes for the tests with plain fork, exec and waitpid. Start gives back a
 * pid at once, WaitExit reaps it within a limit, and Capture joins the two around a temporary
 * output file. XServer runs Xvfb for as long as the object lives. Waits are polling loops against
 * the steady clock, so a change of the system time does not disturb them.
 */
#include "ProcessHarness.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace harness {

// Xvfb picks a free display and writes its number and a newline to the pipe once it is ready; "7"
// becomes ":7". If that fails, the display name stays empty and Ok is false.
XServer::XServer(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return;
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::string fd = std::to_string(fds[1]);
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        // Leaves without running the test process's exit handlers or flushing its copied buffers a
        // second time.
        _exit(127);
    }
    // With the parent's write end closed, an Xvfb that dies early gives end of file here instead
    // of a wait to the deadline.
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (poll(&p, 1, 200) <= 0) continue;
        char c;
        ssize_t n = read(fds[0], &c, 1);
        if (n <= 0 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
}

XServer::~XServer() {
    if (pid_ > 0) {
        // SIGTERM lets Xvfb remove its lock file and socket.
        kill(pid_, SIGTERM);
        if (WaitExit(pid_, std::chrono::seconds(5)) < 0) kill(pid_, SIGKILL);
    }
}

pid_t Start(const Program& p) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    // putenv keeps the pointer it is given, hence the copies; a later entry replaces an earlier
    // one of the same name.
    for (const std::string& e : p.env) putenv(strdup(e.c_str()));
    if (!p.cwd.empty() && chdir(p.cwd.c_str()) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    if (!p.output.empty()) {
        // Opened after the change of directory, so a relative path is taken from the program's
        // own. Appending keeps writers that open the file separately from overwriting each other.
        int out = open(p.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        dup2(out, 1);
        dup2(out, 2);
    }
    std::vector<char*> argv;
    for (const std::string& a : p.argv) argv.push_back(strdup(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

int WaitExit(pid_t pid, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    int ws = 0;
    for (;;) {
        pid_t r = waitpid(pid, &ws, WNOHANG);
        // An exit status is given as it is; death by a signal gives 128 plus its number, so
        // SIGKILL gives 137.
        if (r == pid) return WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
        if (r < 0) return -1;
        // Checked after waitpid, so even a limit of 0 gives the status of a process that has
        // already ended.
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &ws, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// A file rather than a pipe takes the output, so a program that writes much never blocks on a
// reader. It holds standard error too, and after a timeout whatever was written until then.
std::string Capture(const Program& p, std::chrono::milliseconds limit) {
    char name[] = "/tmp/orven_capture_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return {};
    close(fd);
    Program q = p;
    q.output = name;
    WaitExit(Start(q), limit);
    std::string text = ReadFile(name);
    unlink(name);
    return text;
}

// A file that cannot be opened reads as empty, which RelayPid and the output polls build on.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool CopyProgram(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return false;
    std::filesystem::permissions(to, std::filesystem::perms::owner_all, ec);
    return !ec;
}

// The condition is tested before the clock, so it runs at least once and once more after the last
// sleep.
bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool Alive(pid_t pid) {
    if (pid <= 0 || kill(pid, 0) != 0) return false;
    // A zombie is no running program.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string s;
    std::getline(stat, s);
    // The state letter follows the program's name in parentheses, as in "12 (a b) Z". The name may
    // hold spaces and parentheses, so the last one is sought.
    size_t close = s.rfind(')');
    return close == std::string::npos || close + 2 >= s.size() || s[close + 2] != 'Z';
}

}  // namespace harness
