// Programs that a test starts, and bounded waits.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orven::testing {

// How to start a program. Standard input comes from /dev/null unless the
// program talks through pipes.
struct Launch {
    Launch() = default;
    explicit Launch(std::vector<std::string> argv_, std::vector<std::string> env_ = {})
        : argv(std::move(argv_)), env(std::move(env_)) {}

    std::vector<std::string> argv;  // argv[0]: a path, or a name looked up on PATH
    // Changes to this process's environment: "NAME=value" sets, "NAME" removes.
    std::vector<std::string> env;
    std::string cwd;  // "" keeps this process's
    std::string output;  // file for standard output and error; "" keeps ours
    bool append = false;  // add to `output` instead of starting it empty
    // Standard input and output through pipes (inputFd(), outputFd()); standard
    // error stays ours.
    bool pipes = false;
    // A signal the program gets when this process ends, however it ends (a
    // crash or a time limit's kill included), when it is started from the
    // main thread; 0 for none. By default a test leaves nothing behind to
    // hold a port or a lock another run needs.
    int parentDeathSignal = SIGTERM;
    // Signals the program starts with ignored, as nohup or a shell's
    // background job leaves them.
    std::vector<int> ignoredSignals;
    // Signals the program starts with blocked.
    std::vector<int> blockedSignals;
    // A uid to run the program as (root only), with the group of the same
    // number and no other groups; -1 keeps ours.
    int user = -1;
    // The limit of open descriptors (soft and hard) it starts with; -1 keeps ours.
    int openFiles = -1;
    // With openFiles, a hard limit other than it.
    int openFilesHard = -1;
};

class ChildProcess {
  public:
    ChildProcess() = default;
    explicit ChildProcess(const Launch& launch);
    // A copy of this process that runs `body` and then ends with status 0
    // (unless `body` ends it otherwise): a test's helper process, signalled,
    // waited for and stopped as any child.
    static ChildProcess Fork(const std::function<void()>& body);
    // Stops it if it still runs.
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0 || ended_; }
    pid_t pid() const { return pid_; }  // -1 once it has ended
    // The exit status once it has ended within `ms` (128 + signal for a
    // killed one), else -1.
    int wait(int ms);
    bool running();
    // SIGTERM, then SIGKILL when it has not ended after `grace_ms`; the exit
    // status, or -1 when nothing was started.
    int stop(int grace_ms = 1000);
    // Sends `sig` while the program runs. A program that has ended or never
    // started is not signalled, and the result says why: once reaped its
    // pid is -1, and kill(-1, sig) would reach every process.
    ::testing::AssertionResult Signal(int sig);
    // Milliseconds from the start to the end seen by wait().
    long runMs() const { return run_ms_; }
    // What it has written so far to its launch's output file.
    std::string output() const;
    // The pids of its children now, zombies included; none once it has
    // ended.
    std::vector<pid_t> children() const;
    // Waits up to `ms` for `done`, something the program is to bring about.
    // Once the program has ended, `done` is checked one last time and the
    // wait fails: nothing more will come. An ended program is left
    // unreaped, so its pid is not reused meanwhile.
    bool waitWhileRunning(const std::function<bool()>& done, int ms) const;
    // Waits the same way for `text` in its output after the first `from`
    // characters. Also fails at once when one of `wrong` appears there
    // without `text`: a line saying the awaited one will not come.
    bool waitForText(const std::string& text, int ms, size_t from = 0,
                     const std::vector<std::string>& wrong = {}) const;

    int inputFd() const { return to_; }  // with pipes: the program's standard input
    int outputFd() const { return from_; }  // ... and its standard output
    void closeInput();

  private:
    void release();
    // Ended, reaped or not; until it is reaped its pid cannot be reused.
    bool hasEnded() const;

    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = -1;
    long start_ms_ = 0;
    long run_ms_ = -1;
    std::string output_;
    int to_ = -1;
    int from_ = -1;
};

// Runs a program to its end (killed after `ms`) with standard output and
// error captured: the exit status (-1 when it had to be killed) and the text.
struct RunResult {
    int status = -1;
    std::string output;
};
RunResult RunToEnd(Launch launch, int ms = 30000);

// How many times `part` occurs in `text` (a program's output, a log),
// overlapping occurrences included.
int Occurrences(const std::string& text, const std::string& part);

// Polls `done` every `step_ms` until it holds or `ms` have passed.
bool WaitFor(const std::function<bool()>& done, int ms, int step_ms = 10);

// A signal set of a process as /proc shows it, "SigIgn" or "SigBlk" (the
// blocked set is its main thread's); `has` tells whether a signal is in it.
// Empty, with `read` false, when the process cannot be read.
struct ProcSignals {
    ProcSignals() = default;
    ProcSignals(pid_t pid, const std::string& field);
    bool has(int signal) const { return signal > 0 && signal <= 64 && (bits >> (signal - 1)) & 1; }
    unsigned long long bits = 0;
    bool read = false;
};

// The blocked set of a process's main thread as the thread holds it asleep
// in a wait for events (poll, select or epoll, as an event loop idles):
// read while the thread stayed in one such wait, neither woken nor run
// between the looks, so no passing mask (creating a thread blocks every
// signal in its caller for a moment) is taken for the one it keeps. Looks
// for such a moment for up to `ms`; `read` false when none came.
ProcSignals IdleBlockedSignals(pid_t pid, int ms);

// Where the build puts its programs: ORVEN_BIN_DIR from the environment,
// else the build's own bin folder.
std::string BinDir();
std::string BinPath(const std::string& program);

}  // namespace orven::testing
