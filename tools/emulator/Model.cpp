#include "Model.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <unordered_map>

#include "RegularFile.h"

namespace orven::modelhost {

namespace {

constexpr int kMaxIndexes = 1 << 20;
constexpr std::size_t kMaxName = 64;
// The longest line of a model file: room for a timer of a million holds.
constexpr std::size_t kMaxLine = std::size_t{1} << 24;

bool ParseNumber(const std::string& s, double& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(v);
}

// Digits from `at` on; gives where they end.
std::size_t Digits(const std::string& s, std::size_t at) {
    while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) ++at;
    return at;
}

// A number of a model file: decimal, [+-]D[.D][e[+-]D] or [+-].D[e[+-]D], finite and
// within kMaxModelValue.
bool ParseFileNumber(const std::string& s, double& v) {
    std::size_t at = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
    const std::size_t whole = Digits(s, at);
    std::size_t end = whole;
    if (end < s.size() && s[end] == '.') end = Digits(s, end + 1);
    if (whole == at && end <= whole + 1) return false;  // no digit before or after the point
    if (end < s.size() && (s[end] == 'e' || s[end] == 'E')) {
        at = end + 1 < s.size() && (s[end + 1] == '+' || s[end + 1] == '-') ? end + 2 : end + 1;
        end = Digits(s, at);
        if (end == at) return false;
    }
    return end == s.size() && ParseNumber(s, v) && std::fabs(v) <= kMaxModelValue;
}

// An integer of a model file: [+-]D, from lo to hi.
bool ParseInt(const std::string& s, long lo, long hi, int& v) {
    const std::size_t at = s.empty() || (s[0] != '+' && s[0] != '-') ? 0 : 1;
    if (at == s.size() || Digits(s, at) != s.size()) return false;
    errno = 0;
    const long n = std::strtol(s.c_str(), nullptr, 10);
    if (errno == ERANGE || n < lo || n > hi) return false;
    v = static_cast<int>(n);
    return true;
}

// A piece of file text short enough for a message, every byte printable.
std::string Quote(const std::string& s) {
    constexpr std::size_t kShown = 40;
    std::string out;
    for (std::size_t i = 0; i < s.size() && i < kShown; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c > ' ' && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    if (s.size() > kShown) out += "... (" + std::to_string(s.size()) + " characters)";
    return out;
}

}  // namespace

// Two numbers that differ print differently.
std::string FileNumber(double v) {
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

namespace {

// What a number of a model file must be, for a message.
std::string NumberForm() {
    return " (a decimal number up to " + FileNumber(kMaxModelValue) + " in size)";
}

std::string Upper(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool ValidName(const std::string& n) {
    if (n.empty() || n.size() > kMaxName) return false;
    for (unsigned char c : n)
        if (!(std::isupper(c) || std::isdigit(c) || c == '_' || c == ':')) return false;
    return true;
}

struct MotionForm {
    const char* word;
    Motion motion;
    std::size_t args;  // numbers written after the motion's word (follow: its name)
    std::size_t numbers;  // of a, b, c it sets
};

constexpr MotionForm kMotions[] = {
    {"const", Motion::Const, 0, 0},         {"sine", Motion::Sine, 2, 2},
    {"ramp", Motion::Ramp, 3, 3},           {"noise", Motion::Noise, 1, 1},
    {"toggle", Motion::Toggle, 1, 1},       {"clock", Motion::Clock, 0, 0},
    {"countdown", Motion::Countdown, 1, 1}, {"follow", Motion::Follow, 0, 2},
    {"timer", Motion::Timer, 0, 1},         {"tank", Motion::Tank, 0, 3}};

const MotionForm& FormOf(Motion m) {
    for (const MotionForm& f : kMotions)
        if (f.motion == m) return f;
    return kMotions[0];
}

// Arguments each motion takes.
bool MotionFrom(const std::string& word, Motion& m, std::size_t& args) {
    for (const MotionForm& f : kMotions) {
        if (word != f.word) continue;
        m = f.motion;
        args = f.args;
        return true;
    }
    return false;
}

// The words t[6..end) of a gated motion, "timer RATE HOLD [HOLD...]" or
// "tank RATE MIN MAX DRAIN FILL": takes its gates' names and gives how many
// numbers come first; "" when the words have that shape.
std::string GatedWords(const std::vector<std::string>& t, std::size_t end, VarDef& v,
                       std::size_t& numbers) {
    const bool tank = v.motion == Motion::Tank;
    numbers = tank ? 3 : 1;
    if (tank ? end != 6 + numbers + 2 : end < 6 + numbers + 1)
        return tank ? "tank takes a rate, a minimum, a maximum, a drain and a fill valve"
                    : "timer takes a rate and at least one hold";
    v.gates.assign(t.begin() + static_cast<std::ptrdiff_t>(6 + numbers),
                   t.begin() + static_cast<std::ptrdiff_t>(end));
    return "";
}

}  // namespace

const char* MotionWord(Motion m) { return FormOf(m).word; }

std::size_t MotionNumbers(Motion m) { return FormOf(m).numbers; }

std::string NameKey(const std::string& name) {
    std::string k = Upper(name);
    std::replace(k.begin(), k.end(), ':', '_');
    return k;
}

namespace {

// How many variables `v` may depend on: what it follows, what scales it,
// its gates and what upsets it.
int Links(const VarDef& v) { return 2 + static_cast<int>(v.gate_vars.size() + v.upsets.size()); }

// The variable `v` depends on through its k-th link (0 what it follows, 1
// what scales it, then its gates, then its upsets' triggers), or -1.
int Dependency(const VarDef& v, int k) {
    if (k == 0) return v.source_var;
    if (k == 1) return v.scale_var;
    const std::size_t g = static_cast<std::size_t>(k - 2);
    return g < v.gate_vars.size() ? v.gate_vars[g] : v.upsets[g - v.gate_vars.size()].trigger_var;
}

// Each variable's position in ModelDef::vars by the key of its name.
using Positions = std::unordered_map<std::string, int>;

// Names the followed, triggering and gate variables by position and orders the
// variables so that each comes after those it depends on.
bool Resolve(ModelDef& def, const Positions& pos, std::string& error) {
    auto lookup = [&](std::size_t i, const std::string& name, int& out) {
        auto it = pos.find(NameKey(name));
        if (it == pos.end()) {
            error = "line " + std::to_string(def.vars[i].line) + ": no variable " + Quote(name);
            return false;
        }
        out = it->second;
        return true;
    };
    for (std::size_t i = 0; i < def.vars.size(); ++i) {
        VarDef& v = def.vars[i];
        if (v.motion == Motion::Follow && !lookup(i, v.source, v.source_var)) return false;
        for (Upset& u : v.upsets)
            if (!lookup(i, u.trigger, u.trigger_var)) return false;
        if (!v.scale.empty() && !lookup(i, v.scale, v.scale_var)) return false;
        v.gate_vars.assign(v.gates.size(), -1);
        for (std::size_t g = 0; g < v.gates.size(); ++g)
            if (!lookup(i, v.gates[g], v.gate_vars[g])) return false;
        // A timer stands while any hold is on: a hold named twice is looked
        // at once, so a list of many repeats costs what its distinct holds do.
        if (v.motion == Motion::Timer) {
            std::sort(v.gate_vars.begin(), v.gate_vars.end());
            v.gate_vars.erase(std::unique(v.gate_vars.begin(), v.gate_vars.end()),
                              v.gate_vars.end());
        }
    }
    // Depth-first on a path of its own, not the call stack, which a long
    // chain of follows would overflow: 0 unseen, 1 on the path, 2 placed.
    std::vector<char> state(def.vars.size(), 0);
    std::vector<std::pair<int, int>> path;  // a variable and the links of it taken
    def.order.clear();
    for (std::size_t start = 0; start < def.vars.size(); ++start) {
        if (state[start] == 2) continue;
        state[start] = 1;
        path.emplace_back(static_cast<int>(start), 0);
        while (!path.empty()) {
            const int i = path.back().first;
            const int k = path.back().second++;
            if (k == Links(def.vars[i])) {
                state[i] = 2;
                def.order.push_back(i);
                path.pop_back();
                continue;
            }
            const int d = Dependency(def.vars[i], k);
            if (d < 0 || state[d] == 2) continue;
            if (state[d] == 1) {
                error = "line " + std::to_string(def.vars[d].line) + ": " + def.vars[d].name +
                        " depends on itself";
                return false;
            }
            state[d] = 1;
            path.emplace_back(d, 0);
        }
    }
    return true;
}

// Refuses arguments of a motion that give a value no double holds, or a
// model time the motion cannot compute with, at some model time up to
// kMaxClock; "" when there are none.
std::string MotionFault(const VarDef& v) {
    const std::string clock = " is too short for model times up to " + FileNumber(kMaxClock) + " s";
    // a motion that moves at v.a units a second must stay within range by kMaxClock
    const auto rate = [&]() -> std::string {
        if (std::fabs(v.a) * kMaxClock <= kMaxModelValue) return "";
        return "rate " + FileNumber(v.a) + " is above the largest rate " +
               FileNumber(kMaxModelValue / kMaxClock) + ", which reaches " +
               FileNumber(kMaxModelValue) + " by model time " + FileNumber(kMaxClock) + " s";
    };
    switch (v.motion) {
        case Motion::Sine:
            if (!(v.b > 0)) return "period must be above 0";
            if (!std::isfinite(2 * M_PI * kMaxClock / v.b))
                return "period " + FileNumber(v.b) + clock;
            break;
        case Motion::Toggle:
            // the count of periods gone must fit the integer it is counted in
            if (!(v.a > 0)) return "period must be above 0";
            if (!(kMaxClock / v.a <= 0x1p62)) return "period " + FileNumber(v.a) + clock;
            break;
        case Motion::Ramp:
            if (!(v.b < v.c)) return "ramp needs MIN < MAX";
            return rate();
        case Motion::Timer: return rate();
        case Motion::Tank:
            if (!(v.a > 0 && v.b < v.c)) return "tank needs a rate above 0 and MIN < MAX";
            return rate();
        case Motion::Noise:
            if (!(v.a >= 0)) return "noise amplitude must be 0 or above";
            break;
        default: break;
    }
    return "";
}

// The values a variable can take, low and high.
using Reach = std::pair<double, double>;

// The values v can take, from the values of what it depends on (`reach`, by
// position), with its upsets' targets when `upsets` says so.
Reach ReachOf(const VarDef& v, const std::vector<Reach>& reach, bool upsets) {
    Reach r{v.initial, v.initial};
    switch (v.motion) {
        case Motion::Const: break;
        case Motion::Sine:
        case Motion::Noise: r = {v.initial - std::fabs(v.a), v.initial + std::fabs(v.a)}; break;
        case Motion::Ramp:
        case Motion::Tank: r = {v.b, v.c}; break;
        case Motion::Timer: {
            // it runs at most from model time 0 to kMaxClock
            const double run = v.a * kMaxClock;
            r = {v.initial + std::min(run, 0.0), v.initial + std::max(run, 0.0)};
            break;
        }
        case Motion::Toggle: r = {0, 1}; break;
        case Motion::Clock: r = {0, kMaxClock}; break;
        case Motion::Countdown: r = {v.a - kMaxClock, v.a}; break;
        case Motion::Follow: {
            const Reach& s = reach[v.source_var];
            const double x = v.a * s.first, y = v.a * s.second;
            r = {v.b + std::min(x, y), v.b + std::max(x, y)};
            break;
        }
    }
    if (upsets)
        for (const Upset& u : v.upsets)
            r = {std::min(r.first, u.target), std::max(r.second, u.target)};
    if (v.scale_var >= 0) {
        // the corners of the product bound it; a NaN corner (0 times an
        // infinite quotient) counts as out of range
        const Reach& s = reach[v.scale_var];
        const double k[] = {r.first * s.first / v.scale_full, r.first * s.second / v.scale_full,
                            r.second * s.first / v.scale_full, r.second * s.second / v.scale_full};
        r = {*std::min_element(k, k + 4), *std::max_element(k, k + 4)};
        for (double x : k)
            if (std::isnan(x)) r.first = x;
    }
    return r;
}

// Refuses a variable that can take a value beyond kMaxModelValue at some
// model time up to kMaxClock, whatever commands within kMaxCommandValue set.
bool CheckReach(const ModelDef& def, std::string& error) {
    std::vector<Reach> reach(def.vars.size());
    for (int i : def.order) {
        const VarDef& v = def.vars[i];
        const Reach r = ReachOf(v, reach, true);
        if (!(r.first >= -kMaxModelValue && r.second <= kMaxModelValue)) {
            error = "line " + std::to_string(v.line) + ": " + v.name + " can reach " +
                    FileNumber(r.second > kMaxModelValue ? r.second : r.first) +
                    ", beyond the largest allowed value " + FileNumber(kMaxModelValue);
            return false;
        }
        // a command may set the variable, and so what follows it
        reach[i] = {std::min(r.first, -kMaxCommandValue), std::max(r.second, kMaxCommandValue)};
    }
    return true;
}

}  // namespace

std::vector<std::pair<double, double>> CalmReach(const ModelDef& def) {
    std::vector<Reach> reach(def.vars.size());
    for (int i : def.order) reach[i] = ReachOf(def.vars[i], reach, false);
    return reach;
}

bool CommandValue(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxCommandValue; }

namespace {

// The words of a line, split at the blanks a stream reads as blanks.
void Words(const std::string& line, std::vector<std::string>& out) {
    out.clear();
    const char* const blanks = " \t\n\v\f\r";
    for (std::size_t at = line.find_first_not_of(blanks); at != std::string::npos;) {
        const std::size_t end = line.find_first_of(blanks, at);
        out.emplace_back(line, at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? end : line.find_first_not_of(blanks, end);
    }
}

// Reads one line of at most kMaxLine characters; false at the end of the
// stream or, with `too_long` set, at a longer line.
bool ReadLine(std::istream& in, std::string& line, bool& too_long) {
    line.clear();
    too_long = false;
    std::streambuf* buf = in.rdbuf();
    for (int c; (c = buf->sbumpc()) != std::char_traits<char>::eof();) {
        if (c == '\n') return true;
        if (line.size() == kMaxLine) {
            too_long = true;
            return false;
        }
        line += static_cast<char>(c);
    }
    return !line.empty();
}

// The clauses after a motion's arguments, from t[at] on: upsets, then at
// most one scale.
std::string ClauseWords(const std::vector<std::string>& t, std::size_t at, VarDef& v) {
    while (at < t.size() && t[at] == "upset") {
        Upset u;
        if (t.size() < at + 4) return "upset takes a trigger name, a rate above 0 and a target";
        if (!ParseFileNumber(t[at + 2], u.rate))
            return "bad upset rate " + Quote(t[at + 2]) + NumberForm();
        if (!(u.rate > 0)) return "upset rate must be above 0";
        if (!ParseFileNumber(t[at + 3], u.target))
            return "bad upset target " + Quote(t[at + 3]) + NumberForm();
        u.trigger = t[at + 1];
        v.upsets.push_back(u);
        at += 4;
    }
    if (at < t.size() && t[at] == "scale") {
        if (t.size() != at + 3) return "scale takes a name and a full value above 0";
        if (!ParseFileNumber(t[at + 2], v.scale_full))
            return "bad scale full value " + Quote(t[at + 2]) + NumberForm();
        if (!(v.scale_full > 0)) return "scale full value must be above 0";
        v.scale = t[at + 1];
        at += 3;
    }
    if (at != t.size()) return "upset or scale expected at " + Quote(t[at]);
    return "";
}

// The words of a var line after its motion: its arguments, gates, upsets and scale.
std::string MotionWords(const std::vector<std::string>& t, VarDef& v, std::size_t args) {
    // The motion's arguments run up to an upset or scale clause or the line's end.
    std::size_t end = 6;
    while (end < t.size() && t[end] != "upset" && t[end] != "scale") ++end;
    std::size_t first = 6;
    if (v.motion == Motion::Follow) {
        if (end != 7 && end != 9) return "follow takes a name, or a name, scale and offset";
        v.source = t[6];
        v.a = 1;
        first = 7;
        args = end - 7;
    } else if (v.motion == Motion::Timer || v.motion == Motion::Tank) {
        const std::string shape = GatedWords(t, end, v, args);
        if (!shape.empty()) return shape;
    } else if (end != 6 + args) {
        return t[5] + " takes " + std::to_string(args) + " arguments";
    }
    double* dst[3] = {&v.a, &v.b, &v.c};
    for (std::size_t i = 0; i < args; ++i)
        if (!ParseFileNumber(t[first + i], *dst[i]))
            return "bad argument " + Quote(t[first + i]) + NumberForm();
    return ClauseWords(t, end, v);
}

// One var line's words; "" when they define a variable.
std::string VarWords(const std::vector<std::string>& t, VarDef& v) {
    std::size_t args = 0;
    if (t.size() < 6) return "var INDEX NAME KIND INITIAL MOTION [ARGS...]";
    if (!ParseInt(t[1], 0, kMaxIndexes - 1, v.index)) return "bad index " + Quote(t[1]);
    v.name = t[2];
    if (!ValidName(v.name)) return "bad name " + Quote(v.name);
    if (!ParseInt(t[3], -1000000, 1000000, v.kind)) return "bad kind " + Quote(t[3]);
    if (!ParseFileNumber(t[4], v.initial)) return "bad initial value " + Quote(t[4]) + NumberForm();
    if (!MotionFrom(t[5], v.motion, args)) return "unknown motion " + Quote(t[5]);
    const std::string shape = MotionWords(t, v, args);
    return shape.empty() ? MotionFault(v) : shape;
}

// The value index count the model's variables and `declared` give.
bool CountIndexes(ModelDef& def, int declared, std::string& error) {
    int highest = -1;
    for (auto& v : def.vars) highest = std::max(highest, v.index);
    def.count = declared >= 0 ? declared : highest + 1;
    if (def.count <= 0) {
        error = "the model defines no value index";
        return false;
    }
    if (highest >= def.count) {
        error = "index " + std::to_string(highest) + " is not below the declared count";
        return false;
    }
    return true;
}

}  // namespace

bool ParseModel(std::istream& in, ModelDef& def, std::string& error) {
    def = ModelDef{};
    int declared = -1;
    std::string line;
    int lineno = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineno) + ": " + what;
        return false;
    };
    std::vector<char> seen_index(kMaxIndexes, 0);
    Positions pos;
    std::vector<std::string> t;
    bool too_long = false;
    while (ReadLine(in, line, too_long) || too_long) {
        ++lineno;
        if (too_long) return fail("longer than " + std::to_string(kMaxLine) + " characters");
        Words(line, t);
        if (t.empty() || t[0][0] == '#') continue;
        if (t[0] == "model") {
            if (t.size() != 2 || t[1].size() > 63)
                return fail("model takes one name of at most 63 characters");
            def.name = t[1];
            def.named = true;
        } else if (t[0] == "indexes") {
            if (t.size() != 2 || !ParseInt(t[1], 1, kMaxIndexes, declared))
                return fail("indexes takes a count from 1 to " + std::to_string(kMaxIndexes));
            // the names come one a variable: a table sized for them at once
            // is never rebuilt as it grows
            pos.reserve(static_cast<std::size_t>(declared));
            def.vars.reserve(static_cast<std::size_t>(declared));
        } else if (t[0] == "var") {
            VarDef v;
            const std::string fault = VarWords(t, v);
            if (!fault.empty()) return fail(fault);
            if (seen_index[static_cast<std::size_t>(v.index)]++)
                return fail("index " + t[1] + " defined twice");
            if (!pos.emplace(NameKey(v.name), static_cast<int>(def.vars.size())).second)
                return fail("name " + v.name + " defined twice");
            v.line = lineno;
            def.vars.push_back(std::move(v));
        } else {
            return fail("unknown statement " + Quote(t[0]));
        }
    }
    return CountIndexes(def, declared, error) && Resolve(def, pos, error) && CheckReach(def, error);
}

namespace {

// Reads a descriptor; the stream a model file is parsed from.
class FdBuf : public std::streambuf {
  public:
    explicit FdBuf(int fd) : fd_(fd) {}

  protected:
    int_type underflow() override {
        ssize_t n;
        do n = ::read(fd_, buf_, sizeof buf_);
        while (n < 0 && errno == EINTR);
        if (n <= 0) return traits_type::eof();
        setg(buf_, buf_, buf_ + n);
        return traits_type::to_int_type(buf_[0]);
    }

  private:
    int fd_;
    char buf_[1 << 16];
};

}  // namespace

bool ParseModelFile(const std::string& path, ModelDef& def, std::string& error) {
    // Through the programs' one opener: a FIFO or device is refused, never
    // waited on.
    const Result<int> fd = OpenRegularFile(path.c_str());
    if (!fd) {
        error = fd.failure().Words();
        return false;
    }
    FdBuf buf(*fd);
    std::istream in(&buf);
    const bool ok = ParseModel(in, def, error);
    ::close(*fd);
    return ok;
}

ModelDef BuiltinModel() {
    static const char* text =
        "model SKYRANE\n"
        "indexes 12\n"
        "var 0 MET_CLOCK 1 0 clock\n"
        "var 1 COUNTDOWN 1 600 countdown 600\n"
        "var 2 TORQ1_CHAMBER_PRESS 1 3000 sine 25 8\n"
        "var 3 TORQ2_CHAMBER_PRESS 1 3000 sine 25 9\n"
        "var 4 TORQ3_CHAMBER_PRESS 1 3000 sine 25 10\n"
        "var 5 ET_LOX_LEVEL 1 100 ramp -0.5 0 100\n"
        "var 6 ET_LH2_TEMP 1 -423 noise 0.2\n"
        "var 7 ECLSS:CABIN_PRESS 1 14.7 noise 0.05\n"
        "var 8 GOX_VENT_HOOD 0 0 const\n"
        "var 9 HOLD_FLAG 0 0 const\n"
        "var 10 WX_WIND_SPEED 1 12 sine 4 30\n"
        "var 11 BIO_HEART_RATE 1 72 toggle 5\n";
    ModelDef def;
    std::string err;
    std::istringstream in(text);
    ParseModel(in, def, err);
    return def;
}

Model::Model(ModelDef def, uint32_t seed, double clock_start)
    : def_(std::move(def)),
      values_(static_cast<std::size_t>(def_.count), 0.0),
      failed_(static_cast<std::size_t>(def_.count), 0),
      held_(def_.vars.size(), 0),
      base_(def_.vars.size(), 0.0),
      upset_at_(def_.vars.size(), 0),
      moved_at_(clock_start),
      rng_(seed),
      clock_(clock_start),
      break_at_(std::numeric_limits<double>::infinity()),
      step_(0.1) {
    for (auto& v : def_.vars) {
        WireNameEntry e{};
        std::strncpy(e.ModelName, v.name.c_str(), sizeof e.ModelName - 1);
        e.Offset = v.index;
        e.Continuous = v.kind;
        names_.push_back(e);
        index_of_.emplace(NameKey(v.name), v.index);
    }
    // The gated motions move on from their initial value.
    std::size_t upsets = 0;
    for (std::size_t i = 0; i < def_.vars.size(); ++i) {
        base_[i] = def_.vars[i].initial;
        upset_at_[i] = upsets;
        upsets += def_.vars[i].upsets.size();
    }
    reach_.assign(upsets, 0.0);
    std::sort(names_.begin(), names_.end(), [](const WireNameEntry& a, const WireNameEntry& b) {
        std::string ka(a.ModelName), kb(b.ModelName);
        std::replace(ka.begin(), ka.end(), ':', '_');
        std::replace(kb.begin(), kb.end(), ':', '_');
        return ka < kb;  // std::string compares bytes as unsigned char
    });
    advance(0);
}

double Model::motionValue(const VarDef& v) {
    const double t = clock_;
    switch (v.motion) {
        case Motion::Const: return v.initial;
        case Motion::Sine: return v.initial + v.a * std::sin(2 * M_PI * t / v.b);
        case Motion::Ramp: {
            // Bounce between MIN and MAX: fold the straight path back into range.
            const double span = v.c - v.b;
            double p = std::fmod(v.initial - v.b + v.a * t, 2 * span);
            if (p < 0) p += 2 * span;
            return v.b + (p <= span ? p : 2 * span - p);
        }
        case Motion::Noise: {
            std::uniform_real_distribution<double> d(-v.a, v.a);
            return v.initial + d(rng_);
        }
        case Motion::Toggle: {
            const bool flip = static_cast<long long>(std::floor(t / v.a)) % 2 != 0;
            const bool on = (v.initial != 0) != flip;
            return on ? 1.0 : 0.0;
        }
        case Motion::Clock: return t;
        case Motion::Countdown: return v.a - t;
        case Motion::Follow: return v.b + v.a * values_[def_.vars[v.source_var].index];
        case Motion::Timer:
        case Motion::Tank: break;
    }
    return v.initial;
}

double Model::gatedValue(const VarDef& v, double last, double dt) const {
    auto open = [&](std::size_t g) { return values_[def_.vars[v.gate_vars[g]].index] != 0; };
    if (v.motion == Motion::Timer) {
        for (std::size_t g = 0; g < v.gate_vars.size(); ++g)
            if (open(g)) return last;
        return last + v.a * dt;
    }
    const int net = (open(1) ? 1 : 0) - (open(0) ? 1 : 0);  // fill minus drain
    return std::clamp(last + net * v.a * dt, v.b, v.c);
}

void Model::advance(double dt) {
    if (dt > 0 && clock_ < break_at_) clock_ = std::min({clock_ + dt, break_at_, kMaxClock});
    update(true);
}

void Model::update(bool move) {
    const double dt = move ? clock_ - moved_at_ : 0;
    if (move) moved_at_ = clock_;
    for (int i : def_.order) {
        const VarDef& v = def_.vars[i];
        if (held_[i]) continue;
        if (!needed_.empty() && !needed_[i]) {
            if (move && v.motion == Motion::Noise) motionValue(v);
            continue;
        }
        if (v.motion == Motion::Timer || v.motion == Motion::Tank)
            base_[i] = gatedValue(v, base_[i], dt);
        else if (move || v.motion == Motion::Follow)
            base_[i] = motionValue(v);
        double value = base_[i];
        for (std::size_t u = 0; u < v.upsets.size(); ++u) {
            // How far the upset moves the value grows at its rate while its
            // trigger is on, never past its target, and shrinks at that rate
            // while it is off.
            const Upset& up = v.upsets[u];
            double& reach = reach_[upset_at_[i] + u];
            if (values_[def_.vars[up.trigger_var].index] != 0)
                reach = std::min(reach + up.rate * dt, std::fabs(up.target - value));
            else
                reach = std::max(reach - up.rate * dt, 0.0);
            value += std::clamp(up.target - value, -reach, reach);
        }
        if (v.scale_var >= 0) value *= values_[def_.vars[v.scale_var].index] / v.scale_full;
        values_[v.index] = value;
    }
}

int Model::find(const std::string& name) const {
    const auto it = index_of_.find(NameKey(name));
    return it == index_of_.end() ? -1 : it->second;
}

void Model::hold(int index, double v) {
    values_[index] = v;
    for (std::size_t i = 0; i < def_.vars.size(); ++i)
        if (def_.vars[i].index == index) held_[i] = 1;
    update(false);  // what follows the variable, or is upset by it, moves with it
}

bool Model::set(const std::string& name, double v) {
    int i = find(name);
    if (i < 0) return false;
    hold(i, v);
    return true;
}

std::string Model::command(const std::string& raw, bool& changed) {
    changed = false;
    std::string text = raw;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    if (text.empty() || text.back() != ';') return "BAD COMMAND";
    text.pop_back();
    std::istringstream ts(text);
    std::vector<std::string> t;
    for (std::string w; ts >> w;) t.push_back(w);

    if (t.empty()) {  // step: run one step, then stand again
        break_at_ = clock_ + step_;
        return "OK";
    }
    const std::string verb = Upper(t[0]);
    auto set_value = [&](const std::string& name, double v) -> std::string {
        if (!CommandValue(v)) return "BAD VALUE";
        int i = find(name);
        if (i < 0) return "NO SUCH NAME";
        changed = values_[i] != v;
        hold(i, v);
        return "OK";
    };
    auto on_off = [](const std::string& w, double& v) {
        const std::string u = Upper(w);
        if (u == "ON")
            v = 1;
        else if (u == "OFF")
            v = 0;
        else
            return false;
        return true;
    };
    // A library value carries a trailing 'u'.
    auto lib_value = [](std::string w, double& v) {
        if (!w.empty() && (w.back() == 'u' || w.back() == 'U')) w.pop_back();
        return ParseNumber(w, v);
    };
    double v = 0;
    if ((verb == "SET" || verb == "S") && t.size() == 3) {
        if (!on_off(t[2], v)) return "BAD VALUE";
        return set_value(t[1], v);
    }
    if (verb == "APPLY" && t.size() == 4 && Upper(t[2]) == "TO") {
        if (!ParseNumber(t[1], v)) return "BAD VALUE";
        return set_value(t[3], v);
    }
    if (verb == "A" && t.size() == 4 && Upper(t[3]) == "BRKTIM") {
        const std::string unit = Upper(t[2]);
        if (!ParseNumber(t[1], v) || v < 0 || (unit != "MSEC" && unit != "DAY")) return "BAD VALUE";
        break_at_ = clock_ + (unit == "MSEC" ? v / 1000.0 : v * 86400.0);
        return "OK";
    }
    if (verb == "A" && t.size() == 3) {
        if (!lib_value(t[1], v)) return "BAD VALUE";
        return set_value(t[2], v);
    }
    if (verb == "F" && t.size() == 3) {
        if (!on_off(t[2], v) && !(lib_value(t[2], v) && CommandValue(v))) return "BAD VALUE";
        int i = find(t[1]);
        if (i < 0) return "NO SUCH NAME";
        changed = !failed_[i] || values_[i] != v;
        failed_[i] = 1;
        hold(i, v);
        return "OK";
    }
    if (verb == "R" && t.size() == 3 && Upper(t[1]) == "F" && Upper(t[2]) == "C") {
        for (auto& f : failed_) {
            changed = changed || f;
            f = 0;
        }
        return "OK";
    }
    if (verb == "R" && t.size() == 2) {
        int i = find(t[1]);
        if (i < 0) return "NO SUCH NAME";
        changed = failed_[i] != 0;
        failed_[i] = 0;
        return "OK";
    }
    return "BAD COMMAND";
}

}  // namespace orven::modelhost
