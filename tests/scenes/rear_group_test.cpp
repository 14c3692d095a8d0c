// The rear upper tubes and collars (meshes 65, 66, 81, 82): each mesh's
// table row, its creases as the layout's normal rule finds them, telling
// vertices, seams and the partial creases.
#include <algorithm>
#include <cmath>
#include <set>

#include "scenes/engine/rear_group.h"
#include "scenes/geom/revolved_layout.h"
#include "scenes/geom/vec.h"
#include "scenes/geom/vertex.h"
#include "scenes/testing/mesh_analysis.h"
#include "SubassemblyKit.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using namespace subtest;

const MeshMaterial kBlue = {15, 0, 0, 0.301961f, 1, 1, 1};

const ModelMesh& LeftCollar() { return RearCollar(1); }
const ModelMesh& RightCollar() { return RearCollar(0); }
const ModelMesh& RightTube() { return RearTube(0); }
const ModelMesh& LeftTube() { return RearTube(1); }
const MeshMaterial kCyan = {15, 0.0352941f, 0.894118f, 0.87451f, 1, 1, 1};

std::vector<Row> Rows() {
    return {
        {"EngineMesh82",
         LeftCollar,
         EngineMesh82,
         true,
         {{kBlue,
           Strips({47, 34, 127, 57, 267, 127, 139, 63, 37,  53, 123, 59, 29, 49, 119, 55, 45, 115,
                   51, 41, 111, 47, 37,  107, 43,  33, 103, 39, 29,  99, 35, 25, 95,  31, 21, 91,
                   27, 17, 87,  23, 13,  83,  19,  9,  79,  15, 4,   76, 12, 4,  4,   4})}},
         2880,
         1440,
         {-3.87207, 5.13932, -3.48572},
         {-2.39215, 6.36041, -2.0058},
         2.5e-5,
         0},
        {"EngineMesh66",
         RightCollar,
         EngineMesh66,
         true,
         {{kBlue, Strips({184, 6,   214, 91,  39, 37,  163, 75,  83, 35, 111, 49,  6,  4,  4,
                          209, 35,  71,  31,  45, 6,   5,   201, 31, 67, 27,  41,  6,  5,  197,
                          27,  63,  37,  6,   5,  193, 23,  59,  33, 6,  5,   189, 55, 29, 6,
                          5,   185, 51,  25,  6,  5,   181, 47,  21, 6,  5,   177, 43, 17, 6,
                          5,   173, 39,  13,  6,  5,   169, 35,  6,  5,  165, 31,  6,  5,  161,
                          27,  6,   5,   157, 24, 6,   154, 4,   4,  4,  4,   6})}},
         4512,
         2256,
         {2.15871, 5.28319, -3.45507},
         {3.57706, 6.10091, -2.03672},
         2.5e-5,
         0},
        {"EngineMesh81",
         LeftTube,
         EngineMesh81,
         true,
         {{kCyan,
           Strips({153, 4,  4,  42, 6,  69, 69, 4,  96, 59, 4,  4,  37, 12, 37, 12, 51, 5, 29,
                   65,  47, 5,  5,  61, 43, 5,  5,  57, 39, 5,  5,  16, 16, 53, 35, 5,  5, 49,
                   31,  5,  5,  45, 27, 5,  5,  41, 23, 5,  5,  37, 19, 5,  5,  33, 15, 5, 5,
                   17,  12, 29, 11, 5,  5,  25, 7,  5,  5,  21, 5,  18, 4,  12, 6})}},
         1472,
         736,
         {-3.67944, 4.92124, -3.29308},
         {-2.58478, 6.72124, -2.19843},
         2.5e-5,
         0,
         32},
        {"EngineMesh65",
         RightTube,
         EngineMesh65,
         true,
         {{kCyan,
           Strips({47, 42, 4, 4,  42, 34, 75, 31, 37, 37, 69, 83, 35, 37, 75, 31, 37, 14, 116,
                   69, 4,  4, 37, 31, 35, 61, 5,  29, 29, 27, 27, 57, 5,  5,  16, 53, 5,  5,
                   49, 5,  5, 45, 5,  5,  41, 5,  5,  37, 5,  5,  33, 5,  5,  12, 29, 5,  5,
                   25, 5,  5, 21, 5,  5,  17, 5,  5,  14, 5,  4,  4,  4,  4,  12, 12})}},
         1536,
         768,
         {2.32189, 5.12241, -3.29189},
         {3.41388, 6.62241, -2.1999},
         2.5e-5,
         0},
    };
}

