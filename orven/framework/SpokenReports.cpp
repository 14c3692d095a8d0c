/*
 * Turns times and read-outs into sentences for the synthesizer. Read-outs arrive as the text
 * already on the screen and are only wrapped in labels and units, so what is heard matches what is
 * seen. The clocks are worked out from seconds and come before the console's own sentences.
 */
#include "SpokenReports.h"

#include "CheckedConversion.h"

#include <cmath>

namespace orven {

std::optional<std::string> ClockUtterance(const char* label, double t) {
    int h = 0, m = 0, s = 0;
    // fmod keeps the sign of t, so each part of a negative time is negative: 3725 gives "1. 2. 5"
    // and -3725 gives "-1. -2. -5".
    const double rest = std::fmod(t, 3600.0);
    // One part that does not fit drops the whole clock, so a half-right time is never spoken.
    if (!checked::ToInt(std::trunc(t / 3600.0), h) || !checked::ToInt(std::trunc(rest / 60.0), m) ||
        !checked::ToInt(std::trunc(std::fmod(rest, 60.0)), s))
        return std::nullopt;
    return std::string(label) + std::to_string(h) + ". " + std::to_string(m) + ". " +
           std::to_string(s);
}

std::vector<std::string> ClockAndReadoutUtterances(double elapsed, double countdownValue,
                                                   const std::vector<std::string>& readouts) {
    std::vector<std::string> out;
    if (auto e = ClockUtterance("Elapsed Time. ", elapsed)) out.push_back(*e);
    // A countdown value of -125 is spoken as "0. 2. 5". A clock without an utterance is left out,
    // so the read-outs have no fixed position in the result.
    if (auto c = ClockUtterance("Countdown Clock. ", -countdownValue)) out.push_back(*c);
    out.insert(out.end(), readouts.begin(), readouts.end());
    return out;
}

std::vector<std::string> BioReadoutUtterances(const BioReadouts& shown) {
    struct Item {
        const char* prefix;
        const char* suffix;
    };
    // The order must match the six values of each crew member in BioReadouts, since both are read
    // with the same i.
    static constexpr Item kItems[6] = {
        {"Pulse ", " beats per minute"},        {"Respiration ", " breaths per minute"},
        {"Oxygen Saturation Level ", " %"},     {"Systolic ", " millimeters mercury"},
        {"Diastolic ", " millimeters mercury"}, {"Temperature ", " degrees Cell See Us"},
    };
    std::vector<std::string> out;
    // Crew 1 with i = 2 reads shown[8], spoken as "Astronaut 2 Oxygen Saturation Level".
    for (int crew = 0; crew < 2; ++crew)
        for (int i = 0; i < 6; ++i)
            out.push_back("Astronaut " + std::to_string(crew + 1) + " " + kItems[i].prefix +
                          shown[6 * crew + i] + kItems[i].suffix);
    return out;
}

std::vector<std::string> TankReadoutUtterances(const TankReadouts& t) {
    return {
        "Arm Orientation " + t.armDegrees + " degrees",
        "Bean E Cap Orientation " + t.capDegrees + " degrees",
        "Arm Extend is " + t.extend,
        "Arm Retract is " + t.retract,
        "GOX Pressure " + t.goxPsi + " P S I",
    };
}

// Four labels come from the panel's captions and so follow its wording. A direction that
// CompassWord does not know leaves its caption with nothing after it.
std::vector<std::string> WeatherReadoutUtterances(const WeatherReadouts& w) {
    return {
        "Temperature " + w.temperature + " degrees Farenheit",
        w.humidityCaption + " " + w.humidity,
        "Pressure " + w.pressure + " inches Mercury",
        "Wind Speed " + w.windSpeed + " knots",
        w.directionCaption + " " + CompassWord(w.direction),
        w.skyCaption + " " + w.sky,
        w.weatherCaption + " " + w.weather,
    };
}

std::string CompassWord(const std::string& readout) {
    struct Point {
        const char* abbreviation;
        const char* word;
    };
    static constexpr Point kPoints[16] = {
        {"N", "North"}, {"NNE", "North Northeast"}, {"NE", "Northeast"}, {"ENE", "East Northeast"},
        {"E", "East"},  {"ESE", "East Southeast"},  {"SE", "Southeast"}, {"SSE", "South Southeast"},
        {"S", "South"}, {"SSW", "South Southwest"}, {"SW", "Southwest"}, {"WSW", "West Southwest"},
        {"W", "West"},  {"WNW", "West Northwest"},  {"NW", "Northwest"}, {"NNW", "North Northwest"},
    };
    for (const Point& p : kPoints) {
        std::string abbreviation = p.abbreviation;
        // The whole padded text is compared, so "N" cannot match inside "NNE", and a read-out
        // without the padding matches nothing. Abbreviations have at most three letters, so the
        // blank count stays positive.
        if (readout == std::string(10 - abbreviation.size(), ' ') + abbreviation) return p.word;
    }
    return {};
}

}  // namespace orven
