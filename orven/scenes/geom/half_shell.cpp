/*
 * Places all the shell's points in the scene once, on construction, then serves positions, normals
 * and finished vertices by ring and line.
 */
#include "half_shell.h"

#include <cmath>

#include "vertex.h"

namespace orven::scenes::geom {
namespace {

constexpr double kStep = 11.25;

// Local direction of line k: toward line 0 at k = 0, away from the cut
// plane's normal at k = 8.
Vec3 Radial(double degrees) { return {0, std::cos(Radians(degrees)), -std::sin(Radians(degrees))}; }

}  // namespace

HalfShellGrid::HalfShellGrid(const Affine& place, std::vector<double> axial,
                             std::vector<double> radius)
    : place_(place), axial_(std::move(axial)), radius_(std::move(radius)) {
    for (size_t i = 0; i < axial_.size(); ++i)
        for (int k = 0; k < kLines; ++k)
            positions_.push_back(
                place_.Point(Vec3{axial_[i], 0, 0} + radius_[i] * Radial(k * kStep)));
}

Vec3 HalfShellGrid::Position(int ring, int line) const { return positions_[ring * kLines + line]; }

Vec3 HalfShellGrid::CurvedNormal(int line, double n_a, bool inner) const {
    const double sigma = inner ? -1 : 1;
    // What the axial part leaves of a unit vector: n_a = 0.6 gives 0.8. n_a must lie within -1 ...
    // 1.
    double across = std::sqrt(1 - n_a * n_a);
    double degrees = line * kStep;
    if (line == 0 || line == kLines - 1) {
        // The edge lines turn to 5.625 and 174.375 degrees with a slightly longer across part;
        // normalising below restores unit length.
        across /= std::cos(Radians(kStep / 2));
        degrees = line == 0 ? kStep / 2 : 180 - kStep / 2;
    }
    return place_.Normal(Normalized(Vec3{n_a, 0, 0} + (sigma * across) * Radial(degrees)));
}

Vec3 HalfShellGrid::CutNormal() const { return place_.Normal({0, 0, 1}); }

MeshVertex HalfShellGrid::Vertex(int ring, int line, Vec3 normal) const {
    return MakeVertex(normal, Position(ring, line));
}

}  // namespace orven::scenes::geom
