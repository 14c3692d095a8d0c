// Geometry helpers of the turned bodies, on small fixtures: profile normals
// summed over faces, the swept grid's frame and poles, strips given by
// their cells, the ladder that cuts a flat face, and walk lines.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "scenes/geom/cell_walk.h"
#include "scenes/geom/polygon_ladder.h"
#include "scenes/geom/profile_normal.h"
#include "scenes/geom/swept_grid.h"
#include "scenes/geom/vertex.h"
#include "scenes/geom/walk_lines.h"

namespace orven::scenes::geom {
namespace {

// A cup-like profile: a pole, a flat floor, a steep wall, a flat rim.
const Profile kProfile = {{0, 0}, {1, 0.1}, {1.1, 1.5}, {2, 1.6}};

TEST(ProfileNormal, FaceSumMatchesTheGridsCellSum) {
    // The profile turned through a whole circle in 22.5-degree steps: a
    // node's cell sum must be the face sum turned to its meridian.
    const SweptGrid grid(
        {SectionAboutVertical({}, kProfile), AzimuthMeridians({}, 0, 22.5, 17), {}});
    for (int i = 1; i <= 2; ++i) {
        const auto [nr, ny] = FaceSumNormal(kProfile, i, 0, 3, 22.5);
        const double a = Radians(22.5 * 5);
        const Vec3 want{nr * std::cos(a), ny, nr * std::sin(a)};
        const Vec3 got = grid.Normal(i, 5, i);
        EXPECT_NEAR(Length(got - want), 0, 1e-12)
            << i << ": " << got.x << " " << got.y << " " << got.z << " / " << want.x << " "
            << want.y << " " << want.z;
    }
}

TEST(ProfileNormal, RunEndsTakeOneBandAndPolesStandOnTheAxis) {
    // At a run's end only its own band counts, its faces on both sides of
    // the meridian: the segment's own normal (dy, -dr).
    const auto end = FaceSumNormal(kProfile, 2, 1, 2, 22.5);
    EXPECT_NEAR(end[0], 1.4 / std::hypot(1.4, 0.1), 1e-12);
    EXPECT_NEAR(end[1], -0.1 / std::hypot(1.4, 0.1), 1e-12);
    const auto face = FaceNormal(kProfile, 1, 22.5);
    // One band's face normal lies along its segment's normal: (dy, -dr) with
    // the radius shortened to the faces' middle line.
    const double c = std::cos(Radians(11.25));
    EXPECT_NEAR(face[0] / face[1], 1.4 / (-c * 0.1), 1e-12);
    const auto pole = FaceSumNormal(kProfile, 0, 0, 3, 22.5);
    EXPECT_EQ(pole[0], 0);
    EXPECT_EQ(pole[1], -1);
}

TEST(SweptGrid, FrameCarriesPositionsAndNormalsOfTheUnstretchedBody) {
    const std::vector<std::array<double, 2>> ry = {{2, 0}, {2, 1}, {1, 1}, {1, 0}, {2, 0}};
    const Vec3 centre{3, 0, 1};
    const SweptGrid::Spec spec{
        SectionAboutVertical(centre, ry), AzimuthMeridians(centre, 0, 30, 5), {0, 1, 2, 3, 4}};
    Affine stretch = Affine::Scale(1, 1, 1.5);
    stretch.t = centre - stretch.Linear(centre);
    const SweptGrid plain(spec), stretched(spec, stretch);
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(Length(stretched.Exact(0, k) - stretch.Point(plain.Exact(0, k))), 0, 1e-12);
        const Vec3 want = stretch.Normal(plain.Normal(0, k, 0));
        EXPECT_NEAR(Length(stretched.Normal(0, k, 0) - want), 0, 1e-12) << k;
    }
    EXPECT_NEAR(Length(stretched.FaceNormal(0) - stretch.Normal(plain.FaceNormal(0))), 0, 1e-12);
}

TEST(SweptGrid, APointOnTheAxisSumsItsWholeFan) {
    // A cone swept through half a turn from +x toward +z: its apex's normal
    // is the same on every meridian and leans toward the half's middle, +z;
    // through a whole turn it stands straight up.
    const std::vector<std::array<double, 2>> ry = {{0, 1}, {1, 0}, {0, 0}};
    const SweptGrid half({SectionAboutVertical({}, ry), AzimuthMeridians({}, 0, 22.5, 9), {1}});
    const SweptGrid whole({SectionAboutVertical({}, ry), AzimuthMeridians({}, 0, 22.5, 17), {1}});
    for (int k : {0, 4, 8}) {
        EXPECT_NEAR(whole.Normal(0, k, 0).y, 1, 1e-12);
        EXPECT_EQ(Length(half.Normal(0, k, 0) - half.Normal(0, 4, 0)), 0);
    }
    const Vec3 apex = half.Normal(0, 0, 0);
    EXPECT_NEAR(apex.x, 0, 1e-12);
    EXPECT_GT(apex.z, 0.1);
    EXPECT_GT(apex.y, 0.5);
}

// Strip() takes the triangles as one strip (it aborts on a triangle that
// does not follow), drawing each once, and each is wound by its normals.
void ExpectOneStripWoundByNormals(const std::vector<Tri>& tris) {
    int drawn = 0;
    for (const Tri& t : Triangles(Strip(tris)))
        drawn += !SamePosition(t.a, t.b) && !SamePosition(t.b, t.c) && !SamePosition(t.a, t.c);
    EXPECT_EQ(drawn, int(tris.size()));
    for (const Tri& t : tris) {
        const Vec3 a{t.a.pos[0], t.a.pos[1], t.a.pos[2]}, b{t.b.pos[0], t.b.pos[1], t.b.pos[2]},
            c{t.c.pos[0], t.c.pos[1], t.c.pos[2]};
        EXPECT_GT(Dot(Cross(b - a, c - a), {t.a.normal[0], t.a.normal[1], t.a.normal[2]}), 0);
    }
}

TEST(LegTriangles, CellsTurnFromAColumnIntoABandAsOneStrip) {
    const std::vector<std::array<double, 2>> ry = {{2, 0}, {2, 1}, {2, 2}, {2, 3}};
    const SweptGrid g({SectionAboutVertical({}, ry), AzimuthMeridians({}, 0, 20, 5), {}});
    auto corner = [&](int i, int k) { return g.Vertex(i, k, std::min(i, 2), 0, 0); };
    // Down column 2 from band 2 to band 0, then back along band 0 to column 0,
    // with a one-cell leg: every cell once, each turn across a shared edge.
    const auto tris = LegTriangles(
        {{Leg::kColumn, 2, 2, 0}, {Leg::kBand, 0, 1, 1}, {Leg::kBand, 0, 0, 0}}, corner);
    ASSERT_EQ(tris.size(), 10u);
    ExpectOneStripWoundByNormals(tris);
}

// Cells cut on their own diagonals, one corner record per cell and node:
// a walk up column 0 and along band 2 takes both triangles of every cell
// but where it enters and leaves a cell through one triangle; that one is
// passed by and handed back.
TEST(CellWalk, CellsOnTheirOwnDiagonalsAsOneStrip) {
    const CellGrid grid{[](Node cell) { return cell.k != 2; },
                        [](Node, Node node) {
                            return MakeVertex({0, 0, 1}, {double(node.k), double(node.i), 0});
                        },
                        false};  // up then across is clockwise in this plane
    std::vector<Tri> passed;
    // Up column 2 (cut the other way) into band 2, then along it: the turn
    // cell (2, 2) is entered through ring 2 and left through column 2, both in
    // its triangle with corner (2, 2).
    const auto tris =
        CellTriangles(grid, LegCells({{Leg::kColumn, 2, 0, 2}, {Leg::kBand, 2, 1, 0}}), &passed);
    EXPECT_EQ(tris.size(), 9u);
    ASSERT_EQ(passed.size(), 1u);
    // Its far triangle: nodes (3, 2), (3, 3), (2, 3), without (2, 2).
    for (const MeshVertex* v : {&passed[0].a, &passed[0].b, &passed[0].c})
        EXPECT_EQ(v->pos[0] + v->pos[1], v->pos[0] == 3 && v->pos[1] == 3 ? 6.0f : 5.0f);
    ExpectOneStripWoundByNormals(tris);
}

// Area of a polygon or triangle given as points, counter-clockwise positive.
double Area(const std::vector<std::array<double, 2>>& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto &u = p[i], &v = p[(i + 1) % p.size()];
        a += u[0] * v[1] - v[0] * u[1];
    }
    return a / 2;
}

