// The emulated model host: the simulation master's side (Master.cpp), the
// model terminal's side (Terminal.cpp) and the test control connection
// (Control.cpp) over one shared model.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Model.h"
#include "Records.h"

namespace orven::modelhost {

// Lists of the master whose count and length a test can falsify.
enum Table { kModels, kNames, kDvs, kProcs, kTargets, kTableCount };

// Faults a test switches on through the control connection or -c options.
struct Faults {
    std::string greeting = "normal";  // normal reject silent long close no-prompt split
    std::string revision = "21.0";
    // An answer of the master sent only up to `stall_bytes`, the connection
    // then held open: greeting revision models names procs targets, or "".
    std::string stall;
    int stall_bytes = 0;
    // Answers of the master sent in pieces of `bytes`, `ms` apart: a slow
    // but live link (revision models names procs targets).
    struct Pace {
        int ms = 0;
        int bytes = 0;
    };
    std::map<std::string, Pace> pace;
    std::optional<int> count[kTableCount];
    int truncate[kTableCount] = {-1, -1, -1, -1, -1};
    bool duplicate_model = false;
    int healthy = 1;
    std::string next_block;  // one-shot: count-1 truncate truncate-header bad-index
    int bad_index = 0;
    bool stop_reading = false;
    std::optional<std::string> reply_once;
    bool no_reply = false;
    bool crlf = false;
    int reply_pace_ms = 0;  // > 0: reply bytes go out one at a time, this far apart
    // Ticks wait after keeping their moment and before sending it, for a
    // test that acts in between; the first such wait is logged.
    bool hold_sends = false;
    // A control command held back until `left` more answers of `table`
    // have been sent: a fault of the answers after the first ones.
    struct After {
        int table;
        int left;
        std::string command;
    };
    std::optional<After> after;
};

// Lines of the event log through which tests see what the host received.
class EventLog {
  public:
    bool open(const std::string& path);
    void write(const std::string& line);

  private:
    std::mutex m_;
    FILE* f_ = nullptr;
};

// One connection to the model terminal.
struct Link {
    int fd = -1;
    int number = 0;
    std::atomic<bool> closing{false};
    std::mutex m;  // guards the rest and orders sends
    bool dead = false;
    bool data = false;  // registered at least once: gets change blocks
    std::set<int> regs;
    // Per index: the last value and flag sent, and the number of the
    // moment they were taken from.
    struct Sent {
        double value;
        int failed;
        uint64_t moment;
    };
    std::map<int, Sent> sent;
};

struct HostConfig {
    std::string address = "127.0.0.1";
    int terminal_port = 0;
    int models = 1;
    int first_shmid = 1;
    std::map<std::string, std::string> users;  // empty: every user is welcome
};

class Host {
  public:
    Host(Model model, HostConfig config);

    void serveMaster(int fd);
    void serveTerminal(int fd);
    void serveControl(int fd);
    // Every period, and at once after a change, runs the model on by the
    // wall time gone times `time_scale` and sends the changes.
    void tickLoop(int period_ms, double time_scale);

    // One control command; gives the reply line (without its line end).
    std::string control(const std::string& line);

    EventLog log;

  private:
    struct Control;  // the control commands (Control.cpp)

    bool masterCommand(int fd, const std::string& cmd);
    bool sendModelTable(int fd, int id);
    bool sendNameTable(int fd);
    bool sendProcedureTable(int fd);
    bool sendTargetTable(int fd);
    bool load(int fd, const std::string& cmd);
    bool kill(int fd, const std::string& cmd);
    bool user(int fd, const std::string& cmd);
    WireModelEntry entryFor(const std::string& name, int id);
    // The bytes of `answer` to send before holding the connection, or -1
    // when that answer is not stalled.
    int stallAt(const std::string& answer);
    // How `answer` goes out: all at once, or paced.
    Faults::Pace paceOf(const std::string& answer);
    // Applies the command held back for an answer of `table`, when due.
    void beforeAnswer(Table table);
    bool hold(int fd, const std::string& answer, const std::string& bytes, int n);

    bool readable(Link& link);
    void registration(Link& link, const std::string& line);
    void sendChanges(Link& link, const std::vector<int>* only);
    void terminalCommand(Link& link, const std::string& text);
    std::vector<std::shared_ptr<Link>> dataLinks();

    std::mutex m_;  // guards everything below
    std::condition_variable cv_;
    bool kicked_ = false;
    Model model_;
    // The model as the last tick left it: a tick's blocks show that moment,
    // never a set or command that came after it at the same model time.
    Model::Moment ticked_;
    // Moments are numbered as they are kept (a tick's, a registration's), so
    // a tick's block never sends a link a value older than one it has.
    uint64_t ticked_number_ = 0;
    uint64_t moments_ = 0;
    HostConfig config_;
    std::vector<WireModelEntry> models_;
    std::vector<WireProcEntry> procs_;
    std::vector<WireTargetEntry> targets_;
    Faults faults_;
    std::vector<std::shared_ptr<Link>> links_;
    int next_link_ = 0;
    int load_time_ = 0;
};

}  // namespace orven::modelhost
