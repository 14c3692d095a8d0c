// What the console keys speak, from values: the clocks (with the
// truncation toward zero and the refusal of NaN and huge times), the
// read-outs of BioSys, External Tank and Weather in their order, the
// compass words, and the descriptions' opening and length pieces.
#include "SpokenReports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orven::testing {

namespace {

// Checks the sentences built for speech by passing plain values and comparing the returned text
// down to its spaces. Clock times in seconds become an hours, minutes and seconds phrase, or
// nothing when the time cannot be spoken. The read-out functions take fields already formatted for
// display and return a list whose order is the order of speaking; the weather list also turns its
// direction into a compass word. Descriptions are picked by slot number. The tests share no state.
TEST(SpokenClocks, SpeakHoursMinutesAndSecondsTruncatedTowardZero) {
    // 3725.5 is 3600 + 120 + 5.5, so it gives 1, 2 and 5 with the half dropped. In -3725.5 each
    // part carries the minus sign, and -0.5 gives a plain 0 where rounding down would give -1.
    struct {
        double t;
        const char* spoken;
    } cases[] = {
        {3725.5, "Elapsed Time. 1. 2. 5"}, {90.0, "Elapsed Time. 0. 1. 30"},
        {0.0, "Elapsed Time. 0. 0. 0"},    {-3725.5, "Elapsed Time. -1. -2. -5"},
        {-0.5, "Elapsed Time. 0. 0. 0"},   {86399.99, "Elapsed Time. 23. 59. 59"},
    };
    for (const auto& c : cases) {
        auto u = ClockUtterance("Elapsed Time. ", c.t);
        // Has to stop the test on an empty result, because the next line dereferences it.
        ASSERT_TRUE(u) << c.t;
        EXPECT_EQ(*u, c.spoken) << c.t;
    }
    // 1e20 seconds is about 2.8e16 hours, far beyond a 32-bit int, and converting a double to an
    // integer type that cannot hold it is undefined in C++. Such times must give no utterance at
    // all.
    for (double bad : {std::nan(""), 1e20, -1e20, std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(ClockUtterance("Elapsed Time. ", bad)) << bad;
}

TEST(SpokenClocks, F6SpeaksTheNegatedCountdownThenTheReadouts) {
    // The sign of the countdown is flipped before it is split: -90.0 is spoken as 0. 1. 30, and
    // 600.0 below as 0. -10. 0.
    EXPECT_EQ(ClockAndReadoutUtterances(3725.5, -90.0, {"one", "two"}),
              (std::vector<std::string>{"Elapsed Time. 1. 2. 5", "Countdown Clock. 0. 1. 30", "one",
                                        "two"}));
    // A clock that is no number is left out; the rest is spoken.
    EXPECT_EQ(ClockAndReadoutUtterances(std::nan(""), 600.0, {}),
              (std::vector<std::string>{"Countdown Clock. 0. -10. 0"}));
}

TEST(SpokenReadouts, BioSysSpeaksBothCrewsAsShown) {
    // Six fields for each astronaut, in speaking order. Their padding goes into the sentence
    // untouched, so "  84" after "Pulse " leaves three spaces before the number.
    BioReadouts shown = {"  84", "   16", "  98", "124", " 79", "36.9",
                         "  76", "   14", "97",   "118", " 76", "37.1"};
    std::vector<std::string> u = BioReadoutUtterances(shown);
    // Stops here on a short list, which the indexing below would read past.
    ASSERT_EQ(u.size(), 12u);
    EXPECT_EQ(u[0], "Astronaut 1 Pulse   84 beats per minute");
    EXPECT_EQ(u[1], "Astronaut 1 Respiration    16 breaths per minute");
    EXPECT_EQ(u[2], "Astronaut 1 Oxygen Saturation Level   98 %");
    EXPECT_EQ(u[3], "Astronaut 1 Systolic 124 millimeters mercury");
    EXPECT_EQ(u[4], "Astronaut 1 Diastolic  79 millimeters mercury");
    EXPECT_EQ(u[5], "Astronaut 1 Temperature 36.9 degrees Cell See Us");
    EXPECT_EQ(u[6], "Astronaut 2 Pulse   76 beats per minute");
    EXPECT_EQ(u[8], "Astronaut 2 Oxygen Saturation Level 97 %");
    EXPECT_EQ(u[11], "Astronaut 2 Temperature 37.1 degrees Cell See Us");
}

TEST(SpokenReadouts, ExternalTankAndWeather) {
    // Fields are matched by position, and padding is kept here too: " 12.5" leaves two spaces
    // after "Orientation".
    EXPECT_EQ(TankReadoutUtterances({" 12.5", "3", "ON", "OFF", " 21.4"}),
              (std::vector<std::string>{"Arm Orientation  12.5 degrees",
                                        "Bean E Cap Orientation 3 degrees", "Arm Extend is ON",
                                        "Arm Retract is OFF", "GOX Pressure  21.4 P S I"}));
    // Humidity, direction, sky and weather each come as a caption followed by its value, while
    // temperature, pressure and wind speed are bare values, so eleven fields make seven sentences.
    // The direction is padded to ten characters, the form the compass lookup accepts.
    WeatherReadouts w{"72",         "Humidity %",    "65",  "30.01",   "12",  "Wind Direction",
                      "       NNE", "Sky Condition", "SCT", "Weather", "NONE"};
    EXPECT_EQ(WeatherReadoutUtterances(w),
              (std::vector<std::string>{"Temperature 72 degrees Farenheit", "Humidity % 65",
                                        "Pressure 30.01 inches Mercury", "Wind Speed 12 knots",
                                        "Wind Direction North Northeast", "Sky Condition SCT",
                                        "Weather NONE"}));
    // A direction that is not one of the sixteen: the caption alone.
    w.direction = "NNE";
    // The entry keeps its place at index 4 and the space that would precede the word, so the
    // entries after it do not shift.
    EXPECT_EQ(WeatherReadoutUtterances(w)[4], "Wind Direction ");
}

TEST(CompassWords, SixteenRightAlignedAbbreviations) {
    // The whole ten-character field must match. The last four rows fail by being too short,
    // shifted one place left, one space too long, or empty, and each gives an empty word.
    struct {
        const char* shown;
        const char* word;
    } cases[] = {{"         N", "North"},
                 {"       NNE", "North Northeast"},
                 {"        NE", "Northeast"},
                 {"       ENE", "East Northeast"},
                 {"         E", "East"},
                 {"       ESE", "East Southeast"},
                 {"        SE", "Southeast"},
                 {"       SSE", "South Southeast"},
                 {"         S", "South"},
                 {"       SSW", "South Southwest"},
                 {"        SW", "Southwest"},
                 {"       WSW", "West Southwest"},
                 {"         W", "West"},
                 {"       WNW", "West Northwest"},
                 {"        NW", "Northwest"},
                 {"       NNW", "North Northwest"},
                 {"N", ""},
                 {"        N ", ""},
                 {"          N", ""},
                 {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(CompassWord(c.shown), c.word) << "\"" << c.shown << "\"";
}

TEST(SpokenDescriptions, OpenWithTheirPiecesAndSpellAcronyms) {
    // The opening and length pieces are joined before comparing. Slot 1 already states its length
    // within the opening, so its second piece is empty.
    struct {
        int slot;
        const char* opening;
        const char* length;
        const char* spelled;
    } cases[] = {
        {1,
         "This is a description of the Skyrane Main Engine, known as the T O R Q.  It lasts "
         "approximately one minute.       ",
         "", "T O R Q"},
        {4, "This is a description of the Skyrane External Tank.  ",
         "It lasts approximately one minute.       ", "Bean E cap"},
        {5, "This is a description of the Orven Weather Display.  ",
         "It lasts approximately one and a half minutes.      ", "B N T"},
        {6,
         "This is a description of the Skyrane's Operational Bio med Bioinstrumentation System, "
         "also known as the O B S.  ",
         "It lasts less than one minute.       ", "O B S"},
        {7,
         "This is a description of the Skyrane Orbiter's Environmental Control and Life Support "
         "System, known as E C L S S.    ",
         "It lasts a little over one minute.       ", "E C L S S"},
    };
    for (const auto& c : cases) {
        std::string d = SpokenDescription(c.slot);
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(d.rfind(std::string(c.opening) + c.length, 0), 0u) << c.slot;
        EXPECT_NE(d.find(c.spelled), std::string::npos) << c.slot;
        EXPECT_NE(d.find("    "), std::string::npos) << c.slot;  // pauses
    }
    EXPECT_EQ(SpokenDescription(2), SpokenDescription(1));
    EXPECT_EQ(SpokenDescription(10),
              "This is a description of the Orven Master Console.  It lasts approximately 30 "
              "seconds.       The Orven Master Console displays a Good or Fail summary status of "
              "all major launch systems.  This includes important measurements on each of the "
              "three main engines.  It also includes fuel, oxidizer and gaseous oxygen "
              "measurements for the External Tank.  A Hold status is displayed for the Weather "
              "and Bio Med subsystems and a status is displayed for the Orbiter's cabin "
              "temperature.");
    // 8 and 9 lie between slots that have text, the others outside them; both kinds give an empty
    // string rather than an error.
    for (int none : {0, 8, 9, 11, -1}) EXPECT_EQ(SpokenDescription(none), "") << none;
}

}  // namespace

}  // namespace orven::testing
