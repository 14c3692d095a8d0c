/*
 * Records each face under every point it holds, so a corner's normal is a sum over that point's
 * list alone; points must be added before the faces that name them.
 */
#include "faceted.h"

#include <cmath>

namespace orven::scenes::geom {

int FacetedSolid::AddPoint(Vec3 p) {
    points_.push_back(p);
    faces_of_point_.emplace_back();
    return int(points_.size()) - 1;
}

int FacetedSolid::AddFace(std::vector<int> corners, Vec3 inside) {
    // Newell's normal: the polygon's area vector, whatever its corner count.
    Vec3 sum, centre;
    for (size_t k = 0; k < corners.size(); ++k) {
        sum = sum + Cross(points_[corners[k]], points_[corners[(k + 1) % corners.size()]]);
        centre = centre + points_[corners[k]];
    }
    Vec3 n = Normalized(sum);
    // The step from inside to the corner average leads outward in a convex solid, so a negative
    // dot turns n round and the corners may come in either winding.
    if (Dot(n, (1.0 / corners.size()) * centre - inside) < 0) n = -n;
    const int f = int(normals_.size());
    normals_.push_back(n);
    for (int c : corners) faces_of_point_[c].push_back(f);
    return f;
}

Vec3 FacetedSolid::CornerNormal(int face, int point, double crease_degrees) const {
    const double limit = std::cos(Radians(crease_degrees));
    Vec3 sum;
    // A larger dot means a smaller turn, so a face exactly at the limit stays out.
    for (int f : faces_of_point_[point])
        if (Dot(normals_[f], normals_[face]) > limit) sum = sum + normals_[f];
    return Normalized(sum);
}

Vec3 FacetedSolid::PointNormal(int point) const {
    Vec3 sum;
    for (int f : faces_of_point_[point]) sum = sum + normals_[f];
    return Normalized(sum);
}

}  // namespace orven::scenes::geom
