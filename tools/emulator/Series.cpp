#include "Series.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <limits>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "Limits.h"
#include "Model.h"
#include "Verdict.h"

namespace orven::modelhost {

namespace {

constexpr std::size_t kMaxRequestLine = std::size_t{1} << 24;
// Values of one run, each sample's model clock, watched values and bands
// (800 MB of series): a request that asks for more is refused, not run for
// hours.
constexpr std::uint64_t kMaxValues = 100000000;
// A run's series is written out in pieces of this size, and computed beside
// others while it is at most 16 of them.
constexpr std::size_t kStreamed = std::size_t{1} << 20;

// Lines of standard input, each at most kMaxRequestLine long.
class Input {
  public:
    explicit Input(std::function<void()> idle) : idle_(std::move(idle)), buf_(1 << 20) {}

    // False at the input's end, or with `too_long` at a longer line. Before
    // it waits for more input it calls `idle`.
    bool line(std::string& out, bool& too_long) {
        out.clear();
        too_long = false;
        for (;;) {
            if (at_ == end_ && !fill()) return !out.empty();
            const char* buf = buf_.data();
            const char* nl = static_cast<const char*>(std::memchr(buf + at_, '\n', end_ - at_));
            const std::size_t n = (nl ? static_cast<std::size_t>(nl - buf) : end_) - at_;
            if (out.size() + n > kMaxRequestLine) {
                too_long = true;
                return false;
            }
            out.append(buf + at_, n);
            at_ += n + (nl ? 1 : 0);
            if (nl) return true;
        }
    }

  private:
    bool fill() {
        idle_();
        ssize_t n;
        do n = ::read(0, buf_.data(), buf_.size());
        while (n < 0 && errno == EINTR);
        at_ = 0;
        end_ = n > 0 ? static_cast<std::size_t>(n) : 0;
        return n > 0;
    }

    std::function<void()> idle_;
    std::vector<char> buf_;
    std::size_t at_ = 0, end_ = 0;
};

// A number of a request: finite, from 0 to kMaxClock.
bool ModelTime(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == '\0' && v >= 0 && v <= kMaxClock;
}

// A limit of a band request: a finite number a console's limit holds.
bool Limit(const std::string& s, float& v) {
    char* end = nullptr;
    v = std::strtof(s.c_str(), &end);
    return !s.empty() && *end == '\0' && std::isfinite(v);
}

// Sample times from, from + step, ... up to `to`.
struct Span {
    double from = 0, step = 1;
    std::uint64_t count = 0;
    double at(std::uint64_t k) const { return from + static_cast<double>(k) * step; }
};

struct Timed {
    double time;
    std::string command;
};

// A value whose band a run prints: where it stands against its limits, as
// the consoles colour it.
struct Band {
    int index;
    Limits limits;
};

// A band as a series gives it.
double BandCode(LimitBand b) {
    switch (b) {
        case LimitBand::Normal: return 0;
        case LimitBand::Warning: return 1;
        case LimitBand::Failure: return 2;
        case LimitBand::Keep: break;
    }
    return 3;
}

// One run as its request lines give it.
struct Request {
    std::vector<int> watch;  // value indexes
    std::vector<Band> bands;
    std::vector<Span> times;
    std::vector<Timed> commands;
    std::uint64_t samples = 0;
    bool pending = false;  // lines read since the last run

    // The values each sample time gives.
    std::uint64_t columns() const { return watch.size() + bands.size() + 1; }

