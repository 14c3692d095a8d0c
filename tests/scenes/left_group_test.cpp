// The engine scene's left-hand group (meshes 67 to 78): counts, bounds,
// materials, telling vertices, copy relations and the triangle-level checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <ostream>
#include <stdexcept>
#include <string>

#include "MeshChecks.h"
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

// Appends v end to end the given number of times; zero gives an empty list. The shell and the
// stacked pieces use it for inner strips sent once per sweep with equal lengths.
std::vector<int> Repeat(std::vector<int> v, int times) {
    std::vector<int> out;
    for (int n = 0; n < times; ++n) out.insert(out.end(), v.begin(), v.end());
    return out;
}

// Keeps the parts in the order given, since the result is compared element by element with the
// lengths in sending order.
std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// What one mesh is expected to be. The rows fill the fields by position, so a new field goes at
// the end with a default, as tex_allowance does, or every row has to change.
struct Row {
    const char* name;
    // A function and not a reference, so filling the table builds no mesh; the tests call it when
    // they need the data.
    std::function<const ModelMesh&()> mesh;
    // The drawing entry for the same mesh. CallStreamIsItsRecord compares what it sends with the
    // data that mesh returns.
    MeshEntry entry;
    bool textured;
    std::vector<MeshMaterial> materials;
    // One count per material run. Their sum is the number of strip_lengths: the cup has 20 + 10 =
    // 30 blocks and 30 lengths.
    std::vector<int> blocks_per_run;
    std::vector<int> strip_lengths;
    // Triangles counts those with an area, so zero_area + triangles is all that the strips send. A
    // position_normals of -1 means the figure is not checked.
    int zero_area, positions, position_normals, triangles;
    int boundary_edges, euler;  // 0 and 2 for a closed solid
    // In the order x, y, z; Moved relies on index 1 being y.
    float min[3], max[3];
    double bound_tolerance;
    // Zero unless a row sets it, which holds the coordinates to [0, 1] exactly. The stacked pieces
    // need 1e-6 because their caps hold a v of -3.57628e-07.
    double tex_allowance = 0;  // how far texture coordinates may stand outside [0, 1]
};

// Colours are compared as exact floats, so the six-digit spelling matters: 0.0352941f is close to
// 9/255 but is not the same float as 9.0f / 255.
const MeshMaterial kCupCyan{15, 0.0352941f, 0.894118f, 0.87451f, 0.35f, 0.35f, 0.35f};
const MeshMaterial kWhite{15, 1, 1, 1, 0.35f, 0.35f, 0.35f};
const MeshMaterial kRingFloor{15, 0.988235f, 1, 1, 0.35f, 0.35f, 0.35f};
const MeshMaterial kCyan{15, 0.0117647f, 0.823529f, 1, 0.35f, 0.35f, 0.35f};
// The table fields take functions without arguments, so each of these fixes the index of one ring.
const ModelMesh& Ring0() { return ChannelRing(0); }
const ModelMesh& Ring1() { return ChannelRing(1); }
const ModelMesh& Ring2() { return ChannelRing(2); }

// Fourteen strips sent once for each of the shell's two sectors, right after that sector's cut
// face: blocks 4 to 17 and 23 to 36.
const std::vector<int> kShellFrames = {36, 49, 44, 85, 80, 39, 34, 107, 102, 36, 36, 41, 36, 36};
// Thirty-four strips per sector, sent after both frames: blocks 37 to 70 and 71 to 104.
// InnerStripsRepeatAcrossTheSectors uses the same 37 and 34, so a change here has to be made there
// too.
const std::vector<int> kShellInner = {39, 75, 97, 31, 35, 71, 93, 31, 67, 89, 27, 63,
                                      85, 23, 59, 81, 55, 77, 51, 73, 47, 69, 43, 65,
                                      39, 61, 35, 57, 31, 53, 27, 49, 24, 46};
const MeshMaterial kSlate{15, 0.101961f, 0.176471f, 0.215686f, 0.35f, 0.35f, 0.35f};
// The same colour as the ring's floor, shared by name: a change to kRingFloor changes what is
// expected of the lower pieces as well.
const MeshMaterial kStackWhite = kRingFloor;
// The index is the pair, counted from the top, so Upper0 and Lower0 belong together.
const ModelMesh& Upper0() { return StackedUpper(0); }
const ModelMesh& Upper1() { return StackedUpper(1); }
const ModelMesh& Upper2() { return StackedUpper(2); }
const ModelMesh& Lower0() { return StackedLower(0); }
const ModelMesh& Lower1() { return StackedLower(1); }
const ModelMesh& Lower2() { return StackedLower(2); }
// Framing and column strips of one sweep, and the nested strips.
const std::vector<int> kPieceFrames = {65, 60, 36, 36, 45, 40, 36};
// Sixteen strips per sweep. With the caps and frames they make the upper piece's 4 + 7 + 1 + 7 +
// 32 = 51 blocks and the lower one's 2 + 7 + 1 + 7 + 32 = 49.
const std::vector<int> kPieceNested = {55, 35, 51, 31, 47, 27, 43, 39,
                                       35, 31, 27, 23, 19, 15, 11, 7};
// The first length is the floor's single block in its own material, the other nineteen belong to
// the second run. They add up to 595 vertices, so 595 - 2 * 20 = 555 triangles are sent, 49
// without area and 506 drawn.
const std::vector<int> kRingStrips = {36, 7,  18, 36, 36, 36, 39, 34, 43, 38,
                                      4,  41, 36, 39, 34, 4,  21, 33, 31, 29};

// A row for a copy moved by dy in y.
Row Moved(Row r, const char* name, std::function<const ModelMesh&()> mesh, MeshEntry entry,
          float dy) {
    // The row came in by value, so the original stays as it was. Whatever is not set here, such as
    // counts, strip lengths, materials and tolerances, is claimed for the copy unchanged.
    r.name = name;
    r.mesh = std::move(mesh);
    r.entry = entry;
    // A shift in y moves both bounds alike: the second ring's lowest point is expected at -0.9202
    // - 0.56913 = -1.48933.
    r.min[1] += dy;
    r.max[1] += dy;
    return r;
}

