#include "profile_normal.h"

#include <cmath>

#include "vec.h"

namespace orven::scenes::geom {

std::array<double, 2> FaceNormal(const Profile& p, int b, double step_degrees) {
    // A face's middle line runs between the chords' middles, cos(step/2) of
    // the radius out.
    const double c = std::cos(Radians(step_degrees / 2));
    const double dr = c * (p[b + 1][0] - p[b][0]);
    const double dy = p[b + 1][1] - p[b][1];
    const double l = std::hypot(dr, dy);
    return {dy / l, -dr / l};
}

std::array<double, 2> FaceSumNormal(const Profile& p, int i, int first, int last,
                                    double step_degrees) {
    double r = 0, y = 0;
    for (int b = i - 1; b <= i; ++b) {
        if (b < first || b + 1 > last) continue;
        const auto f = FaceNormal(p, b, step_degrees);
        r += f[0];
        y += f[1];
    }
    if (p[i][0] == 0) return {0, y < 0 ? -1.0 : 1.0};
    // The faces of the two columns meet the meridian plane at half a step.
    r *= std::cos(Radians(step_degrees / 2));
    const double l = std::hypot(r, y);
    return {r / l, y / l};
}

}  // namespace orven::scenes::geom
