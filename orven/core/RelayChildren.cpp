#include "RelayChildren.h"

#include "DirectoryClaim.h"
#include "Process.h"
#include "RelayNames.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace orven {

namespace {

// A relay's last lines of output, as long as the status console needs.
constexpr size_t kLastLines = 6;
constexpr size_t kLineChars = 200;

struct Child {
    pid_t pid = 0;
    std::string name;  // upper case, for the status lines
    bool ended = false;
    std::vector<std::string> how;  // once collected

    std::mutex m;
    std::condition_variable outputEnded;
    bool eof = false;
    std::deque<std::string> last;
    std::string partial;
};

// Never destroyed: a relay's reader thread may still be finishing while the
// program exits.
Child* const g_children = new Child[2];

void KeepLine(Child& c, std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line.find_first_not_of(' ') == std::string::npos) return;
    if (line.size() > kLineChars) line.resize(kLineChars);
    c.last.push_back(std::move(line));
    if (c.last.size() > kLastLines) c.last.pop_front();
}

// Passes a relay's output on to standard output as it comes and keeps its
// last lines, until the relay's end closes the pipe.
void ReadOutput(Child* c, int fd) {
    char buf[4096];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        std::fwrite(buf, 1, static_cast<size_t>(n), stdout);
        std::fflush(stdout);
        std::lock_guard<std::mutex> lock(c->m);
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] == '\n') {
                KeepLine(*c, std::move(c->partial));
                c->partial.clear();
            } else if (c->partial.size() < kLineChars) {
                c->partial += buf[i];
            }
        }
    }
    close(fd);
    std::lock_guard<std::mutex> lock(c->m);
    KeepLine(*c, std::move(c->partial));
    c->partial.clear();
    c->eof = true;
    c->outputEnded.notify_all();
}

// What a signal is called, upper case in brackets; empty for one unknown.
std::string SignalName(int signal) {
    const char* what = sigdescr_np(signal);
    return what ? " (" + UpperCase(what) + ")" : std::string();
}

// Why a relay could not be started, in the status console's words.
std::string WhyNotStarted(const std::string& relay, int error) {
    if (error == ENOENT) {
        // Without the system's process files this program cannot tell its
        // own folder, where the relays lie.
        if (process::OwnFolder().empty())
            return relay + " IS NOT ON THE PATH, AND ORVEN'S OWN FOLDER IS UNKNOWN (THE SYSTEM'S " +
                   "PROCESS FILES CANNOT BE READ)";
        return relay + " IS NEITHER BESIDE ORVEN NOR ON THE PATH";
    }
    if (error == EAGAIN) {
        rlimit processes{};
        if (getrlimit(RLIMIT_NPROC, &processes) == 0 && processes.rlim_cur != RLIM_INFINITY)
            return relay + " CANNOT BE STARTED: THIS USER MAY RUN ONLY " +
                   std::to_string(processes.rlim_cur) +
                   (processes.rlim_cur == 1 ? " PROCESS" : " PROCESSES") + " AT ONCE";
        return relay + " CANNOT BE STARTED: THE SYSTEM CAN START NO MORE PROCESSES";
    }
    return relay + " CANNOT BE STARTED (" + std::strerror(error) + ")";
}

}  // namespace

bool StartChildProgram(const char* name, int slot, std::string* why) {
    if (!name || slot < 0 || slot > 1) return false;
    int error = ENOENT;
    const std::string path = process::FindProgram(name);
    Child& c = g_children[slot];
    int out[2] = {-1, -1};
    pid_t pid = -1;
    if (!path.empty()) {
        if (pipe2(out, O_CLOEXEC) == 0) {
            pid = process::Spawn(path, name, out[1]);
            error = errno;
            close(out[1]);
        } else {
            error = errno;
        }
    }
    if (pid <= 0) {
        if (out[0] >= 0) close(out[0]);
        if (why) *why = WhyNotStarted(UpperCase(name), error);
        return false;
    }
    c.pid = pid;
    c.name = UpperCase(name);
    std::thread(ReadOutput, &c, out[0]).detach();
    return true;
}

bool ChildEnded(int slot) {
    if (slot < 0 || slot > 1) return false;
    const Child& c = g_children[slot];
    if (c.ended) return true;
    return c.pid > 0 && process::Ended(c.pid);
}

bool CollectEndedChild(int slot, std::vector<std::string>& how) {
    if (!ChildEnded(slot)) return false;
    Child& c = g_children[slot];
    if (!c.ended) {
        c.ended = true;
        const int signal = process::EndSignal(c.pid);
        const int status = process::Stop(c.pid, 0);  // ended: only reaped
        c.pid = 0;
        // Its last bytes may still be in the pipe.
        std::unique_lock<std::mutex> lock(c.m);
        c.outputEnded.wait_for(lock, std::chrono::milliseconds(500), [&] { return c.eof; });
        const std::string first =
            " " + c.name +
            (signal ? " ENDED BY SIGNAL " + std::to_string(signal) + SignalName(signal)
                    : " ENDED WITH EXIT STATUS " + std::to_string(status));
        c.how.push_back(first + (c.last.empty() ? ", WRITING NOTHING" : ", ITS LAST LINES:"));
        for (const std::string& l : c.last) c.how.push_back("    " + l);
    }
    how = c.how;
    return true;
}

void StopChildPrograms() {
    for (Child* c = g_children; c != g_children + 2; ++c) {
        if (c->pid > 0) process::Stop(c->pid, 1000);
        c->pid = 0;
    }
    // With its relays gone the session is over here, whatever pause
    // follows: a console started meanwhile takes the directory.
    LetGoOfTheWorkingDirectory();
}

}  // namespace orven
