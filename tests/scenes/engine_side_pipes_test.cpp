// The engine scene's bent pipes of radius 0.15: each mesh's row (blocks,
// vertices, triangles, bounds, material, closure, call stream) and its
// telling vertices: texture pieces, shared rings, creases and discs.
#include <cmath>
#include <map>
#include <set>

#include "scenes/engine/dark_blue_pipe.h"
#include "scenes/engine/left_rear_pipe.h"
#include "scenes/engine/short_bent_pipe.h"
#include "scenes/engine/side_pipes.h"
#include "scenes/geom/strip.h"
#include "scenes/geom/vec.h"
#include "SubassemblyKit.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using namespace subtest;

// The end pieces' bordered side: the border, the nested strips, the last quad.
std::vector<Block> BorderedSide() {
    return Strips({125, 57, 53, 49, 45, 41, 37, 33, 29, 25, 21, 17, 13, 9, 4});
}

std::vector<Block> Repeat(std::vector<Block> pattern, int times) {
    std::vector<Block> out;
    for (int k = 0; k < times; ++k) out.insert(out.end(), pattern.begin(), pattern.end());
    return out;
}

std::vector<Row> Rows() {
    // The left pipe's count, total and corner, disc and end piece blocks
    // are fixed; the lower and corner pieces' lengths are our walk's.
    const std::vector<Block> left =
        Join({Strips({33, 28, 26, 26, 28, 28, 4, 4, 4, 30, 30, 4}), Strips({11, 11, 11, 11}),
              Repeat(Strips({12, 10}), 12), Strips({10, 8, 10, 8, 14, 14, 8, 8, 8, 8}),
              Repeat(Strips({16}), 10), Strips({28, 28, 28, 18, 18, 12, 12}), BorderedSide()});
    // The dark-blue pipe's count, total and one list at 111 are fixed.
    const std::vector<Block> blue =
        Join({Repeat(Strips({6}), 48), Repeat(Strips({10, 8}), 16), Strips({30, 30, 4, 4}),
              BorderedSide(), Layout({20, 14, 12, 22, 14, 12, 22, 14, 12, 22, 14, -3, 12,
                                      22, 14, 12, 22, 14, 12, 22, 14, 12, 22, 14, 12})});
    // The right pipe's count, total, discs and the end piece's bands and
    // lists are fixed; the lower and corner pieces' lengths are our walk's.
    const std::vector<Block> right =
        Join({Strips({4, 4, 5, 28, 5, 28, 4, 4, 4, 30, 30, 98, 60}),
              Layout({30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, -3}),
              Layout({27, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, -3}), Repeat(Strips({8}), 9),
              Repeat(Strips({9, 11}), 12), Strips({8, 9, 8, 8, 9, 8, 8, 9, 8, 13, 7}),
              Strips({4, 4}), Strips({13, 15, 15, 15, 13, 15, 15, 15, 17, 17, 11, 11, 11, 13}),
              Repeat(Strips({15, 13}), 4), Strips({15, 15, 63, 61})});
    // The left rear pipe's count, total and collar strips are fixed;
    // the wall's lengths are our walk's, lengthened to the total.
    std::vector<Block> rear = Strips({34});
    for (int n :
         {9,  10, 9,  10, 9,  10, 9,  10, 9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,  9,
          9,  9,  10, 9,  10, 9,  10, 9,  10, 9,  10, 9,  10, 9,  9,  9,  9,  9,  9,  9,  9,
          9,  9,  9,  9,  9,  9,  9,  10, 9,  10, 9,  10, 9,  10, 9,  9,  9,  9,  9,  9,  9,
          9,  9,  12, 9,  12, 9,  9,  9,  9,  14, 14, 14, 14, 9,  12, 9,  12, 14, 14, 14, 14,
          11, 13, 11, 13, 10, 9,  12, 12, 12, 12, 12, 12, 12, 10, 9,  10, 9,  12, 12, 12, 12,
          12, 12, 12, 10, 9,  9,  11, 9,  9,  9,  9,  9,  9,  9,  13, 9,  9,  15, 9,  9,  15,
          9,  9,  15, 9,  9,  15, 9,  9,  8,  8,  12, 12, 12, 8,  8,  12, 12, 8,  8,  8,  8,
          8,  8,  12, 12, 12, 12, 12, 12, 8,  8,  8,  11, 11, 11, 11})
        rear.push_back({false, n});
    rear = Join({rear, Layout({-3, -3, 4, 4}), BorderedSide(), Strips({30})});
    return {{"EngineMesh10",
             LeftSidePipe,
             EngineMesh10,
             true,
             {{kPipeMagenta, left}},
             1180,
             37 * 16,
             {-6.896, -2.713, -2.907},
             {-3.708, 5.822, 0.835},
             1.5e-3,
             2},
            // By its rules 1530 triangles with area, two short of the nominal 1532.
            // Chord midpoints on the ring edges where piece 5 meets piece 6:
            // closed but for those T-junctions (checked below).
            {"EngineMesh11",
             LeftRearPipe,
             EngineMesh11,
             true,
             {{kPipeMagenta, rear}},
             1530,
             45 * 16 + 21 * 2 + 6,
             {-7.498, 0.588, -2.915},
             {-2.978, 4.957, 1.531},
             1.5e-3,
             3},
            {"EngineMesh12",
             RightSidePipe,
             EngineMesh12,
             true,
             {{kPipeMagenta, right}},
             1180,
             37 * 16,
             {3.498, -0.877, -2.861},
             {6.677, 5.688, 0.872},
             1.5e-3,
             2},
            {"EngineMesh13",
             DarkBluePipe,
             EngineMesh13,
             true,
             {{kPipeDarkBlue, blue}},
             1084,
             544,
             {2.291, -1.032, -2.892},
             {4.311, 5.302, -0.956},
             1.5e-3,
             2}};
}