// Six rows are written out and six are derived from them by a shift in y, which gives the twelve
// meshes 67 to 78. They do not stand in mesh order, but each test takes its name from the row and
// not from its place.
std::vector<Row> Rows() {
    // The closed solids fit V - E + F = 2 with three half-edges to a triangle: the shell has 2541
    // - 7617 + 5078 = 2, where 7617 = 5078 * 3 / 2. A changed triangle or position count has to
    // keep this balance, or the Euler check fails.
    std::vector<Row> rows = {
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
         0,
         2,
         {-6.5625f, -2.5518f, 0.0807f},
         {-4.1459f, 0.0618f, 1.7726f},
         1e-4},
        {"EngineMesh68",
         Ring0,
         EngineMesh68,
         false,
         {kRingFloor, kCyan},
         {1, 19},
         kRingStrips,
         49,
         255,
         421,
         506,
         0,
         2,
         {-6.3796f, -0.9202f, 0.2691f},
         {-4.3295f, -0.5192f, 1.7041f},
         1e-4},
        {"EngineMesh71",
         FootRim,
         EngineMesh71,
         true,
         {kCyan},
         {16},
         {99, 94, 89, 85, 81, 77, 73, 69, 65, 61, 57, 53, 49, 45, 41, 36},
         18,
         561,
         561,
         1024,
         96,
         1,
         {-6.4176f, -2.7542f, 0.2358f},
         {-4.3474f, -2.3553f, 1.6675f},
         3e-4},
        {"EngineMesh72",
         DomedShell,
         EngineMesh72,
         true,
         {{15, 0, 0, 0.301961f, 0.35f, 0.35f, 0.35f}},
         {105},
         Join({{27, 70, 7, 6},
               kShellFrames,
               {4, 56, 39, 7, 4},
               kShellFrames,
               Repeat(kShellInner, 2)}),
         190,
         2541,
         -1,
         5078,
         0,
         2,
         {-6.054360f, -2.431210f, 0.590584f},
         {-4.646160f, 1.425810f, 1.571730f},
         2.5e-5},
        {"EngineMesh73",
         Upper0,
         EngineMesh73,
         true,
         {kSlate},
         {51},
         Join({{4, 29, 4, 8}, kPieceFrames, {44}, kPieceFrames, Repeat(kPieceNested, 2)}),
         101,
         759,
         -1,
         1514,
         0,
         2,
         {-6.07437f, -0.72171f, 0.492771f},
         {-4.6282f, -0.426096f, 1.50152f},
         3.5e-5,
         1e-6},
        {"EngineMesh74",
         Lower0,
         EngineMesh74,
         true,
         {kStackWhite},
         {49},
         Join({{10, 31}, kPieceFrames, {44}, kPieceFrames, Repeat(kPieceNested, 2)}),
         101,
         759,
         -1,
         1514,
         0,
         2,
         {-6.06888f, -1.00575f, 0.49233f},
         {-4.62268f, -0.710132f, 1.49906f},
         3.5e-5,
         1e-6},
    };
    // Index 1 is the top ring's row. Moved takes it by value, so it is copied before push_back can
    // reallocate the vector.
    rows.push_back(Moved(rows[1], "EngineMesh69", Ring1, EngineMesh69, -0.56913f));
    // The rings are not evenly spaced: this shift is not twice 0.56913, and the second gap is
    // 1.12496 - 0.56913 = 0.55583.
    rows.push_back(Moved(rows[1], "EngineMesh70", Ring2, EngineMesh70, -1.12496f));
    // Indices 4 and 5 are the rows of EngineMesh73 and EngineMesh74; a row inserted before them in
    // the list above would shift both.
    const Row upper = rows[4], lower = rows[5];  // copies: the pushes below move rows
    rows.push_back(Moved(upper, "EngineMesh75", Upper1, EngineMesh75, -0.553174f));
    rows.push_back(Moved(lower, "EngineMesh76", Lower1, EngineMesh76, -0.553174f));
    // The third pair has a shift of its own, 4e-6 short of twice 0.553174. The same figures stand
    // in the CopyOf list and have to agree with these.
    rows.push_back(Moved(upper, "EngineMesh77", Upper2, EngineMesh77, -1.106344f));
    rows.push_back(Moved(lower, "EngineMesh78", Lower2, EngineMesh78, -1.106344f));
    return rows;
}

