/*
 * Builds the state that the host's connections share and writes the event log. The constructor
 * fills one entry per configured model, the procedure list and a single target; the master's
 * answers are copied from these lists later, and load and kill change them under the host's lock.
 * The log has a lock of its own, so a line can be written whether or not the host's lock is held.
 */
#include "Host.h"

#include <cstring>
#include <ctime>

namespace orven::modelhost {

bool EventLog::open(const std::string& path) {
    f_ = std::fopen(path.c_str(), "a");
    return f_ != nullptr;
}

void EventLog::write(const std::string& line) {
    std::lock_guard<std::mutex> g(m_);
    if (!f_) return;
    std::fputs(line.c_str(), f_);
    std::fputc('\n', f_);
    std::fflush(f_);  // tests read the file while the host runs
}

namespace {
template <std::size_t N>
void Copy(char (&dst)[N], const std::string& s) {
    std::memset(dst, 0, N);
    std::strncpy(dst, s.c_str(), N - 1);
}
}  // namespace

Host::Host(Model model, HostConfig config) : model_(std::move(model)), config_(std::move(config)) {
    load_time_ = static_cast<int>(std::time(nullptr));
    for (int i = 0; i < config_.models; ++i) {
        std::string name = model_.name();
        // With first_shmid 1 and three models named SKYRANE, the entries are SKYRANE, SKYRANE_2
        // and SKYRANE_3 with ids 1, 2 and 3.
        if (i > 0) name += "_" + std::to_string(i + 1);
        models_.push_back(entryFor(name, config_.first_shmid + i));
    }
    const char* procs[][2] = {{"STARTUP", "RUN"}, {"HOLD", "HOLD"}, {"SAFING", "SAFE"}};
    for (auto& p : procs) {
        WireProcEntry e{};
        Copy(e.ProcName, p[0]);
        Copy(e.ProcMask, p[1]);
        procs_.push_back(e);
    }
    WireTargetEntry t{};
    Copy(t.Name, "EMULATOR");
    t.MaxModels = 8;
    t.Avail = 8 - config_.models;
    targets_.push_back(t);
}

WireModelEntry Host::entryFor(const std::string& name, int id) {
    WireModelEntry e{};
    Copy(e.Model, name);
    e.ShmID = id;
    Copy(e.User, "trainer");
    Copy(e.RAlias, "trn");
    Copy(e.Target, "EMULATOR");
    Copy(e.TargetIP, config_.address);
    e.LoadTime = load_time_;
    e.Mode = 1;
    e.Healthy = 1;
    e.VantorPort = config_.terminal_port;
    return e;
}

}  // namespace orven::modelhost
