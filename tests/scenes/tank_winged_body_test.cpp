// The winged body: its runs, bounds and sharing, symmetry, surface, and the
// normals against the rule they follow.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "scenes/tank/winged_body.h"
#include "scenes/testing/mesh_analysis.h"
#include "TankKit.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using tanktest::AngleDeg;
using tanktest::ExpectVec;
using tanktest::N;
using tanktest::P;
using tanktest::Sent;

using tanktest::Key;
using tanktest::KeyOf;

// Checks the winged body first as nine separate runs, then as one stream. RunPositions reduces a
// run, counted from 0, to its set of distinct position keys, and the first two tests use those
// sets to find what the runs share and whether each run mirrors itself in x. The later tests read
// the vertices in sending order through Sent, where every three make a triangle. Sharing and
// smoothing both go by equal keys, so a corner sent with slightly different coordinates would
// count as another point.
std::set<Key> RunPositions(int run) {
    std::set<Key> out;
    for (const auto& v : tank::WingedBody().runs[run].blocks[0].vertices) out.insert(KeyOf(v));
    return out;
}

TEST(WingedBody, RunBoundsAndTheirSharedPositions) {
    struct Bounds {
        float min[3], max[3];
    };
    // The required bounds of each run; the bells' rings agree within 0.005
    // between bells, and the mounts' rims sit in the tail piece's openings.
    const Bounds want[9] = {
        {{-0.682709f, 1.6164f, -1.82812f}, {0.68272f, 2.2465f, -1.58278f}},
        {{-0.131094f, -9.76984f, -5.17926f}, {0.131084f, -5.98394f, -2.01382f}},
        {{-1.51226f, -8.89956f, -2.68287f}, {1.51225f, -7.81978f, 0.245896f}},
        {{-1.51226f, -7.82289f, -2.4171f}, {1.51225f, 4.23016f, 0.245896f}},
        {{-4.689f, -7.82289f, -0.378546f}, {4.689f, 1.70519f, 0.245896f}},
        {{-4.689f, -8.89956f, -0.394955f}, {4.689f, 4.23016f, 0.337741f}},
        {{-0.917053f, -9.05004f, -1.95863f}, {0.917047f, -8.24643f, -0.389966f}},
        {{-0.999554f, -9.06031f, -2.03008f}, {0.999548f, -7.99768f, -0.315169f}},
        {{-1.06897f, -9.06031f, -2.09215f}, {1.06896f, -7.81978f, -0.109572f}},
    };
    const ModelMesh& m = tank::WingedBody();
    for (int r = 0; r < 9; ++r) {
        ModelMesh one{true, {m.runs[r]}};
        const auto a = testing::Analyse(one);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(a.min[k], want[r].min[k], 5e-4) << "run " << r + 1 << " min " << k;
            EXPECT_NEAR(a.max[k], want[r].max[k], 5e-4) << "run " << r + 1 << " max " << k;
        }
    }
    // Runs meet only at shared positions, in these pairs.
    const std::map<std::pair<int, int>, int> shared = {
        {{1, 4}, 12}, {{2, 3}, 3}, {{2, 4}, 4}, {{3, 4}, 16}, {{3, 5}, 2},  {{3, 6}, 4},
        {{3, 9}, 18}, {{4, 5}, 8}, {{4, 6}, 9}, {{5, 6}, 16}, {{7, 9}, 18}, {{8, 9}, 36}};
    // The pairs count runs from 1, hence the - 1 in the calls below. Nine runs form 36 pairs with
    // a < b; the 12 listed must share exactly their number of positions, and the other 24 must
    // share none.
    for (int a = 1; a <= 9; ++a) {
        for (int b = a + 1; b <= 9; ++b) {
            int n = 0;
            const auto pa = RunPositions(a - 1), pb = RunPositions(b - 1);
            for (const Key& k : pa) n += static_cast<int>(pb.count(k));
            const auto it = shared.find({a, b});
            EXPECT_EQ(n, it == shared.end() ? 0 : it->second) << a << "-" << b;
        }
    }
}

