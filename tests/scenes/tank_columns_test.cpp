// The side columns of the tank scene: the 28 bands, the foot cones and body
// cylinders, the skirts and the noses, each against its own rules, worked
// values and twin.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "scenes/tank/column_bands.h"
#include "scenes/tank/column_bodies.h"
#include "scenes/testing/mesh_analysis.h"
#include "TankKit.h"

namespace orven::scenes {

// --- bands -------------------------------------------------------------------

namespace tanktest {

const std::vector<BandRule>& BandRules() {
    static const std::vector<BandRule> rules = {
        {3, -3.199985, 2.67926, -7.81985, -7.71985, true},
        {4, -3.199985, 2.67926, -5.91985, -5.81985, true},
        {5, -3.199985, 2.67926, -8.31985, -8.21985, true},
        {6, -3.199985, 2.67926, -4.41985, -4.31985, true},
        {7, -3.199985, 2.67926, -4.70985, -4.62985, false},
        {8, -3.199985, 2.67926, 2.79015, 2.87015, false},
        {9, -3.199985, 2.67926, -6.20985, -6.12985, false},
        {10, -3.199985, 2.67926, -7.70985, -7.62985, false},
        {11, -3.199985, 2.67926, -8.20985, -8.12985, false},
        {12, -3.199985, 2.67926, 0.790145, 0.870152, false},
        {13, -3.199985, 2.67926, -8.70985, -8.62985, false},
        {14, -3.199985, 2.67926, -9.20985, -9.12985, false},
        {15, -3.199985, 2.67926, -1.20985, -1.12985, false},
        {16, -3.199985, 2.67926, -3.20985, -3.12985, false},
        {21, 3.20001, 2.67926, -7.81985, -7.71985, true},
        {22, 3.20001, 2.67926, -5.91985, -5.81985, true},
        {23, 3.20001, 2.67926, -8.31985, -8.21985, true},
        {24, 3.20001, 2.67926, -4.41985, -4.31985, true},
        {25, 3.20001, 2.67926, -4.70985, -4.62985, false},
        {26, 3.20001, 2.67926, 2.79015, 2.87016, false},
        {27, 3.20001, 2.67926, -6.20985, -6.12985, false},
        {28, 3.20001, 2.67926, -7.70985, -7.62985, false},
        {29, 3.20001, 2.67926, -8.20985, -8.12985, false},
        {30, 3.20001, 2.67926, 0.79015, 0.870157, false},
        {31, 3.20001, 2.67926, -8.70985, -8.62985, false},
        {32, 3.20001, 2.67926, -9.20985, -9.12985, false},
        {33, 3.2000135, 2.679259, -1.20984, -1.12985, false},
        {34, 3.2000135, 2.679259, -3.20984, -3.12985, false},
    };
    return rules;
}

}  // namespace tanktest

namespace {

using geom::Radians;
using geom::Vec3;
using tanktest::At;
using tanktest::BandRule;
using tanktest::BandRules;
using tanktest::Compare;
using tanktest::ExpectVec;
using tanktest::P;
using tanktest::Sent;

// Ring position k of a band: the 50-gon of radius 0.625, z stretched by
// 1 / cos 3.6 degrees, angle 7.2 k from -x toward +z.
Vec3 BandPoint(const BandRule& b, int k, double y) {
    const double a = Radians(7.2 * k);
    // No corner falls on the z axis: the nearest are k = 12 and 13, at 86.4 and 93.6 degrees,
    // where the sine equals cos 3.6. Dividing by that cosine brings them out to exactly 0.625, the
    // same reach that k = 0 and 25 have in x.
    return {b.cx - 0.625 * std::cos(a), y, b.cz + 0.625 / std::cos(Radians(3.6)) * std::sin(a)};
}

Vec3 BandNormal(int k) {
    const double a = Radians(7.2 * k);
    // The positions are stretched in z by 1 / cos 3.6 degrees, so a normal has to shrink in z by
    // the same factor to stay perpendicular, then be brought back to unit length. For k = 1,
    // (-0.992115, 0, 0.125333) becomes (-0.992145, 0, 0.125090).
    return geom::Normalized({-std::cos(a), 0, std::cos(Radians(3.6)) * std::sin(a)});
}

// Corner of the capped frustum walk: column i, ring j; cap +1 top, -1 bottom.
struct FrustumCorner {
    // On the sides i runs from 0 to n inclusive: column n lies on column 0 but carries s = 1. Cap
    // corners stay within 0 to n - 1, and cap is 0 for a side corner.
    int i, j, cap;
};

// Side quads band by band, then the top fan about column 0 and the bottom fan
// about column n - 1.
std::vector<FrustumCorner> FrustumOrder(int n, int rings) {
    // The walk holds 6 n rings side corners and 3 (n - 2) for each cap. A band gives 300 + 144 +
    // 144 = 588, the foot cone 1620 + 258 = 1878. The fixed vertex numbers in the worked tests
    // depend on this order.
    std::vector<FrustumCorner> w;
    for (int j = 0; j < rings; ++j) {
        for (int i = 0; i < n; ++i) {
            // Both triangles of a quad run counter-clockwise seen from outside the column.
            // Position 6 (j n + i) starts quad i of band j with its upper left corner, and that
            // corner opens the second triangle too.
            w.insert(w.end(), {{i, j + 1, 0}, {i, j, 0}, {i + 1, j, 0}});
            w.insert(w.end(), {{i, j + 1, 0}, {i + 1, j, 0}, {i + 1, j + 1, 0}});
        }
    }
    for (int k = 0; k <= n - 3; ++k)
        w.insert(w.end(), {{0, rings, 1}, {k + 1, rings, 1}, {k + 2, rings, 1}});
    // The columns count down here, while the top fan counts up, so that this cap winds to face
    // downward. With n = 45 it opens with 44, 43, 42 and ends with 44, 1, 0.
    for (int k = 0; k <= n - 3; ++k)
        w.insert(w.end(), {{n - 1, 0, -1}, {n - 2 - k, 0, -1}, {n - 3 - k, 0, -1}});
    return w;
}

void ExpectCap(const MeshVertex& v, int cap) {
    ExpectVec(v.normal, {0, double(cap), 0}, 0, "cap normal");
    EXPECT_EQ(v.tex[0], 0);
    EXPECT_EQ(v.tex[1], 0);
}

TEST(ColumnBand, EveryVertexFollowsTheBandRule) {
    const auto order = FrustumOrder(50, 1);
    for (const BandRule& b : BandRules()) {
        const auto v = Sent(tank::ColumnBand(b.mesh));
        // The loop below indexes the walk by vertex number, so a wrong count must end the test
        // before any corner is compared.
        ASSERT_EQ(v.size(), order.size()) << b.mesh;
        for (size_t n = 0; n < v.size(); ++n) {
            const FrustumCorner& c = order[n];
            // With a single ring step j is only 0 or 1, so it picks the bottom or the top height
            // directly, for side and cap corners alike.
            ExpectVec(v[n].pos, BandPoint(b, c.i, c.j ? b.top : b.bottom), 1e-5, "position");
            if (c.cap) {
                ExpectCap(v[n], c.cap);
            } else {
                ExpectVec(v[n].normal, BandNormal(c.i), 1.14e-6, "side normal");
                // The float nearest to k / 50, not k times the float 0.02.
                EXPECT_EQ(v[n].tex[0], static_cast<float>(c.i / 50.0)) << c.i;
                EXPECT_EQ(v[n].tex[1], float(c.j));
            }
        }
    }
}

TEST(ColumnBand, WorkedNormalsSeamAndTexture) {
    const auto v = Sent(tank::ColumnBand(3));
    // Side top k is vertex 6k; side bottom k + 1 is vertex 6k + 2.
    struct Case {
        int k;
        Vec3 n;
    } cases[] = {{0, {-1, 0, 0}},
                 {1, {-0.992145, 0, 0.125090}},
                 {2, {-0.968701, 0, 0.248229}},
                 {12, {-0.0629142, 0, 0.998019}},
                 {13, {0.0629142, 0, 0.998019}},
                 {25, {1, 0, 0}},
                 {49, {-0.992145, 0, -0.125090}}};
    for (const Case& c : cases) ExpectVec(v[6 * c.k].normal, c.n, 1e-6, "worked normal");
    // Position 0 on the -x side, the seam vertices repeat it with s = 1.
    ExpectVec(v[0].pos, {-3.824985, -7.71985, 2.67926}, 1e-5);
    const MeshVertex& seam_top = v[6 * 49 + 5];
    // A bitwise match means the seam has to reuse the floats of column 0. Evaluating the sine at
    // 360 degrees would leave a tiny nonzero z in the normal and fail here, though it would pass a
    // tolerance.
    EXPECT_EQ(std::memcmp(seam_top.pos, v[0].pos, sizeof v[0].pos), 0);
    EXPECT_EQ(std::memcmp(seam_top.normal, v[0].normal, sizeof v[0].normal), 0);
    EXPECT_EQ(seam_top.tex[0], 1.0f);
    EXPECT_EQ(v[0].tex[0], 0.0f);
    // k / 50 and k times the float 0.02 differ for 15 of the 51 values.
    int differ = 0;
    for (int k = 0; k <= 50; ++k) differ += static_cast<float>(k / 50.0) != k * 0.02f;
    // This count shows that the exact comparison of s in the rule test really separates the two
    // ways of computing it; if it were 0, either formula would pass.
    EXPECT_EQ(differ, 15);
    // The ring spans 1.25 in x and in z.
    const testing::MeshAnalysis a = testing::Analyse(tank::ColumnBand(3));
    EXPECT_NEAR(a.max[0] - a.min[0], 1.25, 1.1e-5);
    EXPECT_NEAR(a.max[2] - a.min[2], 1.25, 1.1e-5);
}

TEST(ColumnBand, CopiesWithinAColumn) {
    // Checks x and z for exact equality and the height difference against dy. NAN skips the height
    // check, for bands of different thickness: from 3 to 10 the bottom rises 0.11 but the top only
    // 0.09, so no single dy fits. A failed size check leaves the lambda only, and the next pair
    // still runs.
    auto xz_bits_equal = [](int a, int b, float dy) {
        const auto va = Sent(tank::ColumnBand(a)), vb = Sent(tank::ColumnBand(b));
        ASSERT_EQ(va.size(), vb.size());
        for (size_t i = 0; i < va.size(); ++i) {
            EXPECT_EQ(va[i].pos[0], vb[i].pos[0]) << a << " " << b;
            EXPECT_EQ(va[i].pos[2], vb[i].pos[2]) << a << " " << b;
            if (!std::isnan(dy)) { EXPECT_NEAR(vb[i].pos[1] - va[i].pos[1], dy, 1e-6); }
        }
    };
    xz_bits_equal(3, 4, 1.9f);
    xz_bits_equal(3, 10, NAN);  // a dark band, on the same ring
    xz_bits_equal(13, 14, -0.5f);
    xz_bits_equal(33, 34, -2.0f);
}

TEST(ColumnBand, RightColumnIsTheLeftMovedAlongX) {
    const int pairs[][2] = {{3, 21},  {4, 22},  {5, 23},  {6, 24},  {7, 25},  {8, 26},  {9, 27},
                            {10, 28}, {11, 29}, {12, 30}, {13, 31}, {14, 32}, {15, 33}, {16, 34}};
    for (const auto& p : pairs) {
        // The offset leads from the first mesh to the second. The axes in the table are 6.399995
        // apart for most pairs, not 6.4, which the position bound of 1.1e-5 has to absorb.
        const auto g = Compare(tank::ColumnBand(p[0]), tank::ColumnBand(p[1]), {6.4, 0, 0});
        ASSERT_TRUE(g.same_shape) << p[0];
        EXPECT_LE(g.position, 1.1e-5) << p[0] << " " << p[1];
        EXPECT_LE(g.normal, 1.1e-6) << p[0];
        EXPECT_EQ(g.texture_differences, 0);
    }
}

TEST(ColumnBand, BandsStackWithoutOverlapInTheirRequiredOrder) {
    // Mesh numbers from the lowest band to the highest; the numbers themselves do not follow
    // height, so a band that is moved past a neighbour needs its place here changed as well.
    const std::vector<int> left = {14, 13, 5, 11, 3, 10, 9, 4, 7, 6, 16, 15, 12, 8};
    const std::vector<int> right = {32, 31, 23, 29, 21, 28, 27, 22, 25, 24, 34, 33, 30, 26};
    for (const auto* column : {&left, &right}) {
        for (size_t i = 0; i + 1 < column->size(); ++i) {
            const auto lower = testing::Analyse(tank::ColumnBand((*column)[i]));
            const auto upper = testing::Analyse(tank::ColumnBand((*column)[i + 1]));
            // The tightest neighbours, such as 5 and 11, are 0.01 apart: -8.20985 less -8.21985.
            // The bound sits just under that to leave room for float rounding.
            EXPECT_GT(upper.min[1] - lower.max[1], 0.0099) << (*column)[i];
        }
    }
}

// --- foot cones and body cylinders --------------------------------------------

struct BodyRule {
    const char* name;
    const ModelMesh& (*mesh)(tank::Column);
    tank::Column column;
    int n, rings;
    // Index 0 is the bottom and 1 the top, for height y and radius r. The last two are the outward
    // and upward parts of the unit side normal: the cone narrows by 0.3 over a height of 0.95, and
    // (0.95, 0.3) normalised is (0.953583, 0.301131). A cylinder has (1, 0). Change a radius or
    // height of the cone and these must follow.
    double cx, y0, y1, r0, r1, c, s;
    double position_tolerance, normal_tolerance;
};

// Each member with its own parameters and bounds.
const BodyRule kBodies[] = {
    {"TankMesh18", tank::FootCone, tank::Column::kLeft, 45, 6, -3.2, -10.6448, -9.69485, 0.65, 0.35,
     0.953583, 0.301131, 1e-4, 2e-5},
    {"TankMesh19", tank::BodyCylinder, tank::Column::kLeft, 40, 16, -3.2, -9.29438, 4.15558, 0.6,
     0.6, 1, 0, 1e-4, 2e-5},
    {"TankMesh36", tank::FootCone, tank::Column::kRight, 45, 6, 3.20001, -10.64485, -9.69485, 0.65,
     0.35, 0.953583, 0.301131, 5.1e-5, 3e-6},
    {"TankMesh37", tank::BodyCylinder, tank::Column::kRight, 40, 16, 3.20001, -9.29437, 4.15558,
     0.6, 0.6, 1, 0, 2.2e-5, 3e-6},
};

TEST(ColumnBody, EveryVertexFollowsTheCappedFrustumRule) {
    for (const BodyRule& b : kBodies) {
        const auto v = Sent(b.mesh(b.column));
        const auto order = FrustumOrder(b.n, b.rings);
        ASSERT_EQ(v.size(), order.size()) << b.name;
        for (size_t k = 0; k < v.size(); ++k) {
            const FrustumCorner& c = order[k];
            // The cast keeps j / rings from being an integer division, which would give 0 for
            // every ring below the top.
            const double a = 2 * geom::kPi * c.i / b.n, f = double(c.j) / b.rings;
            // Radius and height both run linearly with f. On ring 1 of the right cone f = 1/6, so
            // r = 0.65 - 0.05 = 0.6 and y = -10.48652, the first worked corner below.
            const double r = b.r0 + (b.r1 - b.r0) * f;
            const Vec3 p{b.cx - r * std::cos(a), b.y0 + (b.y1 - b.y0) * f,
                         2.67926 + r * std::sin(a)};
            ExpectVec(v[k].pos, p, b.position_tolerance, b.name);
            // x and z are held to a tighter bound than the member's own position tolerance, so the
            // wider values in the table give slack in height alone.
            EXPECT_NEAR(v[k].pos[0], p.x, 1.1e-5);
            EXPECT_NEAR(v[k].pos[2], p.z, 1.1e-5);
            if (c.cap) {
                ExpectCap(v[k], c.cap);
            } else {
                // The slope is straight, so the normal depends on the column only and is the same
                // on each ring.
                ExpectVec(v[k].normal, {-b.c * std::cos(a), b.s, b.c * std::sin(a)},
                          b.normal_tolerance, b.name);
                EXPECT_NEAR(v[k].tex[0], double(c.i) / b.n, 5e-7);
                EXPECT_NEAR(v[k].tex[1], f, 5e-7);
            }
        }
    }
}

TEST(ColumnBody, WorkedCornersOfTheRightCone) {
    const auto cone = Sent(tank::FootCone(tank::Column::kRight));
    struct Case {
        int vertex;
        Vec3 pos, normal;
        float s, t;
    } cases[] = {
        {0, {2.60001, -10.4865, 2.67926}, {-0.953583, 0.301131, 0}, 0, 0.166667f},
        {1, {2.55001, -10.6448, 2.67926}, {-0.953583, 0.301131, 0}, 0, 0},
        {2, {2.55634, -10.6448, 2.76972}, {-0.944302, 0.301131, 0.132713}, 0.0222222f, 0},
        {1875, {2.55634, -10.6448, 2.5888}, {0, -1, 0}, 0, 0},
        {1877, {2.55001, -10.6448, 2.67926}, {0, -1, 0}, 0, 0},
    };
    // Vertices 0 to 2 are the first side triangle: ring 1, then ring 0 at columns 0 and 1. 1875
    // and 1877 belong to the last triangle of the bottom fan, at columns 44 and 0, so they repeat
    // side positions with a cap normal and zero texture.
    for (const Case& c : cases) {
        ExpectVec(cone[c.vertex].pos, c.pos, 1e-5);
        ExpectVec(cone[c.vertex].normal, c.normal, 1e-6);
        EXPECT_EQ(cone[c.vertex].tex[0], c.s);
        EXPECT_EQ(cone[c.vertex].tex[1], c.t);
    }
    // The top cap begins at vertex 1620 with (0, 1, 2) on the top ring.
    EXPECT_FLOAT_EQ(cone[1620].pos[1], -9.69485f);
    ExpectCap(cone[1620], 1);
    const auto cylinder = Sent(tank::BodyCylinder(tank::Column::kRight));
    // Vertex 2 is column 1 of 40, at 9 degrees, hence cos 9 and sin 9 in the normal and s = 1/40.
    // Vertex 0 lies on ring 1 of 16, so t = 1/16. The top cap starts after 40 x 16 x 6 = 3840 side
    // vertices.
    ExpectVec(cylinder[2].normal, {-0.987688, 0, 0.156434}, 1e-6);
    EXPECT_EQ(cylinder[0].tex[1], 0.0625f);
    EXPECT_EQ(cylinder[2].tex[0], 0.025f);
    ExpectCap(cylinder[3840], 1);
}

TEST(ColumnBody, LeftColumnIsTheRightMovedAlongX) {
    for (auto mesh : {tank::FootCone, tank::BodyCylinder}) {
        // Here the right member comes first, so the offset is negative. The bound also covers
        // height, which ties the left member's y to the right one's more closely than its own 1e-4
        // in the table does.
        const auto g = Compare(mesh(tank::Column::kRight), mesh(tank::Column::kLeft), {-6.4, 0, 0});
        ASSERT_TRUE(g.same_shape);
        EXPECT_LE(g.position, 1.1e-5);
        EXPECT_LE(g.normal, 2e-6);
        EXPECT_EQ(g.texture_differences, 0);
    }
}

TEST(ColumnBody, ConeAndCylinderStayApart) {
    for (auto column : {tank::Column::kLeft, tank::Column::kRight}) {
        const auto cone = testing::Analyse(tank::FootCone(column));
        const auto cylinder = testing::Analyse(tank::BodyCylinder(column));
        // From the table the gap is -9.29438 + 9.69485 = 0.40047 on the left and 0.40048 on the
        // right; the tolerance admits both.
        EXPECT_NEAR(cylinder.min[1] - cone.max[1], 0.40047, 2e-5);
    }
}

}  // namespace
}  // namespace orven::scenes
