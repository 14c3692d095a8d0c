// The rear upper tubes and collars (meshes 65, 66, 81, 82): each mesh's
// table row, its creases as the layout's normal rule finds them, telling
// vertices, seams and the partial creases.
#include <algorithm>
#include <cmath>
#include <set>

#include "scenes/engine/rear_group.h"
#include "scenes/geom/revolved_layout.h"
#include "scenes/geom/vec.h"
#include "scenes/testing/mesh_analysis.h"
#include "subassembly_kit.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using namespace subtest;

const MeshMaterial kBlue = {15, 0, 0, 0.301961f, 1, 1, 1};

const ModelMesh& LeftCollar() { return RearCollar(1); }
const ModelMesh& RightCollar() { return RearCollar(0); }
const ModelMesh& RightTube() { return RearTube(0); }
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
TEST(RearGroup, PartialCreaseCornersAsStated) {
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