TEST(WingedBody, MirroredPositionsAndNoNearNeighbours) {
    const ModelMesh& m = tank::WingedBody();
    std::set<Key> on_plane;
    for (int r = 0; r < 9; ++r) {
        const auto pos = RunPositions(r);
        for (const Key& p : pos) {
            // Collected in a set, so a point that two runs share counts once. The limit just takes
            // in the corner at x = -1.30753e-05, y = -9.76984.
            if (std::abs(p[0]) <= 1.31e-5f) on_plane.insert(p);
            bool mirrored = false;
            // The mirror image is sought within the same run, so each run must be symmetric by
            // itself. A point on the plane is its own image: an x of 1.31e-5 gives a difference of
            // 2.62e-5, under the 7.5e-5 allowed.
            for (const Key& q : pos)
                mirrored |= std::abs(q[0] + p[0]) <= 7.5e-5f && std::abs(q[1] - p[1]) <= 7.5e-5f &&
                            std::abs(q[2] - p[2]) <= 7.5e-5f;
            EXPECT_TRUE(mirrored) << "run " << r + 1;
        }
    }
    EXPECT_EQ(on_plane.size(), 4u);
    std::set<Key> all;
    for (const auto& v : Sent(m)) all.insert(KeyOf(v));
    ASSERT_EQ(all.size(), 310u);
    const std::vector<Key> list(all.begin(), all.end());
    // The loops compare all 47,895 pairs of the 310 positions. Exact keys would count a corner
    // sent twice with a slight difference as two points; a least distance over 0.002 rules out
    // such near twins.
    double nearest = 1;
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            nearest = std::min(nearest, geom::Length(Vec3{list[i][0], list[i][1], list[i][2]} -
                                                     Vec3{list[j][0], list[j][1], list[j][2]}));
    EXPECT_GT(nearest, 0.002);
}

TEST(WingedBody, OneClosedSurfaceWithTheRequiredEnds) {
    const ModelMesh& m = tank::WingedBody();
    const auto a = testing::Analyse(m);
    // Each triangle has three edges and each edge belongs to two triangles, so 616 * 3 / 2 = 924,
    // and 310 - 924 + 616 = 2 as for a sphere.
    EXPECT_EQ(a.edges, 924);
    EXPECT_EQ(static_cast<int>(a.drawn.size()), 616);
    const auto v = Sent(m);
    for (const auto& x : v) {
        EXPECT_EQ(x.tex[0], 0.0f);
        EXPECT_EQ(x.tex[1], 0.0f);
    }
    // The points that bound the mesh.
    const Vec3 bounding[] = {
        {1.03279e-05, 4.23016, -0.394955}, {-1.30753e-05, -9.76984, -5.17926},
        {-0.0635341, -9.36042, -5.17926},  {0.0635088, -9.36042, -5.17926},
        {-0.0120488, -8.72015, -5.17926},  {0.0120246, -8.72015, -5.17926},
        {4.689, -6.68332, -0.0755616},     {4.689, -7.25121, -0.0615629},
        {-4.689, -6.68332, -0.0755598},    {-4.689, -7.25121, -0.0615613},
        {-1.08161, -5.90107, 0.337741},    {1.08161, -5.90107, 0.337741},
        {-0.781594, -9.06031, -0.331406},  {-0.345631, -9.06031, -0.331372},
        {0.345626, -9.06031, -0.331372},   {0.78159, -9.06031, -0.331406},
    };
    for (const Vec3& p : bounding)
        EXPECT_FALSE(tanktest::At(m, p, 5e-4).empty()) << p.x << " " << p.y;
    // The stream ends at the middle bell's inner exit corner at 240 degrees.
    ExpectVec(v.back().pos, {-0.176729, -8.93209, -1.95863}, 5e-4);
    // First triangles where the authored shape follows the required ones.
    struct First {
        // Counts from 0, as it indexes m.runs directly, while the pairs and messages of the first
        // test count from 1. The first run has no entry.
        int run;
        Vec3 a, b, c;
    } firsts[] = {
        {1,
         {-0.119907, -5.98394, -2.01382},
         {-0.0408675, -6.00566, -2.29409},
         {-0.131094, -7.82093, -2.21077}},
        {2,
         {0.5398, -7.82289, -2.33296},
         {0.8753, -7.82289, -2.4171},
         {1.15071, -7.82289, -2.27788}},
        {3,
         {-0.653532, 1.37153, -1.77054},
         {-0.622445, -4.21038, -1.87187},
         {-0.876455, -4.21038, -1.70288}},
        {4,
         {-4.34049, -6.62142, -0.137653},
         {-1.08161, -5.90107, -0.133965},
         {-1.30485, -7.82289, 0.245896}},
        {5,
         {2.48371, -3.85921, 0.0359648},
         {1.08162, -4.21081, 0.30767},
         {1.08161, -5.90107, 0.337741}},
        {6,
         {-0.0980241, -8.39157, -1.48371},
         {-0.160181, -8.65376, -1.37561},
         {-0.320319, -8.6542, -1.65301}},
        {7,
         {0.153812, -8.24642, -1.38724},
         {0.0865878, -7.99768, -1.50414},
         {-0.086619, -7.99768, -1.50415}},
        {8,
         {-0.318964, -7.98043, -1.6542},
         {-0.505386, -7.82048, -1.65449},
         {-0.25268, -7.82118, -2.09215}},
    };
    for (const First& f : firsts) {
        const auto& run = m.runs[f.run].blocks[0].vertices;
        ExpectVec(run[0].pos, f.a, 5e-4, "first corner");
        ExpectVec(run[1].pos, f.b, 5e-4, "second corner");
        ExpectVec(run[2].pos, f.c, 5e-4, "third corner");
    }
}

