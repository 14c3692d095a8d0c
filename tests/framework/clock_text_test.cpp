// Clock read-out texts, the number rule of the value form and the limit
// classes: tables of cases.
#include "ClockText.h"
#include "Limits.h"
#include "ModelCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orven::testing {

namespace {

// Each part keeps the sign of the time and is cut toward zero, so -3725.5 s gives -1 h, -2 min and
// -5.5 s. 59.9999 s stays at 0 minutes while its seconds round to 60.000. At 7.7e12 s the hours
// are 2138888888, which an int holds; 7.8e12 s would need 2166666666, past the largest 32-bit int,
// so dashes come back as they do for NaN and the infinities.
TEST(ClockText, FormatsTruncatedPartsAndRefusesTimesNoIntHolds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double t;
        const char* text;
    } cases[] = {
        {3725.5, "001:02:05.500"},   {90.0, "000:01:30.000"},          {-30.25, "000:00:-30.250"},
        {-3725.5, "-01:-2:-5.500"},  {0.0, "000:00:00.000"},           {59.9999, "000:00:60.000"},
        {360000.0, "100:00:00.000"}, {7.7e12, "2138888888:53:20.000"}, {nan, "---:--:--.---"},
        {inf, "---:--:--.---"},      {-inf, "---:--:--.---"},          {1e300, "---:--:--.---"},
        {-1e300, "---:--:--.---"},   {7.8e12, "---:--:--.---"},
    };
    for (const Case& c : cases) EXPECT_EQ(clocktext::Format(c.t), c.text) << c.t;
}

TEST(ClockText, CountdownUsesTheMagnitude) {
    // The console shows |countdown|: -90 s reads 000:01:30.000.
    EXPECT_EQ(clocktext::Format(std::fabs(-90.0)), "000:01:30.000");
    // Split keeps the sign in the minutes and the seconds, which is why the read-out takes the
    // magnitude before formatting.
    clocktext::Parts p{};
    ASSERT_TRUE(clocktext::Split(-90.0, p));
    EXPECT_EQ(p.hours, 0);
    EXPECT_EQ(p.minutes, -1);
    EXPECT_EQ(p.seconds, -30.0);
}

TEST(ModelCommands, TextsOfTheThreeCommands) {
    EXPECT_EQ(commands::Set("LCC_WX_HOLD", true), "SET LCC_WX_HOLD ON;");
    EXPECT_EQ(commands::Set("LCC_WX_HOLD", false), "SET LCC_WX_HOLD OFF;");
    EXPECT_EQ(commands::Apply("12.5", "LCC_T1_PC"), "APPLY 12.5 TO LCC_T1_PC;");
}

// The rule is narrower than strtod, which would take inf, nan, 0x10 and a leading blank. 1e999 is
// well formed but overflows a double, and in "1;SET" the rest after the number would travel into
// the command text.
TEST(ModelCommands, OneCompleteFiniteNumber) {
    struct Case {
        const char* text;
        bool ok;
    } cases[] = {
        {"12.5", true},   {"0", true},      {"-5", true},     {"+7", true},     {".5", true},
        {"5.", true},     {"1e5", true},    {"1E-5", true},   {"2.5e+3", true}, {"", false},
        {"-", false},     {"--", false},    {"1e5e5", false}, {"1e", false},    {".", false},
        {"1e999", false}, {"inf", false},   {"nan", false},   {"0x10", false},  {" 1", false},
        {"1 ", false},    {"1;SET", false}, {"1.2.3", false}, {"e5", false},    {"+-1", false},
        {nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(commands::IsOneFiniteNumber(c.text), c.ok) << (c.text ? c.text : "(null)");
}

// Normal lies strictly between 2800 and 3200, Warning between 2600 and 2800 or 3200 and 3300, and
// Failure outside 2600 to 3300. A value equal to a limit, or NaN, belongs to no band and gives
// Keep. The whole numbers used here are exact in a float, so the equal cases really are equal.
TEST(Limits, BandsOfAValue) {
    const Limits l{2600, 2800, 3200, 3300};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float v;
        LimitBand band;
    } cases[] = {
        {3000, LimitBand::Normal},  {2900, LimitBand::Normal},  {2700, LimitBand::Warning},
        {3250, LimitBand::Warning}, {2500, LimitBand::Failure}, {3500, LimitBand::Failure},
        {2800, LimitBand::Keep},    {3200, LimitBand::Keep},    {2600, LimitBand::Keep},
        {3300, LimitBand::Keep},    {nan, LimitBand::Keep},
    };
    for (const Case& c : cases) EXPECT_EQ(ClassifyLimits(c.v, l), c.band) << c.v;
    EXPECT_TRUE(LimitsAllZero({0, 0, 0, 0}));
    // One limit other than 0 is enough to make the set count as given.
    EXPECT_FALSE(LimitsAllZero({0, 0, 0, 1}));
    // With all four limits 0 every value is "equal to a limit" or beyond one;
    // the engine tabs show such a measurement as normal by LimitsAllZero.
    EXPECT_EQ(ClassifyLimits(5, {0, 0, 0, 0}), LimitBand::Failure);
}

}  // namespace

}  // namespace orven::testing
