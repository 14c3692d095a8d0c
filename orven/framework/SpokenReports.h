// What the console keys speak, built from values as plain functions: the
// spoken descriptions (F2), the clocks and the read-outs (F6).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace orven {

// The spoken description of a settings slot (1-7, 10) as one utterance:
// sentence pieces, pauses as runs of blanks, acronyms spelled out. Empty for
// a slot without one.
std::string SpokenDescription(int slot);

// "<label>. H. M. S" for a time in seconds: H = trunc(t / 3600),
// M = trunc(fmod(t, 3600) / 60), S = trunc(fmod(fmod(t, 3600), 60)), each
// truncated toward zero. Nothing for a time whose parts do not fit in an
// int (NaN, out of range).
std::optional<std::string> ClockUtterance(const char* label, double seconds);

// F6's utterances in order: the elapsed time, the countdown clock (the
// negated model value of the countdown) and then the console's read-outs.
std::vector<std::string> ClockAndReadoutUtterances(double elapsed, double countdownValue,
                                                   const std::vector<std::string>& readouts);

// The BioSys read-outs as shown, crew 1 then crew 2, each in the order
// pulse, respiration, oxygen saturation, systolic, diastolic, temperature.
using BioReadouts = std::array<std::string, 12>;
std::vector<std::string> BioReadoutUtterances(const BioReadouts& shown);

// The External Tank read-outs as shown.
struct TankReadouts {
    std::string armDegrees, capDegrees, extend, retract, goxPsi;
};
std::vector<std::string> TankReadoutUtterances(const TankReadouts& shown);

// The weather panel's read-outs as shown, with the captions' labels where
// the utterance speaks them.
struct WeatherReadouts {
    std::string temperature;
    std::string humidityCaption, humidity;
    std::string pressure, windSpeed;
    std::string directionCaption, direction;
    std::string skyCaption, sky;
    std::string weatherCaption, weather;
};
std::vector<std::string> WeatherReadoutUtterances(const WeatherReadouts& shown);

// The compass word of a wind direction read-out, right-aligned in ten
// characters as the weather panel writes it ("       NNE" gives "North
// Northeast"); empty when it is none of the sixteen.
std::string CompassWord(const std::string& readout);

}  // namespace orven
