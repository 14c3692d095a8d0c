// The torus ring and the elliptical ring: grid points, seams, normals, the
// split of every quad, and the zero-area triangles of each strip.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "EclssTestKit.h"
#include "scenes/geom/strip.h"
#include "scenes/testing/mesh_analysis.h"

namespace orven::scenes::eclss_test {
namespace {

using geom::Vec3;

using Grid = std::array<int, 2>;

// The texture coordinate identifies the grid point: s = 0.5 gives i = 16. A seam copy at s = 1
// gives 32, not 0, so both sides of a seam stay apart as map keys.
Grid GridOf(const MeshVertex& v) {
    return {int(std::lround(v.tex[0] * 32)), int(std::lround(v.tex[1] * 32))};
}

// The record of grid point (i, j), the same wherever it is sent.
std::map<Grid, MeshVertex> GridRecords(int n) {
    // The first record sent for a grid point is kept. Each later one must match it byte for byte,
    // texture included, so the tests below may look a point up without caring which strip sent it.
    std::map<Grid, MeshVertex> out;
    for (const MeshVertex& v : Sent(Mesh(n))) {
        const Grid g = GridOf(v);
        // The comparison can be exact because k / 32 has no rounding error in a float. It also
        // shows that the rounding in GridOf hid no stray coordinate.
        EXPECT_EQ(v.tex[0], g[0] / 32.0f);
        EXPECT_EQ(v.tex[1], g[1] / 32.0f);
        auto [it, fresh] = out.emplace(g, v);
        if (!fresh) { EXPECT_EQ(std::memcmp(&it->second, &v, sizeof v), 0); }
    }
    return out;
}

TEST(EclssRings, EveryQuadSplitAlongItsRisingDiagonalOnce) {
    for (int n : {1, 40}) {
        // A triangle as its grid points, rotated to begin with the lowest.
        std::multiset<std::array<Grid, 3>> drawn;
        for (const geom::Tri& t : testing::Analyse(Mesh(n)).drawn) {
            std::array<Grid, 3> g = {GridOf(t.a), GridOf(t.b), GridOf(t.c)};
            // Rotation keeps the cyclic order and so the winding: (1,1), (0,0), (1,0) becomes
            // (0,0), (1,0), (1,1). The same triangle wound the other way would become (0,0),
            // (1,1), (1,0) and match nothing wanted.
            std::rotate(g.begin(), std::min_element(g.begin(), g.end()), g.end());
            drawn.insert(g);
        }
        // There are 32 x 32 quads of two triangles, 2048 in all. As a multiset, it also fails on a
        // triangle drawn twice, which a plain set would swallow.
        std::multiset<std::array<Grid, 3>> want;
        for (int i = 0; i < 32; ++i) {
            for (int j = 0; j < 32; ++j) {
                // Both halves share the diagonal from (i, j) to (i + 1, j + 1). Indices run up to
                // 32 without wrapping, so the last quads must use the seam copies.
                want.insert({Grid{i, j}, Grid{i + 1, j}, Grid{i + 1, j + 1}});
                want.insert({Grid{i, j}, Grid{i + 1, j + 1}, Grid{i, j + 1}});
            }
        }
        EXPECT_EQ(drawn, want) << n;
    }
}

TEST(EclssRings, ZeroAreaTrianglesOfEachStrip) {
    // Strips count from 1 here: two opening values, 29 twos for strips 3 to 31 and a closing 0
    // make 32 entries. The ellipse differs in strip 9 alone.
    std::vector<int> torus = {1, 6}, ellipse = {1, 6};
    for (int s = 3; s <= 31; ++s) {
        torus.push_back(2);
        ellipse.push_back(s == 9 ? 3 : 2);
    }
    torus.push_back(0);
    ellipse.push_back(0);
    EXPECT_EQ(ZeroAreaPerBlock(Mesh(1)), torus);
    EXPECT_EQ(ZeroAreaPerBlock(Mesh(40)), ellipse);
}

TEST(EclssRings, SeamsRepeatPositionAndNormalWithTheirOwnTexture) {
    for (int n : {1, 40}) {
        const auto g = GridRecords(n);
        EXPECT_EQ(g.size(), 33u * 33u) << n;
        for (const auto& [ij, v] : g) {
            // The remainder folds a seam copy onto its base point: (32, 5) is compared with (0,
            // 5), and the corner (32, 32) with (0, 0).
            const auto& base = g.at({ij[0] % 32, ij[1] % 32});
            EXPECT_EQ(std::memcmp(v.pos, base.pos, sizeof v.pos), 0);
            EXPECT_EQ(std::memcmp(v.normal, base.normal, sizeof v.normal), 0);
            const bool edge = ij[0] == 32 || ij[1] == 32;
            EXPECT_EQ(edge, v.tex[0] == 1 || v.tex[1] == 1);
        }
        std::set<std::array<float, 3>> positions;
        for (const auto& [ij, v] : g) positions.insert({v.pos[0], v.pos[1], v.pos[2]});
        // Of the 33 x 33 = 1089 records, 1024 positions remain once the seam copies fall together,
        // so no two other grid points may coincide.
        EXPECT_EQ(positions.size(), 32u * 32u);
    }
}

TEST(EclssRings, TorusRingTellingPoints) {
    const auto g = GridRecords(1);
    struct Case {
        Grid ij;
        Vec3 normal, pos;
    } cases[] = {
        {{0, 31}, {0.349959, 0.389168, 0.852102}, {-7.25586, 1.68914, -1.62426}},
        {{30, 31}, {0.323037, 0.503948, 0.801052}, {-7.18068, 1.33274, -1.46234}},
        {{0, 0}, {0.000404, 0.413715, 0.910406}, {-7.32272, 1.69394, -1.61284}},
        {{32, 32}, {0.000404, 0.413715, 0.910406}, {-7.32272, 1.69394, -1.61284}},
    };
    for (const Case& c : cases) {
        ExpectNear(P(g.at(c.ij)), c.pos, 1e-5);
        ExpectNear(N(g.at(c.ij)), c.normal, 5e-5);
    }
    const auto& sent = Mesh(1).runs[0].blocks;
    EXPECT_EQ(GridOf(sent.front().vertices.front()), (Grid{0, 31}));
    EXPECT_EQ(GridOf(sent.back().vertices.back()), (Grid{30, 31}));
    // The bounding box is reached at these grid points.
    const auto a = testing::Analyse(Mesh(1));
    // These compare exactly, since the extreme coordinate has to be the one stored at that grid
    // point and not merely close to it.
    EXPECT_EQ(g.at({0, 8}).pos[0], a.min[0]);
    EXPECT_EQ(g.at({16, 8}).pos[0], a.max[0]);
    EXPECT_EQ(g.at({24, 11}).pos[1], a.min[1]);
    EXPECT_EQ(g.at({8, 5}).pos[1], a.max[1]);
    EXPECT_EQ(g.at({8, 15}).pos[2], a.min[2]);
    EXPECT_EQ(g.at({24, 1}).pos[2], a.max[2]);
}

TEST(EclssRings, EllipticRingNormalsAtThePolesAndRims) {
    const auto g = GridRecords(40);
    const Vec3 z{0, 0.422618, 0.906308};
    for (int i = 0; i <= 32; ++i) {
        ExpectNear(N(g.at({i, 16})), z, 1e-6);
        ExpectNear(N(g.at({i, 0})), -1.0 * z, 1e-6);
        EXPECT_NEAR(geom::Dot(N(g.at({i, 8})), z), 0, 1e-6);
        EXPECT_NEAR(geom::Dot(N(g.at({i, 24})), z), 0, 1e-6);
    }
    // Position rule at a few points: centre O, scales along x'', y'', z''.
    const Vec3 o{1.63878, 1.22442, -2.06089}, x{0.999998, 0.001582, -0.000738},
        y{-0.001745, 0.906306, -0.422618};
    // The factors 4, 3 and 2 are the ring's centre line at 3 with a tube of 1 around it: j = 8 is
    // outermost, j = 24 innermost, and j = 16 sits above the centre line by 0.32601 along z.
    ExpectNear(P(g.at({0, 8})), o - 0.25382 * 4 * x, 1e-5);  // outer rim, -x''
    ExpectNear(P(g.at({8, 24})), o - 0.25688 * 2 * y, 1e-5);  // inner rim, -y''
    ExpectNear(P(g.at({16, 16})), o + 0.25382 * 3 * x + 0.32601 * z, 1e-5);
    // On the rims the normal lies along the radius only at i = 0, 8, 16, 24.
    const Vec3 radial = geom::Normalized(P(g.at({4, 8})) - o);
    // At i = 4, an eighth of a turn, the unequal scales 0.25382 and 0.25688 turn the normal about
    // 0.012 away from the radius. Plain radial normals would give 0 and fail here.
    EXPECT_GT(geom::Length(N(g.at({4, 8})) - radial), 1e-3);
}

}  // namespace
}  // namespace orven::scenes::eclss_test
