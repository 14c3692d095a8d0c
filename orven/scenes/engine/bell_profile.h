// The profile table of the bell-shaped body.
#pragma once

namespace orven::scenes {

struct BellStation {
    double s, y, r;
    double below[2];  // (n_r, n_y) of the corners in band i-1
    double above[2];  // ... in band i (the same at a smooth station)
};

constexpr int kBellStations = 142;
extern const BellStation kBellProfile[kBellStations];

}  // namespace orven::scenes
