/*
 * Computes the tube's wall, rim and end-face vertices on demand. Each vertex method takes its
 * position from WallPoint or RimPoint, which work in local coordinates and go through place_ to
 * the scene. End faces use the same two methods with t exactly 0 or 1, so their corners coincide
 * with the wall and rim vertices there.
 */
#include "half_tube.h"

#include <cmath>

#include "strip.h"
#include "vertex.h"

namespace orven::scenes::geom {

HalfTube::HalfTube(const Affine& place, HalfTubeShape shape)
    : place_(place), shape_(std::move(shape)) {}

Vec3 HalfTube::Point(double t, double across, double up) const {
    return place_.Point({t * shape_.length, across, up});
}

Vec3 HalfTube::WallPoint(bool outer, int step, double t) const {
    const double k = outer ? 1 : shape_.inner_scale;
    const double a = k * shape_.outer_across, b = k * shape_.outer_depth;
    // The top edge lies in the cut plane above the 84-degree corner.
    if (step == 8 || step == -8) return Point(t, (step > 0 ? a : -a) * std::sin(Radians(84)), 0);
    // Step 0 is the bottom point (0, -b); step 7, at 84 degrees, still lies a little below the cut
    // plane.
    const double theta = Radians(12 * step);
    return Point(t, a * std::sin(theta), -b * std::cos(theta));
}

Vec3 HalfTube::RimPoint(int side, double t, double w) const {
    // The edges are the walls' top edges, so they share bit-identical values.
    if (w == 0) return WallPoint(false, 8 * side, t);
    if (w == 1) return WallPoint(true, 8 * side, t);
    // Between the edges the width is linear: with e = 1 and inner_scale 0.75, w = 0.5 lies at
    // 0.875.
    const double e = std::sin(Radians(84)) * shape_.outer_across;
    const double inner = shape_.inner_scale * e;
    return Point(t, side * (inner + w * (e - inner)), 0);
}

MeshVertex HalfTube::Wall(bool outer, int step, double t, double s) const {
    const double k = outer ? 1 : shape_.inner_scale;
    const double a = k * shape_.outer_across, b = k * shape_.outer_depth;
    // The top edges keep this level normal, since the polygon's side that crosses the cut plane is
    // upright.
    Vec3 n{0, step > 0 ? 1.0 : -1.0, 0};
    if (step > -8 && step < 8) {
        const double theta = Radians(12 * step);
        // The ellipse's normal divides by the half-axes, so it differs from the direction of the
        // point unless a equals b.
        n = Normalized(Vec3{0, std::sin(theta) / a, -std::cos(theta) / b});
    }
    if (!outer) n = -n;
    // The inner wall's v runs from 1/18 at t = 0 to 17/18 at t = 1, the outer's from 0 to 1.
    const double v = outer ? t : 1 / 18.0 + 8 * t / 9;
    return MakeVertex(place_.Normal(n), s, v, WallPoint(outer, step, t));
}

MeshVertex HalfTube::Rim(int side, double t, double w) const {
    // From the shared inner edge value 0.3125, u goes to 0.375 on side +1 and to 0.25 on side -1.
    return MakeVertex(place_.Normal({0, 0, 1}), 0.3125 + side * 0.0625 * w, 11 / 30.0 + 8 * t / 30,
                      RimPoint(side, t, w));
}

MeshVertex HalfTube::EndWall(bool far, bool outer, int step) const {
    const double t = far ? 1 : 0;
    return MakeVertex(place_.Normal({far ? 1.0 : -1.0, 0, 0}), 0, 0, WallPoint(outer, step, t));
}

MeshVertex HalfTube::EndRim(bool far, int side, double w) const {
    const double t = far ? 1 : 0;
    return MakeVertex(place_.Normal({far ? 1.0 : -1.0, 0, 0}), 0, 0, RimPoint(side, t, w));
}

}  // namespace orven::scenes::geom
