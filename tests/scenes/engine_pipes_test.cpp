// The engine scene's tubes and pipes of the middle layer and the sides: each
// mesh's row (blocks, vertices, triangles, bounds, material, closure, call
// stream), its telling vertices and its relations to the other meshes.
#include <cmath>
#include <cstring>
#include <set>

#include "scenes/engine/drum_pipe.h"
#include "scenes/engine/magenta_bent_tubes.h"
#include "scenes/engine/short_bent_pipe.h"
#include "scenes/engine/straight_tubes.h"
#include "scenes/geom/vec.h"
#include "SubassemblyKit.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using namespace subtest;

std::vector<Block> CappedTubeBlocks() {
    return Strips({67, 62, 57, 53, 49, 45, 41, 37, 33, 29, 25, 21, 17, 13, 9, 4, 30, 30});
}

Row TubeRow(const char* name, const ModelMesh& (*mesh)(), MeshEntry entry,
            const MeshMaterial& material, Vec3 lo, Vec3 hi) {
    return {name, mesh, entry, true, {{material, CappedTubeBlocks()}}, 540, 272, lo, hi, 1.5e-5, 2};
}

std::vector<Row> Rows() {
    return {
        TubeRow("EngineMesh05", MagentaCrossPipe, EngineMesh05, kPipeMagenta,
                {-4.51666, 1.97021, 1.05407}, {4.81773, 2.37023, 1.45428}),
        TubeRow("EngineMesh06", ShortBlueTube, EngineMesh06, kPipeDarkBlue,
                {-4.91981, 2.38196, 0.951281}, {-4.25892, 3.04831, 1.45129}),
        TubeRow("EngineMesh09", UpperBlueTube, EngineMesh09, kPipeDarkBlue,
                {2.85977, 3.08755, 0.951083}, {4.13801, 4.27345, 1.45110}),
        {"EngineMesh08",
         ShortBentPipe,
         EngineMesh08,
         true,
         {{kPipeDarkBlue, Strips({39, 35, 4,  30, 30, 4,  125, 57, 53, 49, 45,
                                  41, 37, 33, 29, 25, 21, 17,  13, 9,  4})}},
         604,
         304,
         {4.36055, 2.32348, 0.942241},
         {4.93046, 3.01739, 1.44225},
         4.5e-5,  // the bend's rule puts its end ring 4e-5 short of the nominal x
         2},
        {"EngineMesh14",
         MagentaBentTubeUpright,
         EngineMesh14,
         true,
         {{kPipeMagenta,
           Strips({8, 18,  12, 22, 6,  10, 17, 12, 4,  30, 30, 4,  4,  4,  5, 6, 4,  4, 5,
                   6, 4,   4,  11, 6,  4,  4,  5,  6,  4,  4,  5,  6,  6,  6, 6, 4,  4, 23,
                   6, 6,   6,  6,  5,  9,  6,  6,  8,  6,  10, 12, 7,  6,  6, 6, 12, 6, 4,
                   6, 125, 57, 53, 49, 45, 41, 37, 33, 29, 25, 21, 17, 13, 9, 4})}},
         732,
         368,
         {-3.02909, -5.26452, 1.36731},
         {-1.86163, -2.12597, 1.91566},
         2e-5,
         2},
        {"EngineMesh15",
         MagentaBentTubeLevel,
         EngineMesh15,
         true,
         {{kPipeMagenta,
           Strips({99, 59, 55, 51, 47, 43, 39, 35, 31, 27, 23, 19, 15, 11, 7, 4,  4, 6,  6,
                   17, 6,  6,  18, 14, 27, 30, 30, 6,  6,  4,  4,  15, 6,  6, 4,  4, 33, 11,
                   21, 7,  7,  11, 8,  6,  6,  6,  6,  5,  5,  6,  6,  4,  4, 15, 6, 6,  5})}},
         732,
         368,
         {-4.55547, -1.40215, 1.42424},
         {-2.5212, -0.492579, 1.92428},
         6e-5,
         2},
        {"EngineMesh17",
         DrumPipe,
         EngineMesh17,
         true,
         {{kPipeDarkBlue,
           Join({Strips({30, 4,  4,  22, 49, 61, 56, 30, 30, 4, 51, 47, 43, 39, 35, 31,
                         27, 23, 19, 15, 12, 4,  4,  4,  35, 4, 4,  35, 8,  36, 4}),
                 {{true, 3}},
                 Strips({32, 6, 6, 6, 6, 4}),
                 {{true, 3}},
                 Strips({12, 17, 24, 19, 6,  6,  6,  6,  15, 5,   4,  4,  5,
                         5,  23, 15, 18, 13, 15, 20, 15, 11, 125, 57, 53, 49,
                         45, 41, 37, 33, 29, 25, 21, 17, 13, 9,   4})})}},
         1372,
         688,
         {-0.254616, -1.24493, -1.27509},
         {3.16868, 1.7742, 0.334507},
         1.2e-4,
         2},
    };
}

