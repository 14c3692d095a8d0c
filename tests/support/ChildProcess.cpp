/*
 * Starts child programs with fork and exec, follows them until they end, and reads what /proc says
 * about them. A launch prepares its strings and pipes before the fork, and the constructor then
 * blocks until the child has either entered its program or reported an errno. From there pid_,
 * ended_ and status_ carry the state: wait() is what reaps a started program and records its
 * status, while hasEnded() only looks, so const waits can watch a child without losing its pid.
 * stop(), running() and Signal() build on those two, and the timed waits go through WaitFor's
 * polling loop.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "ScratchDir.h"

extern char** environ;

namespace orven::testing {

namespace {

// The steady clock keeps deadlines and run times right when the system's time is changed during a
// test.
long NowMs() {
    using namespace std::chrono;
    return long(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// This process's environment with the launch's changes.
std::vector<std::string> Environment(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const std::string& change : changes) {
        // Without a '=', find gives npos and substr keeps the whole text, so "NAME" is its own
        // name; "A=b=c" gives "A".
        const std::string name = change.substr(0, change.find('='));
        // Dropping the old entry first keeps a name from appearing twice. The "=" in the match
        // spares longer names: a change of "PATH" leaves "PATHS=x" alone.
        std::erase_if(env, [&](const std::string& e) { return e.rfind(name + "=", 0) == 0; });
        if (change.find('=') != std::string::npos) env.push_back(change);
    }
    return env;
}

// The pointers lead into the strings themselves, so `texts` must outlive the result and stay
// unchanged until exec has used it. The closing null is how exec finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> p;
    for (std::string& t : texts) p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

}  // namespace

namespace {

// Whether every user may run the program at `path`: each folder above it
// and the file itself let others search and run.
bool EveryUserRuns(const std::string& path) {
    struct stat st {};
    for (std::filesystem::path p = std::filesystem::absolute(path);; p = p.parent_path()) {
        if (stat(p.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH)) return false;
        // The root folder is its own parent, which ends the walk once every level has passed.
        if (p == p.parent_path()) return true;
    }
}

// The program as another user can run it: the build folder may lie in a
// folder of its owner's alone (a clone made by mktemp -d), so such a user
// runs a copy from a folder every user enters.
std::string RunnableBy(int user, const std::string& program) {
    // A bare name is left as it is, since it is looked up on PATH and has no folder of its own to
    // check.
    if (user < 0 || program.find('/') == std::string::npos || EveryUserRuns(program))
        return program;
    // Static, so later launches in this process share one folder.
    static const ScratchDir bin("other-user-bin", ScratchDir::kStay, ScratchDir::kEveryUser);
    const std::string copy = bin.file(std::filesystem::path(program).filename());
    // If the copy fails the original path is used, and the launch then reports its own failure
    // through started().
    return CopyProgram(program, copy) ? copy : program;
}

}  // namespace

ChildProcess::ChildProcess(const Launch& launch) {
    if (launch.argv.empty()) return;
    output_ = launch.output;
    std::vector<std::string> args = launch.argv;
    args[0] = RunnableBy(launch.user, args[0]);
    // These vectors are built before the fork because allocating memory is not async-signal-safe
    // in the child.
    std::vector<std::string> env = Environment(launch.env);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env);

    // The child writes why it could not start here; its exec closes it.
    int failed[2] = {-1, -1};
    if (pipe2(failed, O_CLOEXEC) != 0) return;
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    if (launch.pipes && (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)) {
        // `out` is not in this list: when this branch is taken its pipe2 was either not reached or
        // failed, so it holds no descriptors.
        for (int fd : {failed[0], failed[1], in[0], in[1]})
            if (fd >= 0) close(fd);
        return;
    }
    const char* cwd = launch.cwd.empty() ? nullptr : launch.cwd.c_str();
    const char* output = launch.pipes || launch.output.empty() ? nullptr : launch.output.c_str();
    const int outputMode = O_WRONLY | O_CREAT | (launch.append ? O_APPEND : O_TRUNC);
    const bool search = launch.argv[0].find('/') == std::string::npos;
    const pid_t parent = getpid();
    // PR_SET_PDEATHSIG fires when the launching thread ends: launched from
    // any thread but the main one, that could be long before the test ends.
    const int deathSignal = gettid() == parent ? launch.parentDeathSignal : 0;
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : launch.blockedSignals) sigaddset(&blocked, signal);
    start_ms_ = NowMs();
    pid_ = fork();
    if (pid_ == 0) {
        // Between fork and exec only async-signal-safe calls.
        auto fail = [&] {
            // Saved first, so that what the parent reads is the error of the call that failed.
            const int e = errno;
            (void)!write(failed[1], &e, sizeof e);
            _exit(127);
        };
        if (cwd && chdir(cwd) != 0) fail();
        for (int signal : launch.ignoredSignals)
            if (::signal(signal, SIG_IGN) == SIG_ERR) fail();
        // SIG_BLOCK adds to the mask inherited from the launching thread; signals already blocked
        // there stay blocked.
        if (sigprocmask(SIG_BLOCK, &blocked, nullptr) != 0) fail();
        if (launch.pipes) {
            // The copies made by dup2 do not inherit O_CLOEXEC, so 0 and 1 survive the exec while
            // the original pipe ends close with it.
            if (dup2(in[0], 0) < 0 || dup2(out[1], 1) < 0) fail();
        } else {
            const int null = open("/dev/null", O_RDONLY);
            if (null < 0 || dup2(null, 0) < 0) fail();
            // If this process had descriptor 0 closed, open returns 0 itself, and closing it would
            // take away the standard input just set up.
            if (null != 0) close(null);
            if (output) {
                const int fd = open(output, outputMode, 0600);
                if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) fail();
                if (fd > 2) close(fd);
            }
        }
        // The output is opened as ourselves. The change of user comes
        // before PR_SET_PDEATHSIG, since a change of credentials clears it.
        if (launch.user >= 0) {
            const auto id = static_cast<uid_t>(launch.user);
            // Groups go first and the uid last: once root's uid is given up, the process may no
            // longer change its groups.
            if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 ||
                setresuid(id, id, id) != 0)
                fail();
        }
        // Set before the parent check, so a parent that ended before the
        // prctl is seen by the check.
        if (deathSignal != 0 && (prctl(PR_SET_PDEATHSIG, deathSignal) != 0 || getppid() != parent))
            fail();
        // Set after the opens above, so that a very low limit cannot make them fail. With
        // openFiles 64 and openFilesHard -1 both limits become 64; with 64 and 256 the program may
        // raise its own soft limit up to 256.
        if (launch.openFiles >= 0) {
            const int hard = launch.openFilesHard >= 0 ? launch.openFilesHard : launch.openFiles;
            const rlimit open{static_cast<rlim_t>(launch.openFiles), static_cast<rlim_t>(hard)};
            if (setrlimit(RLIMIT_NOFILE, &open) != 0) fail();
        }

        if (search)
            execvpe(argv[0], argv.data(), envp.data());
        else
            execve(argv[0], argv.data(), envp.data());
        // Reached only when exec failed, since a successful exec does not return.
        fail();
    }
    // The parent's copy of the write end has to go before the read below, or that read would not
    // see the end of the pipe after a successful exec.
    close(failed[1]);
    if (pid_ > 0) {
        int error = 0;
        ssize_t n;
        // Blocks until the child's exec closes the pipe (n is 0) or an errno arrives (n is above
        // 0).
        do n = read(failed[0], &error, sizeof error);
        while (n < 0 && errno == EINTR);
        if (n > 0) {
            // The failed child is reaped here, and pid_ -1 with ended_ still false makes started()
            // false.
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    } else {
        pid_ = -1;
    }
    close(failed[0]);
    if (launch.pipes) {
        // The child's ends are closed here so that end of file can arrive: on from_ once the
        // writers have ended, and at the child's input after closeInput(). The kept ends are
        // closed by release(), also when the start failed.
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
}

ChildProcess ChildProcess::Fork(const std::function<void()>& body) {
    ChildProcess child;
    child.start_ms_ = NowMs();
    child.pid_ = fork();
    if (child.pid_ == 0) {
        body();
        // _exit skips exit handlers and static destructors, which the copy shares with the parent
        // and which could clean up things the parent still uses.
        _exit(0);
    }
    if (child.pid_ < 0) child.pid_ = -1;
    return child;
}

ChildProcess::~ChildProcess() { release(); }

void ChildProcess::release() {
    // Stopped before its pipes are closed, so the program gets SIGTERM and up to a second's grace
    // before it could notice a closed pipe.
    stop();
    closeInput();
    if (from_ >= 0) close(from_);
    from_ = -1;
}

// The member defaults describe a child that was not started, so the release() inside the
// assignment has nothing to stop or close.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The child held so far is stopped first; otherwise its pid and descriptors would be
        // overwritten and lost.
        release();
        pid_ = std::exchange(other.pid_, -1);
        ended_ = std::exchange(other.ended_, false);
        status_ = std::exchange(other.status_, -1);
        start_ms_ = other.start_ms_;
        run_ms_ = other.run_ms_;
        output_ = std::move(other.output_);
        to_ = std::exchange(other.to_, -1);
        from_ = std::exchange(other.from_, -1);
    }
    return *this;
}

// The first call that sees the end stores the status, and later calls return it at once. Exit
// statuses run from 0 to 255, so -1 cannot be mistaken for one.
int ChildProcess::wait(int ms) {
    if (ended_) return status_;
    if (pid_ <= 0) return -1;
    WaitFor(
        [&] {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) != pid_) return false;
            ended_ = true;
            run_ms_ = NowMs() - start_ms_;
            // An exit with 3 gives 3; a death by SIGKILL (9) gives 128 + 9 = 137.
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            // Once reaped, the number may be given to another process, so it is forgotten here and
            // ended_ takes over.
            pid_ = -1;
            return true;
        },
        ms, 5);
    return ended_ ? status_ : -1;
}

std::string ChildProcess::output() const { return output_.empty() ? "" : ReadFile(output_); }

std::vector<pid_t> ChildProcess::children() const {
    std::vector<pid_t> found;
    if (hasEnded()) return found;
    // Each thread lists the children it started.
    std::error_code ec;
    const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
    // With `ec` a task folder that has vanished gives an empty loop instead of an exception.
    for (const auto& task : std::filesystem::directory_iterator(tasks, ec)) {
        std::istringstream in(ReadFile(task.path().string() + "/children"));
        for (pid_t child = 0; in >> child;) found.push_back(child);
    }
    return found;
}

bool ChildProcess::hasEnded() const {
    // WNOWAIT leaves the child unreaped. With WNOHANG, waitid also returns 0 while the child still
    // runs, and si_pid then stays 0, hence the comparison with pid_.
    siginfo_t info{};
    return ended_ || pid_ <= 0 ||
           (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid_);
}

bool ChildProcess::waitWhileRunning(const std::function<bool()>& done, int ms) const {
    bool over = false;
    if (!WaitFor([&] { return done() || (over = hasEnded()); }, ms, 50)) return false;
    // What it did just before its end may have made `done` true.
    return !over || done();
}

bool ChildProcess::waitForText(const std::string& text, int ms, size_t from,
                               const std::vector<std::string>& wrong) const {
    // Kept apart from the wait's result, because a `wrong` text also ends the wait as done. The
    // last check after the program's end runs the same lambda, so output written just before the
    // end still counts.
    bool found = false;
    waitWhileRunning(
        [&] {
            const std::string out = output();
            found = out.find(text, from) != std::string::npos;
            return found || std::any_of(wrong.begin(), wrong.end(), [&](const std::string& w) {
                       return out.find(w, from) != std::string::npos;
                   });
        },
        ms);
    return found;
}

// wait(0) reaps a program that has just ended; the pid_ test rules out one that was not started,
// for which wait() also gives -1.
bool ChildProcess::running() { return wait(0) == -1 && pid_ > 0; }

int ChildProcess::stop(int grace_ms) {
    // This guard also keeps kill() from getting -1, which would signal every process it may reach.
    if (pid_ <= 0) return status_;
    kill(pid_, grace_ms > 0 ? SIGTERM : SIGKILL);
    if (wait(grace_ms) != -1) return status_;
    // wait() has just failed to reap it, so the pid still belongs to this child, even if it has
    // ended in between.
    kill(pid_, SIGKILL);
    return wait(5000);
}

::testing::AssertionResult ChildProcess::Signal(int sig) {
    const std::string what = "signal " + std::to_string(sig) + " not sent: the program ";
    if (!started()) return ::testing::AssertionFailure() << what << "never started";
    if (hasEnded()) {
        // Reaps the ended program so that the message can give its real status.
        const int status = wait(0);
        return ::testing::AssertionFailure() << what << "has ended (status " << status << ")";
    }
    // Not reaped yet, so the pid cannot have been reused.
    if (kill(pid_, sig) != 0)
        return ::testing::AssertionFailure()
               << what << "(pid " << pid_ << "): " << std::strerror(errno);
    return ::testing::AssertionSuccess();
}

void ChildProcess::closeInput() {
    if (to_ >= 0) close(to_);
    to_ = -1;
}

RunResult RunToEnd(Launch launch, int ms) {
    RunResult r;
    ScratchDir dir("orven-run");
    launch.output = dir.file("output");
    launch.append = false;
    launch.pipes = false;
    // Declared after `dir`, so the child is destroyed before the folder that holds its output.
    ChildProcess child(launch);
    r.status = child.wait(ms);
    // r.status stays -1 although stop() learns a status, which is how a caller tells a timeout.
    // Stopping comes before the read, so the program itself adds nothing more to the text.
    if (r.status == -1) child.stop(0);
    r.output = ReadFile(launch.output);
    return r;
}

int Occurrences(const std::string& text, const std::string& part) {
    int n = 0;
    // Moving on by one character counts overlaps: "aa" occurs 3 times in "aaaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

bool WaitFor(const std::function<bool()>& done, int ms, int step_ms) {
    const long end = NowMs() + ms;
    for (;;) {
        // Checked before the clock, so even `ms` 0 gives `done` one chance. The whole wait can
        // exceed `ms` by one step and the time `done` itself takes.
        if (done()) return true;
        if (NowMs() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
    }
}

ProcSignals::ProcSignals(pid_t pid, const std::string& field) {
    const std::string id = std::to_string(pid);
    std::ifstream status("/proc/" + id + "/task/" + id + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0) {
            // The mask is hexadecimal with signal n at bit n - 1: "4000" has bit 14 set, which
            // has(15) reports as SIGTERM.
            bits = std::strtoull(line.c_str() + field.size() + 1, nullptr, 16);
            read = true;
        }
}

namespace {

// The syscall line of a thread ("running" or its number and arguments).
std::string SyscallLine(const std::string& task) {
    std::ifstream in(task + "/syscall");
    std::string line;
    std::getline(in, line);
    return line;
}

// Whether a syscall line shows a wait for events.
bool WaitsForEvents(const std::string& line) {
    // x86-64: poll, select, epoll_wait, pselect6, ppoll, epoll_pwait,
    // epoll_pwait2.
    static const int kWaits[] = {7, 23, 232, 270, 271, 281, 441};
    char* end = nullptr;
    const long n = std::strtol(line.c_str(), &end, 10);
    // "running" or an empty line has no number at its start; strtol then leaves `end` at the
    // beginning, and the thread does not count as waiting.
    return end != line.c_str() &&
           std::find(std::begin(kWaits), std::end(kWaits), n) != std::end(kWaits);
}

// A thread's blocked set and how often it has been switched out, in one read.
struct TaskLook {
    unsigned long long blocked = 0, switches = 0;
    bool read = false;
};

TaskLook LookAtTask(const std::string& task) {
    TaskLook look;
    std::ifstream status(task + "/status");
    int fields = 0;
    for (std::string line; std::getline(status, line);) {
        const auto value = [&](const char* name, int base) {
            return std::strtoull(line.c_str() + std::strlen(name), nullptr, base);
        };
        if (line.rfind("SigBlk:", 0) == 0) {
            look.blocked = value("SigBlk:", 16);
            ++fields;
        } else if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            look.switches += value("voluntary_ctxt_switches:", 10);
            ++fields;
        } else if (line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
            look.switches += value("nonvoluntary_ctxt_switches:", 10);
            ++fields;
        }
    }
    // A thread that ends during the read may leave lines out, so a look counts only with all three
    // fields.
    look.read = fields == 3;
    return look;
}

}  // namespace

ProcSignals IdleBlockedSignals(pid_t pid, int ms) {
    const std::string id = std::to_string(pid);
    const std::string task = "/proc/" + id + "/task/" + id;
    ProcSignals idle;
    WaitFor(
        [&] {
            // The looks alternate, syscall, status, syscall, status, so that the mask is read
            // between two sights of the same wait. If the thread ran in between, its switch count
            // rises, say from 12 to 13, and the attempt is dropped and repeated 5 ms later.
            const std::string before = SyscallLine(task);
            if (!WaitsForEvents(before)) return false;
            const TaskLook first = LookAtTask(task);
            const std::string after = SyscallLine(task);
            const TaskLook second = LookAtTask(task);
            // Still in the same wait, and never switched in and out again.
            if (!first.read || !second.read || after != before ||
                second.switches != first.switches || second.blocked != first.blocked)
                return false;
            idle.bits = first.blocked;
            idle.read = true;
            return true;
        },
        ms, 5);
    return idle;
}

std::string BinDir() {
    const char* env = std::getenv("ORVEN_BIN_DIR");
    // An empty variable counts as unset. The unquoted ORVEN_BIN_DIR is a macro fixed when the
    // tests are built.
    return env && *env ? env : ORVEN_BIN_DIR;
}

std::string BinPath(const std::string& program) { return BinDir() + "/" + program; }

}  // namespace orven::testing
