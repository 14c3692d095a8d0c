/*
 * Runs a model host as a child process for a test and makes test runs that share an address take
 * turns. The host is launched in a scratch folder and polled for its ready file, which gives the
 * ports; a failed start leaves its reason in error_. Log and output are then read from files in
 * that folder, and commands go over the control port. AddressLock works apart from this, holding
 * one lock file per address for as long as the object lives.
 */
#include "ModelHostProcess.h"

#include "LockFile.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <thread>

namespace orven::testing {

namespace {

using Clock = std::chrono::steady_clock;

int Elapsed(Clock::time_point since) {
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

ModelHostOptions Options(const std::string& address, std::vector<std::string> args,
                         const std::string& model, int port) {
    ModelHostOptions o;
    o.address = address;
    o.port = port;
    o.args = std::move(args);
    o.model_file = model;
    return o;
}

}  // namespace

ModelHostProcess::ModelHostProcess(const ModelHostOptions& o) : address_(o.address) {
    if (!dir_.ok()) {
        error_ = "cannot make a temporary folder";
        return;
    }
    const std::string ready = dir_.file("ready");
    Launch launch;
    launch.argv = {binary(), "--address", o.address,      "--port", std::to_string(o.port),
                   "--log",  logPath(),   "--ready-file", ready};
    // Port 0 is passed on too; only a negative one leaves the option out.
    if (o.terminal_port >= 0)
        launch.argv.insert(launch.argv.end(), {"--terminal-port", std::to_string(o.terminal_port)});
    if (o.control) launch.argv.insert(launch.argv.end(), {"--control-port", "0"});
    if (!o.model_file.empty()) launch.argv.insert(launch.argv.end(), {"--model", o.model_file});
    launch.argv.insert(launch.argv.end(), o.args.begin(), o.args.end());
    launch.output = dir_.file("output");
    process_ = ChildProcess(launch);
    if (process_.pid() <= 0) {
        error_ = "cannot start " + launch.argv[0];
        return;
    }

    const auto start = Clock::now();
    // The ready file is looked for before the process is checked, so a host that wrote it and
    // ended at once still counts as started.
    for (;;) {
        std::ifstream in(ready);
        std::string key;
        int value;
        if (in) {
            // "master 40001" sets master_port_ to 40001; unknown keys are skipped, and a port not
            // named keeps its earlier value.
            while (in >> key >> value) {
                if (key == "master")
                    master_port_ = value;
                else if (key == "terminal")
                    terminal_port_ = value;
                else if (key == "control")
                    control_port_ = value;
            }
            return;
        }
        if (!process_.running()) {
            error_ = "the model host ended at start: " + output();
            return;
        }
        if (Elapsed(start) > o.ready_timeout_ms) {
            error_ = "the model host did not get ready in time";
            stop(1000);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ModelHostProcess::ModelHostProcess(const std::string& address, std::vector<std::string> args,
                                   const std::string& model_file, int port)
    : ModelHostProcess(Options(address, std::move(args), model_file, port)) {}

ModelHostProcess::~ModelHostProcess() { stop(); }

std::string ModelHostProcess::log() const { return ReadFile(logPath()); }
std::string ModelHostProcess::output() const { return ReadFile(dir_.file("output")); }

// The whole log is searched at each try, so text written before the call counts too.
bool ModelHostProcess::waitForLog(const std::string& text, int timeout_ms) const {
    return process_.waitWhileRunning([&] { return log().find(text) != std::string::npos; },
                                     timeout_ms);
}

// Opens a new connection for each command. Failures here come back as text starting with "ERR",
// and the timeout starts only once the command is sent.
std::string ModelHostProcess::control(const std::string& command, int timeout_ms) const {
    if (control_port_ <= 0) return "ERR no control port";
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return "ERR socket";
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(control_port_));
    inet_pton(AF_INET, address_.c_str(), &sa.sin_addr);
    std::string reply = "ERR no reply";
    const std::string line = command + "\n";
    // MSG_NOSIGNAL turns a connection the host has closed into a failed send; a SIGPIPE could end
    // the test program.
    if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        send(fd, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size())) {
        std::string got;
        const auto start = Clock::now();
        for (;;) {
            // The timeout covers the whole reply, not each byte: 1200 ms into 3000, poll waits at
            // most 1800.
            const int left = timeout_ms - Elapsed(start);
            pollfd p{fd, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) <= 0) break;
            char c;
            // A close or an error before the newline drops the partial line and leaves "ERR no
            // reply".
            if (recv(fd, &c, 1, 0) != 1) break;
            if (c == '\n') {
                reply = got;
                break;
            }
            got.push_back(c);
        }
    }
    close(fd);
    return reply;
}

int ModelHostProcess::stop(int timeout_ms) {
    if (process_.pid() <= 0) return -1;
    return process_.stop(timeout_ms);
}

std::string AddressLock::FilePath(const std::string& address) {
    return "/tmp/orven-relays-" + address + ".lock";
}

std::string AddressLock::QueuePath(const std::string& address) {
    return "/tmp/orven-relays-" + address + ".queue";
}

namespace {

// A blocking flock could not be given up after `ms`, so a non-blocking one is retried.
bool Lock(int fd, int ms) {
    return fd >= 0 && WaitFor([&] { return flock(fd, LOCK_EX | LOCK_NB) == 0; }, ms, 50);
}

}  // namespace

AddressLock::AddressLock(const std::string& address, int wait_ms, int limit_ms) {
    const auto start = Clock::now();
    const std::string path = FilePath(address), queuePath = QueuePath(address);
    // The address's lock is taken while holding the queue file's lock, and
    // a waiting run holds that while it waits: a run whose next test comes
    // at once must queue behind it, so waiting runs get the address in
    // turn. The files may be another user's, from their run; OpenLockFile
    // opens those too.
    const process::LockFile queue = process::OpenLockFile(queuePath.c_str());
    const process::LockFile file = process::OpenLockFile(path.c_str());
    fd_ = file.fd;
    // Both locks share one time budget: with a wait_ms of 60000 and 20000 spent in the queue, the
    // address lock gets 40000. A queue file that cannot be opened only costs the turn.
    const bool queued = queue.fd < 0 || Lock(queue.fd, wait_ms);
    if (!queued || !Lock(fd_, wait_ms - Elapsed(start))) {
        // Without the lock the tests at this address may meet another run's.
        const std::string why = fd_ < 0 ? file.failure->Words() : std::strerror(errno);
        std::fprintf(stderr, "no lock on %s: %s\n", (queued ? path : queuePath).c_str(),
                     why.c_str());
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    // Closing the queue file releases its lock, so the next waiting run moves up to wait for the
    // address.
    if (queue.fd >= 0) close(queue.fd);
    limit_ = std::make_unique<TestLimit>("the address " + address, limit_ms);
}

// Closing releases the lock; the file stays, so that later runs lock the same one.
AddressLock::~AddressLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace orven::testing