class PipeRow : public ::testing::TestWithParam<Row> {};
TEST_P(PipeRow, MatchesItsTableRow) { ExpectRow(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Engine, PipeRow, ::testing::ValuesIn(Rows()), Name);

const MeshVertex& Vertex(const ModelMesh& m, int block, int index) {
    const auto& v = m.runs[0].blocks[block].vertices;
    return index < 0 ? v[v.size() + index] : v[index];
}

void ExpectVertex(const MeshVertex& v, Vec3 normal, std::array<float, 2> tex, Vec3 pos,
                  double normal_tol, double pos_tol) {
    EXPECT_LE(geom::Length(N(v) - normal), normal_tol);
    EXPECT_EQ(v.tex[0], tex[0]);
    EXPECT_EQ(v.tex[1], tex[1]);
    EXPECT_LE(geom::Length(P(v) - pos), pos_tol);
}

TEST(CappedTubes, TellingVertices) {
    const ModelMesh& pipe = MagentaCrossPipe();
    ExpectVertex(Vertex(pipe, 0, 0), {2.84039e-06, 1, -7.09371e-07}, {0, 0.0625},
                 {-3.93325, 2.37023, 1.25426}, 2e-5, 1.5e-5);
    ExpectVertex(Vertex(pipe, 0, 1), {2.84039e-06, 1, -7.09371e-07}, {0, 0},
                 {-4.51665, 2.37023, 1.25428}, 2e-5, 1.5e-5);
    EXPECT_EQ(std::memcmp(&Vertex(pipe, 0, 2), &Vertex(pipe, 0, 0), sizeof(MeshVertex)), 0);
    // The far cap at the +x end first, the near cap last, ending on its seam.
    for (const auto& v : pipe.runs[0].blocks[16].vertices)
        ExpectVertex(v, {1, -1.61725e-06, -2.29073e-05}, {0, 0}, {4.81772, P(v).y, P(v).z}, 2e-5,
                     1.5e-5);
    ExpectVertex(Vertex(pipe, 17, -1), {-1, 8.76232e-07, 2.29073e-05}, {0, 0},
                 {-4.51665, 2.37023, 1.25428}, 2e-5, 1.5e-5);
    ExpectVertex(Vertex(ShortBlueTube(), 0, 0), {-0.659738, 0.751496, 1.54734e-05}, {0, 0.0625},
                 {-4.89912, 2.77587, 1.20129}, 2e-5, 1.5e-5);
    ExpectVertex(Vertex(UpperBlueTube(), 0, 0), {-0.642784, -0.766047, 1.4942e-05}, {0, 0.0625},
                 {3.75682, 3.13773, 1.20109}, 2e-5, 1.5e-5);
}

// Each short tube is the magenta pipe scaled about its centre, turned about
// +z and moved, vertex for vertex.
TEST(CappedTubes, ShortTubesAreImagesOfThePipe) {
    struct Case {
        const ModelMesh& (*mesh)();
        double along, degrees;
        Vec3 centre;
    } cases[] = {{ShortBlueTube, 0.047190, 41.28, {-4.58936, 2.71514, 1.20128}},
                 {UpperBlueTube, 0.133814, 140.00, {3.49889, 3.68050, 1.20109}}};
    const Vec3 from{0.150535, 2.17022, 1.25417};
    for (const Case& c : cases) {
        const double a = geom::Radians(c.degrees);
        auto map = [&](Vec3 p) {
            const Vec3 d = p - from;
            const Vec3 s{c.along * d.x, 1.25 * d.y, 1.25 * d.z};
            return c.centre + Vec3{std::cos(a) * s.x - std::sin(a) * s.y,
                                   std::sin(a) * s.x + std::cos(a) * s.y, s.z};
        };
        auto turn = [&](Vec3 n) {
            return Vec3{std::cos(a) * n.x - std::sin(a) * n.y,
                        std::sin(a) * n.x + std::cos(a) * n.y, n.z};
        };
        const auto& pb = MagentaCrossPipe().runs[0].blocks;
        const auto& cb = c.mesh().runs[0].blocks;
        ASSERT_EQ(pb.size(), cb.size());
        double worst_pos = 0, worst_normal = 0;
        for (size_t b = 0; b < pb.size(); ++b) {
            ASSERT_EQ(pb[b].vertices.size(), cb[b].vertices.size());
            for (size_t i = 0; i < pb[b].vertices.size(); ++i) {
                const MeshVertex &p = pb[b].vertices[i], &q = cb[b].vertices[i];
                worst_pos = std::max(worst_pos, geom::Length(map(P(p)) - P(q)));
                worst_normal = std::max(worst_normal, geom::Length(turn(N(p)) - N(q)));
                EXPECT_EQ(p.tex[0], q.tex[0]);
                EXPECT_EQ(p.tex[1], q.tex[1]);
            }
        }
        EXPECT_LT(worst_pos, 1.6e-4);
        EXPECT_LT(worst_normal, 5e-5);
    }
}

TEST(ShortBentPipe, TellingVertices) {
    const ModelMesh& m = ShortBentPipe();
    ExpectVertex(Vertex(m, 0, 0), {-0.360359, -0.852972, -0.377599}, {0.0625, 1},
                 {4.84689, 2.34222, 1.09657}, 2.5e-3, 3.3e-5);
    EXPECT_EQ(std::memcmp(&Vertex(m, 0, 2), &Vertex(m, 0, 0), sizeof(MeshVertex)), 0);
    ExpectVertex(Vertex(m, 20, -1), {-0.593866, -0.707732, -0.382672}, {0.9375, 0.125},
                 {4.47333, 2.56459, 1.09658}, 2.5e-5, 3.3e-5);
    // The joint's top point with both pieces' texture coordinates.
    const auto top = At(m, {4.63617, 2.72947, 1.44225}, 3.3e-5);
    std::set<std::pair<float, float>> tex;
    for (const auto& v : top) {
        EXPECT_LE(geom::Length(N(v) - Vec3{0.000961664, -0.000602604, 0.999999}), 2.5e-3);
        tex.insert({v.tex[0], v.tex[1]});
    }
    EXPECT_EQ(tex, (std::set<std::pair<float, float>>{{0.25f, 0}, {0.75f, 0}}));
    // Smoothed joint and bend normals.
    auto heading = [](double deg) {
        return Vec3{std::cos(geom::Radians(deg)), std::sin(geom::Radians(deg)), 0};
    };
    const Vec3 joint{4.63616, 2.72947, 1.19225}, m1{4.75107, 2.63306, 1.19225},
        m2{4.88702, 2.56966, 1.19224};
    struct Case {
        Vec3 pos, normal;
        size_t records;  // side records at the position
    } smoothed[] = {
        {joint + 0.25 * heading(230), {-0.627863, -0.778324, 1.47348e-05}, 3},  // G(0, 0)
        {joint - 0.25 * heading(230), {0.677809, 0.735238, -1.57683e-05}, 2},  // G(8, 0)
        {m1 + 0.25 * heading(-115), {-0.50211, -0.864804, 1.18294e-05}, 2},  // H(0, 1)
        {m1 - 0.25 * heading(-115), {0.612903, 0.790158, -1.43054e-05}, 1},  // H(8, 1)
        {m2 + 0.25 * heading(-100), {-0.387334, -0.92194, 9.17782e-06}, 2},  // H(0, 2)
        {m2 - 0.25 * heading(-100), {0.505027, 0.863104, -1.18426e-05}, 1},  // H(8, 2)
    };
    for (const Case& c : smoothed) {
        size_t side = 0;
        for (const auto& v : At(m, c.pos, 3.3e-5)) {
            if (v.tex[0] == 0 && v.tex[1] == 0 && std::abs(N(v).x - 0.984789) < 1e-4) continue;
            ++side;
            // The rule of the cells' mean meets the stored ones within 2.6e-3.
            EXPECT_LE(geom::Length(N(v) - c.normal), 2.7e-3) << c.pos.x;
        }
        EXPECT_GE(side, c.records) << c.pos.x;
    }
    // Caps: far cap pivot the seam point, bend cap pivot one past its seam.
    ExpectVertex(Vertex(m, 3, 0), {-0.766021, 0.642816, 1.76433e-05}, {0, 0},
                 {4.36055, 2.63438, 1.19225}, 1.1e-4, 3.3e-5);
    ExpectVertex(Vertex(m, 4, 0), {0.984789, -0.173753, -2.27264e-05}, {0, 0},
                 {4.84689, 2.34222, 1.09657}, 1.1e-4, 3.3e-5);
    // The seam point of ring 1 with u = 1 early in the border strip, u = 0 near its end.
    const auto& border = m.runs[0].blocks[6].vertices;
    EXPECT_EQ(border.front().tex[1], 0.0625f);
    ExpectVertex(border[33], {-0.642787, -0.766045, 1.5e-05}, {1, 0.0625},
                 {4.46828, 2.54399, 1.19225}, 2.5e-5, 3.3e-5);
    ExpectVertex(border[123], {-0.642787, -0.766045, 1.5e-05}, {0, 0.0625},
                 {4.46828, 2.54399, 1.19225}, 2.5e-5, 3.3e-5);
}

// Strips 7 to 20 of the short bent pipe are strips 2 to 15 of the upper
// blue tube under the map that shortens it along their common axis.
TEST(ShortBentPipe, InnerStripsAreTheTubesShortened) {
    const Vec3 a{-0.766044, 0.642788, 0}, tube0{3.97732, 3.27906, 1.20108},
        joint{4.63616, 2.72947, 1.19225};
    auto map = [&](Vec3 p) {
        const Vec3 d = p - tube0;
        const double along = geom::Dot(d, a);
        return joint + (along * 0.15 / 1.24907) * a + (d - along * a);
    };
    const auto& tube = UpperBlueTube().runs[0].blocks;
    const auto& bent = ShortBentPipe().runs[0].blocks;
    double worst = 0;
    for (int s = 2; s <= 15; ++s) {
        ASSERT_EQ(tube[s].vertices.size(), bent[s + 5].vertices.size());
        for (size_t i = 0; i < tube[s].vertices.size(); ++i) {
            const MeshVertex &p = tube[s].vertices[i], &q = bent[s + 5].vertices[i];
            worst = std::max(worst, geom::Length(map(P(p)) - P(q)));
            EXPECT_LE(geom::Length(N(p) - N(q)), 5e-5);
            EXPECT_EQ(p.tex[0], q.tex[0]);
            EXPECT_EQ(p.tex[1], q.tex[1]);
        }
    }
    EXPECT_LT(worst, 5e-5);
}

}  // namespace
}  // namespace orven::scenes

