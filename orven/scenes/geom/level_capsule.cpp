/*
 * Builds the triangle list of a scaled capsule from a table of levels. The constructor first fills
 * the radius and height of each level, then sums face normals read from that table into a smooth
 * normal for each level and column, so that order must hold. LevelCapsuleMesh walks the fans and
 * bands and asks for vertices by level and column. Columns past the last wrap to the first, while
 * texture s comes from the walk because it must not wrap.
 */
#include "level_capsule.h"

#include <cmath>
#include <vector>

#include "strip.h"
#include "vec.h"
#include "vertex.h"

namespace orven::scenes::geom {
namespace {

class Capsule {
  public:
    explicit Capsule(const LevelCapsule& c) : c_(c) {
        const int levels = Levels();
        for (int level = 0; level < levels; ++level) {
            double r, h;
            Profile(level, r, h);
            profile_.push_back({r, h});
        }
        for (int level = 0; level < levels; ++level)
            for (int col = 0; col < c.columns; ++col) normals_.push_back(SmoothNormal(level, col));
    }

    // Two poles, cap_rings levels in each cap and cylinder_steps + 1 levels with both equators: 3
    // rings and 2 steps give 11 levels, 0 to 10, the cylinder at 4 to 6.
    int Levels() const { return 2 * c_.cap_rings + c_.cylinder_steps + 3; }
    int TopRing() const { return Levels() - 2; }

    MeshVertex Vertex(int level, int col, double s) const {
        const auto [r, h] = profile_[level];
        const double a = Angle(col);
        const Vec3 pos{c_.xc - c_.sx * r * std::cos(a), c_.yc + c_.sy * h,
                       c_.zc + c_.sz * r * std::sin(a)};
        const Vec3 n = normals_[level * c_.columns + Wrap(col)];
        // Normals go through the inverse of the scale, so they stay square to the stretched
        // surface.
        const Vec3 scaled{n.x / c_.sx, n.y / c_.sy, n.z / c_.sz};
        return MakeVertex(Normalized(scaled), s, 0.5 + std::atan2(h, r) / kPi, pos);
    }

  private:
    // The second modulus takes column -1, which SmoothNormal asks for at column 0, to the last
    // column.
    int Wrap(int col) const { return ((col % c_.columns) + c_.columns) % c_.columns; }
    // Wrapping first gives column n the very angle of column 0, so the seam closes without a
    // rounding gap.
    double Angle(int col) const { return 2 * kPi * Wrap(col) / c_.columns; }

    // Distance from the axis and height of a level on the unscaled body.
    void Profile(int level, double& r, double& h) const {
        const int top = Levels() - 1, equator = c_.cap_rings + 1;
        const double step = kPi / (2 * equator);
        if (level == 0 || level == top) {
            r = 0;
            h = (level == 0 ? -1 : 1) * (c_.half_length + c_.radius);
        } else if (level < equator || level > top - equator) {
            const bool bottom = level < equator;
            // With cap_rings 3 the equator is level 4 and the step 22.5 degrees. The offset shifts
            // these rings but not the poles or equators.
            const double phi = (bottom ? level : top - level) * step + c_.cap_offset;
            r = c_.radius * std::sin(phi);
            h = (bottom ? -1 : 1) * (c_.half_length + c_.radius * std::cos(phi));
        } else {
            r = c_.radius;
            // cylinder_steps is a divisor here and must be at least 1.
            h = -c_.half_length + 2 * c_.half_length * (level - equator) / c_.cylinder_steps;
        }
    }

    Vec3 Unscaled(int level, int col) const {
        const auto [r, h] = profile_[level];
        const double a = Angle(col);
        return {-r * std::cos(a), h, r * std::sin(a)};
    }

    // Unit normal of the face between levels `lower` and lower + 1 in slot
    // `col`: a flat quad, or a fan triangle where one level is a pole (one of
    // the quad's triangles then has no area).
    Vec3 FaceNormal(int lower, int col) const {
        const Vec3 trail = Unscaled(lower, col), lead = Unscaled(lower, col + 1);
        const Vec3 up_trail = Unscaled(lower + 1, col), up_lead = Unscaled(lower + 1, col + 1);
        // The corners run as in the mesh's bands, so the sum points outward; at a pole one of the
        // two products is zero.
        return Normalized(Cross(up_lead - lead, up_trail - lead) +
                          Cross(up_trail - lead, trail - lead));
    }

    Vec3 SmoothNormal(int level, int col) const {
        const int top = Levels() - 1;
        Vec3 sum;
        // A pole takes its whole fan, so its normal does not depend on col.
        if (level == 0 || level == top) {
            for (int q = 0; q < c_.columns; ++q)
                sum = sum + FaceNormal(level == 0 ? 0 : top - 1, q);
        } else {
            for (int lower : {level - 1, level})
                for (int q : {col - 1, col}) sum = sum + FaceNormal(lower, q);
        }
        return Normalized(sum);
    }

    LevelCapsule c_;
    std::vector<std::pair<double, double>> profile_;
    std::vector<Vec3> normals_;
};

}  // namespace

ModelMesh LevelCapsuleMesh(const LevelCapsule& c, const MeshMaterial& material) {
    const Capsule body(c);
    const int n = c.columns, top = body.TopRing();
    std::vector<Tri> tris;
    // Corner at column q + dq of slot q, or the pole of the slot's fan.
    auto s = [n](int q, double d) { return (q + d) / n - (q == n - 1 ? 1 : 0); };
    for (int q = 0; q < n; ++q)
        tris.push_back({body.Vertex(0, q, s(q, 0.5)), body.Vertex(1, q + 1, s(q, 1)),
                        body.Vertex(1, q, s(q, 0))});
    for (int lower = 1; lower < top; ++lower) {
        for (int q = 0; q < n; ++q) {
            const MeshVertex lead = body.Vertex(lower, q + 1, s(q, 1));
            const MeshVertex up_trail = body.Vertex(lower + 1, q, s(q, 0));
            tris.push_back({lead, body.Vertex(lower + 1, q + 1, s(q, 1)), up_trail});
            tris.push_back({lead, up_trail, body.Vertex(lower, q, s(q, 0))});
        }
    }
    for (int q = 0; q < n; ++q)
        tris.push_back({body.Vertex(top, q + 1, s(q, 1)), body.Vertex(top + 1, q, s(q, 0.5)),
                        body.Vertex(top, q, s(q, 0))});
    return {true, {{material, {List(tris)}}}};
}

}  // namespace orven::scenes::geom
