#include "Model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <sstream>

namespace modelhost {

namespace {

constexpr int kMaxIndexes = 1 << 20;
constexpr std::size_t kMaxName = 64;

bool ParseNumber(const std::string& s, double& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(v);
}

bool ParseInt(const std::string& s, long lo, long hi, int& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    long n = std::strtol(s.c_str(), &end, 10);
    if (!end || *end != '\0' || n < lo || n > hi) return false;
    v = static_cast<int>(n);
    return true;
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

// Arguments each motion takes.
bool MotionFrom(const std::string& word, Motion& m, std::size_t& args) {
    static const std::map<std::string, std::pair<Motion, std::size_t>> table = {
        {"const", {Motion::Const, 0}},         {"sine", {Motion::Sine, 2}},
        {"ramp", {Motion::Ramp, 3}},           {"noise", {Motion::Noise, 1}},
        {"toggle", {Motion::Toggle, 1}},       {"clock", {Motion::Clock, 0}},
        {"countdown", {Motion::Countdown, 1}}, {"follow", {Motion::Follow, 0}},
        {"timer", {Motion::Timer, 0}},         {"tank", {Motion::Tank, 0}}};
    auto it = table.find(word);
    if (it == table.end()) return false;
    m = it->second.first;
    args = it->second.second;
    return true;
}

// The words t[6..end) of a gated motion: "timer RATE HOLD [HOLD...]" or
// "tank RATE MIN MAX DRAIN FILL".
bool ParseGated(const std::vector<std::string>& t, std::size_t end, VarDef& v, std::string& what) {
    const bool tank = v.motion == Motion::Tank;
    const std::size_t numbers = tank ? 3 : 1;
    if (tank ? end != 6 + numbers + 2 : end < 6 + numbers + 1) {
        what = tank ? "tank takes a rate, a minimum, a maximum, a drain and a fill valve"
                    : "timer takes a rate and at least one hold";
        return false;
    }
    double* dst[3] = {&v.a, &v.b, &v.c};
    for (std::size_t i = 0; i < numbers; ++i)
        if (!ParseNumber(t[6 + i], *dst[i])) {
            what = "bad argument " + t[6 + i];
            return false;
        }
    if (tank && !(v.a > 0 && v.b < v.c)) {
        what = "tank needs a rate above 0 and MIN < MAX";
        return false;
    }
    v.gates.assign(t.begin() + static_cast<std::ptrdiff_t>(6 + numbers),
                   t.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

}  // namespace

std::string NameKey(const std::string& name) {
    std::string k = Upper(name);
    std::replace(k.begin(), k.end(), ':', '_');
    return k;
}

namespace {

// Names the followed and triggering variables by position and orders the
// variables so that each comes after those it depends on.
bool Resolve(ModelDef& def, const std::vector<int>& lines, std::string& error) {
    std::map<std::string, int> pos;
    for (std::size_t i = 0; i < def.vars.size(); ++i)
        pos[NameKey(def.vars[i].name)] = static_cast<int>(i);
    auto lookup = [&](std::size_t i, const std::string& name, int& out) {
        auto it = pos.find(NameKey(name));
        if (it == pos.end()) {
            error = "line " + std::to_string(lines[i]) + ": no variable " + name;
            return false;
        }
        out = it->second;
        return true;
    };
    for (std::size_t i = 0; i < def.vars.size(); ++i) {
        VarDef& v = def.vars[i];
        if (v.motion == Motion::Follow && !lookup(i, v.source, v.source_var)) return false;
        if (v.upset && !lookup(i, v.upset->trigger, v.upset->trigger_var)) return false;
        v.gate_vars.assign(v.gates.size(), -1);
        for (std::size_t g = 0; g < v.gates.size(); ++g)
            if (!lookup(i, v.gates[g], v.gate_vars[g])) return false;
    }
    // Depth-first: 0 unseen, 1 on the path, 2 placed.
    std::vector<char> state(def.vars.size(), 0);
    def.order.clear();
    std::function<bool(int)> place = [&](int i) {
        if (state[i] == 2) return true;
        if (state[i] == 1) {
            error =
                "line " + std::to_string(lines[i]) + ": " + def.vars[i].name + " depends on itself";
            return false;
        }
        state[i] = 1;
        const VarDef& v = def.vars[i];
        if (v.source_var >= 0 && !place(v.source_var)) return false;
        if (v.upset && !place(v.upset->trigger_var)) return false;
        for (int g : v.gate_vars)
            if (!place(g)) return false;
        state[i] = 2;
        def.order.push_back(i);
        return true;
    };
    for (std::size_t i = 0; i < def.vars.size(); ++i)
        if (!place(static_cast<int>(i))) return false;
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
    std::map<int, bool> seen_index;
    std::map<std::string, bool> seen_name;
    std::vector<int> lines;  // per var: its line
    while (std::getline(in, line)) {
        ++lineno;
        std::istringstream ls(line);
        std::vector<std::string> t;
        for (std::string w; ls >> w;) t.push_back(w);
        if (t.empty() || t[0][0] == '#') continue;
        if (t[0] == "model") {
            if (t.size() != 2 || t[1].size() > 63)
                return fail("model takes one name of at most 63 characters");
            def.name = t[1];
        } else if (t[0] == "indexes") {
            if (t.size() != 2 || !ParseInt(t[1], 1, kMaxIndexes, declared))
                return fail("indexes takes a count from 1 to " + std::to_string(kMaxIndexes));
        } else if (t[0] == "var") {
            VarDef v;
            std::size_t args = 0;
            if (t.size() < 6) return fail("var INDEX NAME KIND INITIAL MOTION [ARGS...]");
            if (!ParseInt(t[1], 0, kMaxIndexes - 1, v.index)) return fail("bad index " + t[1]);
            v.name = t[2];
            if (!ValidName(v.name)) return fail("bad name " + v.name);
            if (!ParseInt(t[3], -1000000, 1000000, v.kind)) return fail("bad kind " + t[3]);
            if (!ParseNumber(t[4], v.initial)) return fail("bad initial value " + t[4]);
            if (!MotionFrom(t[5], v.motion, args)) return fail("unknown motion " + t[5]);
            // The motion's arguments run up to an upset clause or the line's end.
            std::size_t end = 6;
            while (end < t.size() && t[end] != "upset") ++end;
            std::size_t first = 6;
            if (v.motion == Motion::Follow) {
                if (end != 7 && end != 9)
                    return fail("follow takes a name, or a name, scale and offset");
                v.source = t[6];
                v.a = 1;
                first = 7;
                args = end - 7;
            } else if (v.motion == Motion::Timer || v.motion == Motion::Tank) {
                std::string what;
                if (!ParseGated(t, end, v, what)) return fail(what);
                args = 0;
            } else if (end != 6 + args) {
                return fail(t[5] + " takes " + std::to_string(args) + " arguments");
            }
            double* dst[3] = {&v.a, &v.b, &v.c};
            for (std::size_t i = 0; i < args; ++i)
                if (!ParseNumber(t[first + i], *dst[i]))
                    return fail("bad argument " + t[first + i]);
            if (end < t.size()) {
                Upset u;
                if (t.size() != end + 4 || !ParseNumber(t[end + 2], u.rate) ||
                    !ParseNumber(t[end + 3], u.target) || u.rate <= 0)
                    return fail("upset takes a trigger name, a rate above 0 and a target");
                u.trigger = t[end + 1];
                v.upset = u;
            }
            if ((v.motion == Motion::Sine || v.motion == Motion::Toggle) &&
                (v.motion == Motion::Sine ? v.b : v.a) <= 0)
                return fail("period must be above 0");
            if (v.motion == Motion::Ramp && !(v.b < v.c)) return fail("ramp needs MIN < MAX");
            if (seen_index[v.index]) return fail("index " + t[1] + " defined twice");
            if (seen_name[NameKey(v.name)]) return fail("name " + v.name + " defined twice");
            seen_index[v.index] = seen_name[NameKey(v.name)] = true;
            def.vars.push_back(v);
            lines.push_back(lineno);
        } else {
            return fail("unknown statement " + t[0]);
        }
    }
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
    return Resolve(def, lines, error);
}

bool ParseModelFile(const std::string& path, ModelDef& def, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    return ParseModel(in, def, error);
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
      upset_since_(def_.vars.size(), std::numeric_limits<double>::quiet_NaN()),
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
    }
    // The gated motions move on from their initial value.
    for (std::size_t i = 0; i < def_.vars.size(); ++i) base_[i] = def_.vars[i].initial;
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
    if (dt > 0 && clock_ < break_at_) clock_ = std::min(clock_ + dt, break_at_);
    update(true);
}

void Model::update(bool move) {
    const double dt = move ? clock_ - moved_at_ : 0;
    if (move) moved_at_ = clock_;
    for (int i : def_.order) {
        const VarDef& v = def_.vars[i];
        if (held_[i]) continue;
        if (v.motion == Motion::Timer || v.motion == Motion::Tank)
            base_[i] = gatedValue(v, base_[i], dt);
        else if (move || v.motion == Motion::Follow)
            base_[i] = motionValue(v);
        double value = base_[i];
        if (v.upset) {
            if (values_[def_.vars[v.upset->trigger_var].index] == 0) {
                upset_since_[i] = std::numeric_limits<double>::quiet_NaN();
            } else {
                if (std::isnan(upset_since_[i])) upset_since_[i] = clock_;
                const double reach = v.upset->rate * (clock_ - upset_since_[i]);
                value += std::clamp(v.upset->target - value, -reach, reach);
            }
        }
        values_[v.index] = value;
    }
}

int Model::find(const std::string& name) const {
    const std::string key = NameKey(name);
    for (auto& v : def_.vars)
        if (NameKey(v.name) == key) return v.index;
    return -1;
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
        if (!on_off(t[2], v) && !lib_value(t[2], v)) return "BAD VALUE";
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

}  // namespace modelhost
