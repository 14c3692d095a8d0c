// The dark-blue pipe that ends on the cup's wall: its row, telling
// vertices, the cut on its generators and its end face on the cup's outer
// face.
#include <cmath>
#include <set>

#include "scenes/engine/right_group.h"
#include "scenes/engine/vessel_pipe.h"
#include "scenes/geom/strip.h"
#include "scenes/geom/vec.h"
#include "SubassemblyKit.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using namespace subtest;

const MeshMaterial kDarkBlue = {15, 0, 0, 0.301961f, 1, 1, 1};
const Vec3 kOffset{0.00015, -0.00034, 0.0007};
// Blocks of the end face on the outer face, and of the corner cluster.
const std::vector<int> kEndFace = {19, 20, 22, 23, 24, 25, 26, 27, 28, 29,
                                   30, 31, 32, 33, 34, 35, 36, 37, 38};
const std::vector<int> kCluster = {21, 39, 40, 41, 42, 43, 44, 45};

TEST(VesselPipe, MatchesItsTableRow) {
    // The corner cluster is ours (31 triangles at 18 positions against the
    // nominal 36 at 20, one of them too thin to count), so 402 triangles with
    // area at 206 positions.
    ExpectRow({"EngineMesh16",
               VesselPipe,
               EngineMesh16,
               true,
               {{kDarkBlue, Layout({30, 72, 4,  39, 35, 48, 36, 4,  -3, 26, 23, 6,  6,  4, -3, 12,
                                    14, 10, 12, 4,  4,  4,  4,  4,  57, 6,  10, 9,  -3, 4, 4,  22,
                                    8,  8,  -3, 4,  4,  20, -3, 16, 14, 6,  4,  19, 6,  4})}},
               402,
               206,
               {3.89032, -1.36856, -1.27848},
               {5.80172, -0.752422, 0.737158},
               1e-4,
               99});
}

TEST(VesselPipe, TellingVertices) {
    const ModelMesh& m = VesselPipe();
    // The start cap's first vertex, corner 15 of ring 0.
    const MeshVertex& first = m.runs[0].blocks[0].vertices[0];
    EXPECT_LE(geom::Length(N(first) - Vec3{-1, 1.41551e-06, 2.21147e-05}), 1e-6);
    EXPECT_EQ(first.tex[0], 0);
    EXPECT_EQ(first.tex[1], 0);
    EXPECT_LE(geom::Length(P(first) - Vec3{3.89032, -1.08159, -1.26598}), 5e-5);
    const std::vector<Telling> cases = {
        {"top of ring 3",
         {4.88337, -0.755943, -0.960424},
         Vec3{0.00144686, 0.997629, 0.0688022},
         std::array<float, 2>{0.311964f, 0.499997f},
         5e-5,
         1e-3},
        {"cut of generator 15 on the side",
         {5.78412, -1.21338, 0.667409},
         Vec3{0.908382, -0.361435, -0.210254},
         std::nullopt,
         2e-4,
         0.05},
        {"cut of generator 15 on the end face",
         {5.78412, -1.21338, 0.667409},
         Vec3{-0.394775, 0.138455, 0.908286},
         std::nullopt,
         2e-4,
         0.08},
        {"inner end-face vertex",
         {5.61127, -1.08558, 0.621854},
         Vec3{-0.0194185, 0.0317553, 0.999307},
         std::array<float, 2>{0.19479f, 0.5f},
         1e-5,
         1e-3},
    };
    for (const Telling& t : cases) ExpectTelling(m, t);
    // The side's texture at the cut of generator 15: s = 1 at the seam, t
    // from its fraction of the generator.
    bool side = false;
    for (const MeshVertex& v : At(m, {5.78412, -1.21338, 0.667409}, 2e-4))
        if (v.tex[0] == 1) {
            side = true;
            EXPECT_NEAR(v.tex[1], 0.950856, 2e-4);
        }
    EXPECT_TRUE(side);
}

