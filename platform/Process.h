// Starting and stopping the helper programs of the console.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace process {

// The folder of the running program; empty when the system's process
// files cannot be read.
std::string OwnFolder();

// Full path of a program given by its bare name: the folder of the running
// program first, then each folder of PATH. Empty when none holds it.
std::string FindProgram(const std::string& name);

// Starts the program at path with no arguments beyond its bare name, the
// caller's environment and working directory, and standard input read from
// /dev/null; with `output` given, standard output and standard error go
// there. It inherits no other descriptor. The child is killed when the
// calling thread ends, so a program that starts its helpers from its main
// thread never leaves them behind. The process id, or -1 with errno saying
// why (also when the program could not be executed). SIGCHLD ignored is put to its default,
// so that how a child ends is kept for Ended, EndSignal and Stop.
pid_t Spawn(const std::string& path, const std::string& name, int output = -1);

// True once the child has ended (it is not collected: Stop still gives its
// status), or when pid is no child of ours.
bool Ended(pid_t pid);

// The signal that ended a child that has ended and is not yet collected;
// 0 when it exited, still runs, or is no child of ours.
int EndSignal(pid_t pid);

// Processes other than this one whose program name is `name` and whose
// working directory is `dir`, in no particular order.
std::vector<pid_t> FindInDirectory(const std::string& name, const std::string& dir);

// The name of pid's program (a program replaced since it started still
// counts as itself); empty when it cannot be read.
std::string ProgramOf(pid_t pid);

// True when pid's working directory is `dir`.
bool WorksIn(pid_t pid, const std::string& dir);

// The process that is pid's parent now; 0 when pid is gone or its parent
// cannot be read. A process whose parent has ended has the system's first
// process (1), or the subreaper above it, for its parent.
pid_t ParentOf(pid_t pid);

// A process that is not our child, held through a process descriptor of
// its own (a pidfd), so that a signal reaches that process only, never one
// that takes its number after it has ended. What is looked up about it by
// number after it is held is its own while Live() holds.
class OtherProcess {
  public:
    explicit OtherProcess(pid_t pid);
    ~OtherProcess();
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    // It was there when it was held and has not ended since (one ended and
    // waiting for its parent has ended).
    bool Live() const;
    // It could not be held: the system gave no process descriptor for it,
    // and the errno says why (ESRCH when it had ended already). Whether a
    // process that cannot be held lives cannot be told by its number.
    int HoldError() const { return holdError_; }
    // SIGTERM, up to waitMs for it to go, then SIGKILL and as long again.
    // True once it is gone; false, signalling nothing, when it cannot be
    // held.
    bool Stop(int waitMs = 1000);

  private:
    bool WaitGone(int waitMs) const;
    int fd_ = -1;
    int holdError_ = 0;
};

// Asks the process to end (SIGTERM), waits up to waitMs for it, then kills
// it (SIGKILL) and collects it. Its exit status when it ended by itself,
// 128 + signal when a signal ended it, -1 when pid is no child of ours.
int Stop(pid_t pid, int waitMs = 1000);

}  // namespace process
