/*
 * Gives each triangle corner a normal averaged over the triangles meeting there within the crease
 * angle, judged on a shape stretched in y.
 */
#include "crease_normals.h"

#include <cmath>
#include <map>
#include <tuple>

namespace orven::scenes::geom {

std::vector<std::array<Vec3, 3>> CreaseNormals(const std::vector<std::array<Vec3, 3>>& triangles,
                                               double crease_degrees, double y_stretch) {
    using Key = std::tuple<double, double, double>;
    std::vector<Vec3> face;
    std::map<Key, std::vector<size_t>> at;  // triangles with a corner at a position
    for (size_t t = 0; t < triangles.size(); ++t) {
        Vec3 p[3];
        for (int c = 0; c < 3; ++c) {
            p[c] = triangles[t][c];
            p[c].y *= y_stretch;
            // Corners are matched by exact, unstretched coordinates, so points that differ by
            // rounding are not smoothed together.
            at[{triangles[t][c].x, triangles[t][c].y, triangles[t][c].z}].push_back(t);
        }
        face.push_back(Normalized(Cross(p[1] - p[0], p[2] - p[0])));
    }
    const double limit = std::cos(Radians(crease_degrees));
    std::vector<std::array<Vec3, 3>> out(triangles.size());
    for (size_t t = 0; t < triangles.size(); ++t) {
        for (int c = 0; c < 3; ++c) {
            const Vec3& p = triangles[t][c];
            Vec3 sum;
            for (size_t u : at.at({p.x, p.y, p.z}))
                if (Dot(face[u], face[t]) >= limit) sum = sum + face[u];
            // Carries the normal back to the unstretched shape: with a stretch of 2, (1, 1, 0)
            // becomes (1, 2, 0).
            sum.y *= y_stretch;
            out[t][c] = Normalized(sum);
        }
    }
    return out;
}

}  // namespace orven::scenes::geom
