// The model's malfunction rules, with no host around it: an upset moves its
// value toward its target at its rate and lets it back at that rate; several
// act in turn; a scaled value, its upsets included, follows what scales it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Model.h"

namespace orven::testing {

namespace {

using modelhost::Model;
using modelhost::ModelDef;

Model Build(const std::string& text) {
    ModelDef def;
    std::string error;
    std::istringstream in(text);
    EXPECT_TRUE(modelhost::ParseModel(in, def, error)) << error;
    return Model(std::move(def), 1, 0);
}

// Runs the model `seconds` on in steps of one and gives A after each.
std::vector<double> Advance(Model& m, int seconds) {
    std::vector<double> out;
    for (int s = 0; s < seconds; ++s) {
        m.advance(1);
        out.push_back(m.value(m.find("A")));
    }
    return out;
}

TEST(ModelRules, AnUpsetGoesBackAtTheRateItCame) {
    Model m = Build("var 0 T 0 0 const\nvar 1 A 1 10 const upset T 2 0\n");
    ASSERT_TRUE(m.set("T", 1));
    EXPECT_EQ(Advance(m, 6), (std::vector<double>{8, 6, 4, 2, 0, 0}));
    ASSERT_TRUE(m.set("T", 0));
    EXPECT_EQ(m.value(1), 0) << "no jump when the trigger goes off";
    EXPECT_EQ(Advance(m, 6), (std::vector<double>{2, 4, 6, 8, 10, 10}));
    // On again half way back, it turns from where it stands.
    ASSERT_TRUE(m.set("T", 1));
    Advance(m, 5);
    ASSERT_TRUE(m.set("T", 0));
    Advance(m, 2);
    ASSERT_TRUE(m.set("T", 1));
    EXPECT_EQ(Advance(m, 3), (std::vector<double>{2, 0, 0}));
}

TEST(ModelRules, UpsetsActInTurnAndAScaleTakesThemAlong) {
    Model m = Build(
        "var 0 T 0 0 const\nvar 1 U 0 0 const\nvar 2 P 1 100 const\n"
        "var 3 A 1 3000 const upset T 1000 2000 upset U 1000 1000 scale P 100\n");
    struct Step {
        const char* name;
        double value, a;  // A a second after the name is set to the value
    } steps[] = {
        {"T", 1, 2000},   {"U", 1, 1000}, {"T", 0, 1000},
        {"P", 50, 500},   {"U", 0, 1000},  // U had moved it 2000 once T let go
        {"U", 0, 1500},  // back to the motion, at the scale
        {"P", 0, 0},      {"T", 1, 0},    {"U", 1, 0},  // a stopped engine stays stopped
        {"P", 100, 1000},
    };
    for (const auto& s : steps) {
        ASSERT_TRUE(m.set(s.name, s.value));
        EXPECT_EQ(Advance(m, 1)[0], s.a) << s.name << " " << s.value;
    }
}

TEST(ModelRules, AScaleThatCanOverflowIsRefused) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"var 0 P 1 1 const\nvar 1 A 1 1e250 const scale P 1e-60\n", "line 2: A can reach"},
        {"var 0 P 1 1 const\nvar 1 A 1 1 const scale P 0\n",
         "line 2: scale full value must be above 0"},
        {"var 0 P 1 1 const\nvar 1 A 1 1 const scale P\n", "line 2: scale takes a name"},
        {"var 0 P 1 1 const\nvar 1 A 1 1 const scale P 1 upset P 1 1\n",
         "line 2: scale takes a name"},
        {"var 0 P 1 1 const\nvar 1 A 1 1 const scale Q 1\n", "line 2: no variable Q"},
        {"var 0 A 1 1 const scale A 1\n", "line 1: A depends on itself"},
    };
    for (const auto& c : cases) {
        ModelDef def;
        std::string error;
        std::istringstream in(c.text);
        EXPECT_FALSE(modelhost::ParseModel(in, def, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
}

}  // namespace

}  // namespace orven::testing
