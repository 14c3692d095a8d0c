// The life-support scene's meshes: a row per mesh (blocks, vertices, bounds,
// material, zero-area triangles, surface checks), its call stream, and the
// telling vertices and copy relations of each family.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "EclssTestKit.h"
#include "scenes/geom/vec.h"
#include "scenes/scene_assets.h"
#include "MeshChecks.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using testing::Analyse;
using testing::MeshAnalysis;

// Blocks as text: "T36" a triangle list, "S4" a strip, " |" between runs.
std::string Layout(const ModelMesh& m) {
    // The bar goes in only when text has already been written, so a leading run without blocks
    // would leave no mark. Each block brings its own leading space: runs of {131} and {4, 96}
    // strips read " S131 | S4 S96". A mode other than GL_TRIANGLES prints as S.
    std::string s;
    for (const MaterialRun& run : m.runs) {
        if (!s.empty()) s += " |";
        for (const MeshPrimitive& b : run.blocks)
            s += (b.mode == GL_TRIANGLES ? " T" : " S") + std::to_string(b.vertices.size());
    }
    return s;
}

// Shininess 15 and a grey specular of 0.1 are fixed here, so a mesh that differs in either needs
// its seven values written out, as kConeTeal does.
constexpr MeshMaterial Plain(float r, float g, float b) { return {15, r, g, b, 0.1f, 0.1f, 0.1f}; }
constexpr MeshMaterial kWhite = Plain(0.9f, 0.9f, 0.9f);
constexpr MeshMaterial kRed = Plain(0.9f, 0.06f, 0.102353f);

// Writes the same leading space per block as Layout, since the two strings are compared whole. It
// has no run separator, so it suits single-run meshes: {4, 255} gives " S4 S255".
std::string Strips(const std::vector<int>& counts) {
    std::string s;
    for (int n : counts) s += " S" + std::to_string(n);
    return s;
}

std::vector<int> CapsuleStrips() {
    // The resize keeps the sixteen 4s and fills just the new places with 19, giving sixteen short
    // strips followed by sixteen of 19 vertices.
    std::vector<int> v(16, 4);
    v.resize(32, 19);
    return v;
}

std::vector<int> TorusRingStrips() {
    std::vector<int> v = {4, 255};
    // Lengths fall by 4 a strip, from 122 at k = 2 to 10 at k = 30. With the two strips before and
    // the one after, that makes 32.
    for (int k = 2; k <= 30; ++k) v.push_back(130 - 4 * k);
    v.push_back(4);
    return v;
}

std::vector<int> EllipticRingStrips() {
    std::vector<int> v = {4, 243};
    // Here the fall of 4 a strip is broken around c = 7: the lengths go 108, 104, 99, 94, 90, so
    // two steps are 5. From c = 8 the base is therefore 126 instead of 128, and the last of these
    // strips has 10 vertices.
    for (int c = 1; c <= 29; ++c) v.push_back(c <= 6 ? 128 - 4 * c : c == 7 ? 99 : 126 - 4 * c);
    v.push_back(4);
    return v;
}

// What one mesh must look like. The layout and zero_area belong together: a strip of n vertices
// makes n - 2 triangles, and the zero-area ones are those that only join parts of the strip. A
// change in how a mesh is stripped therefore usually changes both fields, while the count of real
// triangles stays.
struct Row {
    // Counted from 1, and also the source of the test's name, so no two rows may share it.
    int n;
    std::vector<MeshMaterial> materials;  // one per run
    std::string layout;
    bool textured;
    // Summed over the whole mesh. For the capsules, 16 * 2 + 16 * 17 = 304 triangles less 48 of
    // zero area leave 256 real ones.
    int zero_area;
    int euler;  // 2 for a closed body, 0 for one with a hole through it
    float min[3], max[3];
    double bound_tolerance;
};

constexpr MeshMaterial kBarTeal = Plain(0.423529f, 0.9f, 0.875294f);
// The eight wall strips of a bar; the rows append its two end rings. Each wall repeats its first
// vertex at places 2 and 4, which gives two zero-area triangles, 16 in total. Mesh 5 adds 1 and 2
// from its rings, hence 19; mesh 6 adds 3 and 2, hence 21.
constexpr const char* kWalls = " S6 S6 S6 S6 S6 S6 S6 S6";
constexpr const char* kCone = " T90";
constexpr MeshMaterial kConeTeal = {15, 0.305882f, 0.65f, 0.632157f, 0.35f, 0.35f, 0.35f};
// Strips and single triangles are mixed in one run, and their order counts because the text is
// compared whole. The blocks hold 334 triangles, of which the row's 42 have no area, leaving 292.
constexpr const char* kSlab =
    " S100 S31 S10 S8 T3 S11 S56 S17 S16 T3 S29 T3 S21 T3 S21 S10 T3 S15 S5 S9";