class BentPipeRow : public ::testing::TestWithParam<Row> {};
TEST_P(BentPipeRow, MatchesItsTableRow) { ExpectRow(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Engine, BentPipeRow, ::testing::ValuesIn(Rows()), Name);

TEST(BentPipes, RequiredCounts) {
    struct Case {
        const ModelMesh& mesh;
        size_t blocks;
        int vertices;
    } cases[] = {{LeftSidePipe(), 82, 1511},
                 {RightSidePipe(), 112, 1613},
                 {DarkBluePipe(), 124, 1587},
                 {LeftRearPipe(), 183, 2276}};

    for (const Case& c : cases) {
        int n = 0;
        for (const auto& b : c.mesh.runs[0].blocks) n += static_cast<int>(b.vertices.size());
        EXPECT_EQ(c.mesh.runs[0].blocks.size(), c.blocks);
        EXPECT_EQ(n, c.vertices);
    }
    EXPECT_EQ(DarkBluePipe().runs[0].blocks[110].mode, GLenum(GL_TRIANGLES));
    EXPECT_EQ(RightSidePipe().runs[0].blocks[26].mode, GLenum(GL_TRIANGLES));
    EXPECT_EQ(RightSidePipe().runs[0].blocks[39].mode, GLenum(GL_TRIANGLES));
}

std::vector<MeshVertex> All(const ModelMesh& m) {
    std::vector<MeshVertex> out;
    for (const auto& b : m.runs[0].blocks)
        out.insert(out.end(), b.vertices.begin(), b.vertices.end());
    return out;
}

double Degrees(Vec3 a, Vec3 b) {
    return std::acos(std::clamp(geom::Dot(geom::Normalized(a), geom::Normalized(b)), -1.0, 1.0)) *
           180 / geom::kPi;
}

TEST(LeftSidePipe, TexturePiecesDiscsAndCreases) {
    const ModelMesh& m = LeftSidePipe();
    // The +x disc: every vertex (1, 0, 0), texture (0, 0), at x -3.708.
    for (const auto& v : m.runs[0].blocks[9].vertices) {
        EXPECT_LT(geom::Length(N(v) - Vec3{1, 0, 0}), 3e-5);  // the run drops 4e-5 in z
        EXPECT_EQ(v.tex[0], 0);
        EXPECT_EQ(v.tex[1], 0);
        EXPECT_NEAR(P(v).x, -3.70849, 1e-4);
    }
    // The lower disc: its hub is vertex 6; vertices 5 and 11 carry their own
    // fixed normals, the vertices 12 to 4 the disc's outward normal.
    const auto& lower = m.runs[0].blocks[10].vertices;
    ASSERT_EQ(lower.size(), 30u);
    const Vec3 out{0.819116, -0.0502828, 0.571421};
    int own = 0, disc = 0;
    for (const auto& v : lower) {
        if (geom::Length(N(v) - Vec3{0.799312, -0.59662, 0.0717288}) < 1e-5) ++own;
        if (geom::Length(N(v) - Vec3{0.775238, 0.621237, 0.114331}) < 1e-5) ++own;
        if (geom::Length(N(v) - out) < 2e-3) ++disc;
    }
    EXPECT_EQ(own, 2);
    EXPECT_EQ(disc, 9);
    // The lower piece's u on the crease lines; every piece doubles its seam.
    std::set<float> u;
    for (const auto& v : All(m)) u.insert(v.tex[0]);
    EXPECT_TRUE(u.count(0.250003f));
    EXPECT_TRUE(u.count(0.750003f));
    EXPECT_TRUE(u.count(0.0935951f));
    // Ring 21 is sent in the corner and end pieces (both v = 0) at the same
    // positions with the same normals; vertex k of one is 16 - k of the other.
    std::map<std::array<float, 3>, std::set<std::array<float, 3>>> normals;
    std::map<std::array<float, 3>, std::set<float>> us;
    for (const auto& v : All(m)) {
        if (v.tex[1] != 0 || std::fabs(P(v).x + 5.88613) > 1e-4) continue;
        const std::array<float, 3> p = {v.pos[0], v.pos[1], v.pos[2]};
        normals[p].insert({v.normal[0], v.normal[1], v.normal[2]});
        us[p].insert(v.tex[0]);
    }
    EXPECT_EQ(normals.size(), 16u);
    for (const auto& [p, n] : normals) EXPECT_EQ(n.size(), 1u);
    for (const auto& [p, s] : us) {
        if (s.count(0.0f) || s.count(0.5f)) continue;  // the seam, and the line across
        ASSERT_EQ(s.size(), 2u);
        EXPECT_NEAR(*s.begin() + *s.rbegin(), 1.0f, 1e-6);
    }
    // The level end run is 0.298 high and 0.300 wide.
    double lo = 1e9, hi = -1e9;
    for (const auto& v : All(m))
        if (P(v).x > -5.8) lo = std::min(lo, double(P(v).y)), hi = std::max(hi, double(P(v).y));
    EXPECT_NEAR(hi - lo, 0.2981, 2e-4);
    // The creases: on the vertical run each position of facet line 4 or 12
    // (the +z and -z lines) carries two normals, some 11 degrees either side
    // of the radial direction; the other positions there carry one.
    std::map<std::array<float, 3>, std::vector<Vec3>> at;
    for (const auto& v : All(m)) {
        if (std::fabs(P(v).y - 5.01824) > 1e-3 || std::fabs(P(v).x + 6.745) > 0.16) continue;
        at[{v.pos[0], v.pos[1], v.pos[2]}].push_back(N(v));
    }
    int creased = 0;
    for (const auto& [p, ns] : at) {
        const Vec3 radial = geom::Normalized(Vec3{p[0] + 6.74527, 0, p[2] - 0.01535});
        std::set<std::array<float, 3>> distinct;
        for (const Vec3& n : ns) distinct.insert({float(n.x), float(n.y), float(n.z)});
        if (std::fabs(radial.z) > 0.99) {
            ++creased;
            ASSERT_EQ(distinct.size(), 2u);
            for (const auto& n : distinct)
                EXPECT_NEAR(Degrees({n[0], n[1], n[2]}, radial), 11.25, 3.5);
        }
    }
    EXPECT_EQ(creased, 2);
}

TEST(DarkBluePipe, PiecesDiscsAndUpperRun) {
    const ModelMesh& m = DarkBluePipe();
    // The upper disc: normal (0, 1, 0) and texture (0, 0) at every corner, at
    // y 5.302; the lower disc has its axis at nine corners and the wall's
    // rim normals at the seven of columns 1 to 7.
    const auto& blocks = m.runs[0].blocks;
    const MeshPrimitive* upper = nullptr;
    const MeshPrimitive* lower = nullptr;
    for (const auto& b : blocks) {
        if (b.vertices.size() != 30) continue;
        if (std::fabs(P(b.vertices[0]).y - 5.30245) < 1e-3) upper = &b;
        if (P(b.vertices[0]).y < -0.8) lower = &b;
    }
    ASSERT_TRUE(upper && lower);
    for (const auto& v : upper->vertices) {
        EXPECT_LT(geom::Length(N(v) - Vec3{0, 1, 0}), 1e-6);
        EXPECT_EQ(v.tex[0], 0);
        EXPECT_EQ(v.tex[1], 0);
    }
    std::set<std::array<float, 3>> axis, wall;
    for (const auto& v : lower->vertices) {
        const bool on_axis = geom::Length(N(v) - Vec3{0, -0.824754, 0.565491}) < 1e-4;
        (on_axis ? axis : wall).insert({v.pos[0], v.pos[1], v.pos[2]});
    }
    EXPECT_EQ(axis.size(), 9u);
    EXPECT_EQ(wall.size(), 7u);
    // Its hub is column 1 of P0: u 0.0615239 on the wall.
    bool hub_on_wall = false;
    for (const auto& v : All(m))
        hub_on_wall =
            hub_on_wall || (v.tex[0] == 0.0615239f && v.tex[1] == 1 &&
                            P(v).x == P(lower->vertices[0]).x && P(v).y == P(lower->vertices[0]).y);
    EXPECT_TRUE(hub_on_wall);
    // Upper run: radial normals about x 2.44139, z -2.74232; P17 is sent
    // with piece C's texture and piece D's (both v = 0), u in opposite senses.
    std::map<std::array<float, 3>, std::set<float>> at_p17;
    for (const auto& v : All(m)) {
        const Vec3 p = P(v);
        if (p.y > 3.5 && p.y < 5.29) {
            EXPECT_LT(Degrees(N(v), {p.x - 2.44139, 0, p.z + 2.74232}), 0.05);
        }
        if (std::fabs(p.y - 3.44808) < 1e-3 && v.tex[1] == 0)
            at_p17[{v.pos[0], v.pos[1], v.pos[2]}].insert(v.tex[0]);
    }
    EXPECT_EQ(at_p17.size(), 16u);
    for (const auto& [p, s] : at_p17) {
        if (s.count(0.0f) || s.count(0.5f)) continue;
        ASSERT_EQ(s.size(), 2u);
        EXPECT_NEAR(*s.begin() + *s.rbegin(), 1.0f, 1e-6);
    }
    // The horizontal run's rings are 0.305 high (the y factor) and 0.300 wide.
    double lo = 1e9, hi = -1e9;
    for (const auto& v : All(m))
        if (P(v).x > 3.15 && P(v).x < 3.45)
            lo = std::min(lo, double(P(v).y)), hi = std::max(hi, double(P(v).y));
    EXPECT_NEAR(hi - lo, 0.30495, 3e-4);
}

// The right pipe's map of the left pipe.
geom::Affine RightOfLeft() {
    const double rows[3][3] = {
        {-0.997439, 0, -0.000262}, {0, 0.769179, 0}, {-0.000258, 0, 0.997438}};
    return geom::Affine::FromRows(rows, {-0.201793, 1.209630, 0.037530});
}

// Wall records (not the discs') by texture coordinate and position.
using Key = std::array<float, 2>;
std::multimap<Key, MeshVertex> WallRecords(const ModelMesh& m) {
    std::multimap<Key, MeshVertex> out;
    const auto& blocks = m.runs[0].blocks;
    for (size_t b = 0; b < blocks.size(); ++b) {
        if (b == 9 || b == 10) continue;  // both pipes send their discs as blocks 10 and 11
        for (const auto& v : blocks[b].vertices) out.insert({{v.tex[0], v.tex[1]}, v});
    }
    return out;
}

TEST(RightSidePipe, WallIsTheLeftPipesUnderTheMap) {
    const geom::Affine map = RightOfLeft();
    const auto left = WallRecords(LeftSidePipe());
    const auto right = WallRecords(RightSidePipe());
    // Every record of the right wall has a left one with its texture
    // coordinate, mapped onto its position; its normal is that record's
    // turned by the map, but where the right pipe's own quads with their own
    // normals (facet 5 of the lower bend, between vertices 5 and 6) differ.
    double worst_pos = 0, worst_normal = 0;
    int own = 0;
    for (const auto& [key, v] : right) {
        double best_pos = 1e9, best_normal = 1e9;
        auto [from, to] = left.equal_range(key);
        for (auto it = from; it != to; ++it) {
            const double d = geom::Length(map.Point(P(it->second)) - P(v));
            if (d > 1e-4) continue;
            best_pos = std::min(best_pos, d);
            best_normal = std::min(best_normal, Degrees(map.Normal(N(it->second)), N(v)));
        }
        ASSERT_LT(best_pos, 1e-4) << key[0] << " " << key[1];
        worst_pos = std::max(worst_pos, best_pos);
        const bool lower_bend = key[1] > 0.87f && (key[0] == 0.272642f || key[0] == 0.326754f);
        if (lower_bend && best_normal > 0.07) {
            ++own;
            continue;
        }
        worst_normal = std::max(worst_normal, best_normal);
    }
    EXPECT_LT(worst_pos, 2.5e-5);
    EXPECT_LT(worst_normal, 0.07);
    EXPECT_GT(own, 0);
}

TEST(RightSidePipe, OwnDiagonalsDiscsAndBands) {
    const ModelMesh& right = RightSidePipe();
    const ModelMesh& left = LeftSidePipe();
    // An edge between two texture coordinates of the end piece, drawn or not.
    auto has_edge = [](const ModelMesh& m, Key a, Key b) {
        for (const auto& block : m.runs[0].blocks)
            for (const geom::Tri& t : geom::Drawn(block)) {
                const MeshVertex* c[3] = {&t.a, &t.b, &t.c};
                for (int k = 0; k < 3; ++k) {
                    const Key p = {c[k]->tex[0], c[k]->tex[1]},
                              q = {c[(k + 1) % 3]->tex[0], c[(k + 1) % 3]->tex[1]};
                    if ((p == a && q == b) || (p == b && q == a)) return true;
                }
            }
        return false;
    };
    // Past the end piece's first row its quads are cut from vertex k of one
    // ring to k + 1 of the next; the left pipe's the other way; the first row
    // the other way round in both.
    const float s = 1 / 16.0f;
    EXPECT_TRUE(has_edge(right, {3 * s, 2 * s}, {4 * s, 3 * s}));
    EXPECT_FALSE(has_edge(right, {4 * s, 2 * s}, {3 * s, 3 * s}));
    EXPECT_TRUE(has_edge(left, {4 * s, 2 * s}, {3 * s, 3 * s}));
    EXPECT_TRUE(has_edge(right, {4 * s, 0}, {3 * s, s}));
    EXPECT_TRUE(has_edge(left, {3 * s, 0}, {4 * s, s}));
    // The discs: the end disc fanned from vertex 15 with the disc's normal,
    // the lower one from vertex 5, vertices 5 and 11 with their own normals.
    const auto& blocks = right.runs[0].blocks;
    for (const auto& v : blocks[9].vertices) {
        EXPECT_LT(geom::Length(N(v) - Vec3{-1, 0, -0.00028}), 2e-4);
        EXPECT_NEAR(P(v).x, 3.49794, 2e-4);
    }
    const auto& lower = blocks[10].vertices;
    ASSERT_EQ(lower.size(), 30u);
    EXPECT_LT(geom::Length(N(lower[0]) - Vec3{-0.717065, -0.694046, 0.0641617}), 1e-5);
    int at11 = 0, disc = 0;
    for (const auto& v : lower) {
        if (geom::Length(N(v) - Vec3{-0.68983, 0.716815, 0.101547}) < 1e-5) ++at11;
        if (geom::Length(N(v) - Vec3{-0.81856, -0.0651465, 0.570715}) < 2e-3) ++disc;
    }
    EXPECT_EQ(at11, 1);
    EXPECT_EQ(disc, 9);
    // The bands: each family climbs a row and turns a facet every two
    // triangles; their last single triangles lie in fixed places.
    for (int b = 13; b <= 25; ++b)
        EXPECT_EQ(int(geom::Drawn(blocks[b]).size()), 27 - 2 * (b - 13)) << b;
    for (int b = 27; b <= 38; ++b)
        EXPECT_EQ(int(geom::Drawn(blocks[b]).size()), 25 - 2 * (b - 27)) << b;
    auto rows_of = [](const MeshPrimitive& block) {
        std::set<float> v;
        for (const auto& x : block.vertices) v.insert(x.tex[1]);
        return v;
    };
    // The first band runs from ring 21 to ring 37, so does facet 0's strip
    // from ring 22.
    EXPECT_EQ(rows_of(blocks[11]).size(), 17u);
    EXPECT_EQ(*rows_of(blocks[12]).begin(), s);
    EXPECT_EQ(*rows_of(blocks[12]).rbegin(), 1.0f);
    EXPECT_EQ(rows_of(blocks[26]), (std::set<float>{1 * s, 2 * s}));
    EXPECT_EQ(rows_of(blocks[39]), (std::set<float>{14 * s, 15 * s}));
    // The level runs are 0.229 high, the vertical run (ring 7) 0.299 across.
    double lo = 1e9, hi = -1e9, x_lo = 1e9, x_hi = -1e9;
    for (const auto& v : All(right)) {
        if (P(v).x < 5.5 && P(v).x > 3.6)
            lo = std::min(lo, double(P(v).y)), hi = std::max(hi, double(P(v).y));
        if (std::fabs(P(v).y + 0.20517) < 1e-3)
            x_lo = std::min(x_lo, double(P(v).x)), x_hi = std::max(x_hi, double(P(v).x));
    }
    EXPECT_NEAR(hi - lo, 0.2293, 3e-4);
    EXPECT_NEAR(x_hi - x_lo, 0.2992, 3e-4);
}

TEST(LeftRearPipe, ClosedButForItsChordMidpointsAndStripKinds) {
    const ModelMesh& m = LeftRearPipe();
    EXPECT_EQ(UnpairedSplitEdges(m), 0);
    int lists = 0, shortest = 1000, longest = 0;
    for (const auto& b : m.runs[0].blocks) {
        const int n = static_cast<int>(b.vertices.size());
        if (b.mode == GL_TRIANGLES) {
            ++lists;
            EXPECT_EQ(n, 3);
            continue;
        }
        shortest = std::min(shortest, n);
        longest = std::max(longest, n);
    }
    EXPECT_EQ(lists, 2);
    EXPECT_GE(shortest, 4);
    EXPECT_LE(longest, 125);
}

TEST(LeftRearPipe, CollarIsTheShortBentPipesSideWalk) {
    // The end collar's 16 x 16 quads go the way of the short bent pipe's
    // straight side: the two corner triangles, the border, the nested strips.
    const auto& rear = LeftRearPipe().runs[0].blocks;
    const auto& pipe = ShortBentPipe().runs[0].blocks;
    std::vector<std::pair<int, int>> pairs = {{165, 2}, {166, 5}, {167, 6}};
    for (int k = 0; k < 14; ++k) pairs.push_back({168 + k, 7 + k});
    for (const auto& [r, p] : pairs) {
        ASSERT_EQ(rear[r].vertices.size(), pipe[p].vertices.size()) << r;
        for (size_t v = 0; v < rear[r].vertices.size(); ++v) {
            EXPECT_EQ(rear[r].vertices[v].tex[0], pipe[p].vertices[v].tex[0]) << r << " " << v;
            EXPECT_EQ(rear[r].vertices[v].tex[1], pipe[p].vertices[v].tex[1]) << r << " " << v;
        }
    }
}

TEST(LeftRearPipe, EndsSeamsAndChordMidpoints) {
    const ModelMesh& m = LeftRearPipe();
    const auto& blocks = m.runs[0].blocks;
    // Cap A: the flat face of the oblique end ring's 18 points, its fixed
    // normal, texture (0, 0); cap B: 16 points fanned from the -x vertex.
    const auto& a = blocks.front().vertices;
    ASSERT_EQ(a.size(), 34u);
    std::set<std::array<float, 3>> rim;
    for (const auto& v : a) {
        EXPECT_LT(geom::Length(N(v) - Vec3{0.996197, 0, 0.0871343}), 1e-6);
        EXPECT_EQ(v.tex[0], 0);
        EXPECT_EQ(v.tex[1], 0);
        EXPECT_NEAR(geom::Dot(P(v) - Vec3{-6.508, 0.746, 1.382}, {0.996197, 0, 0.0871343}), 0,
                    1e-3);
        rim.insert({v.pos[0], v.pos[1], v.pos[2]});
    }
    EXPECT_EQ(rim.size(), 18u);
    // The wall's normals at the end-A ring lean toward the end face by up to
    // 40.2 degrees (the wedge's own slant; the edge is not shaded round).
    const Vec3 centre{-6.508, 0.746, 1.382};
    double most = 0, least = 90;
    for (const auto& v : All(m)) {
        if (!rim.count({v.pos[0], v.pos[1], v.pos[2]}) || (v.tex[0] == 0 && v.tex[1] == 0))
            continue;
        const Vec3 d = P(v) - centre;
        const double lean = Degrees(N(v), {d.x, d.y / (1.0495 * 1.0495), d.z});
        most = std::max(most, lean), least = std::min(least, lean);
    }
    EXPECT_NEAR(most, 40.2, 0.5);
    EXPECT_GT(least, 5.0);
    const auto& b = blocks.back().vertices;
    ASSERT_EQ(b.size(), 30u);
    EXPECT_NEAR(P(b[0]).x, -3.278, 2e-3);
    for (const auto& v : b) {
        EXPECT_LT(geom::Length(N(v) - Vec3{0, 1, -0.000849}), 2e-4);
        EXPECT_NEAR(P(v).y, 4.957, 1e-3);
    }
    // The riser's foot (station 13, pieces 2 and 3): 18 positions, the
    // seam's sent with u 0 and 1; piece 3's u is (angle about y from +x
    // toward +z, plus 33.75 degrees) / 360 and the chord midpoints lie on
    // the straight edges between their neighbours.
    std::map<std::array<float, 3>, std::set<float>> foot;
    for (const auto& v : All(m)) {
        if (std::fabs(P(v).y - 1.420) > 2e-3 || v.tex[1] != 1) continue;  // piece 3's v at its foot
        foot[{v.pos[0], v.pos[1], v.pos[2]}].insert(v.tex[0]);
    }
    ASSERT_EQ(foot.size(), 18u);
    int seams = 0;
    std::vector<std::pair<double, Vec3>> around;
    for (const auto& [p, us] : foot) {
        const double phi = std::atan2(p[2] + 2.763, p[0] + 7.348) * 180 / geom::kPi;
        around.push_back({phi, {p[0], p[1], p[2]}});
        if (us.count(0.0f) && us.count(1.0f)) {
            ++seams;
            EXPECT_NEAR(phi, -33.75, 0.3);
            continue;
        }
        ASSERT_EQ(us.size(), 1u);
        EXPECT_NEAR(*us.begin(), std::fmod(phi + 33.75 + 720, 360) / 360, 1e-3) << phi;
    }
    EXPECT_EQ(seams, 1);
    std::sort(around.begin(), around.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    int midpoints = 0;
    for (size_t k = 0; k < around.size(); ++k) {
        const Vec3 prev = around[(k + 17) % 18].second, here = around[k].second,
                   next = around[(k + 1) % 18].second;
        if (geom::Length(here - 0.5 * (prev + next)) < 1e-5) ++midpoints;
    }
    EXPECT_EQ(midpoints, 2);
    // The lower run's end (station 7): 0.300 across and 0.315 top to bottom.
    double lo = 1e9, hi = -1e9, x_lo = 1e9, x_hi = -1e9;
    for (const auto& v : All(m)) {
        const Vec3 p = P(v);
        if (p.z > -2.0 || p.z < -2.2 || p.y > 1) continue;
        lo = std::min(lo, p.y), hi = std::max(hi, p.y), x_lo = std::min(x_lo, p.x),
        x_hi = std::max(x_hi, p.x);
    }
    EXPECT_NEAR(hi - lo, 0.315, 1e-3);
    EXPECT_NEAR(x_hi - x_lo, 0.2993, 1e-3);
}

TEST(LeftRearPipe, NormalsNearRadialWithCreasesOnTheLevelParts) {
    const ModelMesh& m = LeftRearPipe();
    // Where the upper run starts (station 22) the top and bottom lines carry
    // one normal for each quad beside them, some 11 degrees off radial; every
    // other position one, near radial.
    std::map<std::array<float, 3>, std::set<std::array<float, 3>>> at;
    for (const auto& v : All(m)) {
        if (std::fabs(P(v).x + 6.088) > 2e-3) continue;
        at[{v.pos[0], v.pos[1], v.pos[2]}].insert({v.normal[0], v.normal[1], v.normal[2]});
    }
    ASSERT_EQ(at.size(), 16u);
    for (const auto& [p, ns] : at) {
        const Vec3 radial =
            geom::Normalized(Vec3{0, (p[1] - 3.897) / (1.0495 * 1.0495), p[2] + 2.764});
        const bool top_or_bottom = std::fabs(radial.y) > 0.99;
        for (const auto& n : ns) {
            const double off = Degrees({n[0], n[1], n[2]}, radial);
            if (top_or_bottom) {
                EXPECT_NEAR(off, 11.7, 1.0) << p[1];
            } else {
                EXPECT_LT(off, 1.5) << p[1] << " " << p[2];
            }
        }
        EXPECT_EQ(ns.size(), top_or_bottom ? 4u : 1u) << p[1] << " " << p[2];
    }
}

}  // namespace
}  // namespace orven::scenes
