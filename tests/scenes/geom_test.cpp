// Building blocks of the meshes: rounding, affine maps, strip idioms, the
// capped tube generator and mirrored copies.
#include <gtest/gtest.h>

#include "scenes/geom/capped_tube.h"
#include "scenes/geom/strip.h"
#include "scenes/geom/transform.h"
#include "scenes/geom/vertex.h"
#include "scenes/testing/mesh_analysis.h"

namespace orven::scenes {
namespace {

using geom::MakeVertex;
using geom::Tri;
using geom::Vec3;

// Six significant digits are counted from the first nonzero digit, not from the decimal point:
// 123456.7 loses its fraction, while 7.83248e-7 keeps all its digits.
TEST(Round6, KeepsSixSignificantDigits) {
    struct Case {
        double in;
        float out;
    } cases[] = {
        {77.0 / 255, 0.301961f},
        {195.0 / 255, 0.764706f},
        {-2.781554999, -2.78155f},
        {1e-7 * 7.83248, 7.83248e-7f},
        {-0.0, 0.0f},
        {123456.7, 123457.0f},
        {0.35, 0.35f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(geom::Round6(c.in), c.out) << c.in;
        // EXPECT_EQ takes -0.0f and 0.0f as equal, so only the sign bit shows whether a negative
        // zero got through.
        EXPECT_FALSE(std::signbit(geom::Round6(c.in)) && c.out == 0.0f);
    }
}

TEST(Affine, RotationTurnsRightHandedAndKeepsNormalsUnit) {
    const auto r = geom::Affine::Rotation({0, 0, 1}, 90);
    const Vec3 p = r.Point({1, 0, 0});
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    EXPECT_FALSE(r.Mirrors());
    const auto s = geom::Affine::Scale(2, 1, 1);
    // Normals go by the inverse transpose: (1, 1, 0) over (2, 1, 1) gives (0.5, 1, 0), about
    // (0.447, 0.894, 0) at unit length. Scaling the normal like a point would make x the larger.
    const Vec3 n = s.Normal(Vec3{1, 1, 0} * (1 / std::sqrt(2.0)));
    // A plane stretched along x tilts its normal toward y.
    EXPECT_NEAR(geom::Length(n), 1, 1e-12);
    EXPECT_GT(n.y, n.x);
    EXPECT_TRUE(geom::Affine::Scale(-1, 1, 1).Mirrors());
    // After applies its argument first: (1, 0, 0) turns to (0, 1, 0), then moves to (1, 3, 3). The
    // other order would end at (-2, 2, 3).
    const auto both = geom::Affine::Translation({1, 2, 3}).After(r);
    const Vec3 q = both.Point({1, 0, 0});
    EXPECT_NEAR(q.x, 1, 1e-12);
    EXPECT_NEAR(q.y, 3, 1e-12);
    EXPECT_NEAR(q.z, 3, 1e-12);
}

// The grid point serves as both texture coordinate and position, so corners at different points
// are different records.
MeshVertex Corner(double x, double y) { return MakeVertex({0, 0, 1}, x, y, {x, y, 0}); }

// A 3 x 1 row of quads in the plane z = 0, facing +z, each split along
// (i+1, 0)-(i, 1).
std::vector<Tri> Row() {
    std::vector<Tri> tris;
    for (int i = 0; i < 3; ++i) {
        tris.push_back({Corner(i, 0), Corner(i + 1, 0), Corner(i, 1)});
        tris.push_back({Corner(i + 1, 0), Corner(i + 1, 1), Corner(i, 1)});
    }
    return tris;
}

// Tries the three rotations of x's corners against y. A strip may start a triangle at another
// corner, but a reversed winding must not match.
bool SameTri(const Tri& x, const Tri& y) {
    const MeshVertex* a[3] = {&x.a, &x.b, &x.c};
    for (int r = 0; r < 3; ++r)
        if (geom::SameRecord(*a[r], y.a) && geom::SameRecord(*a[(r + 1) % 3], y.b) &&
            geom::SameRecord(*a[(r + 2) % 3], y.c))
            return true;
    return false;
}

// The strip runs (0,1), (0,0), (0,1), (1,0), (1,1), (2,0) and on. Its first window has no area;
// the second, at odd parity, is read with its first two corners swapped and so faces +z. Six
// triangles need 6 + 2 vertices, and the repeat makes 9.
TEST(Strip, OpensWithARepeatWhereTheRowNeedsIt) {
    const auto tris = Row();
    const MeshPrimitive s = geom::Strip(tris);
    // A row split this way needs the strip's odd parity: a, b, a opens it.
    ASSERT_EQ(s.vertices.size(), 9u);
    EXPECT_TRUE(geom::SameRecord(s.vertices[0], s.vertices[2]));
    const auto drawn = geom::Drawn(s);
    ASSERT_EQ(drawn.size(), tris.size());
    for (size_t k = 0; k < tris.size(); ++k) EXPECT_TRUE(SameTri(drawn[k], tris[k])) << k;
}

TEST(Strip, TurnsWithARepeatAndClosesOnRequest) {
    // Up a column x 0..1 (split the same way), then along the row above it.
    std::vector<Tri> tris;
    for (int j = 0; j < 2; ++j) {
        tris.push_back({Corner(0, j), Corner(1, j), Corner(0, j + 1)});
        tris.push_back({Corner(1, j), Corner(1, j + 1), Corner(0, j + 1)});
    }
    // The column's last triangle must leave edge (1,1)-(1,2) for this one. Sending (1,1) again
    // after (0,2) does that: the window (1,1), (0,2), (1,1) draws nothing, and the next two
    // vertices, (1,2) and (2,1), draw the last column triangle and this one.
    tris.push_back({Corner(1, 1), Corner(2, 1), Corner(1, 2)});
    tris.push_back({Corner(2, 1), Corner(2, 2), Corner(1, 2)});
    const MeshPrimitive s = geom::Strip(tris, {false, true});
    // 6 triangles, one turn, one closing repeat.
    ASSERT_EQ(s.vertices.size(), 10u);
    const auto& v = s.vertices;
    EXPECT_TRUE(geom::SameRecord(v[9], v[7]));
    int repeats = 0;
    // A vertex equal to the one two before it marks a turn or a closing repeat; here they fall at
    // j = 5 and j = 9.
    for (size_t j = 2; j < v.size(); ++j) repeats += geom::SameRecord(v[j], v[j - 2]);
    EXPECT_EQ(repeats, 2);
    const auto drawn = geom::Drawn(s);
    ASSERT_EQ(drawn.size(), tris.size());
    for (size_t k = 0; k < tris.size(); ++k) EXPECT_TRUE(SameTri(drawn[k], tris[k])) << k;
}

TEST(Strip, FanAndLoneTriangle) {
    const MeshVertex hub = Corner(0, 0);
    // The fan stays open: three rim points give two triangles, and none joins the last point to
    // the first.
    const MeshPrimitive fan = geom::Fan(hub, {Corner(1, 0), Corner(1, 1), Corner(0, 1)});
    const auto drawn = geom::Drawn(fan);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_TRUE(SameTri(drawn[0], {hub, Corner(1, 0), Corner(1, 1)}));
    EXPECT_TRUE(SameTri(drawn[1], {hub, Corner(1, 1), Corner(0, 1)}));
    const Tri t{Corner(0, 0), Corner(1, 0), Corner(0, 1)};
    const MeshPrimitive lone = geom::Lone(t);
    // Four vertices make two windows. The repeat empties the first, so the triangle is drawn by
    // the second, at odd parity.
    ASSERT_EQ(lone.vertices.size(), 4u);
    EXPECT_TRUE(geom::SameRecord(lone.vertices[2], lone.vertices[0]));
    ASSERT_EQ(geom::Drawn(lone).size(), 1u);
    EXPECT_TRUE(SameTri(geom::Drawn(lone)[0], t));
    const MeshPrimitive list = geom::List({t, geom::Flipped(t)});
    EXPECT_EQ(list.mode, static_cast<GLenum>(GL_TRIANGLES));
    EXPECT_TRUE(SameTri(geom::Triangles(list)[1], {t.a, t.c, t.b}));
}

TEST(StripDeathTest, RefusesATriangleOffTheStripsEdge) {
    const auto tris = Row();
    // Triangles 0 and 5 lie at opposite ends of the row without a common corner, so no repeat
    // could join them.
    EXPECT_DEATH(geom::Strip({tris[0], tris[5]}), "share no edge");
}

const MeshMaterial kGrey{15, 0.5f, 0.5f, 0.5f, 1, 1, 1};

TEST(CappedTube, IsAClosedOutwardFacingSolid) {
    const ModelMesh m =
        geom::CappedTube16({{1, 2, 3}, {0, 0.8, 0}, {0, 0, 0.3}, {0.3, 0, 0}}, kGrey);
    const auto a = testing::Analyse(m);
    EXPECT_EQ(a.blocks.size(), 18u);
    EXPECT_EQ(a.vertices, 622);
    EXPECT_EQ(a.drawn.size(), 540u);
    EXPECT_EQ(a.open_edges, 0);
    EXPECT_EQ(a.unpaired_edges, 0);
    EXPECT_EQ(a.winding_faults, 0);
    // V - E + F = 2 holds for a closed surface without handles, so the caps and wall must form one
    // sphere-like shell.
    EXPECT_EQ(a.euler, 2);
    EXPECT_NEAR(a.min[1], 2, 1e-6);
    EXPECT_NEAR(a.max[1], 2.8, 1e-6);
    // Each end's normal is the axis direction.
    const auto& first = m.runs[0].blocks[17].vertices[0];
    // The last block faces against the axis, as the cap at the tube's origin, y = 2, must to point
    // outward.
    EXPECT_FLOAT_EQ(first.normal[1], -1);
}

TEST(Transformed, AMirroredCopyFlipsItsWindingAndStaysClosed) {
    const ModelMesh m =
        geom::CappedTube16({{0, 0, 0}, {0.4, 0, 0}, {0, 0.25, 0}, {0, 0, 0.25}}, kGrey);
    // The first two maps have a negative determinant and reverse each triangle unless its corner
    // order is reversed too; the rotation must leave the order alone. The factor -2 also stretches
    // the normals' space unevenly, which tests that they return to unit length.
    for (const auto& map : {geom::Affine::Scale(-1, 1, 1), geom::Affine::Scale(1, 1, -2),
                            geom::Affine::Rotation({0, 1, 0}, 30)}) {
        const ModelMesh c = geom::Transformed(m, map);
        const auto a = testing::Analyse(c);
        EXPECT_EQ(a.drawn.size(), 540u);
        EXPECT_EQ(a.winding_faults, 0);
        EXPECT_EQ(a.unpaired_edges, 0);
        EXPECT_LT(a.worst_normal_length_error, 1e-5);
    }
    const auto mirrored = testing::Analyse(geom::Transformed(m, geom::Affine::Scale(-1, 1, 1)));
    EXPECT_NEAR(mirrored.max[0], 0, 1e-6);
    EXPECT_NEAR(mirrored.min[0], -0.4, 1e-6);
}

TEST(PositionPool, HandsOutOneStoredValuePerKey) {
    geom::PositionPool pool;
    int made = 0;
    const auto& a = pool.At(geom::GridKey(1, 2), [&] {
        ++made;
        return Vec3{1.0 / 3, 0, 0};
    });
    // This maker must not run: the key is already filled, so its (9, 9, 9) would show up in the
    // count.
    const auto& b = pool.At(geom::GridKey(1, 2), [&] {
        ++made;
        return Vec3{9, 9, 9};
    });
    // Equal addresses prove that both callers share one stored value, so neighbouring faces that
    // use one key get identical floats.
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(made, 1);
    // The pool stores the rounded position, 1/3 cut to six digits, not the double the maker
    // returned.
    EXPECT_EQ(a[0], 0.333333f);
    EXPECT_NE(geom::GridKey(1, 2), geom::GridKey(2, 1));
}

}  // namespace
}  // namespace orven::scenes
