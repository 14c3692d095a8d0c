// The two clocks of a console (elapsed time and countdown) as read-out
// texts "HHH:MM:SS.sss": hours and minutes truncated toward zero, so a
// negative time gives negative parts.
#pragma once

#include <string>

namespace orven::clocktext {

struct Parts {
    int hours;
    int minutes;
    double seconds;  // with its fraction
};

// False when the time is NaN or infinite or its hours do not fit in an int.
bool Split(double seconds, Parts& parts);
// "%03d:%02d:%06.3f" of the parts; a time that Split refuses reads
// "---:--:--.---".
std::string Format(double seconds);

}  // namespace orven::clocktext
