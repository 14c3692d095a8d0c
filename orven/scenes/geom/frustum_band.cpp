/*
 * Samples the band as columns and rings and writes it out as one triangle list. Grid keeps a copy
 * of the band with its slope and makes a vertex for a given column and ring; FrustumBandList
 * chooses which of them form each triangle, and FrustumBandMesh pairs the list with a material.
 */
#include "frustum_band.h"

#include <cmath>

#include "strip.h"
#include "vec.h"
#include "vertex.h"

namespace orven::scenes::geom {
namespace {

class Grid {
  public:
    explicit Grid(const FrustumBand& b) : b_(b) {
        // The unit normal of the slope: h = 4 and dr = 3 give l = 5, so across_ = 0.8 and up_ =
        // 0.6. It comes from the x radii alone.
        const double h = b.y1 - b.y0, dr = b.rx0 - b.rx1;
        const double l = std::hypot(h, dr);
        across_ = h / l;
        up_ = dr / l;
    }

    Vec3 Position(int i, int j) const {
        const double a = Angle(i), f = double(j) / b_.steps;
        const double rx = b_.rx0 + (b_.rx1 - b_.rx0) * f, rz = b_.rz0 + (b_.rz1 - b_.rz0) * f;
        return {b_.cx - rx * std::cos(a), b_.y0 + (b_.y1 - b_.y0) * f, b_.cz + rz * std::sin(a)};
    }

    MeshVertex Side(int i, int j) const {
        const double a = Angle(i);
        // Outward normal of the bottom ellipse, then tilted by the slope.
        const Vec3 flat = Normalized({-std::cos(a) / b_.rx0, 0, std::sin(a) / b_.rz0});
        const Vec3 n{across_ * flat.x, up_, across_ * flat.z};
        // The texture takes the unwrapped i, so column n has u = 1 at the place where column 0 has
        // u = 0.
        return MakeVertex(n, double(i) / b_.sides, double(j) / b_.steps, Position(i, j));
    }

    MeshVertex Cap(int i, int j, double ny) const {
        return MakeVertex({0, ny, 0}, 0, 0, Position(i, j));
    }

  private:
    // The seam column takes column 0's angle, so both round alike.
    double Angle(int i) const { return Radians(360.0 * (i % b_.sides) / b_.sides); }

    FrustumBand b_;
    double across_ = 1, up_ = 0;
};

}  // namespace

MeshPrimitive FrustumBandList(const FrustumBand& b) {
    const Grid g(b);
    const int n = b.sides, top = b.steps;
    std::vector<Tri> tris;
    for (int j = 0; j < b.steps; ++j) {
        for (int i = 0; i < n; ++i) {
            tris.push_back({g.Side(i, j + 1), g.Side(i, j), g.Side(i + 1, j)});
            tris.push_back({g.Side(i, j + 1), g.Side(i + 1, j), g.Side(i + 1, j + 1)});
        }
    }
    // A ring of n points needs n - 2 triangles: n = 4 gives (0, 1, 2) and (0, 2, 3).
    for (int k = 0; k <= n - 3; ++k)
        tris.push_back({g.Cap(0, top, 1), g.Cap(k + 1, top, 1), g.Cap(k + 2, top, 1)});
    // The columns run downward here so that the fan winds to face down: n = 4 gives (3, 2, 1) and
    // (3, 1, 0).
    for (int k = 0; k <= n - 3; ++k)
        tris.push_back({g.Cap(n - 1, 0, -1), g.Cap(n - 2 - k, 0, -1), g.Cap(n - 3 - k, 0, -1)});
    return List(tris);
}

ModelMesh FrustumBandMesh(const FrustumBand& band, const MeshMaterial& material) {
    return {true, {{material, {FrustumBandList(band)}}}};
}

}  // namespace orven::scenes::geom