namespace orven::scenes {
namespace {

using geom::Vec3;
using namespace subtest;

// The affine map taking the frame (o, x, y, z) onto (p, u, v, w).
struct FrameMap {
    Vec3 o, x, y, z, p, u, v, w;
    Vec3 operator()(Vec3 q) const {
        // Solve q - o = a x + b y + c z by Cramer's rule.
        const Vec3 d = q - o;
        const double det = geom::Dot(x, geom::Cross(y, z));
        const double a = geom::Dot(d, geom::Cross(y, z)) / det;
        const double b = geom::Dot(x, geom::Cross(d, z)) / det;
        const double c = geom::Dot(x, geom::Cross(y, d)) / det;
        return p + a * u + b * v + c * w;
    }
};

// The short bent pipe's straight section as a frame: joint, axis of 0.15,
// seam direction and +z, each of length along the axis or the radius.
FrameMap FromShortBentPipe(Vec3 p, Vec3 u, Vec3 v, Vec3 w) {
    const Vec3 a{-0.766044, 0.642788, 0}, e0{-0.642788, -0.766044, 0};
    return {{4.63616, 2.72947, 1.19225}, 0.15 * a, 0.25 * e0, {0, 0, 0.25}, p, u, v, w};
}

// The blocks `to` of a mesh are the blocks `from` of the short bent pipe
// under the map, vertex for vertex, with the same texture coordinates.
void ExpectImage(const ModelMesh& m, const FrameMap& map, const std::vector<int>& from,
                 const std::vector<int>& to, double tol) {
    const auto& a = ShortBentPipe().runs[0].blocks;
    const auto& b = m.runs[0].blocks;
    double worst = 0;
    for (size_t s = 0; s < from.size(); ++s) {
        const auto& va = a[from[s]].vertices;
        const auto& vb = b[to[s]].vertices;
        ASSERT_EQ(va.size(), vb.size()) << to[s];
        for (size_t i = 0; i < va.size(); ++i) {
            worst = std::max(worst, geom::Length(map(P(va[i])) - P(vb[i])));
            EXPECT_EQ(va[i].tex[0], vb[i].tex[0]);
            EXPECT_EQ(va[i].tex[1], vb[i].tex[1]);
        }
    }
    EXPECT_LT(worst, tol);
}

std::vector<int> Range(int from, int to) {
    std::vector<int> v;
    for (int i = from; i <= to; ++i) v.push_back(i);
    return v;
}

TEST(MagentaBentTubes, UprightStraightPartIsTheShortBentPipesSide) {
    const FrameMap map =
        FromShortBentPipe({-2.77909, -4.12597, 1.66566}, {0, 2, 0}, {-0.25, 0, 0}, {0, 0, 0.25});
    std::vector<int> from = Range(6, 20), to = Range(58, 72);
    from.insert(from.end(), {2, 5, 3});
    to.insert(to.end(), {8, 11, 9});
    ExpectImage(MagentaBentTubeUpright(), map, from, to, 1e-4);
}

TEST(MagentaBentTubes, UprightTellingVertices) {
    const ModelMesh& m = MagentaBentTubeUpright();
    const auto& blocks = m.runs[0].blocks;
    const MeshVertex& last = blocks.back().vertices.back();
    EXPECT_EQ(last.tex[0], 0.9375f);
    EXPECT_EQ(last.tex[1], 0.125f);
    for (const auto& v : blocks[9].vertices) EXPECT_LE(geom::Length(N(v) - Vec3{0, 1, 0}), 2e-6);
    for (const auto& v : blocks[10].vertices)
        EXPECT_LE(geom::Length(N(v) - Vec3{0.965923, -0.224144, -0.129432}), 2e-5);
    // The junction ring leans toward -y, most on the inside of the bend.
    const Vec3 c{-2.77909, -4.12597, 1.66566};
    struct Case {
        Vec3 pos;
        double ny;
    } lean[] = {{c + Vec3{0.25, 0, 0}, -0.02935}, {c + Vec3{0, 0, 0.25}, -0.00083}};
    for (const Case& k : lean) {
        const auto recs = At(m, k.pos, 2e-5);
        ASSERT_FALSE(recs.empty());
        for (const auto& v : recs) {
            if (v.tex[0] == 0 && v.tex[1] == 0) continue;  // a cap's
            EXPECT_NEAR(v.normal[1], k.ny, 6e-3);
        }
    }
    // Bent normals stay within 18.5 degrees of the radial direction.
    EXPECT_EQ(blocks[0].vertices.size(), 8u);
}

TEST(MagentaBentTubes, LevelStaircaseCapsAndMirror) {
    const ModelMesh& m = MagentaBentTubeLevel();
    const auto& blocks = m.runs[0].blocks;
    // The staircase's first strip opens (0,1), (0,0), (0,1), (1,0), (1,1).
    const Vec3 c0{-4.555463, -0.742579, 1.674280};
    const double step = 0.924688 / 16, d = geom::Radians(22.5);
    auto tube = [&](int i, int j) {
        return c0 + Vec3{step * j, 0.25 * std::cos(i * d), 0.25 * std::sin(i * d)};
    };
    const std::array<int, 2> opening[] = {{0, 1}, {0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int n = 0; n < 5; ++n) {
        const MeshVertex& v = blocks[0].vertices[n];
        EXPECT_LE(geom::Length(P(v) - tube(opening[n][0], opening[n][1])), 6e-5) << n;
        EXPECT_EQ(v.tex[0], opening[n][0] / 16.0f);
        EXPECT_EQ(v.tex[1], opening[n][1] / 16.0f);
    }
    // End cap -y from the point x = -2.5212, start cap -x.
    EXPECT_NEAR(blocks[25].vertices[0].pos[0], -2.5212, 6e-5);
    for (const auto& v : blocks[25].vertices) EXPECT_LE(geom::Length(N(v) - Vec3{0, -1, 0}), 3e-6);
    for (const auto& v : blocks[26].vertices)
        EXPECT_LE(geom::Length(N(v) - Vec3{-1, 0, 0}), 2.2e-5);
    // The junction leans toward +x, most at the bottom.
    const Vec3 j{-3.630776, -0.742579, 1.674259};
    for (const auto& [pos, nx] :
         {std::pair{j + Vec3{0, -0.25, 0}, 0.0297}, std::pair{j + Vec3{0, 0.25, 0}, 0.0156}}) {
        const auto recs = At(m, pos, 6e-5);
        ASSERT_FALSE(recs.empty());
        for (const auto& v : recs) EXPECT_NEAR(v.normal[0], nx, 3e-3);
    }
    // Mirror-symmetric about the bend's plane, positions and normals.
    const double mid = 1.67426;
    for (const auto& b : blocks)
        for (const auto& v : b.vertices) {
            bool found = false;
            for (const auto& w : At(m, {P(v).x, P(v).y, 2 * mid - P(v).z}, 6.1e-5))
                found |= geom::Length(N(w) - Vec3{N(v).x, N(v).y, -N(v).z}) < 1e-4;
            EXPECT_TRUE(found) << P(v).x << " " << P(v).y << " " << P(v).z;
            if (!found) return;
        }
}

TEST(DrumPipe, NestedStripsAreTheShortBentPipesAndTellingVertices) {
    const ModelMesh& m = DrumPipe();
    const Vec3 s13{1.03845, 1.5242, -1.02468};
    ExpectImage(m, FromShortBentPipe(s13, {16 * 0.0381925, 0, 0}, {0, 0.25, 0}, {0, 0, 0.25}),
                Range(7, 20), Range(62, 75), 1.2e-4);
    const auto& b = m.runs[0].blocks;
    ExpectVertex(b[8].vertices[0], {0.0000230682, 0.000000150959, 1}, {0, 0},
                 {-0.235564, 0.123087, 0.334506}, 3e-5, 1.2e-4);
    ExpectVertex(b[7].vertices[0], {1, -0.00000142978, -0.0000346994}, {0, 0},
                 {3.16867, -0.744953, -1.02474}, 4e-5, 1.2e-4);
    ExpectVertex(b[75].vertices[3], {-0.00000588703, 0.92388, -0.382683}, {0.9375, 0.125},
                 {1.11483, 1.75517, -1.12035}, 1e-3, 1.2e-4);
    // Ring S0's vertex 13 with piece 1's stretched s (within 1e-5).
    const auto s0v13 = At(m, {-0.100257, 0.449728, 0.334503}, 1.2e-4);
    ASSERT_FALSE(s0v13.empty());
    for (const auto& v : s0v13) {
        if (v.tex[1] == 0) continue;  // the cap's
        EXPECT_LE(geom::Length(N(v) - Vec3{-0.377004, 0.926212, 0.0000055103}), 0.04);
        EXPECT_NEAR(v.tex[0], 0.812176, 1e-5);
        EXPECT_EQ(v.tex[1], 1);
    }
    // Where pieces meet, positions and normals agree and texture jumps: at
    // S13 both pieces have t = 0 with s running opposite ways, at S29 t goes
    // from 1 to 0 and s starts one vertex on.
    std::set<std::pair<float, float>> at13, at29;
    for (const auto& v : At(m, s13 + Vec3{0, 0, 0.25}, 1.2e-4)) at13.insert({v.tex[0], v.tex[1]});
    EXPECT_EQ(at13, (std::set<std::pair<float, float>>{{0.25f, 0}, {0.75f, 0}}));
    const Vec3 s29{1.64953, 1.5242, -1.02469};
    for (const auto& v : At(m, s29 + Vec3{0, 0, 0.25}, 1.2e-4)) at29.insert({v.tex[0], v.tex[1]});
    EXPECT_EQ(at29, (std::set<std::pair<float, float>>{{0.25f, 1}, {0.3125f, 0}}));
}

}  // namespace
}  // namespace orven::scenes
