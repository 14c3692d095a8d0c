// The centre tank's inner bodies and the centre tank itself against their
// level and profile tables, walks and telling corners.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "scenes/tank/centre_tank.h"
#include "scenes/tank/inner_bodies.h"
#include "scenes/testing/mesh_analysis.h"
#include "TankKit.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using tanktest::ExpectVec;
using tanktest::N;
using tanktest::Sent;

// --- inner bodies --------------------------------------------------------------

struct Level {
    // One ring of the capsule before it is scaled in x and z: ring radius r, height h, texture t,
    // and the normal's radial and axial parts. The last two columns are the finished heights of
    // the lower and upper body: y38 = h - 3.76984 and y39 = 0.55h + 5.23016, so h = 2.5 gives
    // -1.26984 and 6.60516.
    double r, h, t, radial, axial, y38, y39;
};
// Levels 0 and 23 are the poles, and 8 to 15 the straight wall at r = 2.5. Level i mirrors level
// 23 - i, with h and axial changing sign. At levels 8 and 15, where wall meets cap, the normal
// leans slightly, 0.0490661, instead of being purely radial.
const Level kLevels[24] = {
    {0, -5, 0, 0, -1, -8.76984, 2.48016},
    {0.48775, -4.95196, 0.0312516, 0.195083, -0.980787, -8.7218, 2.50659},
    {0.956732, -4.80969, 0.0625016, 0.382667, -0.923886, -8.57953, 2.58483},
    {1.38895, -4.57866, 0.0937516, 0.555549, -0.831484, -8.3485, 2.7119},
    {1.76778, -4.26775, 0.125002, 0.707086, -0.707127, -8.03759, 2.8829},
    {2.07869, -3.8889, 0.156252, 0.831455, -0.555592, -7.65874, 3.09126},
    {2.30971, -3.45669, 0.187502, 0.923873, -0.382699, -7.22652, 3.32899},
    {2.45197, -2.9877, 0.218752, 0.980784, -0.195097, -6.75754, 3.58693},
    {2.5, -2.5, 0.25, 0.998796, -0.0490661, -6.26984, 3.85516},
    {2.5, -1.78571, 0.302568, 1, 0, -5.55555, 4.24802},
    {2.5, -1.07143, 0.371119, 1, 0, -4.84127, 4.64088},
    {2.5, -0.357143, 0.454833, 1, 0, -4.12698, 5.03373},
    {2.5, 0.357143, 0.545167, 1, 0, -3.4127, 5.42659},
    {2.5, 1.07143, 0.628881, 1, 0, -2.69841, 5.81945},
    {2.5, 1.78571, 0.697432, 1, 0, -1.98412, 6.2123},
    {2.5, 2.5, 0.75, 0.998796, 0.0490661, -1.26984, 6.60516},
    {2.45197, 2.9877, 0.781248, 0.980784, 0.195097, -0.782137, 6.8734},
    {2.30971, 3.45669, 0.812498, 0.923873, 0.382699, -0.313153, 7.13134},
    {2.07869, 3.8889, 0.843748, 0.831455, 0.555592, 0.119066, 7.36906},
    {1.76778, 4.26775, 0.874998, 0.707086, 0.707127, 0.497911, 7.57742},
    {1.38895, 4.57866, 0.906248, 0.555549, 0.831484, 0.808822, 7.74842},
    {0.956732, 4.80969, 0.937498, 0.382667, 0.923886, 1.03985, 7.87549},
    {0.48775, 4.95196, 0.968748, 0.195083, 0.980787, 1.18212, 7.95374},
    {0, 5, 1, 0, 1, 1.23016, 7.98016},
};

// Corner of the capsule walk: level, column, and s before the last slot's
// lowering.
struct CapsuleCorner {
    // The column is wrapped to 0..34 to find the position, while s is stored apart, because the
    // same column has different s values on the two sides of the seam.
    int level, column;
    double s;
};

