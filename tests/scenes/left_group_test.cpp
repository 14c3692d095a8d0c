// The engine scene's left-hand group (meshes 67 to 78): counts, bounds,
// materials, telling vertices, copy relations and the triangle-level checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

#include "scenes/engine/left_group.h"
#include "scenes/geom/vec.h"
#include "scenes/scene_assets.h"
#include "scenes/testing/gl_recorder.h"
#include "scenes/testing/mesh_analysis.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using testing::Analyse;
using testing::MeshAnalysis;

[[maybe_unused]] std::vector<int> Repeat(std::vector<int> v, int times) {
    std::vector<int> out;
    for (int n = 0; n < times; ++n) out.insert(out.end(), v.begin(), v.end());
    return out;
}

[[maybe_unused]] std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Row {
    const char* name;
    std::function<const ModelMesh&()> mesh;
    MeshEntry entry;
    bool textured;
    std::vector<MeshMaterial> materials;
    std::vector<int> blocks_per_run;
    std::vector<int> strip_lengths;
    int zero_area, positions, position_normals, triangles;
    bool closed;  // else an open surface with a boundary
    float min[3], max[3];
    double bound_tolerance;
};

const MeshMaterial kCupCyan{15, 0.0352941f, 0.894118f, 0.87451f, 0.35f, 0.35f, 0.35f};
const MeshMaterial kWhite{15, 1, 1, 1, 0.35f, 0.35f, 0.35f};

const std::vector<Row>& Table() {
    static const std::vector<Row> rows = {
        {"EngineMesh67",
         FlangedCup,
         EngineMesh67,
         false,
         {kCupCyan, kWhite},
         {20, 10},
         {35, 8, 45, 40, 39, 34, 36, 39, 34, 39, 34, 27, 31, 36, 36,
          36, 4, 35, 8,  35, 45, 50, 41, 55, 37, 33, 29, 25, 21, 17},
         78,
         425,
         611,
         846,
         true,
         {-6.5625f, -2.5518f, 0.0807f},
         {-4.1459f, 0.0618f, 1.7726f},
         1e-4},
    };
    return rows;
}

class LeftGroup : public ::testing::TestWithParam<Row> {};

TEST_P(LeftGroup, CountsBoundsAndMaterials) {
    const Row& e = GetParam();
    const ModelMesh& m = e.mesh();
    const MeshAnalysis a = Analyse(m);
    EXPECT_EQ(m.textured, e.textured);
    ASSERT_EQ(m.runs.size(), e.materials.size());
    for (size_t r = 0; r < m.runs.size(); ++r) {
        const MeshMaterial &got = m.runs[r].material, &want = e.materials[r];
        EXPECT_EQ(
            std::vector<float>({got.shininess, got.r, got.g, got.b, got.sr, got.sg, got.sb}),
            std::vector<float>({want.shininess, want.r, want.g, want.b, want.sr, want.sg, want.sb}))
            << "run " << r;
    }
    EXPECT_EQ(a.blocks_per_run, e.blocks_per_run);
    EXPECT_EQ(a.lists, 0);
    EXPECT_EQ(a.lengths, e.strip_lengths);
    EXPECT_EQ(a.sent_triangles, a.vertices - 2 * static_cast<int>(a.lengths.size()));
    EXPECT_EQ(a.zero_area, e.zero_area);
    EXPECT_EQ(static_cast<int>(a.drawn.size()), e.triangles);
    EXPECT_EQ(a.zero_area + e.triangles, a.sent_triangles);
    EXPECT_EQ(a.distinct_positions, e.positions);
    if (e.position_normals >= 0) { EXPECT_EQ(a.distinct_position_normals, e.position_normals); }
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a.min[k], e.min[k], e.bound_tolerance) << k;
        EXPECT_NEAR(a.max[k], e.max[k], e.bound_tolerance) << k;
    }
}

TEST_P(LeftGroup, WoundByItsNormalsAndClosedWhereSolid) {
    const Row& e = GetParam();
    const MeshAnalysis a = Analyse(e.mesh());
    EXPECT_EQ(a.winding_faults, 0);
    EXPECT_EQ(a.duplicate_triangles, 0);
    EXPECT_EQ(a.collinear, 0);
    EXPECT_EQ(a.zero_area_not_repeat, 0);
    EXPECT_LT(a.worst_normal_length_error, 2e-6);
    if (e.closed) {
        EXPECT_EQ(a.open_edges, 0);
        EXPECT_EQ(a.unpaired_edges, 0);
        EXPECT_EQ(a.euler, 2);
    }
}

TEST_P(LeftGroup, CallStreamIsItsRecord) {
    EXPECT_EQ(testing::CallStreamFault(GetParam().entry, GetParam().mesh()), "");
}

// --- the open wedge ----------------------------------------------------

struct Opening {
    const char* name;
    std::function<const ModelMesh&()> mesh;
    double x, z;  // the vertical axis
    double from, to;  // the open azimuths, degrees from +x toward +z
};

void PrintTo(const Opening& o, std::ostream* os) { *os << o.name; }