    // The next span's first time may not come before the last one's end.
    double last() const { return times.empty() ? 0 : times.back().at(times.back().count - 1); }
};

// The words of a line after the first `skip`, as the line has them.
std::string Rest(const std::string& line, int skip) {
    std::size_t at = 0;
    for (int k = 0; k <= skip; ++k) {
        at = line.find_first_not_of(" \t\r", at);
        if (at == std::string::npos) return "";
        if (k < skip) at = line.find_first_of(" \t\r", at);
    }
    std::string rest = line.substr(at);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
        rest.pop_back();
    return rest;
}

std::string TooManyValues() {
    return "more than " + std::to_string(kMaxValues) + " values in one run";
}

// "" or what is wrong once `r` watches one more value.
std::string AddColumn(Request& r) {
    return (r.samples * (r.columns() + 1) > kMaxValues) ? TooManyValues() : "";
}

// `times FROM TO STEP`: "" or what is wrong.
std::string AddTimes(const std::vector<std::string>& w, Request& r) {
    double from = 0, to = 0, step = 0;
    if (w.size() != 4 || !ModelTime(w[1], from) || !ModelTime(w[2], to) || !ModelTime(w[3], step) ||
        !(step > 0) || to < from)
        return "times takes FROM, TO and STEP above 0, from 0 to " + FileNumber(kMaxClock) +
               " s, FROM not above TO";
    if (!r.times.empty() && from < r.last()) return "times go back before " + FileNumber(r.last());
    // a step too small to change the model time at TO would repeat times
    // there without end
    if (!(to + step > to))
        return "a step of " + w[3].substr(0, 64) + " s does not move " + FileNumber(to) + " s";
    // The sample times are counted as integers against what the run has
    // left; the quotient only finds where to start counting.
    const std::uint64_t room = kMaxValues / r.columns() - r.samples;
    const std::string too_many = TooManyValues();
    const double q = std::floor((to - from) / step);
    if (!(q < static_cast<double>(room))) return too_many;
    Span s{from, step, 0};
    // the last k with from + k * step within TO, however the division rounds
    std::uint64_t n = static_cast<std::uint64_t>(q);
    while (n > 0 && s.at(n) > to) --n;
    while (n < room && s.at(n + 1) <= to) ++n;
    if (n >= room) return too_many;
    s.count = n + 1;
    r.samples += s.count;
    r.times.push_back(s);
    return "";
}

// The variables (by position) the values at `watch` and `bands` are computed from,
// those included.
std::vector<char> Needed(const ModelDef& def, const std::vector<int>& watch,
                         const std::vector<Band>& bands) {
    std::vector<int> at(static_cast<std::size_t>(def.count), -1);
    for (std::size_t i = 0; i < def.vars.size(); ++i)
        at[static_cast<std::size_t>(def.vars[i].index)] = static_cast<int>(i);
    std::vector<char> needed(def.vars.size(), 0);
    std::vector<int> todo;
    const auto need = [&](int i) {
        if (i < 0 || needed[static_cast<std::size_t>(i)]) return;
        needed[static_cast<std::size_t>(i)] = 1;
        todo.push_back(i);
    };
    for (int index : watch) need(at[static_cast<std::size_t>(index)]);
    for (const Band& b : bands) need(at[static_cast<std::size_t>(b.index)]);
    while (!todo.empty()) {
        const VarDef& v = def.vars[static_cast<std::size_t>(todo.back())];
        todo.pop_back();
        need(v.source_var);
        for (const Upset& u : v.upsets) need(u.trigger_var);
        for (int g : v.gate_vars) need(g);
        need(v.scale_var);
    }
    return needed;
}

void PutDouble(std::string& out, double v) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    for (int k = 0; k < 8; ++k, bits >>= 8) out += static_cast<char>(bits & 0xff);
}

// Runs the model from its start as `r` says and prints its series: the line
// "series SAMPLES VALUES", then for each sample time the model clock, each
// watched value and each band's code, as 8-byte IEEE 754 numbers, least
// significant byte first.
// A run's series goes to `out`, or with `stream` straight to it.
void Run(const ModelDef& def, uint32_t seed, Request& r, std::string& out, FILE* stream) {
    Model model(def, seed, 0);
    model.computeOnly(Needed(def, r.watch, r.bands));
    std::stable_sort(r.commands.begin(), r.commands.end(),
                     [](const Timed& a, const Timed& b) { return a.time < b.time; });
    // Every move of the clock moves the motions once, as a tick does: a
    // command and a sample at one time share one move.
    const auto reach = [&](double t) {
        if (t > model.clock()) model.advance(t - model.clock());
    };
    out = "series " + std::to_string(r.samples) + " " +
          std::to_string(r.watch.size() + r.bands.size()) + "\n";
    std::size_t next = 0;
    for (const Span& s : r.times) {
        for (std::uint64_t k = 0; k < s.count; ++k) {
            const double t = s.at(k);
            for (; next < r.commands.size() && r.commands[next].time <= t; ++next) {
                bool changed = false;
                reach(r.commands[next].time);
                model.command(r.commands[next].command, changed);
            }
            reach(t);
            PutDouble(out, model.clock());
            for (int index : r.watch) PutDouble(out, model.value(index));
            for (const Band& b : r.bands)
                PutDouble(out,
                          BandCode(ShownBand(static_cast<float>(model.value(b.index)), b.limits)));
            if (stream && out.size() >= kStreamed) {
                std::fwrite(out.data(), 1, out.size(), stream);
                out.clear();
            }
        }
    }
    if (stream) std::fwrite(out.data(), 1, out.size(), stream);
}

// The runs requested: computed side by side on threads of their own while
// their series are small, printed in the order they were asked for.
class Runs {
  public:
    Runs(const ModelDef& def, uint32_t seed)
        : def_(def), seed_(seed), most_(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)) {}

