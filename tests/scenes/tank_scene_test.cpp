// The tank scene mesh by mesh: lists, vertices, bounds, material and the
// triangle-level checks of each, its call stream, and the scene's totals
// counted through the drawing calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "scenes/scene.h"
#include "scenes/scene_assets.h"
#include "scenes/tank/centre_tank.h"
#include "scenes/tank/column_bands.h"
#include "scenes/tank/column_bodies.h"
#include "scenes/tank/inner_bodies.h"
#include "scenes/tank/materials.h"
#include "scenes/tank/noses.h"
#include "scenes/tank/skirts.h"
#include "scenes/tank/winged_body.h"
#include "scenes/testing/gl_recorder.h"
#include "scenes/testing/mesh_analysis.h"
#include "MeshChecks.h"
#include "TankKit.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using testing::Analyse;
using testing::MeshAnalysis;

// Holds the tank meshes to a table, then counts the whole scene a second way. Rows() builds one
// Row per mesh, and the parameterised suite puts each Row through three tests: its lists, bounds
// and materials, its closed surface, and its recorded call stream. The last test reads no Row; it
// records the scene's own drawing calls and adds them up, so a mesh left out of the scene or drawn
// twice changes its totals. A Row must keep materials and run_vertices equally long, because both
// are indexed by run number.
struct Row {
    std::string name;
    MeshEntry entry;
    std::function<const ModelMesh&()> mesh;
    std::vector<MeshMaterial> materials;  // one per run
    std::vector<int> run_vertices;  // one triangle list per run
    int positions;
    float min[3], max[3];
    double bound_tolerance;
};

// Row of a band from its table: 100 positions, 1.25 across in x and z.
Row BandRow(const tanktest::BandRule& b) {
    // Mesh numbers count from 1 and the asset's array from 0, hence the - 1. The lambda copies the
    // number instead of holding b, since the std::function lives on in the Row after this call.
    // The counts fit one closed surface: 588 vertices are 196 triangles with 294 edges, and 100 -
    // 294 + 196 = 2.
    return {"TankMesh" + std::to_string(b.mesh),
            TankSceneAsset().meshes[b.mesh - 1],
            [n = b.mesh]() -> const ModelMesh& { return tank::ColumnBand(n); },
            {b.orange ? tank::kOrange : tank::kDark},
            {588},
            100,
            {float(b.cx - 0.625), float(b.bottom), float(b.cz - 0.625)},
            {float(b.cx + 0.625), float(b.top), float(b.cz + 0.625)},
            1.1e-5};
}

// Nine greys from white, one 255th apart but for 254, as six-digit decimals.
std::vector<MeshMaterial> WingedBodyMaterials() {
    std::vector<MeshMaterial> m;
    for (float g : {1.0f, 0.992157f, 0.988235f, 0.984314f, 0.980392f, 0.976471f, 0.972549f,
                    0.968628f, 0.964706f})
        m.push_back({15, g, g, g, 1, 1, 1});
    return m;
}

// A one-list mesh of a column drawn by `mesh(column)`.
Row BodyRow(int n, const ModelMesh& (*mesh)(tank::Column), tank::Column column,
            const MeshMaterial& material, int vertices, int positions, Vec3 min, Vec3 max,
            double tolerance) {
    // The function pointer and the column are both captured by value, so the Row can fetch its
    // mesh after this call's arguments are gone.
    return {"TankMesh" + std::to_string(n),
            TankSceneAsset().meshes[n - 1],
            [mesh, column]() -> const ModelMesh& { return mesh(column); },
            {material},
            {vertices},
            positions,
            {float(min.x), float(min.y), float(min.z)},
            {float(max.x), float(max.y), float(max.z)},
            tolerance};
}

