#include "Shutdown.h"

#include "Process.h"
#include "SignalInLoop.h"
#include "StatusSink.h"
#include "SystemFacts.h"
#include "TamselUtil.h"

#include <FL/Fl.H>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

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

// Never destroyed: a relay's reader may still end while the program exits.
Child* const g_children = new Child[2];

void Line(StatusSink& status, const std::string& text) { status.AddLine(text.c_str()); }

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

std::string Upper(const char* name) {
    std::string s = name;
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// What a signal is called, upper case in brackets; empty for one unknown.
std::string SignalName(int signal) {
    const char* what = sigdescr_np(signal);
    return what ? " (" + Upper(what) + ")" : std::string();
}

}  // namespace

namespace {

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
        if (why) *why = WhyNotStarted(Upper(name), error);
        return false;
    }
    c.pid = pid;
    c.name = Upper(name);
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
        const int status = process::Stop(c.pid, 0);  // ended: only collected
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

namespace {

// A start-up refusal: its line and a blank one; false.
bool Refuse(StatusSink& status, const std::string& why) {
    Line(status, " " + why + "... ABORTING ORVEN STARTUP!");
    Line(status, " ");
    return false;
}

// Descriptors a relay may need open at once: its sockets (the library's
// table has 32 slots), its segments and its streams, with room to spare.
constexpr rlim_t kDescriptorsNeeded = 64;

// The relays inherit the limit of open descriptors: a soft limit below
// what they need is raised where the hard limit allows. False, after a
// line saying so, where it cannot be.
bool EnoughDescriptors(StatusSink& status) {
    rlimit open{};
    if (getrlimit(RLIMIT_NOFILE, &open) != 0 || open.rlim_cur >= kDescriptorsNeeded) return true;
    if (open.rlim_max >= kDescriptorsNeeded) {
        open.rlim_cur = kDescriptorsNeeded;
        if (setrlimit(RLIMIT_NOFILE, &open) == 0) return true;
    }
    return Refuse(status, "ONLY " + std::to_string(open.rlim_cur) +
                              " OPEN FILES ARE ALLOWED, NOXEL AND PILVAR NEED " +
                              std::to_string(kDescriptorsNeeded));
}

// A relay's parent that is a live console, or works in this directory,
// is a live program of the relay's: the relay is not left over.
bool IsLiveProgramHere(pid_t parent) {
    return parent != 1 && (process::ProgramOf(parent) == "ORVEN" || process::WorksIn(parent, "."));
}

// Why a relay found here cannot be judged: the system gives no process
// descriptor for it (an older kernel, or a filter of system calls), and by
// its number alone a stop could reach another process. Empty when it is
// held, or had ended.
std::string WhyNotJudged(const process::OtherProcess& found, const std::string& name) {
    const int error = found.HoldError();
    if (error == 0 || error == ESRCH) return {};
    return name + " RUNS IN THIS DIRECTORY AND CANNOT BE JUDGED: IT CANNOT BE HELD (" +
           std::strerror(error) + ")";
}

// A relay found here whose parent has ended (it was adopted by the
// system's first process, or by a subreaper such as a session manager or a
// container's init) was left by an earlier run, and would hold the model:
// it is stopped. One of a program that runs here is that program's, and is
// never stopped: this console refuses instead, as it does for one it
// cannot hold. A relay gone by the time it is looked at counts as gone.
// Why not, after the lines so far; empty when start-up goes on.
std::string StopLeftOverRelays(StatusSink& status) {
    for (const char* relay : {"Noxel", "Pilvar"}) {
        for (pid_t pid : process::FindInDirectory(relay, ".")) {
            const std::string name = Upper(relay) + " (PID " + std::to_string(pid) + ")";
            // Looked at only once held, so that the number is still the
            // relay's and a stop reaches no other process.
            process::OtherProcess found(pid);
            if (std::string why = WhyNotJudged(found, name); !why.empty()) return why;
            if (!found.Live() || process::ProgramOf(pid) != relay || !process::WorksIn(pid, "."))
                continue;
            const pid_t parent = process::ParentOf(pid);
            if (parent == 0 || !found.Live()) continue;
            if (IsLiveProgramHere(parent))
                return name + " OF ANOTHER PROGRAM (PID " + std::to_string(parent) +
                       ") IS RUNNING IN THIS DIRECTORY";
            Line(status, " " + name + " LEFT RUNNING BY AN EARLIER RUN... STOPPING IT");
            if (!found.Stop(1000)) return name + " CANNOT BE STOPPED";
        }
    }
    return {};
}

// Why this console may not start here though it took the directory, after
// the lines so far; empty when start-up goes on.
std::string WhyNotHere() {
    // A lock file that may only be read locks a directory that may not be
    // written, where the relays cannot make their files.
    if (access(".", W_OK) != 0)
        return "THIS DIRECTORY CANNOT BE WRITTEN (" + std::string(std::strerror(errno)) + ")";
    return {};
}

// Why the directory cannot be taken, by what stopped the hold.
std::string WhyNotHeld(const process::DirectoryHold& hold) {
    using process::DirectoryHold;
    switch (hold.result) {
        case DirectoryHold::kHeld: return {};
        case DirectoryHold::kHeldByAnother: {
            const std::string who =
                hold.holder > 0 ? " (PID " + std::to_string(hold.holder) + ")" : "";
            return "ANOTHER ORVEN" + who + " IS RUNNING IN THIS DIRECTORY";
        }
        case DirectoryHold::kCannotLock:
            return std::string("THIS DIRECTORY CANNOT BE LOCKED (") + CONSOLE_LOCK_FILE + ": " +
                   hold.why + ")";
        case DirectoryHold::kCannotMark: break;
    }
    return "WHETHER ANOTHER ORVEN RUNS IN THIS DIRECTORY CANNOT BE TOLD (" + hold.why + ")";
}

// What holds the working directory for this console, from its claim until
// its relays are stopped.
process::DirectoryHold g_directory{process::DirectoryHold::kCannotLock, {}, {}, {}};

void TurnAwayLooks_cb(int, void*) { process::TurnAwayLooks(g_directory.mark); }

// Lets go of the directory: a console started from now on may take it, and
// this one touches nothing there any more.
void LetGoOfTheDirectory() {
    if (g_directory.mark.Held()) Fl::remove_fd(g_directory.mark.Fd());
    g_directory.mark.Release();
    g_directory.lock.Release();
}

}  // namespace

bool ClaimWorkingDirectory(StatusSink& status) {
    if (!EnoughDescriptors(status)) return false;
    process::DirectoryHold hold = process::HoldWorkingDirectory(CONSOLE_LOCK_FILE);
    // Without the lock and the mark another console may be starting or
    // running here, and this one would take its relays for left-over ones
    // and its state files for stale ones: it goes without touching a file.
    std::string why = WhyNotHeld(hold);
    if (why.empty()) why = WhyNotHere();
    if (why.empty()) why = StopLeftOverRelays(status);
    if (!why.empty()) {
        // A console that refuses keeps no later one out while its refusal
        // is up.
        hold.lock.Release();
        hold.mark.Release();
        return Refuse(status, why);
    }
    g_directory = std::move(hold);
    if (g_directory.mark.Held()) Fl::add_fd(g_directory.mark.Fd(), FL_READ, TurnAwayLooks_cb);
    return true;
}

void StopChildPrograms() {
    for (Child* c = g_children; c != g_children + 2; ++c) {
        if (c->pid > 0) process::Stop(c->pid, 1000);
        c->pid = 0;
    }
    // With its relays gone the session is over here, whatever pause
    // follows: a console started meanwhile takes the directory.
    LetGoOfTheDirectory();
}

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
