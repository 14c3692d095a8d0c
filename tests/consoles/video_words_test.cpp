// The weather panel's words and the tank read-outs' texts and colours.
#include "VideoConsole.h"
#include "WeatherPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orven::testing {

namespace {

// Each of the sixteen points covers 22.5 degrees centred on its bearing, and a boundary belongs to
// the next point clockwise: 11.249 is still N while 11.25 is NNE, and 348.75 is N again. Bearings
// outside the circle are not wrapped, so 400 gives N although 40 degrees would be NE; NaN also
// gives N. Words are padded on the left to ten characters.
TEST(CompassWord, SixteenPointsRightAligned) {
    const struct {
        double degrees;
        const char* word;
    } cases[] = {
        {0, "         N"},      {11.249, "         N"}, {11.25, "       NNE"},
        {33.75, "        NE"},  {56.25, "       ENE"},  {90, "         E"},
        {123.75, "        SE"}, {180, "         S"},    {200, "       SSW"},
        {236.25, "       WSW"}, {270, "         W"},    {300, "       WNW"},
        {326.25, "       NNW"}, {348.74, "       NNW"}, {348.75, "         N"},
        {-5, "         N"},     {400, "         N"},    {std::nan(""), "         N"},
    };
    for (const auto& c : cases) EXPECT_STREQ(weather::CompassWord(c.degrees), c.word) << c.degrees;
}

// The fraction is dropped before the lookup, so 1.9 reads as code 1 and 0.5 as code 0. A code with
// no word yields a null pointer, which callers must check before using the result as a string.
TEST(SkyAndWeatherWords, CodesTruncatedTowardZero) {
    EXPECT_STREQ(weather::SkyWord(1.9), "      Scattered Clouds");
    EXPECT_STREQ(weather::SkyWord(2), "                 Clear");
    EXPECT_EQ(weather::SkyWord(3), nullptr);
    EXPECT_EQ(weather::SkyWord(0.5), nullptr);
    EXPECT_STREQ(weather::WeatherWord(10.5), "        Thunderstorms");
    EXPECT_STREQ(weather::WeatherWord(11), "                  Rain");
    EXPECT_STREQ(weather::WeatherWord(2.2), "                 Clear");
    EXPECT_EQ(weather::WeatherWord(0), nullptr);
    // NaN and values this large have no int equivalent, and converting them is undefined behaviour
    // in C++, so the range has to be checked before truncating.
    for (double odd : {std::nan(""), 1e300, -1e300}) {
        EXPECT_EQ(weather::SkyWord(odd), nullptr);
        EXPECT_EQ(weather::WeatherWord(odd), nullptr);
    }
}

// The index picks the format: one decimal for 404, two for 405 and 406, none for 407, and a word
// for 408 to 410. A false return means there is nothing new to show, either because the code has
// no word (409 with 3) or the index is not handled (411).
TEST(WeatherReadoutText, FormatsByValueIndex) {
    const struct {
        int index;
        double v;
        bool changes;
        const char* text;
    } cases[] = {
        {404, 78.25, true, "       78.2"},
        {405, 68.126, true, "      68.13"},
        {406, 30.02, true, "      30.02"},
        {407, 12.4, true, "         12"},
        {408, 11.25, true, "       NNE"},
        {409, 1, true, "      Scattered Clouds"},
        {409, 3, false, ""},
        {410, 10, true, "        Thunderstorms"},
        {410, 0, false, ""},
        {411, 1, false, ""},
    };
    for (const auto& c : cases) {
        std::string text;
        EXPECT_EQ(weather::ReadoutText(c.index, c.v, text), c.changes) << c.index << " " << c.v;
        // The text counts only when the function reports a change.
        if (c.changes) { EXPECT_EQ(text, c.text); }
    }
}

TEST(TankReadoutFor, BandsTextsAndColours) {
    // Limits run upward as low fail, low, high, high fail. A switch value of 1 lies above 0.9 in
    // onOff and so turns red, but below 1.5 in bothNormal and so stays green.
    const Limits onOff{-1, -0.5f, 0.5f, 0.9f}, bothNormal{-1, -0.5f, 1.5f, 2};
    // Here 21.5 is in the normal band, 26 lies between high and high fail, and 30 is past high
    // fail, giving three colour pairs.
    const Limits gox{10, 15, 25, 28};
    const Fl_Color green = fl_rgb_color(0, 255, 0), red = fl_rgb_color(255, 0, 0);
    const struct {
        int index;
        float v;
        Limits limits;
        bool keep, keepColours;
        const char* text;
        Fl_Color background, textColour;
    } cases[] = {
        {118, 45.4f, {}, false, false, "45", 0, green},
        {125, 130, {}, false, false, "130", 0, green},
        {123, 0, onOff, false, false, "OFF", 0, green},
        {124, 1, onOff, false, false, "ON", 0, red},
        {123, 1, bothNormal, false, false, "ON", 0, green},  // extended before launch
        {123, 0.7f, onOff, true, false, "", 0, 0},  // between a limit and its fail limit
        {123, 0.5f, onOff, true, false, "", 0, 0},  // equal to a limit
        {121, 21.5f, gox, false, false, "  21.5", 56, 63},
        {121, 26, gox, false, false, "  26.0", 95, 56},
        {121, 30, gox, false, false, "  30.0", 88, 56},
        {121, 25, gox, false, true, "  25.0", 0, 0},  // a limit: colours stay
        {121, 123456.7f, gox, false, false, "123456.", 88, 56},  // cut to 7 characters
        {119, 1, onOff, true, false, "", 0, 0},
    };
    for (const auto& c : cases) {
        TankReadoutLook look = TankReadoutFor(c.index, c.v, c.limits);
        SCOPED_TRACE(::testing::Message() << c.index << " " << c.v);
        EXPECT_EQ(look.keep, c.keep);
        // With keep set the read-out stays as it was, so the other fields carry nothing to
        // compare.
        if (c.keep) continue;
        EXPECT_EQ(look.keepColours, c.keepColours);
        EXPECT_EQ(look.text, c.text);
        if (c.keepColours) continue;
        EXPECT_EQ(look.textColour, c.textColour);
        // The background matters only when the look asks for it to be set.
        if (look.setBackground) { EXPECT_EQ(look.background, c.background); }
    }
}

}  // namespace

}  // namespace orven::testing