// Rebuilds the corner sequence the meshes must send: bottom fan, 21 bands from the bottom up, top
// fan, with 35 slots in each. That is 35 + 21 x 70 + 35 = 1540 triangles, or 4620 corners.
std::vector<CapsuleCorner> CapsuleOrder() {
    std::vector<CapsuleCorner> w;
    auto slot = [&](int q, std::initializer_list<std::array<int, 2>> corners) {
        for (const auto& [level, dq] : corners) {
            const bool pole = level == 0 || level == 23;
            // A pole corner takes the middle of its slot, so slot 0 has 0.5 / 35 = 0.0142857. The
            // last slot is lowered by 1 and runs from -1/35 to 0, meeting slot 0 at the same s.
            // The 0.5 also makes the sum a double; otherwise the division would be done in
            // integers.
            const double s = (q + (pole ? 0.5 : dq)) / 35 - (q == 34 ? 1 : 0);
            w.push_back({level, (q + dq) % 35, s});
        }
    };
    for (int q = 0; q < 35; ++q) slot(q, {{0, 0}, {1, 1}, {1, 0}});
    for (int b = 0; b <= 20; ++b) {
        const int l = b + 1;
        for (int q = 0; q < 35; ++q) {
            // The two triangles of a cell share the diagonal from (l, q + 1) to (l + 1, q).
            slot(q, {{l, 1}, {l + 1, 1}, {l + 1, 0}});
            slot(q, {{l, 1}, {l + 1, 0}, {l, 0}});
        }
    }
    for (int q = 0; q < 35; ++q) slot(q, {{22, 1}, {23, 0}, {22, 0}});
    return w;
}

TEST(InnerBody, EveryVertexFollowsTheLevelTable) {
    // The horizontal scales of both bodies, slightly different in x and z. The widest ring, r =
    // 2.5, reaches 2.5 x 0.8617345 = 2.15434 in x.
    const double sx = 0.8617345, sz = 0.8608668;
    struct Case {
        const ModelMesh& mesh;
        double zc, sy;
        bool upper;
    } cases[] = {{tank::LowerInnerBody(), 2.57925, 1, false},
                 {tank::UpperInnerBody(), 2.67926, 0.55, true}};
    const auto order = CapsuleOrder();
    for (const Case& c : cases) {
        const auto v = Sent(c.mesh);
        ASSERT_EQ(v.size(), 4620u);
        // Order and mesh are walked with one index below, so their sizes must agree before the
        // loop starts.
        ASSERT_EQ(order.size(), v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            const Level& l = kLevels[order[i].level];
            const double a = 2 * geom::kPi * order[i].column / 35;
            // Column 0 lies on the -x side and the angle grows towards +z. At a pole r is 0, so
            // the column has no effect there.
            const Vec3 p{-sx * l.r * std::cos(a), c.upper ? l.y39 : l.y38,
                         c.zc + sz * l.r * std::sin(a)};
            ExpectVec(v[i].pos, p, 3e-5, "position");
            // After an uneven scale a normal must be divided by the scale of each axis and made
            // unit length again; multiplying would tilt it the wrong way. The upper body at level
            // 15, column 0 has 0.998796 / 0.8617345 = 1.15905 and 0.0490661 / 0.55 = 0.08921,
            // which normalise to 0.997051 and 0.0767422.
            const Vec3 base{-l.radial * std::cos(a), l.axial, l.radial * std::sin(a)};
            ExpectVec(v[i].normal, geom::Normalized({base.x / sx, base.y / c.sy, base.z / sz}),
                      2e-6, "normal");
            EXPECT_NEAR(v[i].tex[0], order[i].s, 2e-6);
            EXPECT_NEAR(v[i].tex[1], l.t, 2e-6);
        }
    }
}