    void add(Request r) {
        const double bytes =
            8.0 * static_cast<double>(r.samples) * (r.watch.size() + r.bands.size() + 1.0);
        if (bytes > kStreamed * 16.0) {
            print();
            std::string out;
            Run(def_, seed_, r, out, stdout);
            std::fflush(stdout);
            return;
        }
        if (pending_.size() >= most_) printFirst();
        pending_.push_back(std::async(std::launch::async, [this, r = std::move(r)]() mutable {
            std::string out;
            Run(def_, seed_, r, out, nullptr);
            return out;
        }));
    }

    // Prints every run asked for.
    void print() {
        while (!pending_.empty()) printFirst();
        std::fflush(stdout);
    }

    // Prints the runs at the front that have finished, so each run's series
    // goes out once it is done, whatever the input asks next.
    void printDone() {
        bool any = false;
        while (!pending_.empty() &&
               pending_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            printFirst();
            any = true;
        }
        if (any) std::fflush(stdout);
    }

  private:
    void printFirst() {
        const std::string out = pending_.front().get();
        pending_.pop_front();
        std::fwrite(out.data(), 1, out.size(), stdout);
    }

    const ModelDef& def_;
    uint32_t seed_;
    std::size_t most_;
    std::deque<std::future<std::string>> pending_;
};

// One request line; "" or what is wrong. `probe` answers a command as the
// model will: its reply does not depend on the model's state.
std::string RequestLine(const std::string& line, Model& probe, Request& r, bool& run) {
    std::istringstream ls(line);
    std::vector<std::string> w;
    for (std::string x; ls >> x;) w.push_back(x);
    run = false;
    if (w.empty() || w[0][0] == '#') return "";
    r.pending = true;
    if (w[0] == "watch") {
        for (std::size_t k = 1; k < w.size(); ++k) {
            const int index = probe.find(w[k]);
            if (index < 0) return "no variable " + w[k].substr(0, 64);
            if (std::string e = AddColumn(r); !e.empty()) return e;
            r.watch.push_back(index);
        }
        return "";
    }
    if (w[0] == "band") {
        float l[4] = {};
        bool ok = w.size() == 6;
        for (std::size_t k = 0; ok && k < 4; ++k) ok = Limit(w[k + 2], l[k]);
        if (!ok) return "band takes a name and four finite limits";
        const int index = probe.find(w[1]);
        if (index < 0) return "no variable " + w[1].substr(0, 64);
        if (std::string e = AddColumn(r); !e.empty()) return e;
        r.bands.push_back({index, {l[0], l[1], l[2], l[3]}});
        return "";
    }
    if (w[0] == "times") return AddTimes(w, r);
    if (w[0] == "at") {
        Timed c{0, Rest(line, 2)};
        if (w.size() < 3 || !ModelTime(w[1], c.time))
            return "at takes a model time from 0 to " + FileNumber(kMaxClock) + " s and a command";
        bool changed = false;
        const std::string reply = probe.command(c.command, changed);
        if (reply != "OK") return c.command.substr(0, 64) + " is answered " + reply;
        r.commands.push_back(std::move(c));
        return "";
    }
    if (w[0] == "run" && w.size() == 1) {
        run = true;
        return "";
    }
    return "unknown request " + w[0].substr(0, 64);
}

}  // namespace

int SeriesModel(const std::string& file, uint32_t seed) {
    static_assert(sizeof(double) == 8 && std::numeric_limits<double>::is_iec559);
    BufferOutput();
    ModelDef def;
    if (!ReadModel(file, def)) return 1;
    PrintVerdict(def);
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    std::optional<Model> probe;  // made at the first request, which may never come
    Runs runs(def, seed);
    // what was asked is answered before the host waits for more
    Input in([&runs] { runs.print(); });
    Request r;
    std::string line, error;
    bool too_long = false, run = false;
    int lineno = 0;
    while (in.line(line, too_long) || too_long) {
        ++lineno;
        if (!probe) probe.emplace(def, seed, 0);
        error = too_long ? "longer than " + std::to_string(kMaxRequestLine) + " characters"
                         : RequestLine(line, *probe, r, run);
        if (!error.empty()) break;
        runs.printDone();
        if (!run) continue;
        runs.add(std::move(r));
        r = Request{};
    }
    runs.print();
    if (error.empty() && r.pending) error = "the request ends without run";
    if (error.empty()) return 0;
    std::printf("request line %d: %s\n", lineno, error.c_str());
    return 2;
}

}  // namespace orven::modelhost