// The rule: faces on the body stretched by 1.0511 along y; at each corner the
// sum of the unit normals of the faces at its position within 40 degrees of
// its own face's, its y multiplied by 1.0511, made unit.
TEST(WingedBody, NormalsFollowTheStretchedCreaseRule) {
    const auto v = Sent(tank::WingedBody());
    std::vector<Vec3> face;
    std::map<Key, std::vector<size_t>> at;
    for (size_t t = 0; t * 3 < v.size(); ++t) {
        Vec3 p[3];
        for (int c = 0; c < 3; ++c) {
            // The stretch goes on the copy in p alone. The key comes from the vertex as sent, so
            // that the lookups in the second loop find the same position.
            p[c] = P(v[3 * t + c]);
            p[c].y *= 1.0511;
            at[KeyOf(v[3 * t + c])].push_back(t);
        }
        face.push_back(geom::Normalized(geom::Cross(p[1] - p[0], p[2] - p[0])));
    }
    double worst = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        const size_t t = i / 3;
        Vec3 sum;
        // The corner's own face is in this list at an angle of 0, so the sum has at least one
        // term. Faces of other runs count as well, because the keys were gathered over the whole
        // stream.
        for (size_t u : at[KeyOf(v[i])])
            if (AngleDeg(face[u], face[t]) <= 40) sum = sum + face[u];
        // Brings a normal of the stretched body back to the body as sent. A plane with normal (1,
        // 1, 0) has the direction (1, 1 / 1.0511, 0) = (1, 0.9514, 0) once stretched, and
        // multiplying y by 1.0511 gives (1, 1, 0) again.
        sum.y *= 1.0511;
        worst = std::max(worst, AngleDeg(sum, N(v[i])));
    }
    EXPECT_LE(worst, 0.005);
    // Sharp where faces meet steeply: the fin's root corner carries more than
    // one normal, the bells' throats too; the wing tops are smooth inside.
    std::map<Key, std::set<std::array<float, 3>>> normals;
    for (const auto& x : v) normals[KeyOf(x)].insert({x.normal[0], x.normal[1], x.normal[2]});
    // Looking up a key that is not there makes an empty set of size 0, which fails both checks, so
    // these coordinates must match the sent floats exactly. The outer parentheses keep the commas
    // in the braces from splitting the macro's arguments.
    EXPECT_GT((normals[{0.119907f, -5.98394f, -2.01382f}].size()), 1u);
    EXPECT_EQ((normals[{2.4f, -5.2f, -0.27f}].size()), 1u);
}

}  // namespace
}  // namespace orven::scenes