TEST(InnerBody, TellingCornersAndTheUpperBodysOwnNormals) {
    const auto lower = Sent(tank::LowerInnerBody()), upper = Sent(tank::UpperInnerBody());
    ExpectVec(lower.front().pos, {0, -8.76984, 2.57925}, 1e-5);
    EXPECT_NEAR(lower.front().tex[0], 0.0142857, 2e-6);
    EXPECT_EQ(lower.front().tex[1], 0.0f);
    ExpectVec(upper.front().pos, {0, 2.48016, 2.67926}, 1e-5);
    // The last corner sent is column 34 on level 22, in the lowered last slot, hence the negative
    // s just below.
    ExpectVec(lower.back().pos, {-0.413549, 1.18212, 2.50427}, 3e-5);
    EXPECT_NEAR(lower.back().tex[0], -1 / 35.0, 2e-6);
    EXPECT_FLOAT_EQ(lower.back().tex[1], 0.968748f);
    // Column 0 normals at the equators and on level 1, in both bodies.
    struct Case {
        const std::vector<MeshVertex>& v;
        double x, y, z;
        Vec3 n;
    } cases[] = {
        {lower, -2.15434, -6.26984, 2.57925, {-0.999105, -0.0422956, 0}},
        {lower, -2.15434, -1.26984, 2.57925, {-0.999105, 0.0422945, 0}},
        {upper, -2.15434, 3.85516, 2.67926, {-0.997051, -0.0767422, 0}},
        {upper, -2.15434, 6.60516, 2.67926, {-0.997051, 0.0767422, 0}},
    };
    for (const Case& c : cases) {
        int found = 0;
        for (const auto& x : c.v) {
            // Height picks the level and x the column: just column 0 reaches -2.15434, the next
            // being about 0.035 short of it.
            if (std::abs(x.pos[0] - c.x) > 1e-5 || std::abs(x.pos[1] - c.y) > 1e-5) continue;
            ++found;
            ExpectVec(x.normal, c.n, 2e-6);
        }
        // Without this, a case that matched no vertex would pass unseen.
        EXPECT_GT(found, 0) << c.y;
    }
    // Level 1, column 0: the last corner of the first fan triangle.
    ExpectVec(lower[2].normal, {-0.224906, -0.974381, 0}, 2e-6);
    ExpectVec(upper[2].normal, {-0.12594, -0.992038, 0}, 2e-6);
    // The upper body's normals are the lower's with y divided by 0.55; its
    // texture coordinates are the lower's.
    for (size_t i = 0; i < lower.size(); ++i) {
        // The lower normal already carries the x and z scales, so dividing y by 0.55 is the one
        // step left. Its earlier normalisation does no harm, as a common factor drops out when the
        // result is normalised again.
        const Vec3 n = N(lower[i]);
        ExpectVec(upper[i].normal, geom::Normalized({n.x, n.y / 0.55, n.z}), 3e-6);
        EXPECT_EQ(upper[i].tex[0], lower[i].tex[0]);
        EXPECT_EQ(upper[i].tex[1], lower[i].tex[1]);
    }
    const auto a = testing::Analyse(tank::LowerInnerBody());
    // On a closed surface two triangles share an edge: 1540 x 3 / 2 = 2310.
    EXPECT_EQ(a.edges, 2310);
    EXPECT_NEAR(a.min[0], -2.15434, 1e-5);
    // Smaller than the reach on the -x side because 35 columns is an odd number. No column lies
    // opposite column 0; the nearest, 17 and 18, reach 2.15434 x 0.995974 = 2.14566.
    EXPECT_NEAR(a.max[0], 2.14566, 1e-5);
    EXPECT_NEAR(a.min[2], 0.42925, 1e-5);
    EXPECT_NEAR(a.max[2], 4.72925, 1e-5);
}

// --- centre tank ---------------------------------------------------------------

// Where a corner of the centre tank lies: level (0 and 57 the poles) and
// meridian, found from its position.
struct Node {
    int level, meridian;
};

