// Normals of a profile turned about an axis in equal steps, in the profile's
// own (radial, vertical) terms: a vertex normal sums the unit normals of the
// flat faces (quads, or triangles at a pole) that touch it, the two columns
// beside it balancing sideways so the sum lies in its meridian plane.
#pragma once

#include <array>
#include <vector>

namespace orven::scenes::geom {

// Points (r, y) of a profile.
using Profile = std::vector<std::array<double, 2>>;

// Unit (radial, vertical) normal of the faces of band b (points b, b+1) of a
// profile turned in steps of `step_degrees`, with the outward side to the
// right of the walk from b to b+1 with r to the right and y up ((dy, -dr) for
// flat steps).
std::array<double, 2> FaceNormal(const Profile& p, int b, double step_degrees);

// Normal of point i summing the faces of the bands of its smooth run that
// touch it: bands i-1 and i where both lie within [first, last] (points), one
// band at a run's end. A point on the axis sums a whole fan: straight along it.
std::array<double, 2> FaceSumNormal(const Profile& p, int i, int first, int last,
                                    double step_degrees);

}  // namespace orven::scenes::geom
