// The centre tank's inner bodies and the centre tank itself against their
// level and profile tables, walks and telling corners.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <vector>

#include "scenes/tank/inner_bodies.h"
#include "scenes/testing/mesh_analysis.h"
#include "tank_kit.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using tanktest::ExpectVec;
using tanktest::N;
using tanktest::Sent;

// --- inner bodies --------------------------------------------------------------

struct Level {
    double r, h, t, radial, axial, y38, y39;
};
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
    int level, column;
    double s;
};

std::vector<CapsuleCorner> CapsuleOrder() {
    std::vector<CapsuleCorner> w;
    auto slot = [&](int q, std::initializer_list<std::array<int, 2>> corners) {
        for (const auto& [level, dq] : corners) {
            const bool pole = level == 0 || level == 23;
            const double s = (q + (pole ? 0.5 : dq)) / 35 - (q == 34 ? 1 : 0);
            w.push_back({level, (q + dq) % 35, s});
        }
    };
    for (int q = 0; q < 35; ++q) slot(q, {{0, 0}, {1, 1}, {1, 0}});
    for (int b = 0; b <= 20; ++b) {
        const int l = b + 1;
        for (int q = 0; q < 35; ++q) {
            slot(q, {{l, 1}, {l + 1, 1}, {l + 1, 0}});
            slot(q, {{l, 1}, {l + 1, 0}, {l, 0}});
        }
    }
    for (int q = 0; q < 35; ++q) slot(q, {{22, 1}, {23, 0}, {22, 0}});
    return w;
}

TEST(InnerBody, EveryVertexFollowsTheLevelTable) {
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
        ASSERT_EQ(order.size(), v.size());
        for (size_t i = 0; i < v.size(); ++i) {
            const Level& l = kLevels[order[i].level];
            const double a = 2 * geom::kPi * order[i].column / 35;
            const Vec3 p{-sx * l.r * std::cos(a), c.upper ? l.y39 : l.y38,
                         c.zc + sz * l.r * std::sin(a)};
            ExpectVec(v[i].pos, p, 3e-5, "position");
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
            if (std::abs(x.pos[0] - c.x) > 1e-5 || std::abs(x.pos[1] - c.y) > 1e-5) continue;
            ++found;
            ExpectVec(x.normal, c.n, 2e-6);
        }
        EXPECT_GT(found, 0) << c.y;
    }
    // Level 1, column 0: the last corner of the first fan triangle.
    ExpectVec(lower[2].normal, {-0.224906, -0.974381, 0}, 2e-6);
    ExpectVec(upper[2].normal, {-0.12594, -0.992038, 0}, 2e-6);
    // The upper body's normals are the lower's with y divided by 0.55; its
    // texture coordinates are the lower's.
    for (size_t i = 0; i < lower.size(); ++i) {
        const Vec3 n = N(lower[i]);
        ExpectVec(upper[i].normal, geom::Normalized({n.x, n.y / 0.55, n.z}), 3e-6);
        EXPECT_EQ(upper[i].tex[0], lower[i].tex[0]);
        EXPECT_EQ(upper[i].tex[1], lower[i].tex[1]);
    }
    const auto a = testing::Analyse(tank::LowerInnerBody());
    EXPECT_EQ(a.edges, 2310);
    EXPECT_NEAR(a.min[0], -2.15434, 1e-5);
    EXPECT_NEAR(a.max[0], 2.14566, 1e-5);
    EXPECT_NEAR(a.min[2], 0.42925, 1e-5);
    EXPECT_NEAR(a.max[2], 4.72925, 1e-5);
}

}  // namespace
}  // namespace orven::scenes