// A static inside the function is built at the first call, so the rows exist whenever the test
// registration asks for them, whatever the order of static initialisation.
const std::vector<Row>& Table() {
    static const std::vector<Row> rows = Rows();
    return rows;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Row's namespace;
// without it a failure would print the parameter as raw bytes.
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class LeftGroup : public ::testing::TestWithParam<Row> {};

// Holds the mesh against its row, and the counts against each other, so a row whose own numbers do
// not add up fails too.
TEST_P(LeftGroup, CountsBoundsAndMaterials) {
    const Row& e = GetParam();
    const ModelMesh& m = e.mesh();
    const MeshAnalysis a = Analyse(m);
    EXPECT_EQ(m.textured, e.textured);
    // Fatal, because the loop below indexes e.materials by run.
    ASSERT_EQ(m.runs.size(), e.materials.size());
    for (size_t r = 0; r < m.runs.size(); ++r) {
        const MeshMaterial &got = m.runs[r].material, &want = e.materials[r];
        // Packing the seven numbers into vectors makes a failure print the whole material at once.
        // The comparison is exact.
        EXPECT_EQ(
            std::vector<float>({got.shininess, got.r, got.g, got.b, got.sr, got.sg, got.sb}),
            std::vector<float>({want.shininess, want.r, want.g, want.b, want.sr, want.sg, want.sb}))
            << "run " << r;
    }
    EXPECT_EQ(a.blocks_per_run, e.blocks_per_run);
    EXPECT_EQ(a.lists, 0);
    EXPECT_EQ(a.lengths, e.strip_lengths);
    // A strip of n vertices sends n - 2 triangles. The cup's 30 strips hold 984 vertices, which
    // makes 984 - 60 = 924 triangles: 78 without area and 846 drawn.
    EXPECT_EQ(a.sent_triangles, a.vertices - 2 * static_cast<int>(a.lengths.size()));
    EXPECT_EQ(a.zero_area, e.zero_area);
    EXPECT_EQ(static_cast<int>(a.drawn.size()), e.triangles);
    EXPECT_EQ(a.zero_area + e.triangles, a.sent_triangles);
    EXPECT_EQ(a.distinct_positions, e.positions);
    // The shell and the stacked pieces give -1 here and skip the check.
    if (e.position_normals >= 0) { EXPECT_EQ(a.distinct_position_normals, e.position_normals); }
    testing::ExpectBox(a.min, a.max, e.min, e.max, e.bound_tolerance);
    for (const auto& run : m.runs)
        for (const auto& b : run.blocks)
            for (const auto& v : b.vertices)
                for (float t : v.tex) {
                    // This runs for untextured meshes as well, so their unused coordinates also
                    // have to lie in [0, 1].
                    EXPECT_GE(t, -e.tex_allowance);
                    EXPECT_LE(t, 1 + e.tex_allowance);
                }
}

// Checks the surface as a whole: no edge may be left open beyond those the row allows, and no
// triangle may be sent twice or turned against its normals.
TEST_P(LeftGroup, WoundByItsNormalsAndClosedOrBounded) {
    const Row& e = GetParam();
    const MeshAnalysis a = Analyse(e.mesh());
    EXPECT_EQ(a.winding_faults, 0);
    EXPECT_EQ(a.duplicate_triangles, 0);
    EXPECT_EQ(a.collinear, 0);
    // Together with the count in the row this says that the triangles without area come from
    // repeated vertices in the strips, not from three separate points in a line.
    EXPECT_EQ(a.zero_area_not_repeat, 0);
    EXPECT_LT(a.worst_normal_length_error, 2e-6);
    // Zero for the solids. The rim is an open sheet of 32 by 16 cells, so its border has 2 * (32 +
    // 16) = 96 edges.
    EXPECT_EQ(a.open_edges, e.boundary_edges);
    EXPECT_EQ(a.unpaired_edges, e.boundary_edges);
    // For the rim, 33 * 17 = 561 positions, (3 * 1024 + 96) / 2 = 1584 edges and 1024 triangles
    // give 561 - 1584 + 1024 = 1, as for a disc.
    EXPECT_EQ(a.euler, e.euler);
}

// Ties the two forms of a mesh together: the other tests look only at the data, this one at what
// the entry sends. The returned text shows up in the failure message.
TEST_P(LeftGroup, CallStreamIsItsRecord) {
    EXPECT_EQ(testing::CallStreamFault(GetParam().entry, GetParam().mesh()), "");
}

// --- copies ------------------------------------------------------------

// The copy sends the original's blocks from `first` on, vertex for vertex,
// each position moved by `map`; textures equal, normals turned with it.
struct Copy {
    const char* name;
    // The copy comes first and the original second; the map leads from the original to the copy,
    // so swapping them needs the inverse map.
    std::function<const ModelMesh&()> copy, original;
    geom::Affine map;
    // Needed where the two begin with caps cut into different strips: an upper piece skips 4 of 51
    // blocks and a lower one 2 of 49, which leaves 47 on each side.
    int copy_first, original_first;  // the first block of the run compared
    // Limits on the largest difference in a single coordinate, not on a distance or an angle.
    double pos_tolerance, normal_tolerance;
};

void PrintTo(const Copy& c, std::ostream* os) { *os << c.name; }

// Numbers the blocks through all runs, so block 20 of the cup is the first of its second run. The
// pointers lead into the mesh, which has to outlive the list.
std::vector<const MeshPrimitive*> Blocks(const ModelMesh& m) {
    std::vector<const MeshPrimitive*> out;
    for (const auto& run : m.runs)
        for (const auto& b : run.blocks) out.push_back(&b);
    return out;
}

class CopyOf : public ::testing::TestWithParam<Copy> {};

// Compares strip by strip in sending order, so a copy with the right shape but another vertex
// order fails.
TEST_P(CopyOf, EveryVertexIsTheOriginalsMoved) {
    const Copy& c = GetParam();
    const ModelMesh &copy = c.copy(), &original = c.original();
    const auto cb = Blocks(copy), ob = Blocks(original);
    // Fatal, as the loop is bounded by the copy's blocks alone and reads the original's at the
    // matching index.
    ASSERT_EQ(cb.size() - c.copy_first, ob.size() - c.original_first);
    double worst_pos = 0, worst_normal = 0;
    // The offset is added on the left and not taken from the size, since an unsigned subtraction
    // would wrap if there were fewer blocks than copy_first.
    for (size_t b = 0; b + c.copy_first < cb.size(); ++b) {
        const auto& cv = cb[b + c.copy_first]->vertices;
        const auto& ov = ob[b + c.original_first]->vertices;
        ASSERT_EQ(cv.size(), ov.size()) << b;
        for (size_t j = 0; j < cv.size(); ++j) {
            // Points and normals are mapped separately, because a shift moves a point but leaves a
            // direction as it was.
            const Vec3 p = c.map.Point({ov[j].pos[0], ov[j].pos[1], ov[j].pos[2]});
            const Vec3 n = c.map.Normal({ov[j].normal[0], ov[j].normal[1], ov[j].normal[2]});
            for (int a = 0; a < 3; ++a) {
                // Reading the vector as an array from x on relies on x, y and z lying side by side
                // in it. Keeping only the worst difference gives one figure per mesh to set
                // against the tolerance, not a failure per vertex.
                worst_pos = std::max(worst_pos, std::abs(cv[j].pos[a] - (&p.x)[a]));
                worst_normal = std::max(worst_normal, std::abs(cv[j].normal[a] - (&n.x)[a]));
            }
            // Exact, even for a turned piece: a copy has the same texture coordinates and not
            // merely close ones.
            EXPECT_EQ(cv[j].tex[0], ov[j].tex[0]);
            EXPECT_EQ(cv[j].tex[1], ov[j].tex[1]);
        }
    }
    EXPECT_LE(worst_pos, c.pos_tolerance);
    EXPECT_LE(worst_normal, c.normal_tolerance);
    EXPECT_EQ(copy.textured, original.textured);
}

geom::Affine Move(double dy) { return geom::Affine::Translation({0, dy, 0}); }

// x' = a x + b z + t.x, y' = -y + t.y, z' = b x + c z + t.z.
geom::Affine TurnOver(double a, double b, double c, Vec3 t) {
    // Only five of the nine matrix entries are set below. The formula holds because the other
    // four, which mix y with x or z, are zero in a fresh Affine.
    geom::Affine m;
    // With a = -0.999727, b = -0.023373 and c = 0.999727, the plan part is a reflection, a * c - b
    // * b = -1, and flipping y makes the determinant +1. The whole is therefore a half turn about
    // a level axis, which keeps the winding, so strips can match vertex for vertex.
    m.m[0][0] = a, m.m[0][2] = b, m.m[1][1] = -1, m.m[2][0] = b, m.m[2][2] = c;
    // The heights show the effect: the upper piece's top at -0.426096 goes to 0.426096 - 1.431843
    // = -1.005747, the lower piece's lowest point.
    m.t = t;
    return m;
}

// The shifts match those in Rows. Where an upper and a lower piece are compared, the two block
// offsets follow the order of copy and original: 2, 4 for the lower piece made from the upper one,
// and 4, 2 for the way back.
INSTANTIATE_TEST_SUITE_P(
    Engine, CopyOf,
    ::testing::Values(
        Copy{"second ring", Ring1, Ring0, Move(-0.56913), 0, 0, 1e-5, 2e-6},
        Copy{"third ring", Ring2, Ring0, Move(-1.12496), 0, 0, 1e-5, 2e-6},
        // The lower piece is the upper one turned over, but for its end cap.
        Copy{"lower piece", Lower0, Upper0,
             TurnOver(-0.999727, -0.023373, 0.999727, {-10.66719, -1.431843, -0.125152}), 2, 4,
             1.89e-5, 6.26e-6},
        Copy{"second upper piece", Upper1, Upper0, Move(-0.553174), 0, 0, 1e-5, 5e-6},
        Copy{"second lower piece", Lower1, Lower0, Move(-0.553174), 0, 0, 1e-5, 2e-6},
        Copy{"third upper piece", Upper2, Upper0, Move(-1.106344), 0, 0, 1e-5, 4.1e-6},
        Copy{"third lower piece", Lower2, Lower0, Move(-1.106344), 0, 0, 1e-5, 2.1e-6},
        // The turn-over slides along its axis, so it is not its own
        // inverse: the lower piece turns back by the inverse constants.
        // The two turn-overs' constants differ by 1.7e-5 in y, so this holds
        // within 3e-5 rather than the 2.1e-5 measured on the third pair.
        Copy{"third upper piece from its lower one", Upper2, Lower2,
             TurnOver(-0.999726, -0.023374, 0.999727, {-10.667205, -3.644548, -0.124204}), 4, 2,
             3e-5, 2e-4}));

// --- the open wedge ----------------------------------------------------

struct Opening {
    const char* name;
    std::function<const ModelMesh&()> mesh;
    double x, z;  // the vertical axis
    // Both lie in [0, 360) with from below to, since the test compares azimuths directly. A sector
    // running across +x would contain nothing by that comparison and would have to be split.
    double from, to;  // the open azimuths, degrees from +x toward +z
};

void PrintTo(const Opening& o, std::ostream* os) { *os << o.name; }

class OpenWedge : public ::testing::TestWithParam<Opening> {};

// No vertex stands in the open sector, and the cuts reach its two edges.
TEST_P(OpenWedge, HoldsNoVertexAndTheCutsStandOnItsEdges) {
    const Opening& o = GetParam();
    // Starts above any difference that can occur, so a mesh without vertices fails the two checks
    // at the end.
    double nearest_from = 360, nearest_to = 360;
    for (const auto& run : o.mesh().runs)
        for (const auto& b : run.blocks)
            for (const auto& v : b.vertices) {
                double a = std::atan2(v.pos[2] - o.z, v.pos[0] - o.x) * 180 / geom::kPi;
                // atan2 gives -180 to 180; this brings -21.83 to 338.17, the range the openings
                // are given in.
                if (a < 0) a += 360;
                // The margin of 0.05 degrees lets the cut faces' own vertices stand on the edges
                // despite rounding.
                EXPECT_FALSE(a > o.from + 0.05 && a < o.to - 0.05) << a;
                nearest_from = std::min(nearest_from, std::abs(a - o.from));
                nearest_to = std::min(nearest_to, std::abs(a - o.to));
            }
    // Without this pair an opening wider than stated would pass, as it holds no vertex in the
    // sector either.
    EXPECT_LT(nearest_from, 0.01);
    EXPECT_LT(nearest_to, 0.01);
}

// The second and third rings have no entry of their own: CopyOf holds them to the first one moved
// in y, which leaves azimuths as they are.
INSTANTIATE_TEST_SUITE_P(
    Engine, OpenWedge,
    ::testing::Values(Opening{"cup", FlangedCup, -5.35557, 1.29486, 23.170, 158.170},
                      Opening{"ring", Ring0, -5.35582, 1.29638, 23.30, 158.41},
                      Opening{"rim", FootRim, -5.382506, 1.271255, 22.5, 157.5},
                      Opening{"shell", DomedShell, -5.350258, 1.294679, 23.170, 158.170}));

// --- telling vertices -------------------------------------------------

const MeshVertex& BlockVertex(const ModelMesh& m, int block, int index) {
    // Takes the size of each run off the number until it falls inside one: block 29 of the cup
    // becomes 29 - 20 = 9, the tenth block of its second run.
    for (const auto& run : m.runs) {
        if (block < static_cast<int>(run.blocks.size())) {
            const auto& v = run.blocks[block].vertices;
            // A negative index counts back from the end, so -1 in a block of 17 vertices is 16.
            // The index is not checked and has to lie within the block.
            return v[index < 0 ? v.size() + index : index];
        }
        block -= static_cast<int>(run.blocks.size());
    }
    // GoogleTest reports the exception as a failure of this one parameter, so a wrong block number
    // in the table does not stop the other rows.
    throw std::out_of_range("no such block");
}

// A vertex as the mesh is known to send it; blocks counted from 0, the vertex
// index from the block's end where negative.
struct Telling {
    const char* what;
    std::function<const ModelMesh&()> mesh;
    // Counted through all runs, as in Blocks, and not within one material.
    int block, index;
    // NAN in x marks a vertex whose normal is not known; such rows give a normal tolerance of 0,
    // which goes unused.
    Vec3 normal;
    std::array<double, 2> tex;  // unused for an untextured mesh
    Vec3 pos;
    double pos_tolerance, normal_tolerance;
};

void PrintTo(const Telling& t, std::ostream* os) { *os << t.what; }

// Several rows pin one position in different blocks: the upper piece's junction point is sent in
// blocks 6, 7, 14 and 15 with two normals and with v 0 or 1. In the third pair the texts count
// from 1 but the block field still counts from 0, so "block 5 first" has 4. The normal tolerances
// follow from the angles: 0.01 degrees is 1.75e-4 and 0.15 degrees about 2.6e-3.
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
        // The top channel ring: positions within 2e-5 by the rule and our own last
        // digit, normals within 0.01 degrees.
        {"ring, first vertex, floor I0",
         Ring0,
         0,
         0,
         {-0.96007, 0.00694969, -0.279672},
         {},
         {-4.46426, -0.864679, 1.68034},
         2.5e-5,
         1.75e-4},
        {"ring, block 1 first, start cap A0",
         Ring0,
         1,
         0,
         {-0.395535, 8.05894e-07, 0.918451},
         {},
         {-4.40914, -0.519237, 1.70408},
         2.5e-5,
         1.75e-4},
        {"ring, block 4 first, outer wall A0",
         Ring0,
         4,
         0,
         {0.960094, -1.69894e-06, 0.279679},
         {},
         {-4.40914, -0.519237, 1.70408},
         2.5e-5,
         1.75e-4},
        {"ring, block 8 first, under the flange E0",
         Ring0,
         8,
         0,
         {-0.0419571, -0.999045, -0.0122221},
         {},
         {-4.56205, -0.575565, 1.63822},
         2.5e-5,
         1.75e-4},
        {"ring, block 3, bottom face O8",
         Ring0,
         3,
         18,
         {-5.71204e-05, -0.999993, 0.00384173},
         {},
         {-5.34291, -0.920154, 0.269146},
         2.5e-5,
         1.75e-4},
        {"ring, block 4, outer wall O14",
         Ring0,
         4,
         29,
         {-0.993841, 1.90458e-06, -0.110816},
         {},
         {-6.37963, -0.920155, 1.17998},
         2.5e-5,
         1.75e-4},
        {"ring, block 16 first, end cap N16",
         Ring0,
         16,
         0,
         {0.367944, -4.5095e-07, 0.929848},
         {},
         {-6.13777, -0.919434, 1.6058},
         2.5e-5,
         1.75e-4},
        {"second ring, first vertex",
         Ring1,
         0,
         0,
         {-0.96007, 0.00694969, -0.279672},
         {},
         {-4.46426, -1.43381, 1.68034},
         2.5e-5,
         1.75e-4},
        {"third ring, first vertex",
         Ring2,
         0,
         0,
         {-0.96007, 0.00694969, -0.279672},
         {},
         {-4.46426, -1.98964, 1.68034},
         2.5e-5,
         1.75e-4},
        // The foot rim: positions within 3e-4, normals within 0.15 degrees.
        {"rim, first vertex (31,0)",
         FootRim,
         0,
         0,
         {0.0720187, 0.997172, 0.0214702},
         {0.96875, 0},
         {-4.63411, -2.35533, 1.47834},
         3e-4,
         2.6e-3},
        {"rim, outermost line at the u = 1 end (32,8)",
         FootRim,
         0,
         17,
         {0.944993, 0.0436638, 0.324165},
         {1, 0.5},
         {-4.42586, -2.55477, 1.66747},
         3e-4,
         2.6e-3},
        {"rim, outermost point toward -z (16,8)",
         FootRim,
         8,
         31,
         {-2.36767e-05, -6.35974e-07, -1},
         {0.5, 0.5},
         {-5.38253, -2.55477, 0.235797},
         3e-4,
         2.6e-3},
        {"rim, last of strip 0 (0,16)",
         FootRim,
         0,
         -1,
         {-0.0711764, -0.997164, 0.0244359},
         {0, 1},
         {-6.09997, -2.7542, 1.56845},
         3e-4,
         2.6e-3},
        {"rim, last vertex (14,15)",
         FootRim,
         15,
         -1,
         {-0.0378574, -0.988716, -0.144943},
         {0.4375, 0.9375},
         {-5.58332, -2.75044, 0.469616},
         3e-4,
         2.6e-3},
        // The upper piece: positions within 3e-5 by the rule and our own last
        // digit, normals within 1e-3.
        {"upper piece, block 0 first, end cap U16",
         Upper0,
         0,
         0,
         {-0.393457, 2.19082e-06, 0.919343},
         {5.96046e-08, -3.57628e-07},
         {-4.68948, -0.426096, 1.50033},
         3.5e-5,
         1e-3},
        {"upper piece, block 0 vertex 1, end cap U14",
         Upper0,
         0,
         1,
         {-0.393457, 2.19082e-06, 0.919343},
         {0.0406789, 0.623038},
         {-4.71077, -0.599584, 1.49122},
         3.5e-5,
         1e-3},
        {"upper piece, block 0 last, end cap U15",
         Upper0,
         0,
         3,
         {-0.393457, 2.19082e-06, 0.919343},
         {0, 0.624234},
         {-4.6867, -0.599459, 1.50152},
         3.5e-5,
         1e-3},
        {"upper piece, block 11 first, start cap U21",
         Upper0,
         11,
         0,
         {0.371866, 2.42764e-08, 0.928287},
         {1, 0.373767},
         {-5.4236, -0.543858, 1.24387},
         3.5e-5,
         1e-3},
        {"upper piece, block 11 last, start cap U22",
         Upper0,
         11,
         -1,
         {0.371866, 2.42764e-08, 0.928287},
         {0.998206, 1},
         {-5.42186, -0.717796, 1.24317},
         3.5e-5,
         1e-3},
        {"upper piece, block 6, junction U16 outer edge",
         Upper0,
         6,
         -1,
         {0.91387, 0.0174382, -0.405631},
         {0.366309, 0},
         {-4.683, -0.426096, 0.947192},
         3.5e-5,
         1e-3},
        {"upper piece, block 14, junction U16 outer edge",
         Upper0,
         14,
         33,
         {0.91387, 0.0174382, -0.405631},
         {0.366309, 1},
         {-4.683, -0.426096, 0.947192},
         3.5e-5,
         1e-3},
        {"upper piece, block 7, junction U16 top face",
         Upper0,
         7,
         33,
         {-0.0167658, 0.999838, 0.00651853},
         {0.366309, 0},
         {-4.683, -0.426096, 0.947192},
         3.5e-5,
         1e-3},
        {"upper piece, block 15, junction U16 top face",
         Upper0,
         15,
         -1,
         {-0.0167658, 0.999838, 0.00651853},
         {0.366309, 1},
         {-4.683, -0.426096, 0.947192},
         3.5e-5,
         1e-3},
        {"upper piece, block 18 last, junction U22",
         Upper0,
         18,
         -1,
         {0.0162886, -0.999848, -0.00627528},
         {0.875654, 1},
         {-5.27481, -0.715031, 1.18427},
         3.5e-5,
         1e-3},
        {"upper piece, last vertex",
         Upper0,
         50,
         -1,
         {NAN, NAN, NAN},
         {0.240764, 0.9375},
         {-4.72315, -0.600066, 1.45001},
         3.5e-5,
         0},
        // The lower piece.
        {"lower piece, first vertex, end cap U0",
         Lower0,
         0,
         0,
         {0.371861, -1.83173e-06, 0.928288},
         {0.649855, 1},
         {-5.63036, -0.720724, 1.33067},
         3.5e-5,
         1e-3},
        {"lower piece, end cap U16",
         Lower0,
         1,
         28,
         {0.371861, -1.83173e-06, 0.928288},
         {5.96046e-08, -3.57628e-07},
         {-6.01407, -1.00575, 1.48438},
         3.5e-5,
         1e-3},
        {"lower piece, start cap U16",
         Lower0,
         9,
         9,
         {-0.393458, 1.44174e-07, 0.919343},
         {5.96046e-08, -3.57628e-07},
         {-4.68085, -0.980554, 1.49906},
         3.5e-5,
         1e-3},
        {"lower piece, last vertex",
         Lower0,
         48,
         -1,
         {NAN, NAN, NAN},
         {0.240764, 0.9375},
         {-5.97923, -0.831776, 1.43486},
         3.5e-5,
         0},
        // The second pair.
        {"second upper piece, first vertex",
         Upper1,
         0,
         0,
         {-0.393457, 2.00177e-06, 0.919343},
         {5.96046e-08, -3.57628e-07},
         {-4.68947, -0.97927, 1.50034},
         3.5e-5,
         1e-3},
        {"second upper piece, last vertex",
         Upper1,
         50,
         -1,
         {NAN, NAN, NAN},
         {0.240764, 0.9375},
         {-4.72315, -1.15324, 1.45001},
         3.5e-5,
         0},
        {"second lower piece, first vertex",
         Lower1,
         0,
         0,
         {0.371861, -1.83173e-06, 0.928288},
         {0.649855, 1},
         {-5.63036, -1.2739, 1.33068},
         3.5e-5,
         1e-3},
        {"second lower piece, last vertex",
         Lower1,
         48,
         -1,
         {NAN, NAN, NAN},
         {0.240764, 0.9375},
         {-5.97923, -1.38495, 1.43486},
         3.5e-5,
         0},
        // The third pair, with its blocks counted from 1.
        {"third upper piece, block 1 first",
         Upper2,
         0,
         0,
         {-0.393457, 2.1844e-06, 0.919343},
         {5.96046e-08, -3.57628e-07},
         {-4.68948, -1.53244, 1.50033},
         3.5e-5,
         1e-3},
        {"third upper piece, block 5 first",
         Upper2,
         4,
         0,
         {0.92872, 0.00207111, 0.370776},
         {0.0123203, 1},
         {-5.07035, -1.79527, 1.33733},
         3.5e-5,
         1e-3},
        {"third upper piece, block 12 first",
         Upper2,
         11,
         0,
         {0.371862, 1.24593e-07, 0.928288},
         {1, 0.373767},
         {-5.42361, -1.6502, 1.24387},
         3.5e-5,
         1e-3},
        {"third upper piece, block 13 first",
         Upper2,
         12,
         0,
         {0.0220712, -0.999723, -0.00819563},
         {0.255626, 0},
         {-5.99557, -1.73021, 1.47299},
         3.5e-5,
         1e-3},
        {"third upper piece, block 36 first",
         Upper2,
         35,
         0,
         {0.0107512, -0.999935, -0.00370556},
         {0.255626, 0.0625},
         {-4.69252, -1.70593, 0.987984},
         3.5e-5,
         1e-3},
        {"third lower piece, block 1 first",
         Lower2,
         0,
         0,
         {0.371861, -1.75608e-06, 0.928288},
         {0.649855, 1},
         {-5.63037, -1.82707, 1.33067},
         5e-5,
         1e-3},
        {"third lower piece, block 3 first",
         Lower2,
         2,
         0,
         {-0.937133, -0.00207103, 0.348965},
         {0.0123203, 1},
         {-5.62949, -1.84926, 1.33032},
         5e-5,
         1e-3},
        {"third lower piece, block 10 first",
         Lower2,
         9,
         0,
         {-0.393458, 3.56325e-07, 0.919342},
         {1, 0.373767},
         {-5.27415, -1.99433, 1.24515},
         5e-5,
         1e-3},
        {"third lower piece, block 11 first",
         Lower2,
         10,
         0,
         {-0.0218736, 0.999723, -0.00871081},
         {0.255626, 0},
         {-4.7077, -1.91432, 1.48757},
         5e-5,
         1e-3},
        {"third lower piece, block 34 first",
         Lower2,
         33,
         0,
         {-0.0106617, 0.999935, -0.00395737},
         {0.255626, 0.0625},
         {-5.99905, -1.9386, 0.972243},
         5e-5,
         1e-3},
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
    // A comparison with NaN fails whatever the vertex holds, so these rows have to skip the check.
    if (!std::isnan(t.normal.x)) {  // else no normal is known
        EXPECT_NEAR(v.normal[0], t.normal.x, t.normal_tolerance);
        EXPECT_NEAR(v.normal[1], t.normal.y, t.normal_tolerance);
        EXPECT_NEAR(v.normal[2], t.normal.z, t.normal_tolerance);
    }
    // Rows for untextured meshes leave tex empty, which reads as zeros and says nothing about the
    // mesh.
    if (m.textured) {
        EXPECT_NEAR(v.tex[0], t.tex[0], 2e-5);
        EXPECT_NEAR(v.tex[1], t.tex[1], 2e-5);
    }
}