class RearGroup : public ::testing::TestWithParam<Row> {};

TEST_P(RearGroup, TableRow) { ExpectRow(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Engine, RearGroup, ::testing::ValuesIn(Rows()), Name);

TEST(RearGroup, ZeroAreaTriangles) { EXPECT_EQ(testing::Analyse(LeftCollar()).zero_area, 75); }

// The left tube's first and last vertices.
TEST(LeftTube, FirstAndLastVertex) {
    const auto& blocks = LeftTube().runs[0].blocks;
    const struct {
        const char* what;
        const MeshVertex& v;
        Vec3 pos, normal;
        std::array<float, 2> tex;
    } cases[] = {
        {"ring 46, column 15",
         blocks.front().vertices[0],
         {-3.13231, 4.92124, -2.74529},
         {0.0671328, -0.984491, -0.162083},
         {1, 0.9375f}},
        {"ring 24, column 16",
         blocks.back().vertices.back(),
         {-3.13212, 6.66106, -3.23022},
         {-3.58288e-08, -1, -5.38733e-07},
         {0.533619f, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_LT(geom::Length(P(c.v) - c.pos), 2.1e-5) << c.what;
        EXPECT_LT(geom::Length(N(c.v) - c.normal), 1.2e-4) << c.what;
        EXPECT_NEAR(c.v.tex[0], c.tex[0], 5e-7) << c.what;
        EXPECT_NEAR(c.v.tex[1], c.tex[1], 5e-7) << c.what;
    }
    // It opens on ring 46 at columns 15, 16, 15.
    EXPECT_TRUE(geom::SameRecord(blocks[0].vertices[0], blocks[0].vertices[2]));
    EXPECT_EQ(blocks[0].vertices[1].tex[1], 1.0f);
}

// Its normals: in the meridian plane but at ring 17, where each corner leans
// away from its own quad along the ring, by 0.0684 in band 16 and 0.0466 in
// band 17; the rim top level and up. The triangles wound against their
// normals are the slivers at the closing point, just beyond the axis.
TEST(LeftTube, NormalsAndSlivers) {
    const float ring17 = 5.09631f, rim = 6.72124f, closing = 4.92124f;
    std::set<std::pair<int, int>> leans;  // (column, signed lean in 1e-4)
    for (const auto& b : LeftTube().runs[0].blocks)
        for (const auto& v : b.vertices) {
            // Column j lies along (-sin, 0, -cos) of j/16 of a turn, even on
            // the rings just beyond the axis.
            const double a = 2 * M_PI * v.tex[1];
            const Vec3 along{-std::cos(a), 0, std::sin(a)};
            const double lean = geom::Dot(N(v), along);
            if (v.pos[1] == ring17) {
                leans.insert({int(std::lround(v.tex[1] * 16)) % 16, int(std::lround(lean * 1e4))});
            } else {
                EXPECT_LT(std::abs(lean), 5e-4) << v.pos[0] << " " << v.pos[1] << " " << v.pos[2];
            }
            if (v.pos[1] == rim && std::abs(v.normal[0]) + std::abs(v.normal[2]) < 1e-2) {
                EXPECT_LT(geom::Length(N(v) - Vec3{0, 1, 0}), 1.3e-6);
            }
        }
    for (int j = 0; j < 16; ++j)
        for (int lean : {-684, 684, -466, 466})
            EXPECT_EQ(leans.count({j, lean}), 1u) << j << " " << lean;
    EXPECT_EQ(leans.size(), 64u);
    int slivers = 0;
    for (const geom::Tri& t : testing::Analyse(LeftTube()).drawn) {
        const Vec3 face = geom::Cross(P(t.b) - P(t.a), P(t.c) - P(t.a));
        if (geom::Dot(face, N(t.a)) > 0 && geom::Dot(face, N(t.b)) > 0 &&
            geom::Dot(face, N(t.c)) > 0)
            continue;
        ++slivers;
        int closing_corners = 0;
        for (const MeshVertex* v : {&t.a, &t.b, &t.c})
            if (v->pos[1] == closing) ++closing_corners;
        EXPECT_EQ(closing_corners, 2);
        EXPECT_LT(geom::Length(face) / 2, 3.1e-6);
    }
    EXPECT_EQ(slivers, 32);
}

// At the crease P0 the left collar's skirt and bottom face meet: (radial,
// vertical) normals and s on each side, at a sector inside the loop.
TEST(RearGroup, LeftCollarsFirstPointIsACrease) {
    const double a = geom::Radians(22.5 * 3);
    const Vec3 radial{std::cos(a), 0, std::sin(a)};
    const Vec3 p = Vec3{-3.13211, 5.13932, -2.74576} + 0.43078 * radial;
    ExpectTelling(LeftCollar(), {"skirt", p, 0.929 * radial + Vec3{0, -0.370, 0},
                                 std::array<float, 2>{0, 7 / 16.0f}, 2.5e-5, 1e-3});
    ExpectTelling(LeftCollar(), {"bottom face", p, -0.147 * radial + Vec3{0, -0.989, 0},
                                 std::array<float, 2>{1, 7 / 16.0f}, 2.5e-5, 1e-3});
}

// At a partial crease each quad has its own corner normal: four per
// position, leaning toward its band and sideways toward its own quad.
TEST(RearGroup, PartialCreaseCorners) {
    struct Corner {
        double radial, up, side;
    };
    const struct {
        const char* what;
        const ModelMesh& mesh;
        double x0, z0, r, y;
        Corner below, above;  // the band from the point before, the band to the next
    } cases[] = {
        {"right tube, point 41",
         RightTube(),
         2.86789,
         -2.74590,
         0.16752,
         5.24925,
         {-0.84563, -0.53237, 0.03869},
         {-0.73540, -0.67435, 0.06665}},
        {"right collar, point 51",
         RightCollar(),
         2.86789,
         -2.74590,
         0.54231,
         5.82706,
         {0.99753, 0.02895, 0.06403},
         {0.98588, 0.15323, 0.06748}},
    };
    for (const auto& c : cases) {
        const double a = geom::Radians(22.5 * 5);
        const Vec3 radial{std::cos(a), 0, std::sin(a)}, side{-std::sin(a), 0, std::cos(a)};
        const auto recs = At(c.mesh, Vec3{c.x0, c.y, c.z0} + c.r * radial, 2.5e-5);
        std::vector<Vec3> want;
        for (const Corner& k : {c.below, c.above})
            for (double sign : {-1.0, 1.0})
                want.push_back(k.radial * radial + Vec3{0, k.up, 0} + sign * k.side * side);
        for (const Vec3& w : want) {
            double best = 1;
            for (const auto& v : recs) best = std::min(best, geom::Length(N(v) - w));
            EXPECT_LT(best, 2.6e-3) << c.what << ": " << w.x << " " << w.y << " " << w.z;
        }
        std::set<std::array<float, 3>> normals;
        for (const auto& v : recs) normals.insert({v.normal[0], v.normal[1], v.normal[2]});
        EXPECT_EQ(normals.size(), 4u) << c.what;
    }
}

}  // namespace
}  // namespace orven::scenes