// Two runs, so a row using this text needs two materials, the first for the lone S131. The three
// layouts split the same number of real triangles differently: kLong has 577 less 65, kShort 571
// less 59 and kSection 575 less 63, each 512.
constexpr const char* kLong = " S131 | S4 S96 S68 S66 S131 S95";
constexpr const char* kShort = " S131 | S4 S144 S16 S16 S131 S143";
constexpr const char* kSection = " S131 | S4 S96 S66 S66 S131 S95";

// Bounds given to four decimals, or to three in the second half's table.
constexpr double k4 = 7e-5, k3 = 6e-4;

// Built on the first call and kept for the program's life, so the returned reference stays valid.
// Tests find their mesh by the row's n, not by its place in the list. The last value of a row is
// the slack on its bounds and follows the decimals they are written with, but mesh 40 has a wider
// one of its own.
const std::vector<Row>& Rows() {
    // clang-format off
    static const std::vector<Row> rows = {
        {1, {{15, 0.267294f, 0.44549f, 0.71f, 0.29f, 0.29f, 0.29f}}, Strips(TorusRingStrips()),
         true, 65, 0,
         {-7.6657f, 0.0115f, -3.2576f}, {-4.9236f, 2.8538f, -1.1442f}, k4},
        {2, {{15, 0.238431f, 0.95f, 0.227255f, 0.05f, 0.05f, 0.05f}}, Strips(CapsuleStrips()),
         true, 48, 2,
         {-7.2903f, 0.3568f, -3.2653f}, {-5.3479f, 2.5316f, -1.2353f}, k4},
        {3, {Plain(0.0705882f, 0.469412f, 0.543529f)}, " T36", true, 0, 2,
         {-7.0370f, 8.3050f, -7.5206f}, {-4.9472f, 11.8744f, -4.7888f}, k4},
        {4, {Plain(0.402353f, 0.875294f, 0.9f)}, " T36", true, 0, 2,
         {-8.9832f, 8.7755f, -6.4236f}, {-6.8403f, 9.9409f, -5.2062f}, k4},
        {5, {kBarTeal}, std::string(kWalls) + " S11 S12", true, 19, 0,
         {-5.6279f, 10.3489f, -7.2138f}, {-2.1967f, 11.6726f, -5.8883f}, k4},
        {6, {kBarTeal}, std::string(kWalls) + " S13 S12", true, 21, 0,
         {-2.7908f, 1.2946f, -4.2128f}, {-1.7952f, 4.8303f, -1.8832f}, k4},
        {7, {Plain(0.423529f, 0.9f, 0.875294f)}, " T36", true, 0, 2,
         {-3.0426f, 10.1967f, -7.3859f}, {-1.8447f, 11.9178f, -5.7844f}, k4},
        {8, {kConeTeal}, kCone, true, 0, 2,
         {-10.6040f, 8.3858f, -6.7085f}, {-7.8604f, 10.2598f, -4.8345f}, k4},
        {9, {Plain(0.402353f, 0.875294f, 0.9f)}, " T36", true, 0, 2,
         {-8.7996f, 1.5387f, -3.1350f}, {-6.6567f, 2.7041f, -1.9176f}, k4},
        {10, {kBarTeal}, std::string(kWalls) + " S12 S11", true, 19, 0,
         {-6.4073f, 0.4042f, -2.6808f}, {-2.9783f, 1.7217f, -1.3612f}, k4},
        {11, {kBarTeal}, std::string(kWalls) + " S12 S13", true, 21, 0,
         {-2.9186f, 7.1653f, -6.8113f}, {-1.9311f, 10.6993f, -4.4834f}, k4},
        {12, {Plain(0.423529f, 0.9f, 0.875294f)}, " T36", true, 0, 2,
         {-3.1710f, 0.2957f, -2.8103f}, {-1.7995f, 1.8502f, -1.2857f}, k4},
        {13, {kConeTeal}, kCone, true, 0, 2,
         {-10.4354f, 1.1388f, -3.4153f}, {-7.6918f, 3.0127f, -1.5413f}, k4},
        {14, {Plain(0.367059f, 0.0988235f, 0.109412f)}, " T36", true, 0, 2,
         {-3.3043f, 3.7291f, -5.6104f}, {-0.6193f, 7.7478f, -2.7531f}, k4},
        {15, {Plain(0.261176f, 0.469412f, 0.483529f)}, kSlab, true, 42, 2,
         {8.3856f, 2.7460f, -3.9639f}, {11.0731f, 5.1288f, -2.5123f}, k4},
        {16, {kRed, kWhite}, kLong, false, 65, 0,
         {4.8835f, 1.1363f, -4.7707f}, {5.1436f, 6.8958f, -1.9126f}, k4},
        {17, {kRed, kWhite}, kShort, false, 59, 0,
         {5.0342f, 1.0236f, -2.2488f}, {6.9105f, 1.2522f, -2.0301f}, k4},
        {18, {kWhite}, " T36", true, 0, 2,
         {9.4406f, 0.8387f, -2.3937f}, {9.8614f, 1.6113f, -1.6296f}, k4},
        {19, {kRed, kWhite}, kLong, false, 65, 0,
         {9.5429f, 1.3279f, -4.6058f}, {9.8029f, 6.7325f, -1.9131f}, k4},
        {20, {Plain(0.596471f, 0.638824f, 0.9f)}, Strips(CapsuleStrips()), true, 48, 2,
         {6.7162f, 0.4502f, -2.9317f}, {7.9501f, 1.9966f, -1.1004f}, k4},
        {21, {Plain(0.592941f, 0.162353f, 0.504706f)}, " T36", true, 0, 2,
         {8.5609f, 6.2694f, -6.5907f}, {10.8769f, 9.8563f, -4.2952f}, k4},
        {22, {kWhite}, " T36", true, 0, 2,
         {9.4671f, 10.6732f, -6.9796f}, {9.8878f, 11.4458f, -6.2155f}, k4},
        {23, {kWhite}, " T36", true, 0, 2,
         {4.8385f, 10.7399f, -7.0107f}, {5.2592f, 11.5125f, -6.2466f}, k4},
        {24, {kRed, kWhite}, kLong, false, 65, 0,
         {9.5447f, 7.8840f, -6.6502f}, {9.8042f, 10.9899f, -5.0296f}, k4},
        {25, {kRed, kWhite}, kShort, false, 59, 0,
         {4.9777f, 10.9115f, -6.6855f}, {9.7324f, 11.1467f, -6.4604f}, k4},
        {26, {kRed, kWhite}, kLong, false, 65, 0,
         {4.9298f, 7.9413f, -6.6769f}, {5.1894f, 11.0472f, -5.0563f}, k4},
        {27, {kWhite}, " T36", true, 0, 2,
         {4.790f, 0.814f, -2.382f}, {5.210f, 1.586f, -1.618f}, k3},
        {28, {Plain(0.194118f, 0.483529f, 0.155294f)}, " T36", true, 0, 2,
         {2.328f, 3.136f, -4.255f}, {4.680f, 5.067f, -2.740f}, k3},
        {29, {kWhite}, " T36", true, 0, 2,
         {3.908f, 10.601f, -7.263f}, {4.569f, 11.516f, -6.221f}, k3},
        {30, {kWhite}, " T36", true, 0, 2,
         {-1.357f, 10.617f, -7.270f}, {-0.696f, 11.533f, -6.228f}, k3},
        {31, {kRed, kWhite}, kSection, false, 63, 0,
         {3.996f, 7.918f, -6.781f}, {4.449f, 11.112f, -4.971f}, k3},
        {32, {kRed, kWhite}, " S131 | S4 S145 S16 S16 S131 S144", false, 61, 0,
         {-1.033f, 10.854f, -6.909f}, {4.159f, 11.315f, -6.447f}, k3},
        {33, {kRed, kWhite}, kSection, false, 63, 0,
         {-1.227f, 6.724f, -6.960f}, {-0.774f, 11.496f, -4.414f}, k3},
        {34, {kWhite}, " T36", true, 0, 2,
         {-1.278f, 0.213f, -3.050f}, {-0.613f, 1.919f, -1.451f}, k3},
        {35, {kRed, kWhite}, kSection, false, 63, 0,
         {-1.164f, 1.468f, -4.003f}, {-0.711f, 4.833f, -2.114f}, k3},
        {36, {kRed, kWhite}, " S131 | S4 S96 S66 S15 S131 S145", false, 62, 0,
         {-0.814f, 0.736f, -2.751f}, {1.087f, 1.204f, -2.296f}, k3},
        {37, {kWhite}, " T36", true, 0, 2,
         {3.847f, 0.429f, -2.796f}, {4.513f, 1.981f, -1.526f}, k3},
        {38, {kRed, kWhite}, " S131 | S4 S96 S66 S15 S131 S145", false, 62, 0,
         {2.366f, 1.023f, -2.324f}, {4.267f, 1.491f, -1.869f}, k3},
        {39, {kRed, kWhite}, kSection, false, 63, 0,
         {4.053f, 1.439f, -4.926f}, {4.506f, 6.804f, -2.104f}, k3},
        {40, {Plain(0.352941f, 0.628235f, 0.338824f)}, Strips(EllipticRingStrips()),
         true, 66, 0,
         {0.6235f, 0.2559f, -2.7011f}, {2.6541f, 2.1930f, -1.4207f}, 1.5e-4},
        {41, {Plain(0.508235f, 0.9f, 0.490588f)}, " T84", true, 0, 2,
         {0.989f, 0.320f, -3.164f}, {2.242f, 1.964f, -1.195f}, k3},
        {42, {Plain(0.176471f, 0.218824f, 0.483529f)}, " T36", true, 0, 2,
         {3.649f, 6.270f, -6.673f}, {5.700f, 10.253f, -4.201f}, k3},
        {43, {kRed, kWhite}, kShort, false, 59, 0,
         {7.758f, 1.132f, -2.016f}, {9.612f, 1.361f, -1.798f}, k3},
    };
    // clang-format on
    return rows;
}