// The 58 heights ascend, so the index is the level: 0 and 57 the poles, 1 to 56 the rings.
// Neighbours are at least 0.0149 apart, far more than the 1e-4 used for matching, so a height
// cannot match two levels.
const std::vector<double>& TankLevelHeights() {
    static const std::vector<double> y = {
        -9.23738, -9.09240, -9.05123, -9.00765, -8.96189, -8.91723, -8.87602, -8.83589, -8.79300,
        -8.74685, -8.69794, -8.64393, -8.58298, -8.51692, -8.44902, -8.38313, -8.31539, -8.23738,
        5.63612,  5.76262,  5.92153,  6.00839,  6.11416,  6.45569,  6.63591,  6.81259,  6.98926,
        7.31409,  7.46224,  7.74106,  7.87173,  8.00240,  8.13951,  8.39992,  8.58225,  8.67322,
        8.78167,  8.89683,  9.00687,  9.10756,  9.20312,  9.29435,  9.37546,  9.45223,  9.54280,
        9.66335,  9.79770,  9.91548,  10.0011,  10.1391,  10.2965,  10.3627,  10.4342,  10.4931,
        10.5432,  10.5909,  10.6299,  10.6448};
    return y;
}

// Turns a position back into grid indices, so that the tests can check order without trusting it.
// The vertex must lie at a listed height.
Node NodeOf(const MeshVertex& v) {
    const auto& y = TankLevelHeights();
    int level = 0;
    while (std::abs(v.pos[1] - y[level]) > 1e-4) ++level;
    // A pole has no direction from the axis, so it is given meridian 0 by convention.
    if (level == 0 || level == 57) return {level, 0};
    const double a = std::atan2(v.pos[0] - 0.000014, v.pos[2] - 2.67926) * 180 / geom::kPi;
    // Meridians are 22.5 degrees apart, counted from +z towards +x. atan2 also returns negative
    // angles, and adding 16 before the remainder wraps them: -22.5 degrees becomes -1, then 15.
    return {level, (static_cast<int>(std::lround(a / 22.5)) + 16) % 16};
}

// The triangle order: kind (0 bottom fan, 1 a band's first triangle, 2 its
// second, 3 top fan), column, band (the lower ring).
struct TankTriangle {
    int kind, column, band;
};

// Columns 1 and 0 are interleaved at the start, 15 down to 2 follow whole, and column 0's bands
// close the list. The total is 16 x (1 + 110 + 1) = 1792 triangles.
std::vector<TankTriangle> TankOrder() {
    std::vector<TankTriangle> w;
    auto bands = [&](int c) {
        for (int b = 1; b <= 55; ++b) w.insert(w.end(), {{1, c, b}, {2, c, b}});
    };
    w.push_back({0, 1, 0});
    w.push_back({3, 0, 56});
    bands(1);
    w.push_back({3, 1, 56});
    w.push_back({0, 0, 0});
    for (int c = 15; c >= 2; --c) {
        w.push_back({0, c, 0});
        bands(c);
        w.push_back({3, c, 56});
    }
    bands(0);
    return w;
}

// Corner orders by column shape (0: columns 2-15, 1: column 1, 2: column 0):
// level step (0 lower, 1 upper, 9 pole) and meridian step.
struct Step {
    int dl, dk;
};
// Within a fan table the three shapes are the same triangle started at a different corner, so the
// winding does not change.
const Step kBottomFan[3][3] = {
    {{1, 1}, {1, 0}, {9, 0}}, {{1, 0}, {9, 0}, {1, 1}}, {{9, 0}, {1, 1}, {1, 0}}};
// Shapes 0 and 1 cut a cell along the diagonal from (0,1) to (1,0); shape 2, used by column 0,
// cuts along the other one. kSecond must stay paired with this table row by row, or the two
// triangles would overlap and leave a gap.
const Step kFirst[3][3] = {
    {{0, 1}, {1, 1}, {1, 0}}, {{1, 0}, {0, 0}, {0, 1}}, {{0, 0}, {0, 1}, {1, 1}}};