// No name function here, as the texts hold spaces and commas that a test name may not have. The
// tests are numbered, and PrintTo supplies the text.
INSTANTIATE_TEST_SUITE_P(Engine, TellingVertex, ::testing::ValuesIn(TellingTable()));

// Test names have to be unique and made of letters, digits and underscores, which the mesh names
// are; a new row needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(Engine, LeftGroup, ::testing::ValuesIn(Table()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- the foot rim ---------------------------------------------------------

// Texture coordinates are exact grid fractions; the top and bottom edges
// stand at one height each and share their plan position.
TEST(FootRim, GridTextureAndEdges) {
    // A set, because strips send the same edge point several times; repeats fall together only if
    // they are equal to the last bit.
    std::map<float, std::set<std::pair<float, float>>> edges;  // v -> plan positions
    for (const auto& b : FootRim().runs[0].blocks) {
        for (const auto& v : b.vertices) {
            // Multiplying by a power of two is exact in floats, so this finds any rounding in the
            // coordinate itself: 0.96875 * 32 is exactly 31.
            EXPECT_EQ(v.tex[0] * 32, std::round(v.tex[0] * 32));
            EXPECT_EQ(v.tex[1] * 16, std::round(v.tex[1] * 16));
            if (v.tex[1] == 0) { EXPECT_NEAR(v.pos[1], -2.35533, 1.5e-5); }
            if (v.tex[1] == 1) { EXPECT_NEAR(v.pos[1], -2.7542, 1.5e-5); }
            if (v.tex[1] == 0 || v.tex[1] == 1) edges[v.tex[1]].insert({v.pos[0], v.pos[2]});
        }
    }
    // 32 steps have 33 ends, and none coincide because the rim is cut open. If no vertex had v 0,
    // the lookup would make an empty set and the count would fail as 0.
    EXPECT_EQ(edges[0].size(), 33u);
    // Compared without tolerance: the bottom edge has to stand on the very same x and z floats as
    // the top one.
    EXPECT_EQ(edges[0], edges[1]);
}

