// orven-modelhost: an emulated model host (simulation master and model
// terminal) for tests and demonstrations. See README.md.
#include <getopt.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "Host.h"
#include "Wire.h"

using namespace modelhost;

namespace {

const char* kUsage =
    "usage: orven-modelhost [options]\n"
    "  --address A          address to bind (default 127.0.0.1)\n"
    "  --port P             master port (default 2525)\n"
    "  --terminal-port P    model terminal port (default master port + 1; 0: any)\n"
    "  --control-port P     test control port (default: none; 0: any)\n"
    "  --model FILE         model definition file (default: built-in model)\n"
    "  --check FILE         print the verdict on a model definition file and end\n"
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

// The verdict on a model file, for its validator: the reason it is refused
// ("line N: why", status 1), or its value index count, the name it gives,
// then each variable in the order the host computes them, as
// "LINE MOTION NUMBER... ; SOURCE|- ; [TRIGGER RATE TARGET]...|- ; GATE... ;
// SCALE FULL|-".
int CheckModel(const std::string& file) {
    ModelDef def;
    std::string err;
    if (!ParseModelFile(file, def, err)) {
        std::printf("%s\n", err.c_str());
        return 1;
    }
    std::string out = "indexes " + std::to_string(def.count) + "\n";
    if (def.named) out += "model " + def.name + "\n";
    for (int i : def.order) {
        const VarDef& v = def.vars[static_cast<std::size_t>(i)];
        out += std::to_string(v.line) + " " + MotionWord(v.motion);
        const double numbers[] = {v.a, v.b, v.c};
        for (std::size_t k = 0; k < MotionNumbers(v.motion); ++k)
            out += " " + FileNumber(numbers[k]);
        out += " ; " + (v.source.empty() ? "-" : v.source) + " ; ";
        for (std::size_t u = 0; u < v.upsets.size(); ++u)
            out += (u ? " " : "") + v.upsets[u].trigger + " " + FileNumber(v.upsets[u].rate) + " " +
                   FileNumber(v.upsets[u].target);
        out += v.upsets.empty() ? "- ; " : " ; ";
        for (std::size_t g = 0; g < v.gates.size(); ++g) out += (g ? " " : "") + v.gates[g];
        out += " ; " + (v.scale.empty() ? "-" : v.scale + " " + FileNumber(v.scale_full)) + "\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    HostConfig cfg;
    int port = 2525, terminal_port = -1, control_port = -1, period = 250, seed = 1, rcvbuf = 0;
    double clock_start = 0, time_scale = 1;
    std::string model_file, log_file, ready_file;
    std::vector<std::string> commands;

    enum {
        kAddress = 256,
        kPort,
        kTerminal,
        kControlPort,
        kModel,
        kCheck,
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
            case kAddress: cfg.address = v; break;
            case kPort:
                if (!ToInt(v, 0, 65535, port)) Die("bad --port");
                break;
            case kTerminal:
                if (!ToInt(v, 0, 65535, terminal_port)) Die("bad --terminal-port");
                break;
            case kControlPort:
                if (!ToInt(v, 0, 65535, control_port)) Die("bad --control-port");
                break;
            case kModel: model_file = v; break;
            case kCheck: return CheckModel(v);
            case kModels:
                if (!ToInt(v, 0, 8, cfg.models)) Die("--models takes 0 to 8");
                break;
            case kShmid:
                if (!ToInt(v, 0, 1000000, cfg.first_shmid)) Die("bad --shmid");
                break;
            case kPeriod:
                if (!ToInt(v, 10, 60000, period)) Die("--period takes 10 to 60000 ms");
                break;
            case kClock: {
                char* end = nullptr;
                clock_start = std::strtod(v, &end);
                if (!*v || *end != '\0' || !(clock_start >= 0 && clock_start <= kMaxClock)) {
                    std::ostringstream top;
                    top << kMaxClock;
                    Die("--clock-start takes a number from 0 to " + top.str());
                }
                break;
            }
            case kTimeScale: {
                char* end = nullptr;
                time_scale = std::strtod(v, &end);
                if (*end != '\0' || !(time_scale > 0 && time_scale <= 1000))
                    Die("--time-scale takes a number above 0, at most 1000");
                break;
            }
            case kSeed:
                if (!ToInt(v, 0, 2147483647, seed)) Die("bad --seed");
                break;
            case kUser: {
                std::string u = v;
                auto colon = u.find(':');
                cfg.users[u.substr(0, colon)] =
                    colon == std::string::npos ? "" : u.substr(colon + 1);
                break;
            }
            case kRcvbuf:
                if (!ToInt(v, 1, 1 << 24, rcvbuf)) Die("bad --terminal-rcvbuf");
                break;
            case kLog: log_file = v; break;
            case kReady: ready_file = v; break;
            case 'c': commands.push_back(v); break;
            case kHelp: std::fputs(kUsage, stdout); return 0;
            default: std::fputs(kUsage, stderr); return 2;
        }
    }
    if (optind < argc) Die(std::string("unexpected argument ") + argv[optind]);

    ModelDef def = BuiltinModel();
    std::string err;
    if (!model_file.empty() && !ParseModelFile(model_file, def, err)) Die(model_file + ": " + err);

    // Signals are taken by sigwait below; every thread inherits the mask.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    int master_fd = ListenOn(cfg.address, port, 0);
    if (master_fd < 0)
        Die("cannot listen on " + cfg.address + ":" + std::to_string(port) + ": " +
            std::strerror(errno));
    if (terminal_port < 0) terminal_port = port == 0 ? 0 : port + 1;
    int terminal_fd = ListenOn(cfg.address, terminal_port, rcvbuf);
    if (terminal_fd < 0)
        Die("cannot listen on terminal port: " + std::string(std::strerror(errno)));
    int control_fd = -1;
    if (control_port >= 0) {
        control_fd = ListenOn(cfg.address, control_port, 0);
        if (control_fd < 0)
            Die("cannot listen on control port: " + std::string(std::strerror(errno)));
    }
    cfg.terminal_port = terminal_port;

    Host host(Model(def, static_cast<uint32_t>(seed), clock_start), cfg);
    if (!log_file.empty() && !host.log.open(log_file)) Die("cannot open log " + log_file);
    for (auto& c : commands) {
        const std::string r = host.control(c);
        if (r.rfind("OK", 0) != 0) Die("-c " + c + ": " + r);
    }

    AcceptLoop(master_fd, &host, &Host::serveMaster);
    AcceptLoop(terminal_fd, &host, &Host::serveTerminal);
    if (control_fd >= 0) AcceptLoop(control_fd, &host, &Host::serveControl);
    std::thread([&host, period, time_scale] { host.tickLoop(period, time_scale); }).detach();

    std::string ports = "master " + std::to_string(port) + "\nterminal " +
                        std::to_string(terminal_port) + "\ncontrol " +
                        std::to_string(control_port < 0 ? -1 : control_port) + "\n";
    if (!ready_file.empty()) {
        // Written whole under another name first, so a reader never sees half.
        const std::string tmp = ready_file + ".tmp";
        { std::ofstream(tmp) << ports; }
        if (std::rename(tmp.c_str(), ready_file.c_str()) != 0) Die("cannot write " + ready_file);
    }
    std::printf("orven-modelhost: %s model %s, %d names, %d indexes; master %s:%d terminal %d\n",
                def.name.c_str(), model_file.empty() ? "(built in)" : model_file.c_str(),
                static_cast<int>(def.vars.size()), def.count, cfg.address.c_str(), port,
                terminal_port);
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stop, &sig);
    host.log.write("STOP");
    std::fflush(stdout);
    // Connection threads may be blocked in reads; leave without unwinding them.
    _exit(0);
}
