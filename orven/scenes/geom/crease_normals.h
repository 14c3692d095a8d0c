// Smoothed normals with a crease angle: a corner's normal is the sum of the
// unit normals of every triangle with a corner at exactly its position whose
// normal lies within the crease angle of its own triangle's (its own
// included), so gentle bends shade smoothly and sharp edges keep a normal
// per side. The faces may be taken on the mesh stretched along y, the sum's
// y component then multiplied by the stretch again.
#pragma once

#include <array>
#include <vector>

#include "vec.h"

namespace orven::scenes::geom {

// Triangles counter-clockwise seen from the side their normals face; three
// unit normals per triangle, in corner order.
std::vector<std::array<Vec3, 3>> CreaseNormals(const std::vector<std::array<Vec3, 3>>& triangles,
                                               double crease_degrees, double y_stretch = 1);

}  // namespace orven::scenes::geom
