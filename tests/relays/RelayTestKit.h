// Test equipment for the relay programs: a relay run as a separate process
// with standard input from /dev/null (as the console starts it), and the
// tracker seen from the test.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "ModelHostProcess.h"
#include "ScratchDir.h"
#include "XServer.h"
#include "Tamsel.h"

namespace orven::testing::relays {

// A relay program of the build (Noxel, Pilvar) started as the console starts
// it, in `dir` with `args`; SIM_PORT is removed from its environment unless
// `env` sets it. Standard output and error go to a file beside the working
// folder's files (output(), waitForText()). With `user` (root only) it runs
// as that uid; with `open_files` it may hold no descriptor of that number or
// above; with `wrapper` (a program and its arguments, unshare say) it runs
// under that program.
class RelayProcess : public ChildProcess {
  public:
    RelayProcess(const std::string& program, const std::string& dir,
                 const std::vector<std::string>& args = {},
                 const std::vector<std::string>& env = {}, int user = -1, int open_files = -1,
                 const std::vector<std::string>& wrapper = {});
};

// An emulated host serving the sample model at `address`, a copy of the
// sample directory `sample` as the working folder (with the address file),
// and both relays started there one after the other, as the console starts
// them. ok() once each has written its state file within 30 s; error() says
// which did not, with its output.
class SampleRelays {
  public:
    SampleRelays(const std::string& address, const std::string& sample);
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    HostAndDir env;
    std::unique_ptr<RelayProcess> noxel, pilvar;

  private:
    std::string error_;
};

// SampleRelays for windows made in this process: an X server of its own at
// 1280x1024 (DISPLAY set to it, speech off, software GL) and, once both are
// up, the working folder entered.
class SampleWindowSession {
  public:
    SampleWindowSession(const std::string& address, const std::string& sample);
    bool ok() const { return x.ok() && relays.ok(); }
    std::string error() const { return x.ok() ? relays.error() : "no X server"; }

    XServer x;
    SampleRelays relays;
};

// The relay has announced itself: its state file holds its token.
bool NoxelUp(const ScratchDir& dir);
bool PilvarUp(const ScratchDir& dir);

// For each kind of name planted where the state file `state` of `program`
// goes: the relay, started in `dir`, replaces it with its state file
// (`up` within `ms`), writing through nothing and waiting on nothing.
void ExpectStateFileReplacesWhatWasPlanted(const std::string& program, const ScratchDir& dir,
                                           const char* state, bool (*up)(const ScratchDir&),
                                           int ms);

// The name of segment `suffix` of the model at `address` ("/_...") and the
// file that holds it ("X_...").
std::string SegmentName(const std::string& address, const char* suffix);
std::string SegmentFile(const std::string& address, const char* suffix);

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

// Noxel raises its ready flags just after it writes its state file, so a
// test that saw the file waits (bounded) for them, as the console does.
bool ReadyFlagsUp(const ShmTrackerEntry* t);

// Posts a command for thread `thr` and waits (bounded) for its reply: the
// reply text, or "<none>" when none came in `ms`.
std::string PostAndWait(ShmTrackerEntry& t, const std::string& command, int ms = 8000,
                        uint32_t thr = 0);

// The to-model count the next command is posted at.
uint32_t NextCommand(const ShmTrackerEntry& t);

}  // namespace orven::testing::relays
