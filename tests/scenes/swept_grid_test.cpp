// The cut-away swept grid and its run walks, on small fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "scenes/geom/swept_grid.h"
#include "scenes/geom/vertex.h"

namespace orven::scenes::geom {
namespace {

// A ring of rectangular section (r 1 to 2, y 0 to 1) about the vertical line
// through the origin, from azimuth `from` in `steps` steps of `step` degrees.
SweptGrid Ring(double from, double step, int steps, bool counter_clockwise = true) {
    std::vector<std::array<double, 2>> ry = {{2, 0}, {2, 1}, {1, 1}, {1, 0}, {2, 0}};
    if (!counter_clockwise) ry = {{2, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 0}};
    return SweptGrid({SectionAboutVertical({}, ry),
                      AzimuthMeridians({}, from, step, steps + 1),
                      {0, 1, 2, 3, 4}});
}

Vec3 Radial(double degrees) { return {std::cos(Radians(degrees)), 0, std::sin(Radians(degrees))}; }

TEST(SweptGrid, CellsFaceOutOfTheSolidWhicheverWayItIsSwept) {
    // The outer wall faces away from the axis, the inner wall toward it and
    // the top up, in both sweep senses and with the section walked either way.
    for (double step : {10.0, -10.0}) {
        for (bool ccw : {true, false}) {
            const SweptGrid g = Ring(30, step, 4, ccw);
            const int outer = ccw ? 0 : 3, inner = ccw ? 2 : 1, top = ccw ? 1 : 2;
            const double mid = 30 + 1.5 * step;  // the middle of column 1
            const Vec3 out = Radial(mid);
            EXPECT_NEAR(Dot(g.CellNormal(outer, 1), out), 1, 1e-9) << step << ccw;
            EXPECT_NEAR(Dot(g.CellNormal(inner, 1), out), -1, 1e-9) << step << ccw;
            EXPECT_NEAR(g.CellNormal(top, 1).y, 1, 1e-9) << step << ccw;
            // The cut faces face away from the sweep.
            EXPECT_LT(Dot(g.FaceNormal(0), Radial(30 + 90 * (step > 0 ? 1 : -1))), -0.99);
            EXPECT_LT(Dot(g.FaceNormal(4), Radial(30 + 4 * step - 90 * (step > 0 ? 1 : -1))),
                      -0.99);
        }
    }
}

TEST(SweptGrid, NodeNormalsLeanHalfAStepAtTheCutAndKeepCreases) {
    const SweptGrid g = Ring(0, 20, 3);
    // Inside the sweep a wall node's normal is radial; on the cut meridian it
    // leans half a step toward the body.
    EXPECT_NEAR(Dot(g.Normal(0, 1, 0), Radial(20)), 1, 1e-12);
    EXPECT_NEAR(Dot(g.Normal(0, 0, 0), Radial(10)), 1, 1e-12);
    EXPECT_NEAR(Dot(g.Normal(0, 3, 0), Radial(50)), 1, 1e-12);
    // A crease node carries the normal of the band that asks.
    EXPECT_NEAR(g.Normal(1, 1, 0).y, 0, 1e-12);
    EXPECT_NEAR(g.Normal(1, 1, 1).y, 1, 1e-12);
    // Positions are stored to six significant digits.
    EXPECT_EQ(g.Stored(0, 1)[0], Round6(2 * std::cos(Radians(20))));
}

TEST(SweptGrid, SmoothPointsSumBothBandsAndAreaWeightingCountsTriangles) {
    // A section bent at point 1 without a crease, swept with uneven columns.
    const std::vector<std::array<double, 2>> ry = {{1, 0}, {1, 1}, {0.5, 1.5}};
    std::vector<Affine> meridians = AzimuthMeridians({}, 0, 10, 2);
    meridians.push_back(AzimuthMeridians({}, 40, 0, 1)[0]);
    const SweptGrid cells({SectionAboutVertical({}, ry), meridians, {}});
    const SweptGrid areas(
        {SectionAboutVertical({}, ry), meridians, {}, SweptGrid::Smoothing::kTriangleAreas});
    const Vec3 sum = cells.CellNormal(0, 0) + cells.CellNormal(0, 1) + cells.CellNormal(1, 0) +
                     cells.CellNormal(1, 1);
    const Vec3 n = cells.Normal(1, 1, 0);
    EXPECT_NEAR(Length(n - Normalized(sum)), 0, 1e-12);
    EXPECT_EQ(Length(n - cells.Normal(1, 1, 1)), 0);
    // The wider column weighs more by area: the node's normal turns toward it.
    const Vec3 a = areas.Normal(0, 1, 0);
    EXPECT_GT(Dot(a, Radial(25)), Dot(a, Radial(5)));
    EXPECT_NEAR(Length(a), 1, 1e-12);
}

// --- run walks --------------------------------------------------------

using CellUse = std::map<std::pair<int, int>, int>;

// Counts the cells (band, column) that the triangles of a walk cover, two
// triangles a cell, and checks every triangle with area winds as the
// canonical orientation wants: (i,k) -> (i+1,k) -> (i+1,k+1) and so on.
void Cover(const Walk& w, CellUse& use, int& zero_area) {
    for (size_t j = 0; j + 2 < w.size(); ++j) {
        Node a = w[j], b = w[j + 1], c = w[j + 2];
        if (j % 2 == 1) std::swap(a, b);
        auto same = [](Node p, Node q) { return p.i == q.i && p.k == q.k; };
        if (same(a, b) || same(b, c) || same(a, c)) {
            ++zero_area;
            EXPECT_TRUE(same(w[j], w[j + 2])) << "zero-area triangle not from a repeat";
            continue;
        }
        const int band = std::min({a.i, b.i, c.i}), col = std::min({a.k, b.k, c.k});
        EXPECT_LE(std::max({a.i, b.i, c.i}) - band, 1);
        EXPECT_LE(std::max({a.k, b.k, c.k}) - col, 1);
        // Orientation: the doubled signed area in (i, k) of the triangle, which is
        // positive for i to the right and k up.
        const int area = (b.i - a.i) * (c.k - a.k) - (c.i - a.i) * (b.k - a.k);
        EXPECT_GT(area, 0);
        // Both triangles of a cell lie on its diagonal (i,k)-(i+1,k+1).
        const bool lower = std::set<std::pair<int, int>>{{a.i, a.k}, {b.i, b.k}, {c.i, c.k}}.count(
            {band, col + 1});
        const bool upper = std::set<std::pair<int, int>>{{a.i, a.k}, {b.i, b.k}, {c.i, c.k}}.count(
            {band + 1, col});
        EXPECT_NE(lower, upper);
        ++use[{band, col}];
    }
}

TEST(RunWalks, LengthsAsTheirFormulas) {
    for (int r : {1, 2, 3, 5, 15, 25}) {
        EXPECT_EQ(FirstFrame(4, 4 + r).size(), r == 1 ? 36u : size_t(2 * r + 35)) << r;
        if (r < 2) continue;
        EXPECT_EQ(SecondFrame(4, 4 + r).size(), size_t(2 * r + 30)) << r;
        for (int m = 1; m <= std::min(r - 2, 13); ++m)
            EXPECT_EQ(Level(4, 4 + r, m).size(), size_t(2 * r + 29 - 4 * m)) << r << " " << m;
        if (r - 2 > 13) { EXPECT_EQ(Closing(4, 4 + r).size(), size_t(2 * r - 26)) << r; }
    }
}

TEST(RunWalks, FramesLevelsAndClosingCoverARunOnceWound) {
    for (int r : {1, 2, 3, 7, 15, 16, 25, 36}) {
        const int f = 3, l = 3 + r;
        CellUse use;
        int zero = 0;
        Cover(FirstFrame(f, l), use, zero);
        if (r >= 2) Cover(SecondFrame(f, l), use, zero);
        for (const RunWalk& w : NestedLevels({{f, l}})) Cover(w.walk, use, zero);
        EXPECT_EQ(use.size(), size_t(16 * r)) << r;
        for (const auto& [cell, n] : use) {
            EXPECT_EQ(n, 2) << r << ": cell " << cell.first << ", " << cell.second;
            EXPECT_GE(cell.first, f);
            EXPECT_LT(cell.first, l);
        }
    }
}

TEST(RunWalks, MirrorsKeepTheCellsAndTheirOrientationPairs) {
    // A single mirror turns every triangle round; two mirrors keep it.
    const Walk w = FirstFrame(2, 6);
    const Walk both = Mirrored(w, 2, 6, Mirror::kBoth);
    CellUse a, b;
    int za = 0, zb = 0;
    Cover(w, a, za);
    Cover(both, b, zb);
    EXPECT_EQ(a.size(), b.size());
    EXPECT_EQ(za, zb);
    const Walk one = Mirrored(w, 2, 6, Mirror::kSection);
    EXPECT_EQ(one.front().i, 2 + 6 - w.front().i);
    EXPECT_EQ(one.front().k, w.front().k);
    const Walk other = Mirrored(w, 2, 6, Mirror::kMeridians);
    EXPECT_EQ(other.back().k, kRunColumns - w.back().k);
}

TEST(RunWalks, NestedLevelsGoLevelByLevelAcrossRuns) {
    const auto walks = NestedLevels({{1, 8}, {8, 33}, {35, 71}, {73, 76}});
    std::vector<std::pair<int, size_t>> got;
    for (const RunWalk& w : walks) got.push_back({w.run, w.walk.size()});
    ASSERT_EQ(walks.size(), 34u);
    EXPECT_EQ(got[0], std::make_pair(0, size_t(39)));
    EXPECT_EQ(got[3], std::make_pair(3, size_t(31)));
    EXPECT_EQ(got[4], std::make_pair(0, size_t(35)));
    EXPECT_EQ(got[32], std::make_pair(1, size_t(24)));
    EXPECT_EQ(got[33], std::make_pair(2, size_t(46)));
}

}  // namespace
}  // namespace orven::scenes::geom