const std::vector<Row>& Rows() {
    // Built once, on the first call, and then returned by reference; the lambda lets a const
    // vector be filled in steps.
    static const std::vector<Row> rows = [] {
        const auto left = tank::Column::kLeft, right = tank::Column::kRight;
        std::vector<Row> r = {
            BodyRow(2, tank::Skirt, left, tank::kWhite, 8088, 1350, {-4.05077, -10.0698, 1.82926},
                    {-2.35077, -8.86985, 3.52926}, 1.1e-5),
            BodyRow(20, tank::Skirt, right, tank::kWhite, 8088, 1350, {2.34923, -10.0698, 1.82926},
                    {4.04923, -8.86985, 3.52926}, 1.1e-5),
            BodyRow(17, tank::Nose, left, tank::kWhite, 6744, 1126, {-3.80449, 4.11516, 2.07426},
                    {-2.59449, 5.61516, 3.28426}, 1e-5),
            BodyRow(35, tank::Nose, right, tank::kWhite, 6744, 1126, {2.59551, 4.11516, 2.07426},
                    {3.80551, 5.61516, 3.28426}, 1e-5),
            BodyRow(18, tank::FootCone, left, tank::kConeGrey, 1878, 315,
                    {-3.85, -10.6448, 2.02966}, {-2.55158, -9.69485, 3.32886}, 1e-4),
            BodyRow(19, tank::BodyCylinder, left, tank::kWhite, 4068, 680,
                    {-3.8, -9.29438, 2.07926}, {-2.6, 4.15558, 3.27926}, 1e-4),
            BodyRow(36, tank::FootCone, right, tank::kConeGrey, 1878, 315,
                    {2.55001, -10.6448, 2.02965}, {3.84843, -9.69485, 3.32886}, 5.1e-5),
            BodyRow(37, tank::BodyCylinder, right, tank::kWhite, 4068, 680,
                    {2.60001, -9.29437, 2.07924}, {3.80002, 4.15559, 3.27928}, 2.2e-5),
        };
        // The only row with more than one run. Its nine list sizes add up to 1848 vertices, or 616
        // triangles with 924 edges, and 310 - 924 + 616 = 2 again.
        r.push_back({"TankMesh01",
                     TankMesh01,
                     tank::WingedBody,
                     WingedBodyMaterials(),
                     {30, 51, 135, 555, 72, 87, 270, 324, 324},
                     310,
                     {-4.689f, -9.76984f, -5.17926f},
                     {4.689f, 4.23016f, 0.337741f},
                     1e-5});
        r.push_back({"TankMesh38",
                     TankMesh38,
                     tank::LowerInnerBody,
                     {tank::kWhite},
                     {4620},
                     772,
                     {-2.15434f, -8.76984f, 0.42925f},
                     {2.14566f, 1.23016f, 4.72925f},
                     3e-5});
        r.push_back({"TankMesh39",
                     TankMesh39,
                     tank::UpperInnerBody,
                     {tank::kWhite},
                     {4620},
                     772,
                     {-2.15434f, 2.48016f, 0.52926f},
                     {2.14566f, 7.98016f, 4.82926f},
                     3e-5});
        r.push_back({"TankMesh40",
                     TankMesh40,
                     tank::CentreTank,
                     {tank::kOrange},
                     {5376},
                     898,
                     {-2.5f, -9.23738f, 0.179262f},
                     {2.5f, 10.6448f, 5.17926f},
                     1e-4});
        // The twelve rows above hold meshes 1, 2, 17 to 20 and 35 to 40. The bands have to bring
        // other numbers, because the number makes the test name and GoogleTest refuses a suite
        // whose parameter names repeat.
        for (const auto& b : tanktest::BandRules()) r.push_back(BandRow(b));
        return r;
    }();
    return rows;
}

class TankMesh : public ::testing::TestWithParam<Row> {};

TEST_P(TankMesh, ListsVerticesBoundsAndMaterial) {
    const Row& r = GetParam();
    const ModelMesh& m = r.mesh();
    const MeshAnalysis a = Analyse(m);
    EXPECT_TRUE(m.textured);
    // A mismatch ends the test here, since the loop below indexes the row's materials and
    // run_vertices by the mesh's run number.
    ASSERT_EQ(m.runs.size(), r.materials.size());
    for (size_t i = 0; i < m.runs.size(); ++i) {
        EXPECT_TRUE(testing::SameMaterial(m.runs[i].material, r.materials[i])) << "run " << i;
        ASSERT_EQ(m.runs[i].blocks.size(), 1u);
        EXPECT_EQ(m.runs[i].blocks[0].mode, static_cast<GLenum>(GL_TRIANGLES));
        EXPECT_EQ(static_cast<int>(m.runs[i].blocks[0].vertices.size()), r.run_vertices[i]);
    }
    EXPECT_EQ(a.distinct_positions, r.positions);
    testing::ExpectBox(a.min, a.max, r.min, r.max, r.bound_tolerance);
}

