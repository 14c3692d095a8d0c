// A body of revolution given by a profile table: level L a ring of radius
// r(L) at height y(L) on meridians evenly spaced about a vertical axis, the
// first and last levels single poles. Normals come from a table too, as a
// radial part a, an axial part b and a sideways part d (toward growing
// azimuth) at an azimuth. The walk is the mesh's own. The centre tank.
#pragma once

#include <vector>

#include "../mesh.h"
#include "vec.h"

namespace orven::scenes::geom {

struct ProfileLevel {
    double y, r;
};

class ProfileBody {
  public:
    // Meridian k at azimuth 360 k / meridians degrees from +z toward +x:
    // (cx + r sin A, y, cz + r cos A). The poles are given as they stand.
    ProfileBody(double cx, double cz, int meridians, std::vector<ProfileLevel> levels,
                Vec3 bottom_pole, Vec3 top_pole);

    int Meridians() const { return meridians_; }
    int TopPole() const { return static_cast<int>(levels_.size()) - 1; }
    double Azimuth(int meridian) const;  // degrees
    Vec3 Node(int level, int meridian) const;

    // (a sin A + d cos A, b, a cos A - d sin A) at azimuth A degrees.
    static Vec3 Normal(double a, double b, double d, double azimuth);

  private:
    double cx_, cz_;
    int meridians_;
    std::vector<ProfileLevel> levels_;
    Vec3 bottom_, top_;
};

}  // namespace orven::scenes::geom