class OpenWedge : public ::testing::TestWithParam<Opening> {};

// No vertex stands in the open sector, and the cuts reach its two edges.
TEST_P(OpenWedge, HoldsNoVertexAndTheCutsStandOnItsEdges) {
    const Opening& o = GetParam();
    double nearest_from = 360, nearest_to = 360;
    for (const auto& run : o.mesh().runs)
        for (const auto& b : run.blocks)
            for (const auto& v : b.vertices) {
                double a = std::atan2(v.pos[2] - o.z, v.pos[0] - o.x) * 180 / geom::kPi;
                if (a < 0) a += 360;
                EXPECT_FALSE(a > o.from + 0.05 && a < o.to - 0.05) << a;
                nearest_from = std::min(nearest_from, std::abs(a - o.from));
                nearest_to = std::min(nearest_to, std::abs(a - o.to));
            }
    EXPECT_LT(nearest_from, 0.01);
    EXPECT_LT(nearest_to, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Engine, OpenWedge,
                         ::testing::Values(Opening{"cup", FlangedCup, -5.35557, 1.29486, 23.170,
                                                   158.170}));

// --- telling vertices -------------------------------------------------

const MeshVertex& BlockVertex(const ModelMesh& m, int block, int index) {
    for (const auto& run : m.runs) {
        if (block < static_cast<int>(run.blocks.size())) {
            const auto& v = run.blocks[block].vertices;
            return v[index < 0 ? v.size() + index : index];
        }
        block -= static_cast<int>(run.blocks.size());
    }
    throw std::out_of_range("no such block");
}

// A vertex as the mesh's Part quotes it; blocks counted from 0, the vertex
// index from the block's end where negative.
struct Telling {
    const char* what;
    std::function<const ModelMesh&()> mesh;
    int block, index;
    Vec3 normal;
    std::array<double, 2> tex;  // unused for an untextured mesh
    Vec3 pos;
    double pos_tolerance, normal_tolerance;
};

void PrintTo(const Telling& t, std::ostream* os) { *os << t.what; }

const std::vector<Telling>& TellingTable() {
    static const std::vector<Telling> rows = {
        // The cup: positions within 1e-4, normals within 2e-4.
        {"cup, first vertex, start face N(2,0)",
         FlangedCup,
         0,
         0,
         {-0.393454, 6.78894e-06, 0.919344},
         {},
         {-4.70022, -2.43262, 1.57534},
         1e-4,
         2e-4},
        {"cup, block 6 first, flange rim N(16,0)",
         FlangedCup,
         6,
         0,
         {0.960593, 1.771e-05, 0.277959},
         {},
         {-4.23926, 0.0613664, 1.7726},
         1e-4,
         2e-4},
        {"cup, block 6 vertex 17, N(17,8)",
         FlangedCup,
         6,
         17,
         {0.0116876, -1.32914e-05, -0.999932},
         {},
         {-5.34137, -0.0304913, 0.0806913},
         1e-4,
         2e-4},
        {"cup, block 14 first, hole wall N(0,0)",
         FlangedCup,
         14,
         0,
         {-0.960594, -1.7689e-05, -0.277955},
         {},
         {-5.33653, -2.55182, 1.30302},
         1e-4,
         2e-4},
        {"cup, block 20 first, inner wall N(3,15)",
         FlangedCup,
         20,
         0,
         {0.990713, 0.0149609, -0.135145},
         {},
         {-6.05586, -0.519508, 1.39039},
         1e-4,
         2e-4},
        {"cup, last vertex, inner wall N(4,1)",
         FlangedCup,
         29,
         -1,
         {-0.986609, 0.0398599, -0.158157},
         {},
         {-4.65592, -0.465614, 1.40701},
         1e-4,
         2e-4},
    };
    return rows;
}

class TellingVertex : public ::testing::TestWithParam<Telling> {};

TEST_P(TellingVertex, AsTheMeshHoldsIt) {
    const Telling& t = GetParam();
    const ModelMesh& m = t.mesh();
    const MeshVertex& v = BlockVertex(m, t.block, t.index);
    EXPECT_NEAR(v.pos[0], t.pos.x, t.pos_tolerance);
    EXPECT_NEAR(v.pos[1], t.pos.y, t.pos_tolerance);
    EXPECT_NEAR(v.pos[2], t.pos.z, t.pos_tolerance);
    EXPECT_NEAR(v.normal[0], t.normal.x, t.normal_tolerance);
    EXPECT_NEAR(v.normal[1], t.normal.y, t.normal_tolerance);
    EXPECT_NEAR(v.normal[2], t.normal.z, t.normal_tolerance);
    if (m.textured) {
        EXPECT_NEAR(v.tex[0], t.tex[0], 2e-5);
        EXPECT_NEAR(v.tex[1], t.tex[1], 2e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, TellingVertex, ::testing::ValuesIn(TellingTable()));

INSTANTIATE_TEST_SUITE_P(Engine, LeftGroup, ::testing::ValuesIn(Table()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orven::scenes
