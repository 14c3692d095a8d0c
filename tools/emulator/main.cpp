// orven-modelhost: an emulated model host (simulation master and model
// terminal) for tests and demonstrations. See README.md.
#include <getopt.h>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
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

// Status 2 keeps usage and startup failures apart from the 1 that CheckModel returns for a refused
// model.
[[noreturn]] void Die(const std::string& msg) {
    std::fprintf(stderr, "orven-modelhost: %s\n", msg.c_str());
    std::exit(2);
}

// Runs the accept loop on a detached thread and each connection on another, calling the given Host
// member function with the descriptor. The threads hold a bare host pointer, so the Host must
// outlive them all; in Serve it does, because that function ends the process without returning.
template <class F>
void AcceptLoop(int listener, Host* host, F serve) {
    std::thread([=] {
        for (;;) {
            int fd = AcceptOn(listener);
            if (fd < 0) {
                // These failures can pass: no free descriptor, or a peer that left before it was
                // accepted. The 10 ms pause keeps the loop from spinning meanwhile. Any other
                // error ends the loop, and the port then accepts nobody.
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
    // A terminal_port of -1 means one above the master port, and a control_port of -1 means no
    // such listener; 0 is a real request for any port, so it cannot mark "not given".
    int port = 2525, terminal_port = -1, control_port = -1, period = 250, seed = 1, rcvbuf = 0;
    double clock_start = 0, time_scale = 1;
    std::string model_file, log_file, ready_file;
    std::vector<std::string> commands;
};

// A number option's value: finite, from lo to hi.
double ToDouble(const char* v, double lo, double hi, const std::string& what) {
    char* end = nullptr;
    const double d = std::strtod(v, &end);
    // The range test is written as a negation so that NaN, for which both comparisons are false,
    // is refused too. An empty value and trailing text such as "5x" are refused as well.
    if (!*v || *end != '\0' || !(d >= lo && d <= hi)) Die(what);
    return d;
}

// A whole number option's value, from lo to hi.
int ToInt(const char* v, long lo, long hi, const std::string& what) {
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    // strtol clamps an overflowing number to the limits of long, and the bounds test works on the
    // long before it is narrowed. Callers must pass bounds that fit in an int.
    if (!*v || *end || n < lo || n > hi) Die(what);
    return static_cast<int>(n);
}

// Declared ahead because the help row of the table calls it, while its body walks that table.
void PrintUsage(FILE* to);

// --check and --series: one job at most.
void TakeJob(Options& o, Options::Job job, const char* file) {
    // Serve doubles as "no job chosen yet", so a second job is refused even when it repeats the
    // first.
    if (o.job != Options::Job::Serve) Die("--check and --series are given once");
    o.job = job;
    o.job_file = file;
}

// The options: each its name, its lines of the usage and what its value
// does (a bad value ends the program).
struct OptionRow {
    const char* name;
    char letter;  // its short form, or 0
    bool takes_value;
    const char* usage;
    // A plain function pointer, so the lambdas in the table cannot capture anything. A row that
    // takes no value must ignore v.
    void (*apply)(Options& o, const char* v);
};

// ParseArgs derives the getopt tables from these rows and PrintUsage prints their texts in this
// order, so a new option needs one row here and nothing elsewhere in the parser.
const OptionRow kOptions[] = {
    {"address", 0, true, "  --address A          address to bind (default 127.0.0.1)\n",
     [](Options& o, const char* v) { o.cfg.address = v; }},
    {"port", 0, true, "  --port P             master port (default 2525)\n",
     [](Options& o, const char* v) { o.port = ToInt(v, 0, 65535, "bad --port"); }},
    {"terminal-port", 0, true,
     "  --terminal-port P    model terminal port (default master port + 1; 0: any)\n",
     [](Options& o, const char* v) {
         o.terminal_port = ToInt(v, 0, 65535, "bad --terminal-port");
     }},
    {"control-port", 0, true, "  --control-port P     test control port (default: none; 0: any)\n",
     [](Options& o, const char* v) { o.control_port = ToInt(v, 0, 65535, "bad --control-port"); }},
    {"model", 0, true, "  --model FILE         model definition file (default: built-in model)\n",
     [](Options& o, const char* v) { o.model_file = v; }},
    {"check", 0, true,
     "  --check FILE         print the verdict on a model definition file and end\n",
     [](Options& o, const char* v) { TakeJob(o, Options::Job::Check, v); }},
    {"series", 0, true,
     "  --series FILE        run a model definition file on a fast clock as standard\n"
     "                       input asks and print its series (see README.md)\n",
     [](Options& o, const char* v) { TakeJob(o, Options::Job::Series, v); }},
    {"models", 0, true, "  --models N           running models (default 1)\n",
     [](Options& o, const char* v) { o.cfg.models = ToInt(v, 0, 8, "--models takes 0 to 8"); }},
    {"shmid", 0, true, "  --shmid N            id of the first model (default 1)\n",
     [](Options& o, const char* v) { o.cfg.first_shmid = ToInt(v, 0, 1000000, "bad --shmid"); }},
    {"period", 0, true, "  --period MS          change block cadence (default 250)\n",
     [](Options& o, const char* v) {
         o.period = ToInt(v, 10, 60000, "--period takes 10 to 60000 ms");
     }},
    {"clock-start", 0, true, "  --clock-start S      model clock at start, 0 to 1e12 (default 0)\n",
     [](Options& o, const char* v) {
         o.clock_start = ToDouble(
             v, 0, kMaxClock, "--clock-start takes a number from 0 to " + FileNumber(kMaxClock));
     }},
    {"time-scale", 0, true, "  --time-scale X       model seconds per wall second (default 1)\n",
     [](Options& o, const char* v) {
         const char* what = "--time-scale takes a number above 0, at most 1000";
         o.time_scale = ToDouble(v, 0, 1000, what);
         if (o.time_scale == 0) Die(what);
     }},
    {"seed", 0, true, "  --seed N             seed of the noise motion (default 1)\n",
     [](Options& o, const char* v) { o.seed = ToInt(v, 0, 2147483647, "bad --seed"); }},
    {"user", 0, true, "  --user NAME[:PASS]   known user (repeatable; none: every user is known)\n",
     [](Options& o, const char* v) {
         const std::string u = v;
         // Splits at the first colon only: "ann:x:y" is user ann with password "x:y". Without a
         // colon substr takes the whole text as the name and the password is empty.
         const auto colon = u.find(':');
         o.cfg.users[u.substr(0, colon)] = colon == std::string::npos ? "" : u.substr(colon + 1);
     }},
    {"terminal-rcvbuf", 0, true, "  --terminal-rcvbuf B  receive buffer of terminal connections\n",
     [](Options& o, const char* v) { o.rcvbuf = ToInt(v, 1, 1 << 24, "bad --terminal-rcvbuf"); }},
    {"log", 0, true, "  --log FILE           event log of what the host received\n",
     [](Options& o, const char* v) { o.log_file = v; }},
    {"ready-file", 0, true,
     "  --ready-file FILE    written with the ports once every listener is up\n",
     [](Options& o, const char* v) { o.ready_file = v; }},
    {"control", 'c', true, "  -c, --control CMD    control command applied at start (repeatable)\n",
     [](Options& o, const char* v) { o.commands.push_back(v); }},
    {"help", 0, false, "",
     [](Options&, const char*) {
         PrintUsage(stdout);
         // Exits at once, so options after --help are not looked at, while a bad one before it has
         // already ended the program.
         std::exit(0);
     }},
};

void PrintUsage(FILE* to) {
    std::fputs("usage: orven-modelhost [options]\n", to);
    for (const OptionRow& r : kOptions) std::fputs(r.usage, to);
}

// What getopt_long gives for row i: its letter, or a number past every letter.
int OptionCode(std::size_t i) {
    // Row 2 has no letter and gets 258. A letter's code stays below 256, so the two kinds cannot
    // collide. ParseArgs uses this both to fill the table and to find the row again.
    return kOptions[i].letter ? kOptions[i].letter : 256 + static_cast<int>(i);
}

// Parses the options; ends the program at a bad one, or after --help.
Options ParseArgs(int argc, char** argv) {
    std::vector<option> longs;
    std::string letters;
    for (std::size_t i = 0; i < std::size(kOptions); ++i) {
        const OptionRow& r = kOptions[i];
        longs.push_back(
            {r.name, r.takes_value ? required_argument : no_argument, nullptr, OptionCode(i)});
        if (r.letter) letters += std::string(1, r.letter) + (r.takes_value ? ":" : "");
    }
    // getopt_long finds the end of the table by this zero entry.
    longs.push_back({nullptr, 0, nullptr, 0});

    Options o;
    for (int c; (c = getopt_long(argc, argv, letters.c_str(), longs.data(), nullptr)) != -1;) {
        std::size_t i = 0;
        while (i < std::size(kOptions) && OptionCode(i) != c) ++i;
        // For an unknown option or a missing value getopt_long returns '?', which matches no row;
        // it has already printed its own message. No row may therefore take '?' as its letter.
        if (i == std::size(kOptions)) {
            PrintUsage(stderr);
            std::exit(2);
        }
        // Rows are applied in command line order, so of a repeated single-valued option the last
        // one counts.
        kOptions[i].apply(o, optarg);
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
    // The suffix keeps the temporary file in the target's directory, where rename can replace the
    // target in one step. The block below closes the stream, and so flushes it, before the rename.
    const std::string tmp = file + ".tmp";
    { std::ofstream(tmp) << ports; }
    if (std::rename(tmp.c_str(), file.c_str()) != 0) Die("cannot write " + file);
}

// Serves the model on the master, terminal and control ports until SIGTERM
// or SIGINT.
[[noreturn]] void Serve(Options& o) {
    // The order in this function matters: block the signals, bind the ports, build the host, open
    // the log, apply the commands, and only then start threads.
    ModelDef def = BuiltinModel();
    std::string err;
    if (!o.model_file.empty() && !ParseModelFile(o.model_file, def, err))
        Die(o.model_file + ": " + err);

    // Signals are taken by sigwait below; every thread inherits the mask.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    // Has to precede the first thread. One started earlier would leave the signals unblocked, and
    // their default action would end the process before STOP is logged.
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    HostConfig& cfg = o.cfg;
    // Listen replaces a port of 0, so the terminal port's default below builds on the real number:
    // if the system chose 40000, the terminal port is 40001.
    const int master_fd =
        Listen(cfg.address, o.port, 0, cfg.address + ":" + std::to_string(o.port));
    if (o.terminal_port < 0) o.terminal_port = o.port == 0 ? 0 : o.port + 1;
    const int terminal_fd = Listen(cfg.address, o.terminal_port, o.rcvbuf, "terminal port");
    const int control_fd =
        o.control_port >= 0 ? Listen(cfg.address, o.control_port, 0, "control port") : -1;
    // Must be set before the Host is built from cfg, as the option may have been 0 or absent.
    cfg.terminal_port = o.terminal_port;

    Host host(Model(def, static_cast<uint32_t>(o.seed), o.clock_start), cfg);
    if (!o.log_file.empty() && !host.log.open(o.log_file)) Die("cannot open log " + o.log_file);
    for (auto& c : o.commands) {
        const std::string r = host.control(c);
        // rfind with position 0 tests for the prefix "OK"; any other reply ends the program.
        if (r.rfind("OK", 0) != 0) Die("-c " + c + ": " + r);
    }

    // Clients could connect since the ports were bound, but they wait in the listen queue until
    // here, so none is served before the start commands have taken effect.
    AcceptLoop(master_fd, &host, &Host::serveMaster);
    AcceptLoop(terminal_fd, &host, &Host::serveTerminal);
    if (control_fd >= 0) AcceptLoop(control_fd, &host, &Host::serveControl);
    const int period = o.period;
    const double time_scale = o.time_scale;
    std::thread([&host, period, time_scale] { host.tickLoop(period, time_scale); }).detach();

    // Comes after the accept loops start, so whoever sees the file can connect at once. A control
    // port of -1 in it means there is none.
    if (!o.ready_file.empty())
        WriteReadyFile(o.ready_file, "master " + std::to_string(o.port) + "\nterminal " +
                                         std::to_string(o.terminal_port) + "\ncontrol " +
                                         std::to_string(o.control_port < 0 ? -1 : o.control_port) +
                                         "\n");
    std::printf("orven-modelhost: %s model %s, %d names, %d indexes; master %s:%d terminal %d\n",
                def.name.c_str(), o.model_file.empty() ? "(built in)" : o.model_file.c_str(),
                static_cast<int>(def.vars.size()), def.count, cfg.address.c_str(), o.port,
                o.terminal_port);
    // Stdout to a pipe or file is fully buffered, and this line would otherwise stay unseen while
    // the host runs.
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stop, &sig);
    host.log.write("STOP");
    // _exit does not flush stdio, so it is done by hand.
    std::fflush(stdout);
    // Connection threads may be blocked in reads; leave without unwinding them.
    _exit(0);
}

}  // namespace

}  // namespace orven::modelhost

int main(int argc, char** argv) {
    using namespace orven::modelhost;
    Options o = ParseArgs(argc, argv);
    // Check and Series return their exit status from here. Serve leaves the switch and never
    // returns, so main needs no return after it.
    switch (o.job) {
        case Options::Job::Check: return CheckModel(o.job_file);
        case Options::Job::Series: return SeriesModel(o.job_file, static_cast<uint32_t>(o.seed));
        case Options::Job::Serve: break;
    }
    Serve(o);
}