TEST(Ladder, CutsAHookedPolygonIntoRungSharingTriangles) {
    // A U-shaped wall section (not convex): the ladder from its bottom edge
    // climbs one arm, crosses the bend and comes down the other.
    const std::vector<std::array<double, 2>> u = {{0, 0}, {3, 0}, {3, 3}, {2, 3},
                                                  {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    for (int first = 0; first < 8; ++first) {
        const auto tris = Ladder(u, first);
        if (tris.empty()) continue;  // no ladder from this edge
        ASSERT_EQ(tris.size(), u.size() - 2) << first;
        double area = 0;
        for (size_t t = 0; t < tris.size(); ++t) {
            const auto& [a, b, c] = tris[t];
            const double ta = Area({u[a], u[b], u[c]});
            EXPECT_GT(ta, 0) << first << " " << t;
            area += ta;
            if (t == 0) continue;
            const std::set<int> prev(tris[t - 1].begin(), tris[t - 1].end());
            int shared = 0;
            for (int v : tris[t]) shared += prev.count(v);
            EXPECT_EQ(shared, 2) << first << " " << t;
        }
        EXPECT_NEAR(area, Area(u), 1e-12) << first;
    }
    // From the bottom edge neither end has an ear; from an arm's top it goes.
    EXPECT_TRUE(Ladder(u, 0).empty());
    EXPECT_FALSE(Ladder(u, 2).empty());
}

// Each form of a walk line on a grid of points A0 ... A11.
TEST(WalkLines, FormsAsWritten) {
    PointNames names;
    for (int i = 0; i < 12; ++i) names["A" + std::to_string(i)] = i;
    struct Case {
        const char* line;
        int meridian;
        Walk want;
    } cases[] = {
        {"A3.1, A4.2", -1, {{3, 1}, {4, 2}}},
        {"A3 A4 A3", 16, {{3, 16}, {4, 16}, {3, 16}}},
        {"A0", -1, {{0, 0}}},
        {"A2/A3 M5->M3", -1, {{2, 5}, {3, 5}, {2, 4}, {3, 4}, {2, 3}, {3, 3}}},
        {"M1/M0 A4->A2", -1, {{4, 1}, {4, 0}, {3, 1}, {3, 0}, {2, 1}, {2, 0}}},
        // More steps to the next meridian than along the section: that kind first.
        {"stair A1.2->A3.5", -1, {{1, 2}, {1, 3}, {2, 3}, {2, 4}, {3, 4}, {3, 5}}},
        // As many of each: along the section first.
        {"stair A1.2->A3.4", -1, {{1, 2}, {2, 2}, {2, 3}, {3, 3}, {3, 4}}},
        {"stair A5.3->A3.1", -1, {{5, 3}, {4, 3}, {4, 2}, {3, 2}, {3, 1}}},
    };
    for (const Case& c : cases) {
        const Walk got = ParseWalkLine(c.line, names, c.meridian);
        ASSERT_EQ(got.size(), c.want.size()) << c.line;
        for (size_t j = 0; j < got.size(); ++j) {
            EXPECT_EQ(got[j].i, c.want[j].i) << c.line << " " << j;
            EXPECT_EQ(got[j].k, c.want[j].k) << c.line << " " << j;
        }
    }
}

TEST(WalkLinesDeath, UnknownNameOrUnevenStairAborts) {
    const PointNames names = {{"A0", 0}, {"A1", 1}, {"A5", 5}};
    EXPECT_DEATH(ParseWalkLine("A0.1, B1.2", names, -1), "unknown point");
    EXPECT_DEATH(ParseWalkLine("stair A0.0->A5.1", names, -1), "alternate");
}

}  // namespace
}  // namespace orven::scenes::geom
