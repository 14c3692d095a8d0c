// Starting and stopping the helper programs of the console.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace orven::process {

// The folder of the running program; empty when the system's process
// files cannot be read.
std::string OwnFolder();

// Full path of a program given by its bare name: the folder of the running
// program first, then each folder of PATH. Empty when none holds it.
std::string FindProgram(const std::string& name);

// Starts the program at path with argv[0] = `name` and no other arguments,
// the caller's environment and working directory, and standard input from
// /dev/null; with `output` given, standard output and standard error go
// there. It inherits no other descriptor. The child gets SIGKILL when the
// calling thread ends (PR_SET_PDEATHSIG), so helpers started from the main
// thread never outlive the program. Returns the pid, or -1 with errno set
// (also when the exec failed). An ignored SIGCHLD is reset to its default
// first: otherwise the kernel reaps children at once and their exit status
// is lost to Ended, EndSignal and Stop.
pid_t Spawn(const std::string& path, const std::string& name, int output = -1);

// True once the child has ended, or when pid is no child of ours. An ended
// child is left as a zombie (not reaped), so Stop still gives its status.
bool Ended(pid_t pid);

// The signal that ended a child that has ended and is not yet reaped; 0
// when it exited, still runs, or is no child of ours.
int EndSignal(pid_t pid);

// Processes other than this one whose program name is `name` and whose
// working directory is `dir`, in no particular order. This one is known by
// the number the system's process files give it, which differs from
// getpid() where they are another pid namespace's.
std::vector<pid_t> FindInDirectory(const std::string& name, const std::string& dir);

// The file name of pid's executable, without the " (deleted)" the kernel
// adds once the file was replaced or removed; empty when it cannot be read.
std::string ProgramOf(pid_t pid);

// True when pid's working directory is `dir`.
bool WorksIn(pid_t pid, const std::string& dir);

// True when pid holds a lock of flock(2) on the file `name` of the folder
// `dir`, or on a file of that name that was removed or replaced since it
// was opened; false when pid's descriptors cannot be read (another user's
// process, unless this one may read them).
bool HoldsFlockOn(pid_t pid, const std::string& dir, const std::string& name);

// pid's current parent; 0 when pid is gone or /proc cannot be read. A
// process whose parent has ended is reparented to init (pid 1) or to the
// nearest subreaper above it.
pid_t ParentOf(pid_t pid);

// A process that is not our child, held through a pidfd: a signal sent
// through it reaches that process only, never a later one that reuses its
// pid. While Running() is true its pid still names it, so /proc/<pid>
// reads made then are about this process.
class OtherProcess {
  public:
    explicit OtherProcess(pid_t pid);
    ~OtherProcess();
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    // It existed when the pidfd was opened and has not ended since (a
    // zombie counts as ended).
    bool Running() const;
    // The errno of a failed pidfd_open (ESRCH when it had ended already),
    // 0 when it is held. Without a pidfd, whether the process still runs
    // cannot be told safely: its pid may have been reused.
    int HoldError() const { return holdError_; }
    // SIGTERM, up to waitMs for it to end, then SIGKILL and as long again.
    // True once it has ended; false, with nothing sent, when it is not held.
    bool Stop(int waitMs = 1000);

  private:
    bool WaitEnded(int waitMs) const;
    int fd_ = -1;
    int holdError_ = 0;
};

// For a child of ours: SIGTERM, up to waitMs for it to end, then SIGKILL,
// and reaps it. Its exit status, 128 + signal when a signal ended it, -1
// when pid is no child of ours.
int Stop(pid_t pid, int waitMs = 1000);

}  // namespace orven::process
