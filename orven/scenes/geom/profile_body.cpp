/*
 * Places the nodes of a turned profile and turns tabled normals to an azimuth, both in one frame:
 * azimuth 0 along +z, 90 along +x.
 */
#include "profile_body.h"

#include <cmath>

namespace orven::scenes::geom {

ProfileBody::ProfileBody(double cx, double cz, int meridians, std::vector<ProfileLevel> levels,
                         Vec3 bottom_pole, Vec3 top_pole)
    : cx_(cx),
      cz_(cz),
      meridians_(meridians),
      levels_(std::move(levels)),
      bottom_(bottom_pole),
      top_(top_pole) {}

double ProfileBody::Azimuth(int meridian) const {
    // The second modulo lifts a negative remainder: with 16 meridians, -1 becomes 15, at 337.5
    // degrees.
    const int k = ((meridian % meridians_) + meridians_) % meridians_;
    return 360.0 * k / meridians_;
}

Vec3 ProfileBody::Node(int level, int meridian) const {
    // The table's r is not read at a pole, whatever the meridian.
    if (level == 0) return bottom_;
    if (level == TopPole()) return top_;
    const double a = Radians(Azimuth(meridian));
    const ProfileLevel& l = levels_[level];
    return {cx_ + l.r * std::sin(a), l.y, cz_ + l.r * std::cos(a)};
}

Vec3 ProfileBody::Normal(double a, double b, double d, double azimuth) {
    const double s = std::sin(Radians(azimuth)), c = std::cos(Radians(azimuth));
    return Normalized({a * s + d * c, b, a * c - d * s});
}

}  // namespace orven::scenes::geom