// --- the domed shell ----------------------------------------------------

double Azimuth(double x, double z) {
    // Measured about the shell's own axis and left in -180 to 180, so the meridian at 338.170
    // appears as -21.830 in the tests below.
    return std::atan2(z - 1.294679, x + 5.350258) * 180 / geom::kPi;
}

// Each cut face is the profile polygon in 75 triangles on its meridian's
// positions, every vertex with the face's normal.
TEST(DomedShell, CutFacesFillTheProfileOnTheirMeridians) {
    const auto blocks = Blocks(DomedShell());
    struct Face {
        // The blocks of one cut face: 0 to 3, and 18 to 22 after the fourteen frame strips of the
        // first sector.
        int first, count;
        double azimuth;
        // Both normals point into the open wedge. At 23.170 that is (-sin, cos) of the azimuth,
        // towards growing angles; at 158.170 it is the opposite, (sin, -cos).
        Vec3 normal;
    } faces[] = {{0, 4, 23.170, {-0.393454, 0, 0.919344}},
                 {18, 5, 158.170, {0.371857, 0, 0.928290}}};
    for (const Face& f : faces) {
        // A mesh with one run and no blocks yet. The face's strips are copied into it so that
        // Analyse counts that face alone.
        ModelMesh part{true, {{{}, {}}}};
        for (int b = f.first; b < f.first + f.count; ++b) {
            part.runs[0].blocks.push_back(*blocks[b]);
            for (const auto& v : blocks[b]->vertices) {
                // The expected normals stand 0.0005 degrees off the nominal angles.
                EXPECT_NEAR(v.normal[0], f.normal.x, 1e-5);
                EXPECT_NEAR(v.normal[1], 0, 1e-6);
                EXPECT_NEAR(v.normal[2], f.normal.z, 1e-5);
                const double a = geom::Radians(f.azimuth);
                // The distance from the vertical plane through the axis at this azimuth. It is
                // zero on both sides of the axis, which is why the next check asks for the right
                // side.
                EXPECT_NEAR(
                    -(v.pos[0] + 5.350258) * std::sin(a) + (v.pos[2] - 1.294679) * std::cos(a), 0,
                    1e-5);
                EXPECT_GT((v.pos[0] + 5.350258) * std::cos(a) + (v.pos[2] - 1.294679) * std::sin(a),
                          0);
                EXPECT_GE(v.tex[0], 0);
                EXPECT_LE(v.tex[0], 1);
                EXPECT_GE(v.tex[1], 0);
                EXPECT_LE(v.tex[1], 1);
            }
        }
        const MeshAnalysis a = Analyse(part);
        // A polygon of 77 corners splits into 75 triangles, and 33 meridians of 77 points make the
        // 2541 positions in the table. The walls then take 2 * 77 * 32 = 4928 triangles, and 4928
        // + 2 * 75 = 5078.
        ASSERT_EQ(a.drawn.size(), 75u) << f.azimuth;
        double area = 0;
        for (const auto& t : a.drawn)
            area += 0.5 * geom::Length(geom::Cross(Vec3{t.b.pos[0], t.b.pos[1], t.b.pos[2]} -
                                                       Vec3{t.a.pos[0], t.a.pos[1], t.a.pos[2]},
                                                   Vec3{t.c.pos[0], t.c.pos[1], t.c.pos[2]} -
                                                       Vec3{t.a.pos[0], t.a.pos[1], t.a.pos[2]}));
        // Each triangle adds a positive area, so an overlap makes the sum too large and a gap
        // makes it too small. The triangle count alone would show neither.
        EXPECT_NEAR(area, 0.312419, 2e-5) << f.azimuth;
        EXPECT_EQ(a.duplicate_triangles, 0);
    }
}

