// The skirts and noses of the side columns: rings, normals, texture seam,
// walk and twins, each against its own rules and tolerances.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "scenes/tank/noses.h"
#include "scenes/tank/skirts.h"
#include "scenes/testing/mesh_analysis.h"
#include "TankKit.h"

namespace orven::scenes {
namespace {

using geom::Radians;
using geom::Vec3;
using tank::Column;
using tanktest::AngleDeg;
using tanktest::At;
using tanktest::Compare;
using tanktest::ExpectVec;
using tanktest::N;
using tanktest::P;
using tanktest::Sent;

using tanktest::Key;
using tanktest::KeyOf;

// Smoothed normals by polygon: the normalised sum, at each position, of the
// unit normals of the polygons around it. `sizes` splits the triangle list
// into polygons; a polygon's normal is the unit sum of its triangles' area
// vectors, taken with heights scaled by `stretch`, and the summed normal's y
// is multiplied by `stretch` again.
std::map<Key, Vec3> PolygonNormals(const std::vector<MeshVertex>& v, const std::vector<int>& sizes,
                                   double stretch) {
    std::map<Key, Vec3> sum;
    size_t t = 0;
    for (int n : sizes) {
        Vec3 area;
        std::set<Key> corners;
        for (int k = 0; k < n; ++k, ++t) {
            Vec3 p[3];
            for (int c = 0; c < 3; ++c) {
                p[c] = P(v[3 * t + c]);
                p[c].y *= stretch;
                corners.insert(KeyOf(v[3 * t + c]));
            }
            area = area + geom::Cross(p[1] - p[0], p[2] - p[0]);
        }
        const Vec3 unit = geom::Normalized(area);
        for (const Key& k : corners) sum[k] = sum[k] + unit;
    }
    EXPECT_EQ(3 * t, v.size());
    for (auto& [k, n] : sum) {
        n.y *= stretch;
        n = geom::Normalized(n);
    }
    return sum;
}

double WorstAngle(const std::vector<MeshVertex>& v, const std::map<Key, Vec3>& rule) {
    double worst = 0;
    for (const auto& x : v) worst = std::max(worst, AngleDeg(N(x), rule.at(KeyOf(x))));
    return worst;
}

// --- skirts ------------------------------------------------------------------

// Polygons of a skirt's walk: the bottom cap, per band and station a strip
// (one lone triangle in the two outermost bands) and a panel, the top cap.
std::vector<int> SkirtPolygons() {
    std::vector<int> sizes = {43};
    for (int band = 0; band < 15; ++band)
        for (int k = 0; k < 45; ++k)
            sizes.insert(sizes.end(), {band == 0 || band == 14 ? 1 : 2, 2});
    sizes.push_back(43);
    return sizes;
}

TEST(Skirt, NormalsFollowThePolygonSums) {
    struct Case {
        Column column;
        double stretch, tolerance;
    } cases[] = {
        {Column::kLeft, 1, 0.12},
        {Column::kRight, 1, 0.12},
        {Column::kRight, 1.05, 0.04},
    };
    for (const Case& c : cases) {
        const auto v = Sent(tank::Skirt(c.column));
        EXPECT_LE(WorstAngle(v, PolygonNormals(v, SkirtPolygons(), c.stretch)), c.tolerance)
            << c.stretch;
    }
}

// The left skirt's positions from its ring table and construction frame.
TEST(Skirt, LeftPositionsAreTheRingTable) {
    const double y[] = {-10.0698, -10.0624, -10.0413, -10.0097, -9.97235, -9.93947,
                        -9.77197, -9.60447, -9.43697, -9.26947, -9.10197, -8.93447,
                        -8.93004, -8.89841, -8.87727, -8.86985};
    const double rho[] = {0.748369, 0.787469, 0.820622, 0.842778, 0.850558, 0.844570,
                          0.781552, 0.718534, 0.655517, 0.592500, 0.529484, 0.466469,
                          0.464675, 0.442512, 0.409350, 0.370246};
    const double gap[] = {0,      0.1989, 0.3527, 0.4487, 0.4812, 0.4563, 0.4931, 0.5363,
                          0.5879, 0.6504, 0.7278, 0.8261, 0.8137, 0.6541, 0.3827, 0};
    std::vector<Vec3> want;
    for (int r = 0; r < 16; ++r)
        for (int k = 0; k < 45; ++k)
            for (int side : {-1, 1}) {
                if (gap[r] == 0 && side > 0) continue;
                const double a = Radians(4 + 8 * k + side * gap[r]);
                want.push_back({-3.19998 + 1.0003045 * rho[r] * std::cos(a), y[r],
                                2.67926 + 0.9996956 * rho[r] * std::sin(a)});
            }
    const ModelMesh& m = tank::Skirt(Column::kLeft);
    ASSERT_EQ(want.size(), 1350u);
    for (const Vec3& p : want) EXPECT_FALSE(At(m, p, 1e-5).empty()) << p.x << " " << p.y;
}

TEST(Skirt, NormalsOneAPositionAndTheirRequiredValues) {
    const ModelMesh& m = tank::Skirt(Column::kLeft);
    const auto a = testing::Analyse(m);
    EXPECT_EQ(a.distinct_position_normals, 1350);
    EXPECT_EQ(a.distinct_position_tex, 1411);
    EXPECT_EQ(a.distinct_records, 1411);
    const auto v = Sent(m);
    ExpectVec(v.front().normal, {-0.13844, -0.990179, -0.0194697}, 2e-6);
    EXPECT_FLOAT_EQ(v.front().tex[0], 0.977778f);
    EXPECT_FLOAT_EQ(v.front().tex[1], 0.277217f);
    ExpectVec(v.front().pos, {-3.9413, -10.0698, 2.57514}, 1.1e-5);
    ExpectVec(v.back().normal, {-0.13844, 0.990179, -0.0194683}, 2e-6);
    EXPECT_FLOAT_EQ(v.back().tex[0], -0.0222222f);
    ExpectVec(v.back().pos, {-3.56674, -8.86985, 2.62774}, 1.1e-5);
    // The top cap's hub.
    ExpectVec(v[3 * 2653].normal, {-0.139799, 0.99018, 0}, 2e-6);
    // Caps never face straight down or up.
    for (const auto& x : v) EXPECT_LT(std::abs(x.normal[1]), 0.9902f);
}

TEST(Skirt, WalkAndTextureSeam) {
    const auto v = Sent(tank::Skirt(Column::kLeft));
    ASSERT_EQ(v.size(), 8088u);
    // Triangle 43, the first of the bands: ring 0 at 180 degrees and the pair
    // of ring 1 about it; triangle 178 opens band 1-2 at station 22's pair.
    EXPECT_FLOAT_EQ(v[3 * 43].pos[1], -10.0698f);
    EXPECT_FLOAT_EQ(v[3 * 43].pos[2], 2.67926f);
    EXPECT_FLOAT_EQ(v[3 * 43 + 1].pos[1], -10.0624f);
    EXPECT_GT(v[3 * 43 + 1].pos[2], 2.67926f);  // 22- lies below 180 degrees: +z side
    EXPECT_LT(v[3 * 43 + 2].pos[2], 2.67926f);
    EXPECT_FLOAT_EQ(v[3 * 178].pos[1], -10.0624f);
    EXPECT_FLOAT_EQ(v[3 * 178 + 1].pos[1], -10.0413f);
    float bottom[2] = {1, 0}, top[2] = {1, 0}, band[2] = {1, 0};
    auto range = [](float* r, float s) {
        r[0] = std::min(r[0], s);
        r[1] = std::max(r[1], s);
    };
    for (size_t i = 0; i < v.size(); ++i) {
        const size_t t = i / 3;
        range(t < 43 ? bottom : t >= 2653 ? top : band, v[i].tex[0]);
    }
    EXPECT_FLOAT_EQ(bottom[0], 0);
    EXPECT_FLOAT_EQ(bottom[1], 0.977778f);
    EXPECT_FLOAT_EQ(top[0], -0.977778f);
    EXPECT_FLOAT_EQ(top[1], 0);
    EXPECT_FLOAT_EQ(band[0], -0.0222222f);
    EXPECT_NEAR(band[1], 0.999447f, 2e-6);
    // t is the ring's, s = (180 - angle) / 360 away from the seam.
    for (const auto& x : v) {
        const double a =
            std::atan2((x.pos[2] - 2.67926) / 0.9996956, (x.pos[0] + 3.19998) / 1.0003045) * 180 /
            geom::kPi;
        double s = std::fmod((180 - a) / 360 + 2, 1.0);
        if (x.tex[0] < 0 || (s < 1e-3 && x.tex[0] > 0.5)) s -= 1;
        if (x.tex[0] == 0 && s > 0.999) s -= 1;  // the top cap's hub and ring 0's seam
        EXPECT_NEAR(x.tex[0], s, 2e-5);
    }
}

TEST(Skirt, RightIsTheLeftMovedAlongX) {
    const auto g = Compare(tank::Skirt(Column::kLeft), tank::Skirt(Column::kRight), {6.4, 0, 0});
    ASSERT_TRUE(g.same_shape);
    EXPECT_LE(g.position, 1.1e-5);
    EXPECT_LE(g.normal, 4.1e-6);
    // Each takes s from its own table's gaps, within the 0.000002 of each.
    EXPECT_LE(g.texture, 4e-6);
    const auto v = Sent(tank::Skirt(Column::kRight));
    ExpectVec(v.front().pos, {2.4587, -10.0698, 2.57513}, 1.1e-5);
    ExpectVec(v[3 * 2653].pos, {2.82966, -8.86985, 2.67926}, 1.1e-5);
}

TEST(Skirt, RightNormalsHaveItsTablesElevations) {
    const double y[] = {-10.0698, -10.0624, -10.0413, -10.0097, -9.97235, -9.93947,
                        -9.77197, -9.60447, -9.43697, -9.26947, -9.10197, -8.93447,
                        -8.93004, -8.89841, -8.87727, -8.86985};
    const double e[] = {-81.96, -68.47, -46.39, -23.50, -0.73, 15.48, 20.61, 20.61,
                        20.61,  20.61,  20.61,  21.33,  28.58, 46.39, 68.47, 81.96};
    for (const auto& x : Sent(tank::Skirt(Column::kRight))) {
        int ring = 0;
        while (std::abs(x.pos[1] - y[ring]) > 1e-4) ++ring;
        // Elevation of the normal with the width ratio undone.
        const double root = std::sqrt(1.000609);
        const double across = std::hypot(x.normal[0] * root, x.normal[2] / root);
        const double elevation = std::atan2(x.normal[1], across) * 180 / geom::kPi;
        EXPECT_NEAR(elevation, e[ring], 0.0051) << ring;
    }
}

// --- noses -------------------------------------------------------------------

TEST(Nose, LeftNormalsFollowItsOwnRule) {
    // Rings 1 to 10 turn their pair normals 2 degrees; the others face their
    // point's own azimuth; the apex straight up.
    const double e[] = {-85.7364, -78.2343, -63.3045, -39.4792, -5.9584, 15.3525, 20.1974, 20.1974,
                        20.1974,  20.1974,  20.1974,  24.4792,  43.0151, 63.3207, 78.2423, 90};
    const double y[] = {4.11516, 4.11839, 4.12760, 4.14137, 4.15762, 4.16534, 4.40119, 4.63704,
                        4.87288, 5.10873, 5.34458, 5.58043, 5.58895, 5.60273, 5.61193, 5.61516};
    double worst = 0;
    for (const auto& x : Sent(tank::Nose(Column::kLeft))) {
        int ring = 0;
        while (std::abs(x.pos[1] - y[ring]) > 2e-5) ++ring;
        const double a =
            std::atan2(x.pos[2] - 2.67926, (x.pos[0] + 3.20002) / 1.00061) * 180 / geom::kPi;
        // The nominal azimuth: a meridian on ring 0, midway on rings 11 to 14.
        double phi = 8 * std::round(a / 8);
        if (ring >= 1 && ring <= 10) phi += a > phi ? 2 : -2;
        if (ring >= 11) phi = 8 * std::round((a - 4) / 8) + 4;
        const double er = Radians(e[ring]), pr = Radians(phi);
        const Vec3 want = ring == 15 ? Vec3{0, 1, 0}
                                     : Vec3{std::cos(er) * std::cos(pr) / 1.00061, std::sin(er),
                                            std::cos(er) * std::sin(pr)};
        worst = std::max(worst, AngleDeg(N(x), want));
    }
    EXPECT_LE(worst, 0.0008);
}

TEST(Nose, CountsAndTellingCorners) {
    const ModelMesh& left = tank::Nose(Column::kLeft);
    const auto a = testing::Analyse(left);
    std::set<std::array<float, 3>> normals;
    const auto v = Sent(left);
    for (const auto& x : v) normals.insert({x.normal[0], x.normal[1], x.normal[2]});
    EXPECT_EQ(normals.size(), 766u);
    EXPECT_EQ(a.distinct_position_normals, 1126);
    // (0, 1), the bottom disc's hub, at 8 degrees: 43 + 4 uses.
    const double b1 = Radians(8);
    const auto hub = At(left, {-3.20002 + 1.00061 * 0.520899 * std::cos(b1), 4.11516,
                               2.67926 + 0.520899 * std::sin(b1)});
    ASSERT_EQ(hub.size(), 47u);
    for (const auto& x : hub) ExpectVec(x.normal, {0.073577, -0.997236, 0.010346}, 1e-6);
    // The apex: 45 sends, one normal, t = 1, 45 values of s.
    const auto apex = At(left, {-3.20002, 5.61516, 2.67926});
    ASSERT_EQ(apex.size(), 45u);
    std::set<float> s;
    for (const auto& x : apex) {
        ExpectVec(x.normal, {0, 1, 0}, 0);
        EXPECT_EQ(x.tex[1], 1.0f);
        s.insert(x.tex[0]);
    }
    EXPECT_EQ(s.size(), 45u);
    // Zone 1 opens across the seam: (0, 0) with 0, (1, 89) with its plain
    // offset, (1, 0) with its s less 1. The disc's last triangle keeps 44/45,
    // 1/45 and 0.
    EXPECT_EQ(v[3 * 43].tex[0], 0.0f);
    EXPECT_NEAR(v[3 * 43 + 1].tex[0], 0.0006488, 1e-6);
    EXPECT_NEAR(v[3 * 43 + 2].tex[0], -0.0006488, 1e-6);
    EXPECT_FLOAT_EQ(v[3 * 42].tex[0], 0.977778f);
    EXPECT_FLOAT_EQ(v[3 * 42 + 1].tex[0], 0.0222222f);
    EXPECT_EQ(v[3 * 42 + 2].tex[0], 0.0f);
    // Every triangle's plane within 10 degrees of its corners' mean normal.
    for (size_t t = 0; t < v.size(); t += 3) {
        const Vec3 face = geom::Cross(P(v[t + 1]) - P(v[t]), P(v[t + 2]) - P(v[t]));
        EXPECT_LT(AngleDeg(face, N(v[t]) + N(v[t + 1]) + N(v[t + 2])), 10) << t / 3;
    }
}

TEST(Nose, RightSeamValues) {
    const ModelMesh& right = tank::Nose(Column::kRight);
    const auto v = Sent(right);
    std::set<std::array<float, 2>> tex;
    for (const auto& x : v) tex.insert({x.tex[0], x.tex[1]});
    EXPECT_EQ(tex.size(), 1186u);
    struct Case {
        int vertex;
        float s;
    } cases[] = {
        {3 * 43, 0},
        {3 * 43 + 1, 0.000648807f},
        {3 * 43 + 2, -0.000648797f},
        {3 * 176 + 1, -0.000648797f},
        {3 * 176 + 2, -0.0215734f},
        {3 * 177 + 2, -0.0222222f},
        {6741, 0.988889f},
        {6742, 0.977778f},
        {6743, 0.966667f},
    };
    for (const Case& c : cases) EXPECT_NEAR(v[c.vertex].tex[0], c.s, 1.1e-6) << c.vertex;
    // Ring 6's plus point of pair 0: less 1 in the seam quad only.
    const double a = Radians(0.64216);
    std::set<float> plus;
    for (const auto& x : At(right, {3.199983 + 1.0006095 * 0.5169729 * std::cos(a), 4.40118,
                                    2.679256 + 0.5169729 * std::sin(a)}))
        plus.insert(x.tex[0]);
    ASSERT_EQ(plus.size(), 2u);
    EXPECT_NEAR(*plus.begin(), -0.00178379, 1.1e-6);
    EXPECT_NEAR(*plus.rbegin(), 0.998216, 1.1e-6);
    const auto box = testing::Analyse(right);
    EXPECT_NEAR(box.min[0], 2.59551, 1.1e-5);
    EXPECT_NEAR(box.max[0], 3.80551, 1.1e-5);
}

TEST(Nose, RightIsTheLeftMovedAlongX) {
    const auto g = Compare(tank::Nose(Column::kLeft), tank::Nose(Column::kRight), {6.4, 0, 0});
    ASSERT_TRUE(g.same_shape);
    EXPECT_LE(g.position, 1.1e-5);
    EXPECT_LE(g.normal, 2e-6);
}

}  // namespace
}  // namespace orven::scenes
