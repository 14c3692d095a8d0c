#include "RelayTestKit.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace relaytest {

namespace {

long NowMs() {
    using namespace std::chrono;
    return long(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::string BinDir() {
    const char* env = std::getenv("ORVEN_BIN_DIR");
    return env && *env ? env : ORVEN_BIN_DIR;
}

}  // namespace

bool WaitFor(const std::function<bool()>& done, int ms, int step_ms) {
    const long end = NowMs() + ms;
    for (;;) {
        if (done()) return true;
        if (NowMs() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
    }
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// ---------------------------------------------------------------------------

WorkDir::WorkDir() {
    path_ = orven::testing::MakeTempDir("relays");
    old_ = std::filesystem::current_path().string();
    if (!path_.empty()) std::filesystem::current_path(path_);
}

WorkDir::~WorkDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    if (!path_.empty() && !std::getenv("ORVEN_KEEP_TMP")) std::filesystem::remove_all(path_, ec);
}

void WorkDir::write(const std::string& name, const std::string& text) const {
    std::ofstream(file(name), std::ios::binary) << text;
}

// ---------------------------------------------------------------------------

AddressLock::AddressLock(const std::string& address) {
    const std::string path = "/tmp/orven-relays-" + address + ".lock";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return;
    if (!WaitFor([&] { return flock(fd_, LOCK_EX | LOCK_NB) == 0; }, 240000, 50)) {
        close(fd_);
        fd_ = -1;
    }
}

AddressLock::~AddressLock() {
    if (fd_ >= 0) close(fd_);
}

// ---------------------------------------------------------------------------

RelayProcess::RelayProcess(const std::string& program, const std::string& dir,
                           const std::vector<std::string>& args,
                           const std::vector<std::string>& env) {
    out_ = dir + "/" + program + ".out";
    std::vector<std::string> argv_s = {BinDir() + "/" + program};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argv_s) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::vector<std::string> env_s;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SIM_PORT=", 9) != 0) env_s.emplace_back(*e);
    env_s.insert(env_s.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : env_s) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    start_ms_ = NowMs();
    if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
}

RelayProcess::~RelayProcess() { stop(); }

int RelayProcess::wait(int ms) {
    if (ended_) return status_;
    if (pid_ <= 0) return -1;
    WaitFor(
        [&] {
            int st = 0;
            if (waitpid(pid_, &st, WNOHANG) != pid_) return false;
            ended_ = true;
            run_ms_ = NowMs() - start_ms_;
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            pid_ = -1;
            return true;
        },
        ms, 5);
    return ended_ ? status_ : -1;
}

bool RelayProcess::running() { return wait(0) == -1 && pid_ > 0; }

int RelayProcess::stop() {
    if (pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    if (wait(1000) != -1) return status_;
    kill(pid_, SIGKILL);
    return wait(5000);
}

bool RelayProcess::waitForOutput(const std::string& text, int ms) const {
    return WaitFor([&] { return output().find(text) != std::string::npos; }, ms);
}

// ---------------------------------------------------------------------------

namespace {

std::string SegmentName(const std::string& address, const char* suffix) {
    char name[kShmNameMax];
    if (ShmFileGen(name, sizeof name, address.c_str(), 2525, 0, suffix) != 0) return "";
    return name;
}

}  // namespace

TestTracker::TestTracker(const std::string& address, bool with_name_directory) {
    std::string tname = SegmentName(address, "T");
    t_ = static_cast<ShmTrackerEntry*>(
        ShmAttachP(tname.data(), tamsel::LIB_O_RDWR, int(sizeof(ShmTrackerEntry))));
    if (t_ == nullptr) return;
    ShmZeroP(t_);
    std::string rname = SegmentName(address, "RIT");
    std::snprintf(t_->RealIndexTable, sizeof t_->RealIndexTable, "%s", rname.c_str());
    if (with_name_directory)
        rit_ = ShmAttachP(rname.data(), tamsel::LIB_O_RDWR, int(sizeof(RealIndexTableEntry)));
    t_->RITCount = with_name_directory ? 1 : 0;
    t_->tot_model_names = t_->RITCount;
}

TestTracker::~TestTracker() {
    if (rit_) ShmDetachP(rit_);
    if (t_) ShmDetachP(t_);
}

ShmTrackerEntry* AttachTracker(const std::string& address) {
    std::string tname = SegmentName(address, "T");
    return static_cast<ShmTrackerEntry*>(ShmAttachP(tname.data(), tamsel::LIB_O_RDWR, 0));
}

uint32_t NextCommand(const ShmTrackerEntry& t) { return tamsel::SharedLoad(t.ToModelFifoIn); }

std::string PostAndWait(ShmTrackerEntry& t, const std::string& command, int ms, uint32_t thr) {
    uint32_t k = 0;
    if (tamsel::RingPostCommand(t, command.c_str(), thr, &k) != 0) return "<not posted>";
    char reply[kResponseTextSize] = "";
    int got = 0;
    WaitFor([&] { return (got = tamsel::RingTakeReply(t, thr, k, reply, sizeof reply)) != 0; }, ms,
            2);
    if (got == 0) return "<none>";
    if (got < 0) return "<overwritten>";
    return reply;
}

}  // namespace relaytest