// The outer lower wall's normals: smooth across the shared meridian, half a
// step back at the cuts.
TEST(DomedShell, WallLeansAtTheJunctionAndTheCuts) {
    const auto blocks = Blocks(DomedShell());
    std::vector<std::pair<double, double>> leans;  // (azimuth, lean) of each vertex
    // The first frame strip of each sector: 4 comes after the four blocks of the first cut face,
    // and 23 after the five that begin at 18.
    for (int b : {4, 23}) {  // run 1 in each sector
        for (const auto& v : blocks[b]->vertices) {
            const double a = Azimuth(v.pos[0], v.pos[2]);
            double d = std::atan2(v.normal[2], v.normal[0]) * 180 / geom::kPi - a;
            // Both angles come from atan2, so a normal just past 180 degrees can differ from its
            // position by a full turn: -178 - 179 = -357 becomes 3.
            leans.push_back({a, d - 360 * std::round(d / 360)});
        }
    }
    // Takes the lean of the vertex nearest to the azimuth, then checks that it really stands
    // there; otherwise a missing meridian would be judged by its neighbour's lean.
    auto lean_at = [&](double azimuth) {
        auto best = leans.front();
        for (const auto& l : leans)
            if (std::abs(l.first - azimuth) < std::abs(best.first - azimuth)) best = l;
        EXPECT_NEAR(best.first, azimuth, 0.01);
        return best.second;
    };
    // The narrow sector has steps of 45 / 16 = 2.8125 degrees and the wide one of 180 / 16 =
    // 11.25. The facets beside this meridian lean by +1.40625 and -5.625, half a step each, and
    // their mean is (1.40625 - 5.625) / 2 = -2.109375.
    EXPECT_NEAR(lean_at(-21.830), -2.109375, 0.01);  // the shared meridian, 338.170
    // At a cut only one facet meets the meridian, so the normal is that facet's own: half a narrow
    // step back here, and half a wide step forward at 158.170.
    EXPECT_NEAR(lean_at(23.170), -1.40625, 0.01);
    EXPECT_NEAR(lean_at(158.170), 5.625, 0.01);
    // This is 248.170, eight wide steps past the cut. The facets on both sides are equally wide,
    // so their leans cancel.
    EXPECT_NEAR(lean_at(-111.830), 0, 0.01);  // inside the wide sector
}