const Step kSecond[3][3] = {
    {{0, 1}, {1, 0}, {0, 0}}, {{1, 0}, {0, 1}, {1, 1}}, {{0, 0}, {1, 1}, {1, 0}}};
const Step kTopFan[3][3] = {
    {{0, 1}, {9, 0}, {0, 0}}, {{0, 0}, {0, 1}, {9, 0}}, {{9, 0}, {0, 0}, {0, 1}}};

TEST(CentreTank, TrianglesAndCornersInTheRequiredOrder) {
    const auto v = Sent(tank::CentreTank());
    const auto order = TankOrder();
    ASSERT_EQ(v.size(), 3 * order.size());
    ASSERT_EQ(order.size(), 1792u);
    for (size_t t = 0; t < order.size(); ++t) {
        const TankTriangle& tri = order[t];
        const int shape = tri.column >= 2 ? 0 : tri.column == 1 ? 1 : 2;
        // Indexed by triangle kind, then by column shape; each entry points to a table whose rows
        // hold the three corner steps.
        const Step(*tables[4])[3] = {kBottomFan, kFirst, kSecond, kTopFan};
        const Step* steps = tables[tri.kind][shape];
        for (int c = 0; c < 3; ++c) {
            const Node got = NodeOf(v[3 * t + c]);
            // A fan's ring is 1 or 56; its pole 0 or 57.
            const int pole = tri.kind == 0 ? 0 : 57;
            const int lower = tri.kind == 0 ? 1 : tri.band;
            // For a bottom fan the ring is level 1 whatever the step says; a top fan has band 56
            // and step 0, which gives 56. Triangle 0, the bottom fan of column 1, therefore
            // expects ring 1 meridian 1, the pole, then ring 1 meridian 2.
            const int level = steps[c].dl == 9 ? pole : tri.kind == 0 ? 1 : lower + steps[c].dl;
            EXPECT_EQ(got.level, level) << "triangle " << t << " corner " << c;
            if (level != 0 && level != 57) {
                EXPECT_EQ(got.meridian, (tri.column + steps[c].dk) % 16)
                    << "triangle " << t << " corner " << c;
            }
        }
    }
}

