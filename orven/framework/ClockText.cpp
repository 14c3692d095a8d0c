/*
 * Splits a time in seconds into hours, minutes and seconds and prints them as one clock text.
 */
#include "ClockText.h"

#include "CheckedConversion.h"

#include <cmath>
#include <cstdio>

namespace orven::clocktext {

bool Split(double t, Parts& parts) {
    int hours = 0;
    if (!std::isfinite(t) || !checked::ToInt(t / 3600.0, hours)) return false;
    double inHour = std::fmod(t, 3600.0);
    int minutes = 0;
    checked::ToInt(inHour / 60.0, minutes);  // |inHour| < 3600 always fits
    parts = {hours, minutes, std::fmod(inHour, 60.0)};
    return true;
}

std::string Format(double t) {
    Parts p{};
    if (!Split(t, p)) return "---:--:--.---";
    char text[48];
    // 3725.5 splits into 1, 2 and 5.5 and reads "001:02:05.500"; the width 6 counts the point and
    // the decimals.
    std::snprintf(text, sizeof text, "%03d:%02d:%06.3f", p.hours, p.minutes, p.seconds);
    return text;
}

}  // namespace orven::clocktext
