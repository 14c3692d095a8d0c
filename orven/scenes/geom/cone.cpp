/*
 * Builds the cone as a solid of one base face and 16 sides, then writes out separate triangles
 * whose corner normals depend on the face being drawn.
 */
#include "cone.h"

#include <vector>

#include "faceted.h"
#include "vertex.h"

namespace orven::scenes::geom {

ModelMesh Cone16(const ConeSpec& c, const MeshMaterial& material) {
    const Vec3 a = Normalized(c.point - c.base_centre);
    // The ring is a circle of the given radius only if e1 is a unit vector perpendicular to the
    // axis.
    const Vec3 e2 = Cross(a, c.e1);
    FacetedSolid solid;
    int ring[16];
    for (int k = 0; k < 16; ++k) {
        const double t = Radians(22.5 * k);
        ring[k] =
            solid.AddPoint(c.base_centre + c.radius * (std::cos(t) * c.e1 + std::sin(t) * e2));
    }
    const int point = solid.AddPoint(c.point);
    const Vec3 inside = c.base_centre + 0.25 * (c.point - c.base_centre);
    std::vector<int> base_corners;
    // Listed backwards so the base winds counter-clockwise seen from below.
    for (int k = 15; k >= 0; --k) base_corners.push_back(ring[k]);
    const int base = solid.AddFace(base_corners, inside);
    int side[16];
    for (int j = 0; j < 16; ++j)
        side[j] = solid.AddFace({ring[j], ring[(j + 1) % 16], point}, inside);

    std::vector<MeshVertex> v;
    auto put = [&](int face, int p, double u, double tex_v) {
        v.push_back(
            MakeVertex(solid.CornerNormal(face, p, kCreaseDegrees), u, tex_v, solid.Point(p)));
    };
    for (int j = 0; j <= 13; ++j) {
        put(base, ring[15], 15 / 16.0, 0.25);
        put(base, ring[14 - j], (14 - j) / 16.0, 0.25);
        put(base, ring[13 - j], (13 - j) / 16.0, 0.25);
    }
    for (int j : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, -1}) {
        const int f = side[(j + 16) % 16];
        put(f, ring[(j + 1) % 16], (j + 1) / 16.0, 0.25);
        put(f, point, (j + 0.5) / 16, 1);
        // For j = -1 the side runs from R15 to R0, whose u is 0. Using 15/16 for R15 would sweep
        // the texture backwards across the whole image, so seam_u replaces it.
        put(f, ring[(j + 16) % 16], j < 0 ? c.seam_u : j / 16.0, 0.25);
    }
    return {true, {{material, {{GL_TRIANGLES, std::move(v)}}}}};
}

}  // namespace orven::scenes::geom