TEST(CentreTank, TellingCornersAndCounts) {
    const ModelMesh& m = tank::CentreTank();
    const auto v = Sent(m);
    struct Case {
        int vertex;
        Vec3 pos;
        float s, t;
    } cases[] = {
        {0, {0.395566, -9.0924, 3.63421}, 0.0462627f, 0.9375f},
        {1, {0.0000139775, -9.23738, 2.67926}, 0, 0.875f},
        {2, {0.730898, -9.0924, 3.41014}, 0.0462627f, 0.875f},
        {3, {0.0000139654, 10.6448, 2.67926}, 1, 0.9375f},
        {4, {0.000014, 10.6299, 2.69471}, 0.999046f, 0.0625f},
        {5, {0.00592654, 10.6299, 2.69353}, 0.999046f, 0.9375f},
    };
    for (const Case& c : cases) {
        ExpectVec(v[c.vertex].pos, c.pos, 1e-4);
        EXPECT_FLOAT_EQ(v[c.vertex].tex[0], c.s);
        EXPECT_EQ(v[c.vertex].tex[1], c.t);
    }
    ExpectVec(v.back().normal, {0.00000026444, 0.691775, 0.722113}, 2e-6);
    EXPECT_FLOAT_EQ(v.back().tex[0], 0.999046f);
    EXPECT_EQ(v.back().tex[1], 0.0625f);
    // The sets compare floats exactly, so values that differ in the last bit count as two.
    std::set<std::array<float, 3>> normals;
    std::set<std::array<float, 2>> tex;
    std::set<float> t_values;
    for (const auto& x : v) {
        normals.insert({x.normal[0], x.normal[1], x.normal[2]});
        tex.insert({x.tex[0], x.tex[1]});
        t_values.insert(x.tex[1]);
        EXPECT_EQ(x.tex[1] * 16, std::round(x.tex[1] * 16));
    }
    EXPECT_EQ(normals.size(), 961u);
    EXPECT_EQ(tex.size(), 964u);
    EXPECT_EQ(t_values.size(), 17u);
    const auto a = testing::Analyse(m);
    EXPECT_EQ(a.distinct_records, 1025);
    EXPECT_EQ(a.edges, 2688);
    // Uses of the nodes of rings 1 and 56.
    std::map<std::pair<int, int>, int> uses;
    for (const auto& x : v) {
        const Node n = NodeOf(x);
        ++uses[{n.level, n.meridian}];
    }
    // A pole is used once by each of the 16 fan triangles. A ring 1 node normally has 2 fan uses
    // plus 1 and 2 from the columns beside it, so 5. Column 0's opposite diagonal moves one use
    // from node 1 to node 0, giving 4 and 6, and at ring 56 it does the reverse.
    EXPECT_EQ((uses[{0, 0}]), 16);
    EXPECT_EQ((uses[{57, 0}]), 16);
    EXPECT_EQ((uses[{1, 0}]), 6);
    EXPECT_EQ((uses[{1, 1}]), 4);
    EXPECT_EQ((uses[{56, 0}]), 4);
    EXPECT_EQ((uses[{56, 1}]), 6);
    for (int k = 2; k < 16; ++k) {
        EXPECT_EQ((uses[{1, k}]), 5);
        EXPECT_EQ((uses[{56, k}]), 5);
        EXPECT_EQ((uses[{30, k}]), 6);
    }
    // Surface area and enclosed volume.
    double area = 0, volume = 0;
    for (size_t i = 0; i < v.size(); i += 3) {
        const Vec3 p0 = tanktest::P(v[i]), p1 = tanktest::P(v[i + 1]), p2 = tanktest::P(v[i + 2]);
        area += geom::Length(geom::Cross(p1 - p0, p2 - p0)) / 2;
        // Adds signed tetrahedra from the origin to each triangle. For a closed surface the sum
        // does not depend on where the origin lies, and it comes out positive only if the
        // triangles wind outward.
        volume += geom::Dot(p0, geom::Cross(p1, p2)) / 6;
    }
    EXPECT_NEAR(area, 300.205, 2e-3);
    EXPECT_NEAR(volume, 332.412, 2e-3);
}

TEST(CentreTank, TextureColumnsOfTheSeamAndTheShift) {
    const auto v = Sent(tank::CentreTank());
    // Texture t values each node carries.
    std::map<std::pair<int, int>, std::set<float>> t;
    for (const auto& x : v) {
        const Node n = NodeOf(x);
        // Poles are left out, since their t varies with the fan triangle.
        if (n.level != 0 && n.level != 57) t[{n.level, n.meridian}].insert(x.tex[1]);
    }
    for (int ring = 1; ring <= 56; ++ring) {
        for (int k = 0; k < 16; ++k) {
            std::set<float> want;
            const int m = ring - 43;
            int j = k;
            // From ring 44 up, a growing group of meridians takes the texture column before its
            // own: one at ring 44, thirteen at ring 56. At ring 46, m is 3, so k = 13 uses j = 12
            // and t = 4/16 = 0.25 instead of 0.1875.
            if (m >= 1 && k >= 16 - m) j = k - 1;
            // Up to ring 49 meridian 0 is the seam and carries both 0 and 1; from ring 50 it has
            // the single value 1/16.
            if (k == 0 && ring >= 50) j = 15;
            want.insert((16 - j) / 16.0f);
            if (k == 0 && ring <= 49) want = {0.0f, 1.0f};
            EXPECT_EQ((t[{ring, k}]), want) << ring << " " << k;
        }
    }
}