using eclss_test::Mesh;

// Holds no state; each of the three tests below runs once per row, and a failure in one mesh
// leaves the others running.
class EclssMesh : public ::testing::TestWithParam<Row> {};

TEST_P(EclssMesh, LayoutMaterialsAndBounds) {
    const Row& r = GetParam();
    const ModelMesh& m = Mesh(r.n);
    EXPECT_EQ(Layout(m), r.layout);
    EXPECT_EQ(m.textured, r.textured);
    // Stops the test here on a mismatch, because the loop indexes r.materials by the mesh's run
    // number and would read past its end if the mesh had more runs.
    ASSERT_EQ(m.runs.size(), r.materials.size());
    for (size_t k = 0; k < m.runs.size(); ++k) {
        const MeshMaterial &got = m.runs[k].material, &want = r.materials[k];
        // Colours are compared as exact floats, without tolerance, so a table entry must carry
        // enough digits to round to the very float in the mesh.
        EXPECT_EQ(got.shininess, want.shininess);
        EXPECT_EQ(got.r, want.r);
        EXPECT_EQ(got.g, want.g);
        EXPECT_EQ(got.b, want.b);
        EXPECT_EQ(got.sr, want.sr);
        EXPECT_EQ(got.sg, want.sg);
        EXPECT_EQ(got.sb, want.sb);
    }
    // Takes the mesh as a whole, so the bounds and the zero-area count cover both runs of a
    // two-material mesh together.
    const MeshAnalysis a = Analyse(m);
    testing::ExpectBox(a.min, a.max, r.min, r.max, r.bound_tolerance);
    EXPECT_EQ(a.zero_area, r.zero_area);
}

TEST_P(EclssMesh, ClosedSurfaceFacingItsNormals) {
    // The Euler number is corners minus edges plus faces, counted on positions. A box has 8 - 18 +
    // 12 = 2; a bar with its hole has 16 - 48 + 32 = 0, from 16 wall and 16 ring triangles.
    testing::ExpectClosedSurface(Analyse(Mesh(GetParam().n)), GetParam().euler);
}

TEST_P(EclssMesh, CallStreamIsItsRecord) {
    const int n = GetParam().n;
    // The asset's list counts from 0 while Mesh takes the table's number, hence n - 1 on one side
    // only.
    testing::ExpectDrawsItsRecord(LifeSupportSceneAsset().meshes[n - 1], Mesh(n));
}

// Names each case by its mesh, so mesh 7 shows as Mesh07 rather than by its index in the list. The
// padding keeps names in numeric order when sorted, and GoogleTest requires them to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(LifeSupport, EclssMesh, ::testing::ValuesIn(Rows()), [](const auto& info) {
    char name[32];
    std::snprintf(name, sizeof name, "Mesh%02d", info.param.n);
    return std::string(name);
});

}  // namespace
}  // namespace orven::scenes