// The narrow sector's inner strips walk the wide sector's nodes in the same
// order with the same texture coordinates.
TEST(DomedShell, InnerStripsRepeatAcrossTheSectors) {
    const auto blocks = Blocks(DomedShell());
    // 37 is the first block after both cut faces and frames, and 34 is the number of strips in
    // kShellInner.
    for (int n = 37; n < 71; ++n) {
        const auto &wide = blocks[n]->vertices, &narrow = blocks[n + 34]->vertices;
        ASSERT_EQ(wide.size(), narrow.size());
        for (size_t j = 0; j < wide.size(); ++j) {
            EXPECT_EQ(wide[j].tex[0], narrow[j].tex[0]);
            EXPECT_EQ(wide[j].tex[1], narrow[j].tex[1]);
            // Heights may differ by a few units in the last place. x and z are left out, as the
            // sectors stand at different azimuths.
            EXPECT_FLOAT_EQ(wide[j].pos[1], narrow[j].pos[1]);
        }
    }
}

// --- the stacked pieces --------------------------------------------------

TEST(StackedPieces, SeamsKeepTheirOwnRecords) {
    for (int pair = 0; pair < 3; ++pair) {
        for (const ModelMesh* m : {&StackedUpper(pair), &StackedLower(pair)}) {
            // More records than the 759 positions: a point on an edge or seam is sent with several
            // normals or texture coordinates, and merging them would smooth the edge or break the
            // texture.
            EXPECT_EQ(Analyse(*m).distinct_records, 998) << pair;
        }
    }
    // U0 of the span a strips has u 0 and, as U23, u 1 in the boss bottom
    // face's (blocks 10 and 18); the junction carries v 0 on sweep B and 1 on
    // sweep A.
    const auto blocks = Blocks(StackedUpper(0));
    // One edge of this face is the point where the profile closes. It takes u 1 here and u 0 in
    // block 4, checked below; with u 0 here the texture would run backwards from 0.875654 across
    // the face.
    for (int b : {10, 18}) {
        for (const auto& v : blocks[b]->vertices) {
            EXPECT_TRUE(v.tex[0] == 1 || v.tex[0] == 0.875654f) << b << " " << v.tex[0];
        }
    }
    EXPECT_EQ(blocks[4]->vertices[1].tex[0], 0);  // (U0, 16) of sweep B
    // The lowest point is U0 of the start cap.
    const MeshAnalysis a = Analyse(StackedUpper(0));
    bool found = false;
    // Block 11 is the start cap, between the two sets of frames. The height is compared exactly
    // because the minimum is one of the mesh's own y values, while x and z are known only to the
    // table's digits.
    for (const auto& v : blocks[11]->vertices)
        found |= v.pos[1] == a.min[1] && std::abs(v.pos[0] + 5.62995) < 3.5e-5 &&
                 std::abs(v.pos[2] - 1.32653) < 3.5e-5;
    EXPECT_TRUE(found);
    EXPECT_NEAR(a.min[1], -0.72171, 3.5e-5);
}

}  // namespace
}  // namespace orven::scenes