// Face-sum normals of the 16-sided surface, equal weights, crease at ring 51.
TEST(CentreTank, NormalsAreTheSmoothedSurfacesWithinItsTolerances) {
    const auto v = Sent(tank::CentreTank());
    std::map<std::pair<int, int>, Vec3> node;
    for (const auto& x : v) {
        const Node n = NodeOf(x);
        node[{n.level, n.meridian}] = tanktest::P(x);
    }
    // Wraps the meridian and sends a pole to its one entry, so callers can pass k = -1 or 16
    // freely.
    auto at = [&](int level, int k) {
        return node.at({level, level == 0 || level == 57 ? 0 : (k + 16) % 16});
    };
    // Unit outward normal of the face of band b (0 and 56 the fans) in column c.
    auto face = [&](int b, int c) {
        const Vec3 a = at(b, c), bb = at(b, c + 1), ua = at(b + 1, c), ub = at(b + 1, c + 1);
        // In a fan two of the four corners fall together at the pole, which would spoil the
        // diagonal formula, so the three distinct corners are used. Elsewhere the diagonals give a
        // result that does not depend on how the cell was split, which matters for column 0.
        if (b == 0) return geom::Normalized(geom::Cross(ub - a, ua - a));
        if (b == 56) return geom::Normalized(geom::Cross(ua - bb, a - bb));
        return geom::Normalized(geom::Cross(ub - a, ua - bb));  // a flat quad, by its diagonals
    };
    double worst[3] = {0, 0, 0};  // levels 0-46, 47-56, top pole (radians)
    for (size_t i = 0; i < v.size(); ++i) {
        const size_t t0 = i - i % 3;
        std::set<int> merids;
        int lo = 99;
        for (size_t c = t0; c < t0 + 3; ++c) {
            const Node n = NodeOf(v[c]);
            if (n.level != 0 && n.level != 57) merids.insert(n.meridian);
            lo = std::min(lo, n.level == 57 ? 99 : n.level);
        }
        // A triangle's column is the lower of its two meridians, except across the wrap: 4 and 5
        // give 4, but 0 and 15 give 15.
        const int column = merids.count(0) && merids.count(15) ? 15 : *merids.begin();
        const Node n = NodeOf(v[i]);
        int band = lo == 0 ? 0 : lo;
        if (lo == 99 || (lo == 56 && n.level == 57)) band = 56;
        Vec3 sum;
        if (n.level == 0) {
            for (int c = 0; c < 16; ++c) sum = sum + face(0, c);
        } else if (n.level == 57) {
            // Its own fan triangle and two on either side.
            for (int c = column - 2; c <= column + 2; ++c) sum = sum + face(56, (c + 16) % 16);
        } else if (n.level == 51) {
            // The column on the node's other side. For meridian 0, a triangle in column 0 gives
            // -1, wrapped to 15 below, and one in column 15 gives 0.
            const int other = column == n.meridian ? n.meridian - 1 : n.meridian;
            const int across = band == 50 ? 51 : 50;
            // At the crease the expected normal depends on the triangle asking: both faces of its
            // own band plus the one straight across the ring. The fourth face is left out, so the
            // two bands get different normals at the same node.
            sum = face(band, column) + face(band, (other + 16) % 16) + face(across, column);
        } else {
            // Away from the poles and the crease, a node sums the four faces that meet there with
            // equal weight, whatever their areas.
            for (int b : {n.level - 1, n.level})
                for (int c : {n.meridian - 1, n.meridian}) sum = sum + face(b, (c + 16) % 16);
        }
        const double angle = tanktest::AngleDeg(sum, tanktest::N(v[i])) * geom::kPi / 180;
        const int group = n.level == 57 ? 2 : n.level >= 47 ? 1 : 0;
        // The worst angle is kept per group because the limits differ widely: 7e-5 radian is about
        // 0.004 degree, while 3e-3 at the top pole is about 0.17.
        worst[group] = std::max(worst[group], angle);
    }
    EXPECT_LE(worst[0], 7e-5);
    EXPECT_LE(worst[1], 1e-3);
    EXPECT_LE(worst[2], 3e-3);
}

}  // namespace
}  // namespace orven::scenes
