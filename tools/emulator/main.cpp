// orven-modelhost: an emulated model host (simulation master and model
// terminal) for tests and demonstrations. See README.md.
#include <getopt.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

#include "Host.h"
#include "Series.h"
#include "Verdict.h"
#include "Wire.h"

namespace orven::modelhost {

namespace {

const char* kUsage =
    "usage: orven-modelhost [options]\n"
    "  --address A          address to bind (default 127.0.0.1)\n"
    "  --port P             master port (default 2525)\n"
    "  --terminal-port P    model terminal port (default master port + 1; 0: any)\n"
    "  --control-port P     test control port (default: none; 0: any)\n"
    "  --model FILE         model definition file (default: built-in model)\n"
    "  --check FILE         print the verdict on a model definition file and end\n"
    "  --series FILE        run a model definition file on a fast clock as standard\n"
    "                       input asks and print its series (see README.md)\n"
    "  --models N           running models (default 1)\n"
    "  --shmid N            id of the first model (default 1)\n"
    "  --period MS          change block cadence (default 250)\n"
    "  --clock-start S      model clock at start, 0 to 1e12 (default 0)\n"
    "  --time-scale X       model seconds per wall second (default 1)\n"
    "  --seed N             seed of the noise motion (default 1)\n"
    "  --user NAME[:PASS]   known user (repeatable; none: every user is known)\n"
    "  --terminal-rcvbuf B  receive buffer of terminal connections\n"
    "  --log FILE           event log of what the host received\n"
    "  --ready-file FILE    written with the ports once every listener is up\n"
    "  -c, --control CMD    control command applied at start (repeatable)\n";

bool ToInt(const char* s, long lo, long hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!*s || *end || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

[[noreturn]] void Die(const std::string& msg) {
    std::fprintf(stderr, "orven-modelhost: %s\n", msg.c_str());
    std::exit(2);
}

template <class F>
void AcceptLoop(int listener, Host* host, F serve) {
    std::thread([=] {
        for (;;) {
            int fd = AcceptOn(listener);
            if (fd < 0) {
                if (errno == EMFILE || errno == ENFILE || errno == ECONNABORTED) {
                    usleep(10000);
                    continue;
                }
                return;
            }
            std::thread([=] { (host->*serve)(fd); }).detach();
        }
    }).detach();
}

// What the options ask for.
struct Options {
    enum class Job { Serve, Check, Series } job = Job::Serve;
    std::string job_file;  // --check, --series
    HostConfig cfg;
    int port = 2525, terminal_port = -1, control_port = -1, period = 250, seed = 1, rcvbuf = 0;
    double clock_start = 0, time_scale = 1;
    std::string model_file, log_file, ready_file;
    std::vector<std::string> commands;
};

// A number option's value: finite, from lo to hi.
double ToDouble(const char* v, double lo, double hi, const std::string& what) {
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    if (!*v || *end != '\0' || !(d >= lo && d <= hi)) Die(what);
    return d;
}

// Parses the options; ends the program at a bad one, or after --help.
Options ParseArgs(int argc, char** argv) {
    Options o;
    enum {
        kAddress = 256,
        kPort,
        kTerminal,
        kControlPort,
        kModel,
        kCheck,
        kSeries,
        kModels,
        kShmid,
        kPeriod,
        kClock,
        kTimeScale,
        kSeed,
        kUser,
        kRcvbuf,
        kLog,
        kReady,
        kHelp
    };
    static const option opts[] = {{"address", required_argument, nullptr, kAddress},
                                  {"port", required_argument, nullptr, kPort},
                                  {"terminal-port", required_argument, nullptr, kTerminal},
                                  {"control-port", required_argument, nullptr, kControlPort},
                                  {"model", required_argument, nullptr, kModel},
                                  {"check", required_argument, nullptr, kCheck},
                                  {"series", required_argument, nullptr, kSeries},
                                  {"models", required_argument, nullptr, kModels},
                                  {"shmid", required_argument, nullptr, kShmid},
                                  {"period", required_argument, nullptr, kPeriod},
                                  {"clock-start", required_argument, nullptr, kClock},
                                  {"time-scale", required_argument, nullptr, kTimeScale},
                                  {"seed", required_argument, nullptr, kSeed},
                                  {"user", required_argument, nullptr, kUser},
                                  {"terminal-rcvbuf", required_argument, nullptr, kRcvbuf},
                                  {"log", required_argument, nullptr, kLog},
                                  {"ready-file", required_argument, nullptr, kReady},
                                  {"control", required_argument, nullptr, 'c'},
                                  {"help", no_argument, nullptr, kHelp},
                                  {nullptr, 0, nullptr, 0}};
    for (int c; (c = getopt_long(argc, argv, "c:", opts, nullptr)) != -1;) {
        const char* v = optarg;
        switch (c) {
            case kAddress: o.cfg.address = v; break;
            case kPort:
                if (!ToInt(v, 0, 65535, o.port)) Die("bad --port");
                break;
            case kTerminal:
                if (!ToInt(v, 0, 65535, o.terminal_port)) Die("bad --terminal-port");
                break;
            case kControlPort:
                if (!ToInt(v, 0, 65535, o.control_port)) Die("bad --control-port");
                break;
            case kModel: o.model_file = v; break;
            case kCheck:
            case kSeries:
                if (o.job != Options::Job::Serve) Die("--check and --series are given once");
                o.job = c == kCheck ? Options::Job::Check : Options::Job::Series;
                o.job_file = v;
                break;
            case kModels:
                if (!ToInt(v, 0, 8, o.cfg.models)) Die("--models takes 0 to 8");
                break;
            case kShmid:
                if (!ToInt(v, 0, 1000000, o.cfg.first_shmid)) Die("bad --shmid");
                break;
            case kPeriod:
                if (!ToInt(v, 10, 60000, o.period)) Die("--period takes 10 to 60000 ms");
                break;
            case kClock:
                o.clock_start =
                    ToDouble(v, 0, kMaxClock,
                             "--clock-start takes a number from 0 to " + FileNumber(kMaxClock));
                break;
            case kTimeScale:
                o.time_scale =
                    ToDouble(v, 0, 1000, "--time-scale takes a number above 0, at most 1000");
                if (o.time_scale == 0) Die("--time-scale takes a number above 0, at most 1000");
                break;
            case kSeed:
                if (!ToInt(v, 0, 2147483647, o.seed)) Die("bad --seed");
                break;
            case kUser: {
                std::string u = v;
                auto colon = u.find(':');
                o.cfg.users[u.substr(0, colon)] =
                    colon == std::string::npos ? "" : u.substr(colon + 1);
                break;
            }
            case kRcvbuf:
                if (!ToInt(v, 1, 1 << 24, o.rcvbuf)) Die("bad --terminal-rcvbuf");
                break;
            case kLog: o.log_file = v; break;
            case kReady: o.ready_file = v; break;
            case 'c': o.commands.push_back(v); break;
            case kHelp: std::fputs(kUsage, stdout); std::exit(0);
            default: std::fputs(kUsage, stderr); std::exit(2);
        }
    }
    if (optind < argc) Die(std::string("unexpected argument ") + argv[optind]);
    return o;
}

// A listener on `port`; a port of 0 is set to the one the system chose.
int Listen(const std::string& address, int& port, int rcvbuf, const std::string& what) {
    const int fd = ListenOn(address, port, rcvbuf);
    if (fd < 0) Die("cannot listen on " + what + ": " + std::strerror(errno));
    return fd;
}

// Written whole under another name first, so a reader never sees half.
void WriteReadyFile(const std::string& file, const std::string& ports) {
    const std::string tmp = file + ".tmp";
    { std::ofstream(tmp) << ports; }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) Die("cannot write " + file);
}

// Serves the model on the master, terminal and control ports until SIGTERM
// or SIGINT.
[[noreturn]] void Serve(Options& o) {
    ModelDef def = BuiltinModel();
    std::string err;
    if (!o.model_file.empty() && !ParseModelFile(o.model_file, def, err))
        Die(o.model_file + ": " + err);

    // Signals are taken by sigwait below; every thread inherits the mask.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    HostConfig& cfg = o.cfg;
    const int master_fd =
        Listen(cfg.address, o.port, 0, cfg.address + ":" + std::to_string(o.port));
    if (o.terminal_port < 0) o.terminal_port = o.port == 0 ? 0 : o.port + 1;
    const int terminal_fd = Listen(cfg.address, o.terminal_port, o.rcvbuf, "terminal port");
    const int control_fd =
        o.control_port >= 0 ? Listen(cfg.address, o.control_port, 0, "control port") : -1;
    cfg.terminal_port = o.terminal_port;

    Host host(Model(def, static_cast<uint32_t>(o.seed), o.clock_start), cfg);
    if (!o.log_file.empty() && !host.log.open(o.log_file)) Die("cannot open log " + o.log_file);
    for (auto& c : o.commands) {
        const std::string r = host.control(c);
        if (r.rfind("OK", 0) != 0) Die("-c " + c + ": " + r);
    }

    AcceptLoop(master_fd, &host, &Host::serveMaster);
    AcceptLoop(terminal_fd, &host, &Host::serveTerminal);
    if (control_fd >= 0) AcceptLoop(control_fd, &host, &Host::serveControl);
    const int period = o.period;
    const double time_scale = o.time_scale;
    std::thread([&host, period, time_scale] { host.tickLoop(period, time_scale); }).detach();

    if (!o.ready_file.empty())
        WriteReadyFile(o.ready_file, "master " + std::to_string(o.port) + "\nterminal " +
                                         std::to_string(o.terminal_port) + "\ncontrol " +
                                         std::to_string(o.control_port < 0 ? -1 : o.control_port) +
                                         "\n");
    std::printf("orven-modelhost: %s model %s, %d names, %d indexes; master %s:%d terminal %d\n",
                def.name.c_str(), o.model_file.empty() ? "(built in)" : o.model_file.c_str(),
                static_cast<int>(def.vars.size()), def.count, cfg.address.c_str(), o.port,
                o.terminal_port);
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stop, &sig);
    host.log.write("STOP");
    std::fflush(stdout);
    // Connection threads may be blocked in reads; leave without unwinding them.
    _exit(0);
}

}  // namespace

}  // namespace orven::modelhost

int main(int argc, char** argv) {
    using namespace orven::modelhost;
    Options o = ParseArgs(argc, argv);
    switch (o.job) {
        case Options::Job::Check: return CheckModel(o.job_file);
        case Options::Job::Series: return SeriesModel(o.job_file, static_cast<uint32_t>(o.seed));
        case Options::Job::Serve: break;
    }
    Serve(o);
}