// Closure is judged on the mesh as a whole. The runs of the winged body meet along shared
// positions, and no run has to be closed by itself.
TEST_P(TankMesh, ClosedOutwardWoundSurface) {
    const MeshAnalysis a = Analyse(GetParam().mesh());
    testing::ExpectClosedSurface(a, 2);
    EXPECT_EQ(a.zero_area, 0);  // triangle lists: no padding triangles either
}

TEST_P(TankMesh, CallStreamIsItsRecord) {
    testing::ExpectDrawsItsRecord(GetParam().entry, GetParam().mesh());
}

INSTANTIATE_TEST_SUITE_P(Tank, TankMesh, ::testing::ValuesIn(Rows()),
                         [](const auto& info) { return info.param.name; });

// The scene as the pane draws it: 40 meshes, 48 triangle lists, 74,484
// vertices, one NoOp a mesh, inside the expected box.
TEST(TankScene, CountedThroughTheDrawingCalls) {
    // Declared outside the block so that the recorded calls outlive the recorder, which is
    // destroyed before the counting starts.
    std::vector<testing::GlCall> calls;
    {
        testing::GlRecorder rec;
        ModelScene().Draw(4);
        calls = rec.Calls();
    }
    int lists = 0, other_blocks = 0, vertices = 0, normals = 0, texcoords = 0, noops = 0,
        materials = 0;
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (const auto& c : calls) {
        switch (c.op) {
            case testing::GlCall::kBegin:
                (c.e[0] == GL_TRIANGLES ? lists : other_blocks) += 1;
                break;
            case testing::GlCall::kVertex:
                ++vertices;
                for (int k = 0; k < 3; ++k) {
                    lo[k] = std::min(lo[k], c.f[k]);
                    hi[k] = std::max(hi[k], c.f[k]);
                }
                break;
            case testing::GlCall::kNormal: ++normals; break;
            case testing::GlCall::kTexCoord: ++texcoords; break;
            case testing::GlCall::kNoOp: ++noops; break;
            case testing::GlCall::kColorMaterial: ++materials; break;
            default: break;
        }
    }
    // 39 meshes draw one list each and the winged body draws nine: 39 + 9 = 48.
    EXPECT_EQ(lists, 48);
    EXPECT_EQ(other_blocks, 0);
    // The sum of the rows: 28 bands of 588 make 16464, the skirts 16176, the noses 13488, the foot
    // cones 3756, the cylinders 8136, the winged body 1848, the inner bodies 9240 and the centre
    // tank 5376.
    EXPECT_EQ(vertices, 74484);
    EXPECT_EQ(normals, 74484);
    EXPECT_EQ(texcoords, 74484);
    EXPECT_EQ(noops, 40);
    EXPECT_EQ(materials, 48);
    // Different meshes set the sides of this box: the winged body both x limits and the lowest z,
    // the foot cones the lowest y, and the centre tank the highest y and z.
    const float want_lo[3] = {-4.689f, -10.6448f, -5.17926f},
                want_hi[3] = {4.689f, 10.6448f, 5.17926f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(lo[k], want_lo[k], 1e-4) << k;
        EXPECT_NEAR(hi[k], want_hi[k], 1e-4) << k;
    }
    // Shininess 128 in 29 meshes: the 28 bands and the centre tank.
    int shiny = 0;
    // Each comparison adds 0 or 1. The total equals the number of meshes because these 29 have a
    // single run each.
    for (const auto& c : calls) shiny += c.op == testing::GlCall::kMaterialf && c.f[0] == 128;
    EXPECT_EQ(shiny, 29);
}

}  // namespace
}  // namespace orven::scenes