// Generator k is cut at a fixed fraction of its length from ring 6.
TEST(VesselPipe, GeneratorsEndOnTheOuterFace) {
    const Vec3 cut[16] = {{5.80172, -1.11733, 0.665077},  {5.77842, -1.02058, 0.652508},
                          {5.71888, -0.938226, 0.636942}, {5.63282, -0.883008, 0.623755},
                          {5.53612, -0.86427, 0.628697},  {5.44219, -0.884434, 0.644676},
                          {5.36618, -0.940724, 0.673591}, {5.31629, -1.02344, 0.694445},
                          {5.30089, -1.12024, 0.707789},  {5.32097, -1.21593, 0.704759},
                          {5.37587, -1.29675, 0.697779},  {5.45618, -1.35003, 0.68258},
                          {5.5523, -1.36856, 0.674577},   {5.64815, -1.34902, 0.66775},
                          {5.72954, -1.29452, 0.665142},  {5.78412, -1.21338, 0.667409}};
    for (int k = 0; k < 16; ++k)
        EXPECT_FALSE(At(VesselPipe(), cut[k], 2e-4).empty()) << "generator " << k;
}

// The end face: its inner vertices are the cup's outer-face vertices moved by
// the offset, with their normals reversed; every normal points into the
// wall; t is the wall's meridian.
TEST(VesselPipe, EndFaceLiesOnTheCupsOuterFace) {
    const ModelMesh& m = VesselPipe();
    const geom::SweptGrid& g = RightCupGrid();
    std::set<std::array<float, 3>> side;  // positions the tube's side sends
    for (int b = 0; b < 19; ++b)
        for (const MeshVertex& v : m.runs[0].blocks[b].vertices)
            side.insert({v.pos[0], v.pos[1], v.pos[2]});
    std::set<std::array<float, 3>> inner, cut;
    for (int b : kEndFace) {
        for (const MeshVertex& v : m.runs[0].blocks[b].vertices) {
            EXPECT_GT(v.normal[2], 0.8);
            const std::array<float, 3> key{v.pos[0], v.pos[1], v.pos[2]};
            if (side.count(key)) {
                cut.insert(key);
                continue;
            }
            inner.insert(key);
            bool found = false;
            for (int i = 20; i <= 36 && !found; ++i)
                for (int k = 4; k <= 12 && !found; ++k) {
                    const auto& s = g.Stored(i, k);
                    if (geom::Length(Vec3{s[0], s[1], s[2]} + kOffset - P(v)) > 1e-5) continue;
                    found = true;
                    EXPECT_LE(geom::Length(N(v) + g.Normal(i, k, i)), 1e-5);
                    EXPECT_FLOAT_EQ(v.tex[1], k / 16.0f);
                }
            EXPECT_TRUE(found) << P(v).x << " " << P(v).y << " " << P(v).z;
        }
    }
    EXPECT_EQ(inner.size(), 32u);
    EXPECT_EQ(cut.size(), 44u);
}

// The corner cluster lies on the cup's inner face within the expected box and
// faces both ways.
TEST(VesselPipe, CornerClusterFacesBothWays) {
    const ModelMesh& m = VesselPipe();
    int up = 0, down = 0;
    for (int b : kCluster) {
        for (const geom::Tri& t : geom::Drawn(m.runs[0].blocks[b])) {
            for (const MeshVertex* v : {&t.a, &t.b, &t.c}) {
                EXPECT_GE(P(*v).x, 5.60268 - 0.004);
                EXPECT_LE(P(*v).x, 5.76242 + 1e-4);
                EXPECT_GE(P(*v).y, -1.0228 - 1e-4);
                EXPECT_LE(P(*v).y, -0.879684 + 4e-4);
                EXPECT_GE(P(*v).z, 0.702582 - 1e-4);
                EXPECT_LE(P(*v).z, 0.737158 + 1e-6);
            }
            (t.a.normal[2] > 0.5 ? up : down) += t.a.normal[2] > 0.5 || t.a.normal[2] < -0.5;
        }
    }
    EXPECT_GT(up, 0);
    EXPECT_GT(down, 0);
}

}  // namespace
}  // namespace orven::scenes
