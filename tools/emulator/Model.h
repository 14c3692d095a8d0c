// The simulated model: its definition (read from a model definition file or
// built in), its values moving with the model clock, and the model commands
// that change them. Not thread-safe: the host serialises access.
#pragma once

#include <cstdint>
#include <istream>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Records.h"

namespace orven::modelhost {

// The longest model time the host reaches: its clock starts at 0 or later
// and stands here at the latest.
constexpr double kMaxClock = 1e12;
// The largest size a value given by a command may have.
constexpr double kMaxCommandValue = 1e100;
// The largest size of a number in a model file and of every value the model
// can compute from those numbers at any model time up to kMaxClock, commands
// within kMaxCommandValue included; so a value the host serves is finite.
constexpr double kMaxModelValue = 1e300;

// A value a command may give: finite and within kMaxCommandValue.
bool CommandValue(double v);

enum class Motion { Const, Sine, Ramp, Noise, Toggle, Clock, Countdown, Follow, Timer, Tank };

// While the trigger variable is not 0 the value leaves its motion, moving
// `rate` units a second toward `target`: a malfunction the measurement shows.
// Off again, it comes back to its motion at the same rate.
struct Upset {
    std::string trigger;
    int trigger_var = -1;  // position in ModelDef::vars
    double rate = 0, target = 0;
};

struct VarDef {
    int line = 0;  // of the model file
    int index = 0;
    std::string name;
    int kind = 1;  // 1 continuous, 0 discrete
    double initial = 0;
    Motion motion = Motion::Const;
    double a = 0, b = 0, c = 0;  // the motion's arguments (follow: scale, offset)
    std::string source;  // follow: the variable whose value this one shows
    int source_var = -1;  // position in ModelDef::vars
    std::vector<Upset> upsets;  // in file order, each acting on what the one before gave
    // scale: the value, upsets included, times the variable's value over
    // `scale_full` (an engine's readings and its power level).
    std::string scale;
    int scale_var = -1;  // position in ModelDef::vars
    double scale_full = 1;
    // timer: the holds that stop it; tank: its drain and its fill valve.
    std::vector<std::string> gates;
    std::vector<int> gate_vars;  // positions in ModelDef::vars; a timer's each once
};

struct ModelDef {
    std::string name = "SKYRANE";
    bool named = false;  // the file gives the name
    int count = 0;  // value indexes
    std::vector<VarDef> vars;
    // Positions in vars, each after the variables it follows or is upset by.
    std::vector<int> order;
};

// Parses a model definition; false with a message naming the line on error.
bool ParseModel(std::istream& in, ModelDef& def, std::string& error);
bool ParseModelFile(const std::string& path, ModelDef& def, std::string& error);
ModelDef BuiltinModel();

// The values each variable (by position in vars) can take while no upset's
// trigger is on and nothing is commanded: its motion's bounds, through what
// it follows and its scale.
std::vector<std::pair<double, double>> CalmReach(const ModelDef& def);

// A motion as a model file names it, and how many of VarDef's a, b, c it sets.
const char* MotionWord(Motion m);
std::size_t MotionNumbers(Motion m);
// A number as the host prints it: the shortest text that reads back as it.
std::string FileNumber(double v);

// Name as the model compares it: upper case, ':' read as '_'.
std::string NameKey(const std::string& name);

class Model {
  public:
    Model(ModelDef def, uint32_t seed, double clock_start);

    int count() const { return def_.count; }
    const std::string& name() const { return def_.name; }
    double clock() const { return clock_; }
    double value(int index) const { return values_[index]; }
    bool failed(int index) const { return failed_[index] != 0; }

    // The served values at one model time, kept to be sent as they stood.
    struct Moment {
        double clock = 0;
        std::vector<double> values;
        std::vector<char> failed;
    };
    void keep(Moment& m) const {
        m.clock = clock_;
        m.values = values_;
        m.failed = failed_;
    }

    // Moves model time on by dt seconds (none while the model stands at its
    // break time) and recomputes the moving values.
    void advance(double dt);

    // The name table: sorted by byte with ':' read as '_'.
    const std::vector<WireNameEntry>& nameTable() const { return names_; }

    // Runs one model command text; gives the reply line's text. `changed` is
    // set when a value or failure flag changed.
    std::string command(const std::string& text, bool& changed);

    // From now on computes only the variables `needed` marks (by position
    // in the definition's vars), which must hold all they depend on. Noise
    // still draws for every variable, so the values are those of the whole
    // model.
    void computeOnly(std::vector<char> needed) { needed_ = std::move(needed); }

    // Sets a value by name for a test, as a command would; false if unknown.
    bool set(const std::string& name, double v);
    int find(const std::string& name) const;  // value index or -1

  private:
    double motionValue(const VarDef& v);
    // The motions that move from their last value by what their gates say.
    double gatedValue(const VarDef& v, double last, double dt) const;
    // Recomputes every variable no command holds, in dependency order; with
    // `move` the motions too, else only what follows or is upset.
    void update(bool move);
    void hold(int index, double v);

    ModelDef def_;
    std::vector<WireNameEntry> names_;
    std::unordered_map<std::string, int> index_of_;  // by NameKey
    std::vector<double> values_;
    std::vector<char> failed_;
    std::vector<char> held_;  // per var: a command fixed its value
    std::vector<char> needed_;  // per var: computed; empty: all are
    std::vector<double> base_;  // per var: its motion's last value
    std::vector<std::size_t> upset_at_;  // per var: its first upset's slot in reach_
    std::vector<double> reach_;  // per upset: how far it moves the value now
    double moved_at_;  // model time of the motions' last move
    std::mt19937 rng_;
    double clock_ = 0;
    double break_at_;  // model time where the model stops
    double step_;  // model time one step command runs
};

}  // namespace orven::modelhost
