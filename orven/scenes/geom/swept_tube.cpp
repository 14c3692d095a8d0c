#include "swept_tube.h"

namespace orven::scenes::geom {

Vec3 Transported(Vec3 v, Vec3 from, Vec3 to) {
    const Vec3 axis = Cross(from, to);
    const double s = Length(axis), c = Dot(from, to);
    if (s < 1e-12) return v;
    const Vec3 k = (1 / s) * axis;
    // Rodrigues' formula with sin = s, cos = c.
    return c * v + s * Cross(k, v) + (1 - c) * Dot(k, v) * k;
}

}  // namespace orven::scenes::geom
