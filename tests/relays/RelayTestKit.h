// Test equipment for the relay programs: a working folder per test, a relay
// run as a separate process with standard input from /dev/null (as the
// console starts it), and the tracker seen from the test.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "ModelHostProcess.h"
#include "Tamsel.h"

namespace relaytest {

// Polls `done` every `step_ms` until it holds or `ms` have passed.
bool WaitFor(const std::function<bool()>& done, int ms, int step_ms = 10);

std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);

// A fresh working folder, made the current directory while the object lives
// (segment files are files of the current directory), removed afterwards.
class WorkDir {
  public:
    WorkDir();
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& text) const;
    // "modelserveraddress" holding `address`.
    void writeAddress(const std::string& address) const {
        write("modelserveraddress", address + "\n");
    }

  private:
    std::string path_, old_;
};

// The relays reach the master only at port 2525, so a test's host must take
// that port on its address. Two runs of the suite on one machine would meet
// there: each test holds a lock named after its address while its host runs
// (waiting, bounded, for the other run's test to finish).
class AddressLock {
  public:
    explicit AddressLock(const std::string& address);
    ~AddressLock();
    AddressLock(const AddressLock&) = delete;
    AddressLock& operator=(const AddressLock&) = delete;

  private:
    int fd_ = -1;
};

// An emulated model host on `address` at 2525 (under the address's lock) and
// a working folder whose "modelserveraddress" names it.
struct HostAndDir {
    explicit HostAndDir(const std::string& address, std::vector<std::string> host_args = {},
                        const std::string& model_file = "")
        : lock(address), host(address, std::move(host_args), model_file) {
        dir.writeAddress(address);
    }
    AddressLock lock;
    orven::testing::ModelHostProcess host;
    WorkDir dir;
};

// A relay program of the build (Noxel, Pilvar) started in `dir` with `args`;
// SIM_PORT is removed from its environment unless `env` sets it. Standard
// output and error go to a file beside the working folder's files.
class RelayProcess {
  public:
    RelayProcess(const std::string& program, const std::string& dir,
                 const std::vector<std::string>& args = {},
                 const std::vector<std::string>& env = {});
    ~RelayProcess();
    RelayProcess(const RelayProcess&) = delete;
    RelayProcess& operator=(const RelayProcess&) = delete;

    bool started() const { return pid_ > 0 || ended_; }
    // The exit status once the program has ended within `ms` (128 + signal
    // for a killed one), else -1.
    int wait(int ms);
    bool running();
    // SIGTERM, then SIGKILL after a second; the exit status.
    int stop();
    std::string output() const { return ReadFile(out_); }
    bool waitForOutput(const std::string& text, int ms) const;
    // Milliseconds from the start to the end seen by wait().
    long runMs() const { return run_ms_; }

  private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = -1;
    long run_ms_ = -1;
    long start_ms_ = 0;
    std::string out_;
};

// The tracker of `address` in the current directory, as Noxel would create
// it, with a name directory segment it names (Pilvar checks for one).
class TestTracker {
  public:
    explicit TestTracker(const std::string& address, bool with_name_directory = true);
    ~TestTracker();
    TestTracker(const TestTracker&) = delete;
    TestTracker& operator=(const TestTracker&) = delete;

    ShmTrackerEntry* get() const { return t_; }
    ShmTrackerEntry* operator->() const { return t_; }

  private:
    ShmTrackerEntry* t_ = nullptr;
    void* rit_ = nullptr;
};

// The tracker that another process created, attached read-write; null when
// there is none.
ShmTrackerEntry* AttachTracker(const std::string& address);

// Posts a command for thread `thr` and waits (bounded) for its reply: the
// reply text, or "<none>" when none came in `ms`.
std::string PostAndWait(ShmTrackerEntry& t, const std::string& command, int ms = 8000,
                        uint32_t thr = 0);

// The to-model count the next command is posted at.
uint32_t NextCommand(const ShmTrackerEntry& t);

}  // namespace relaytest
