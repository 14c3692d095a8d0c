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
#include "scenes/testing/mesh_analysis.h"
#include "tank_kit.h"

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
    return {b.cx - 0.625 * std::cos(a), y, b.cz + 0.625 / std::cos(Radians(3.6)) * std::sin(a)};
}

Vec3 BandNormal(int k) {
    const double a = Radians(7.2 * k);
    return geom::Normalized({-std::cos(a), 0, std::cos(Radians(3.6)) * std::sin(a)});
}

TEST(ColumnBand, EveryVertexFollowsTheBandRule) {
    for (const BandRule& b : BandRules()) {
        const auto v = Sent(tank::ColumnBand(b.mesh));
        ASSERT_EQ(v.size(), 588u) << b.mesh;
        // Expected corners: side (k, top?) pairs, then the two fans.
        struct Want {
            int k;
            bool top, cap;
        };
        std::vector<Want> want;
        for (int k = 0; k < 50; ++k) {
            want.insert(want.end(), {{k, true, false}, {k, false, false}, {k + 1, false, false}});
            want.insert(want.end(),
                        {{k, true, false}, {k + 1, false, false}, {k + 1, true, false}});
        }
        for (int k = 1; k <= 48; ++k)
            want.insert(want.end(), {{0, true, true}, {k, true, true}, {k + 1, true, true}});
        for (int k = 48; k >= 1; --k)
            want.insert(want.end(), {{49, false, true}, {k, false, true}, {k - 1, false, true}});
        for (size_t i = 0; i < v.size(); ++i) {
            const Want& w = want[i];
            const Vec3 p = BandPoint(b, w.k, w.top ? b.top : b.bottom);
            ExpectVec(v[i].pos, p, 1e-5, "position");
            if (w.cap) {
                ExpectVec(v[i].normal, {0, w.top ? 1.0 : -1.0, 0}, 0, "cap normal");
                EXPECT_EQ(v[i].tex[0], 0);
                EXPECT_EQ(v[i].tex[1], 0);
            } else {
                ExpectVec(v[i].normal, BandNormal(w.k), 1.14e-6, "side normal");
                // The float nearest to k / 50, not k times the float 0.02.
                EXPECT_EQ(v[i].tex[0], static_cast<float>(w.k / 50.0)) << w.k;
                EXPECT_EQ(v[i].tex[1], w.top ? 1.0f : 0.0f);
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
    EXPECT_EQ(std::memcmp(seam_top.pos, v[0].pos, sizeof v[0].pos), 0);
    EXPECT_EQ(std::memcmp(seam_top.normal, v[0].normal, sizeof v[0].normal), 0);
    EXPECT_EQ(seam_top.tex[0], 1.0f);
    EXPECT_EQ(v[0].tex[0], 0.0f);
    // k / 50 and k times the float 0.02 differ for 15 of the 51 values.
    int differ = 0;
    for (int k = 0; k <= 50; ++k) differ += static_cast<float>(k / 50.0) != k * 0.02f;
    EXPECT_EQ(differ, 15);
    // The ring spans 1.25 in x and in z.
    const testing::MeshAnalysis a = testing::Analyse(tank::ColumnBand(3));
    EXPECT_NEAR(a.max[0] - a.min[0], 1.25, 1.1e-5);
    EXPECT_NEAR(a.max[2] - a.min[2], 1.25, 1.1e-5);
}

TEST(ColumnBand, CopiesWithinAColumn) {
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
        const auto g = Compare(tank::ColumnBand(p[0]), tank::ColumnBand(p[1]), {6.4, 0, 0});
        ASSERT_TRUE(g.same_shape) << p[0];
        EXPECT_LE(g.position, 1.1e-5) << p[0] << " " << p[1];
        EXPECT_LE(g.normal, 1.1e-6) << p[0];
        EXPECT_EQ(g.texture_differences, 0);
    }
}

TEST(ColumnBand, BandsStackWithoutOverlapInTheirStatedOrder) {
    const std::vector<int> left = {14, 13, 5, 11, 3, 10, 9, 4, 7, 6, 16, 15, 12, 8};
    const std::vector<int> right = {32, 31, 23, 29, 21, 28, 27, 22, 25, 24, 34, 33, 30, 26};
    for (const auto* column : {&left, &right}) {
        for (size_t i = 0; i + 1 < column->size(); ++i) {
            const auto lower = testing::Analyse(tank::ColumnBand((*column)[i]));
            const auto upper = testing::Analyse(tank::ColumnBand((*column)[i + 1]));
            EXPECT_GT(upper.min[1] - lower.max[1], 0.0099) << (*column)[i];
        }
    }
}

}  // namespace
}  // namespace orven::scenes
