// The engine scene's right-hand group (meshes 21 to 24), its two left-hand
// counterparts (79, 80) and the top shell (18): each mesh's table row
// (counts, bounds, material, triangle-level checks, call stream), its telling
// vertices at its own tolerance, and the copy relations.
#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "scenes/engine/right_group.h"
#include "scenes/engine/top_body.h"
#include "scenes/geom/vec.h"
#include "scenes/testing/mesh_analysis.h"
#include "SubassemblyKit.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using namespace subtest;

// The blue of EngineMesh21's row with its last three values at 1 instead of 0.35, so the two blue
// shells can't share one constant.
const MeshMaterial kBlueFullSpecular = {15, 0, 0, 0.301961f, 1, 1, 1};
const MeshMaterial kRed = {15, 1, 0, 0, 0.35f, 0.35f, 0.35f};

// Shared by the rows of meshes 22, 23 and 80, where it is the first run's material and kWhite the
// second's. A change here moves what all three rows expect.
const MeshMaterial kTurquoise = {15, 0.0352941f, 0.894118f, 0.87451f, 0.35f, 0.35f, 0.35f};
const MeshMaterial kWhite = {15, 1, 1, 1, 0.35f, 0.35f, 0.35f};

// Binds the index, because the rows and Tell name a mesh by a function without arguments: 0 is the
// right-hand spindle, 1 the left-hand one.
const ModelMesh& RightSpindle() { return Spindle(0); }
const ModelMesh& LeftSpindle() { return Spindle(1); }

// Block lengths in the order they are sent. A false flag is a strip, n vertices making n - 2
// triangles; a true one is separate triangles, n / 3 of them. Here that gives 561 from the first
// fifteen strips, 48 from the 24 fans, 1, and 107 from the last four strips: 717. Take off the 77
// that ZeroAreaTriangles expects and the rows' 640 is left. Both spindles use this list, so they
// must keep the same call stream.
std::vector<Block> SpindleBlocks() {
    std::vector<Block> fans(24, Block{false, 4});
    return Join({Strips({7, 4, 36, 44, 34, 37, 75, 31, 69, 37, 75, 31, 37, 37, 37}),
                 fans,
                 {{true, 3}},
                 Strips({4, 4, 4, 103})});
}

// Fourteen strips, then thirteen groups of four, then two more: 68 blocks. Counting blocks from 1,
// group g takes blocks 11 + 4g to 14 + 4g, so group 1 is 15 to 18 and group 13 is 63 to 66.
// TextureByBlock addresses blocks by these numbers, so a block added or dropped early in the list
// shifts its lookups.
std::vector<Block> ShellBlocks() {
    std::vector<Block> b = Strips({73, 8, 91, 86, 36, 85, 80, 5, 5, 4, 72, 6, 4, 4});
    // The two long strips of a group lose four vertices with each step of g: 81 and 75 in group 1,
    // 33 and 27 in group 13. The two strips of four keep their length.
    for (int g = 1; g <= 13; ++g) b = Join({b, Strips({85 - 4 * g, 79 - 4 * g, 4, 4})});
    return Join({b, Strips({30, 24})});
}

// After the blocks comes the number of triangles that have an area: EngineMesh80's blocks make
// 575, ZeroAreaTriangles counts 65, and the row says 510. The next number is half of that plus
// two, as for the corners of a closed surface without a hole through it: 510 / 2 + 2 = 257.
// EngineMesh22 has -1 in that place. A changed block length therefore has to agree with the
// triangle count and with the zero-area count further down.
std::vector<Row> Rows() {
    return {
        {"EngineMesh18",
         TopShell,
         EngineMesh18,
         true,
         {{kBlueFullSpecular,
           Strips({4,  5, 40, 4,  103, 45, 83, 35, 75, 31,  4,  41, 31, 4,  4,  37, 27, 4,  4,
                   33, 4, 4,  29, 4,   4,  25, 4,  4,  21,  4,  4,  17, 4,  4,  4,  4,  4,  4,
                   4,  4, 4,  4,  4,   4,  4,  4,  4,  205, 47, 43, 39, 35, 31, 27, 23, 19, 15})}},
         1088,
         546,
         {-1.11362, -0.182217, 0.176928},
         {1.04088, 1.52846, 2.33142},
         5e-5,
         2},
        {"EngineMesh21",
         RightShell,
         EngineMesh21,
         true,
         {{{15, 0, 0, 0.301961f, 0.35f, 0.35f, 0.35f}, ShellBlocks()}},
         1870,
         937,
         {4.9800, -0.0275, 0.7142},
         {6.0707, 1.3811, 1.4921},
         1e-4,
         2},
        {"EngineMesh22",
         RightCup,
         EngineMesh22,
         false,
         {{kTurquoise, Join({Strips({70, 4, 4, 44, 5, 16, 6, 41, 36, 72, 5, 7, 11, 5}),
                             {{true, 3}},
                             Strips({8, 65, 60, 24, 113, 4, 6, 5, 203, 161, 31}),
                             {{true, 6}},
                             Strips({19}),
                             {{true, 6}},
                             Strips({4, 5, 151, 55}),
                             {{true, 15}},
                             Strips({5}),
                             {{true, 3}},
                             Strips({135, 51}),
                             {{true, 6}},
                             Strips({31}),
                             {{true, 3}},
                             Strips({11}),
                             {{true, 3}},
                             Strips({119, 47}),
                             {{true, 9}},
                             Strips({103, 43}),
                             {{true, 6}},
                             Strips({5}),
                             {{true, 3}},
                             Strips({87, 39}),
                             {{true, 6}},
                             Strips({5}),
                             {{true, 3}},
                             Strips({38, 35}),
                             {{true, 3}},
                             Strips({11, 31}),
                             {{true, 3}},
                             Strips({27}),
                             {{true, 3}},
                             Strips({4, 23}),
                             {{true, 6}},
                             Strips({5, 19, 4, 5, 15, 11, 43}),
                             {{true, 9}}})},
          {kWhite, Join({{{true, 3}},
                         Strips({33, 6, 17, 21}),
                         {{true, 3}},
                         Strips({25, 29, 29}),
                         {{true, 3}},
                         Strips({33, 5, 33}),
                         {{true, 3}},
                         Strips({37, 4, 45}),
                         {{true, 3}},
                         Strips({41, 29, 51, 13}),
                         {{true, 3}},
                         Strips({45, 33, 151, 96, 50, 55, 84, 78, 72, 66, 60,
                                 54, 48, 42,  36, 30, 24, 18, 11, 38, 41, 13})})}},
         3378,
         -1,
         {4.4674, -1.7301, 0.0998},
         {6.6720, 0.1398, 1.7146},
         1e-4,
         2},
        {"EngineMesh23",
         RightHousing,
         EngineMesh23,
         false,
         {{kTurquoise,
           Strips({4, 29, 26, 31, 4,  4,  103, 98, 36, 43, 28, 45, 49, 36, 41, 8,  4, 33, 4,
                   8, 93, 12, 15, 11, 89, 53,  57, 85, 42, 81, 15, 77, 61, 65, 73, 5, 69})},
          {kWhite,
           Strips({35, 5, 31, 39, 5, 27, 5, 43, 23, 51, 19, 22, 55, 15, 60, 11, 65, 7, 47})}},
         1866,
         935,
         {4.63687, -0.0716907, 0.352958},
         {6.43458, 3.04199, 1.63521},
         2.5e-5,
         2},
        {"EngineMesh24",
         RightSpindle,
         EngineMesh24,
         true,
         {{kRed, SpindleBlocks()}},
         640,
         322,
         {4.92855, -1.61143, 1.04234},
         {6.16865, 0.857632, 2.02191},
         2e-5,
         2},
        {"EngineMesh79",
         LeftSpindle,
         EngineMesh79,
         true,
         {{kRed, SpindleBlocks()}},
         640,
         322,
         {-6.01939, -2.2064, 0.6418},
         {-4.7126, 0.8598, 1.9486},
         8e-5,
         2},
        {"EngineMesh80",
         LeftHousing,
         EngineMesh80,
         false,
         {{kTurquoise, Join({Strips({23, 45, 40, 87, 94}),
                             {{true, 3}},
                             Strips({36, 23, 51, 14, 35, 14, 31, 27, 10, 4, 26}),
                             {{true, 15}},
                             Strips({7})})},
          {kWhite, Strips({36, 4})}},
         510,
         257,
         {-6.1947, -0.0474, 0.4501},
         {-4.5094, 2.7692, 1.6281},
         1e-4,
         2},
    };
}

class RightGroup : public ::testing::TestWithParam<Row> {};

TEST_P(RightGroup, TableRow) { ExpectRow(GetParam()); }

// Name turns a row into the instance's test name; gtest needs these names to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engine, RightGroup, ::testing::ValuesIn(Rows()), Name);

// One expected vertex together with the mesh that must carry it.
struct Tell {
    // A callable rather than a mesh, so filling the value list below doesn't call the getter;
    // VertexAndNormal calls it when the test runs.
    std::function<const ModelMesh&()> mesh;
    Telling t;
};

// gtest finds this overload through the argument's namespace and prints the vertex's description
// as the parameter. Without it the parameter would show up as raw bytes, and the instances here
// have no name generator, just a running number.
void PrintTo(const Tell& t, std::ostream* os) { *os << t.t.what; }

class Telltale : public ::testing::TestWithParam<Tell> {};

TEST_P(Telltale, VertexAndNormal) { ExpectTelling(GetParam().mesh(), GetParam().t); }

// Instances are numbered in list order, so an entry put in the middle renumbers those after it.
// The left housing's cut-face points are written out as the centre plus a radius times two nearly
// horizontal axes, weighted by the cosine and sine of the face's angle: 0.906308 and 0.422618 for
// 25 degrees on the right, -0.939693 and 0.342020 for 160 degrees on the left. Where no texture
// coordinate is expected the entry holds nullopt.
INSTANTIATE_TEST_SUITE_P(
    Engine, Telltale,
    ::testing::Values(
        // The top shell: positions within 4e-5 of its rule, normals within 7e-4.
        Tell{TopShell,
             {"shell, bottom centre",
              {-0.0328167, -0.175216, 1.25418},
              Vec3{0.00277178, -0.999996, 7.83248e-7},
              std::array<float, 2>{0, 0.9375f},
              4e-5,
              7e-4}},
        Tell{TopShell,
             {"shell, station 10 direction 0",
              {1.02765, 1.3258, 1.25415},
              Vec3{0.967802, 0.251711, -2.18961e-5},
              std::array<float, 2>{0.366139f, 0},
              4e-5,
              7e-4}},
        Tell{TopShell,
             {"shell, station 32 direction 0 in the wedge",
              {0.914196, 1.04044, 1.25415},
              Vec3{-0.999942, -0.0107769, 2.25053e-5},
              std::array<float, 2>{0.709011f, 0.0625f},
              4e-5,
              7e-4}},
        // The right-hand spindle: positions within 2e-5, normals within 3e-4.
        Tell{RightSpindle,
             {"right spindle, first vertex: ring 2 at j 15",
              {5.6182, -1.61143, 1.50935},
              Vec3{-0.0361331, -0.999167, 0.0189544},
              std::array<float, 2>{0.0151649f, 0.9375f},
              2e-5,
              3e-4}},
        Tell{RightSpindle,
             {"right spindle, last vertex: ring 16 at j 0",
              {5.62532, 0.781309, 1.53213},
              Vec3{0.99974, 0.0227819, -2.06518e-05},
              std::array<float, 2>{0.966924f, 0.0625f},
              2e-5,
              3e-4}},
        // The right housing: positions within 2.5e-5, normals within 2e-3
        // of its rule.
        Tell{RightHousing,
             {"right housing, last vertex: point 43 at angle 1",
              {6.14780, 1.19175, 1.37265},
              Vec3{-0.979223, -0.0729413, -0.189211},
              std::nullopt,
              2.5e-5,
              2e-3}},
        Tell{RightHousing,
             {"right housing, cap at angle 0: point 19",
              {6.19570, 2.62406, 1.56260},
              Vec3{-0.422597, 4.35343e-07, 0.906318},
              std::nullopt,
              2.5e-5,
              3e-5}},
        // The left housing: positions within 5e-5, normals within 1e-4.
        Tell{LeftHousing,
             {"left housing, top centre",
              {-5.352940, 2.764490, 1.294742},
              Vec3{-0.000114, 0.999972, 0.007449},
              std::nullopt,
              5e-5,
              1e-4}},
        Tell{LeftHousing,
             {"left housing, right cut face at P5",
              {-5.352940 + 0.845763 * (1.000656 * 0.906308 + 0.033239 * 0.422618), 2.223476,
               1.294742 + 0.845763 * (-0.030641 * 0.906308 + 0.998327 * 0.422618)},
              Vec3{-0.393454, 0.000007, 0.919344},
              std::nullopt,
              5e-5,
              1e-4}},
        Tell{LeftHousing,
             {"left housing, left cut face at P1",
              {-5.352940 + 0.584344 * (1.000656 * -0.939693 + 0.033239 * 0.342020), 2.327978,
               1.294742 + 0.584344 * (-0.030641 * -0.939693 + 0.998327 * 0.342020)},
              Vec3{0.370238, 0.000018, 0.928937},
              std::nullopt,
              5e-5,
              1e-4}}));

// Zero-area triangles (every one a repeated vertex, which the row checks).
TEST(RightGroup, ZeroAreaTriangles) {
    // These counts and the triangle counts in Rows() split the same total: EngineMesh18's strips
    // make 1168 triangles, 80 without area and 1088 with. The meshes are held by reference, so
    // each getter must return an object that outlives the loop.
    const struct {
        const char* name;
        const ModelMesh& mesh;
        int zero_area;
    } cases[] = {{"EngineMesh18", TopShell(), 80},     {"EngineMesh22", RightCup(), 256},
                 {"EngineMesh21", RightShell(), 115},  {"EngineMesh24", RightSpindle(), 77},
                 {"EngineMesh79", LeftSpindle(), 77},  {"EngineMesh80", LeftHousing(), 65},
                 {"EngineMesh23", RightHousing(), 124}};
    for (const auto& c : cases)
        EXPECT_EQ(testing::Analyse(c.mesh).zero_area, c.zero_area) << c.name;
}

// The poles take the texture of the fan triangle each closes: u of ring 11
// but where the seam's step meets the pole in blocks 1 and 4.
TEST(Spindle, PolesSentWithTheirFansTexture) {
    // These count vertices as sent, not distinct points: a pole repeated by several triangles
    // counts once for each time it appears.
    int bottom = 0, top = 0, other_u = 0;
    for (const auto& b : RightSpindle().runs[0].blocks)
        for (const auto& v : b.vertices) {
            // Tests x and z but not height, so both poles pass and the rest of the spindle is
            // skipped. Both tests are needed: ring 16 at j 0 has the pole's z, 1.53213, but its x
            // is 5.62532. The tolerance is about two float steps at this size.
            if (std::abs(v.pos[0] - 5.5486f) > 1e-6f || std::abs(v.pos[2] - 1.53213f) > 1e-6f)
                continue;
            (v.normal[1] < 0 ? bottom : top)++;
            // The v of a pole must be a whole number of sixteenths, such as 15/16 = 0.9375.
            // Multiplying a float by 16 is exact, so plain equality works.
            EXPECT_EQ(std::round(v.tex[1] * 16), v.tex[1] * 16);
            // An exact comparison on purpose: the pole must repeat the ring's u bit for bit. The
            // two exceptions expected below are the block ends with u 0 and u 1.
            if (v.tex[0] != 0.722293f) ++other_u;
        }
    EXPECT_EQ(bottom, 15);
    EXPECT_EQ(top, 27);
    EXPECT_EQ(other_u, 2);
    const auto& blocks = RightSpindle().runs[0].blocks;
    // The two seam ends, by position in the stream: the last vertex of block 1 has u 0 and the
    // first of block 4 has u 1, both with v 15/16.
    EXPECT_EQ(blocks[0].vertices.back().tex[0], 0.0f);
    EXPECT_EQ(blocks[0].vertices.back().tex[1], 0.9375f);
    EXPECT_EQ(blocks[3].vertices.front().tex[0], 1.0f);
    EXPECT_EQ(blocks[3].vertices.front().tex[1], 0.9375f);
}

TEST(Copies, TopShellIsTheTopBodyEnlarged) {
    // The scale to seven digits; 1.06848 rounded leaves 1.5e-5 at the far rim.
    geom::Affine enlarge = geom::Affine::Scale(1.068475, 1.068475, 1.068475);
    // The shift is added after the scaling. The shell's lowest x, -1.11362, thus comes from about
    // -1.02415 in the body: -1.02415 * 1.068475 - 0.019344. An even scale leaves the directions of
    // normals alone, which allows the tighter second tolerance.
    enlarge.t = {-0.019344, -0.034902, -0.085879};
    ExpectCopy(TopShell(), TopBody(), enlarge, 1.3e-5, 3e-6);
}

TEST(Copies, LeftSpindleIsTheRightOnesAffineImage) {
    // The linear part, one row for each output coordinate. Its columns are about 1.054, 1.241 and
    // 1.335 long, so the map stretches unevenly, and normals have to go through the inverse
    // transpose instead of these rows.
    const double rows[3][3] = {{1.0537755, -0.0082300, 0.0426102},
                               {0.0069956, 1.2414295, -0.0000002},
                               {-0.0336427, 0.0002639, 1.3340718}};
    // A check by hand: the right spindle's axis point (5.5486, -1.61143, 1.53213) gives x =
    // 5.846979 + 0.013262 + 0.065284 - 11.272539 = -5.347014, and in full the origin o of the left
    // spindle's frame in the test below. The two tests have to be changed together if the left
    // spindle moves.
    ExpectCopy(LeftSpindle(), RightSpindle(),
               geom::Affine::FromRows(rows, {-11.272539, -0.244194, -0.562305}), 1.3e-5, 1.3e-5);
}

// The left-hand spindle against its own frame: ring i at segment j lies at
// O + r cos e0 + h a + r sin e1, and its normal in a band is nr (cos e0 +
// sin e1) + nh a with the band's (nr, nh).
TEST(Spindle, LeftOneStandsInItsOwnFrame) {
    // The three axes are unit length and at right angles to within rounding. That makes r and h
    // true distances, and a unit pair (nr, nh) gives a unit normal.
    const Vec3 o{-5.347014, -2.205855, 1.294571}, a{-0.006632, 0.999978, 0.000212},
        e0{0.999468, 0.006635, -0.031923}, e1{0.031924, 0, 0.999490};
    // Two entries can share r and h and differ in normal: the shaft foot and the dish at P2 both
    // lie at r 0.079435, h 0. Two bands meet there in a sharp ring, and the normal comes from the
    // band, not from the point.
    struct Case {
        const char* what;
        double r, h;
        int j;
        double nr, nh;
    } cases[] = {
        {"shaft foot", 0.079435, 0, 3, 1.0000, -0.0038},
        {"dish at P2", 0.079435, 0, 5, -0.0460, -0.9989},
        {"shaft top", 0.088642, 2.452474, 9, 1.0000, -0.0038},
        {"lower underside at P3", 0.088642, 2.452474, 0, 0.1307, -0.9914},
        {"lower top at P9", 0.095794, 2.598978, 12, 0.0708, 0.9975},
        {"hub at P10", 0.095394, 2.646972, 7, 0.9999, 0.0145},
        {"upper underside at P13", 0.653413, 2.814224, 14, 0.1265, -0.9920},
    };
    for (const Case& c : cases) {
        // Sixteen segments to the circle. At j 0 the radial direction is e0 itself, so the lower
        // underside at P3 is expected at o + 0.088642 e0 + 2.452474 a, about (-5.27468, 0.24715,
        // 1.29226).
        const double t = geom::Radians(22.5 * c.j);
        const Vec3 radial = std::cos(t) * e0 + std::sin(t) * e1;
        ExpectTelling(LeftSpindle(), {c.what, o + c.r * radial + c.h * a, c.nr * radial + c.nh * a,
                                      std::nullopt, 3e-5, 1.5e-4});
    }
}

// The right housing's profile normals, (radial, vertical) as required, at an
// inner angle; the rule on the five-digit profile meets them within 5e-4.
TEST(RightHousing, ProfileNormals) {
    // r is the distance from the housing's vertical axis and y the height in the scene. A negative
    // nr points toward the axis, as on the wall of the bore, where the outside of the solid is the
    // hole.
    struct Case {
        const char* what;
        double r, y, nr, ny;
    } cases[] = {
        {"bottom face at point 1", 0.89674, -0.06947, 0.0211, -0.9998},
        {"bore at point 36", 0.01896, 2.61007, -1, 0},
        {"outer surface at point 2", 0.90195, 0.80889, 0.9987, 0.0513},
        {"outer surface at point 24", 0.68799, 2.79345, 0.7041, 0.7101},
    };
    // Angle 5, counted down from the cut face at 25 degrees in steps of 14.0625: -45.3125 degrees.
    // Sixteen steps make 225 degrees and end at -200, which is the direction of 160, where the
    // shell's test below starts counting upward. The same index therefore means different
    // directions in the two tests.
    const double a = geom::Radians(25 - 14.0625 * 5);
    const Vec3 radial{std::cos(a), 0, std::sin(a)};
    // The radial vector is horizontal and of unit length, so scaling it by r or nr and adding the
    // height or ny separately rebuilds the point and the normal.
    for (const Case& c : cases)
        ExpectTelling(RightHousing(),
                      {c.what, Vec3{5.533974, c.y, 1.254047} + c.r * radial,
                       c.nr * radial + Vec3{0, c.ny, 0}, std::nullopt, 2.5e-5, 5e-4});
}

// The domed shell's normals as (radial, vertical) pairs at an inner column,
// each where its surface draws it; the centres as required.
TEST(RightShell, NormalsOfEachSurface) {
    // Where two surfaces meet in an edge, one point is listed twice, as O0, O28, I0 and I25 are,
    // and both normals are expected at that position. Smoothing the edge into one shared normal
    // would fail both entries.
    struct Case {
        const char* what;
        double r, y, nr, ny;
    } cases[] = {
        {"O0 on the outer wall", 0.53922, -0.02746, 1.0000, -0.0086},
        {"O0 on the lower face", 0.53922, -0.02746, -0.0090, -1.0000},
        {"O1", 0.54720, 0.90520, 1.0000, 0.0054},
        {"O27", 0.07326, 1.37443, 0.1436, 0.9896},
        {"O28 on the dome", 0.01353, 1.38113, 0.1116, 0.9938},
        {"O28 on the hole wall", 0.01353, 1.38113, -0.9994, -0.0337},
        {"I0 on the hole wall", 0.01571, 1.31677, -0.9994, -0.0337},
        {"I0 on the inner dome", 0.01571, 1.31677, -0.1077, -0.9942},
        {"I13 (a turn point)", 0.39649, 1.12394, -0.7793, -0.6266},
        {"I24", 0.48201, 0.88438, -0.9998, -0.0211},
        {"I25 on the inner wall", 0.48162, 0.03438, -1.0000, 0.0005},
        {"I25 on the upper face", 0.48162, 0.03438, 0.0027, 1.0000},
    };
    // Column 7, counted up from the cut at 160 degrees: 160 + 98.4375 = 258.4375 degrees.
    const double a = geom::Radians(160 + 14.0625 * 7);
    const Vec3 radial{std::cos(a), 0, std::sin(a)};
    for (const Case& c : cases)
        ExpectTelling(RightShell(), {c.what, Vec3{5.5243, c.y, 1.26091} + c.r * radial,
                                     c.nr * radial + Vec3{0, c.ny, 0}, std::nullopt, 2.5e-5, 1e-3});
    // The centres lie on the axis, where r is 0 and there is no radial direction, so they are
    // written out in full. Their normals lean slightly: a plain (0, 1, 0) would be 0.0013 away
    // from this one, more than the 1e-3 given.
    ExpectTelling(RightShell(), {"At",
                                 {5.5243, 0.03569, 1.26091},
                                 Vec3{0.000056, 0.999999, -0.001298},
                                 std::nullopt,
                                 2.5e-5,
                                 1e-3});
    // The lower centre leans more, about 0.0043 from straight down.
    ExpectTelling(RightShell(), {"Ab",
                                 {5.5243, -0.02263, 1.26091},
                                 Vec3{-0.000185, -0.999991, 0.004256},
                                 std::nullopt,
                                 2.5e-5,
                                 1e-3});
}

// The flanged cup's vertices its blocks must carry: first vertices of the dome
// loop and flange strip of step 2, the tilted pole OP, the cut faces' normals
// and A2 on them, the ring I45 in run 1 and at both cut faces. Positions
// within 1e-4 (four decimals), normals within 2e-3 (the rule's 0.01 where the
// normal has only four figures).
TEST(RightCup, FixedVertices) {
    // Run 0 is turquoise and run 1 white, as in the mesh's row. The block numbers in the
    // descriptions count from 1 through both runs; turquoise has 75 blocks, so white[26] is block
    // 75 + 27 = 102.
    const auto& turquoise = RightCup().runs[0].blocks;
    const auto& white = RightCup().runs[1].blocks;
    // Vertices are taken by block and index instead of being searched for, so this also fixes the
    // order in which the blocks are sent. The tolerances are set per entry; I44.11 allows 3e-2 in
    // position, so there the normal is what decides.
    struct Case {
        const char* what;
        const MeshVertex& v;
        Vec3 pos, normal;
        double pos_tol, normal_tol;
    } cases[] = {
        {"block 37, O32.2",
         turquoise[36].vertices[0],
         {4.9778, -1.1772, 1.1817},
         {-0.9826, -0.0961, -0.1591},
         1e-4,
         2e-3},
        {"block 37, O32.3",
         turquoise[36].vertices[1],
         {5.0200, -1.1772, 1.0327},
         {-0.9205, -0.0956, -0.3789},
         1e-4,
         2e-3},
        {"block 38, O50.2",
         turquoise[37].vertices[0],
         {4.4802, 0.0245, 1.1207},
         {-0.9871, 0.0132, -0.1598},
         1e-4,
         2e-3},
        {"block 38, O50.3",
         turquoise[37].vertices[1],
         {4.5579, 0.0245, 0.8461},
         {-0.9246, 0.0131, -0.3806},
         1e-4,
         2e-3},
        {"block 14, OP",
         turquoise[13].vertices[1],
         {5.56833, -1.72607, 1.25404},
         {-0.000542, -0.999567, 0.029405},
         5e-5,
         1e-4},
        {"block 7, A2 on the right cut face",
         turquoise[6].vertices[0],
         {5.56833, -1.69325, 1.25404},
         {-0.402697, 0.0277, 0.914914},
         5e-5,
         1e-6},
        {"block 7, OP on the right cut face",
         turquoise[6].vertices[1],
         {5.56833, -1.72607, 1.25404},
         {-0.422595, 3.41886e-07, 0.906319},
         5e-5,
         5e-5},
        {"block 35, I45.2",
         turquoise[34].vertices[0],
         {5.5683, -1.62517, 1.2540},
         {0.9868, -0.0263, 0.1596},
         3e-4,
         2e-3},
        {"block 35, A1.2",
         turquoise[34].vertices[1],
         {5.5683, -1.65861, 1.2540},
         {0.9872, 0.0018, 0.1597},
         1.2e-3,
         2e-3},
        {"block 70, I44.11",
         turquoise[69].vertices[0],
         {5.5683, -1.62395, 1.2540},
         {-0.0167, 0.9997, 0.0161},
         3e-2,
         2e-3},
        {"block 70, I45.12",
         turquoise[69].vertices[1],
         {5.5683, -1.62517, 1.2540},
         {-0.0395, 0.9990, 0.0222},
         3e-4,
         2e-3},
        {"block 102, I45.1",
         white[26].vertices.back(),
         {5.5683, -1.62517, 1.2540},
         {0.0466, 0.9989, -0.0034},
         3e-4,
         2e-3},
        {"block 101, I45.16",
         white[25].vertices[60],
         {5.5683, -1.62517, 1.2540},
         {-0.0454, 0.9989, -0.0150},
         3e-4,
         2e-3},
    };
    for (const Case& c : cases) {
        const Vec3 d = P(c.v) - c.pos;
        // The position is judged by its worst single coordinate, the normal by the length of the
        // difference. For unit normals that length is nearly the angle between them in radians, so
        // 2e-3 is about 0.11 degrees.
        EXPECT_LE(std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)}), c.pos_tol) << c.what;
        EXPECT_LE(geom::Length(N(c.v) - c.normal), c.normal_tol) << c.what;
    }
    // The left cut face's one normal (from the rounded positions, within
    // 5e-5 of the required one), A2 apart.
    for (int b : {19, 20, 21})
        for (const auto& v : turquoise[b - 1].vertices)
            if (v.pos[1] != -1.69325f) {
                // A2 is left out by its exact stored height. Its normal on this face is about
                // 0.034 away from the shared one, far beyond the 5e-5 allowed, and is checked by
                // itself below.
                EXPECT_LE(geom::Length(N(v) - Vec3{0.374365, -1.43641e-07, 0.927281}), 5e-5)
                    << "block " << b;
            }
    // Index 19 is block 20, whose last vertex is A2 on the left cut face.
    EXPECT_LE(geom::Length(N(turquoise[19].vertices.back()) - Vec3{0.355449, 0.026764, 0.934313}),
              2e-6);
}

// The ring I45 stands on the six stored positions, every one of them used,
// and its thin triangles (between two of its points) lie in the sectors
// where neighbouring points differ: five in each of the bands I44-I45 and
// I45-A1.
TEST(RightCup, PoleRingOnItsSixStoredPositions) {
    // Compared as exact floats, so the decimals here must round to the very values the mesh
    // stores. All six share one height, which the loops below use to recognise the ring.
    const std::set<std::array<float, 3>> stored = {
        {5.56818f, -1.62517f, 1.25406f}, {5.56821f, -1.62517f, 1.25395f},
        {5.56834f, -1.62517f, 1.25388f}, {5.56841f, -1.62517f, 1.2539f},
        {5.56847f, -1.62517f, 1.25411f}, {5.56848f, -1.62517f, 1.25399f}};
    std::set<std::array<float, 3>> used;
    for (const auto& run : RightCup().runs)
        for (const auto& b : run.blocks)
            for (const auto& v : b.vertices)
                if (v.pos[1] == -1.62517f) used.insert({v.pos[0], v.pos[1], v.pos[2]});
    // Set equality works both ways: a seventh position at this height fails as surely as one of
    // the six left unused. Repeated vertices fold into one entry.
    EXPECT_EQ(used, stored);
    int thin = 0;
    for (const auto& t : testing::Analyse(RightCup()).drawn) {
        // Counts the triangle's corners at the ring's height. Two of them mean an edge that runs
        // along the ring; triangles that merely touch it with one corner are passed over.
        const int on_ring =
            (t.a.pos[1] == -1.62517f) + (t.b.pos[1] == -1.62517f) + (t.c.pos[1] == -1.62517f);
        if (on_ring == 2) ++thin;
    }
    // Six points in a row along the cut-open ring have five gaps, and each gap gives one such
    // triangle in the band on either side.
    EXPECT_EQ(thin, 5 + 5);
}

// Texture coordinates the shell's blocks must carry: the staircase on the
// inner shell, the centres' v by strip, and u a hair below 0 at O1 on both cut
// faces.
TEST(RightShell, TextureByBlock) {
    const auto& b = RightShell().runs[0].blocks;
    // Blocks count from 1, as in the comments here, and a negative index counts from the block's
    // end. The index is converted to unsigned in the sum, which wraps round to the intended place:
    // -1 in a block of 72 vertices reads vertex 71.
    auto tex = [&](int block, int index) {
        const auto& v = b[block - 1].vertices;
        const auto& t = v[index < 0 ? v.size() + index : index].tex;
        return std::array<float, 2>{t[0], t[1]};
    };
    // Compared exactly, and the sign matters: a value clamped to 0 would fail here and in the
    // minimum taken at the end.
    EXPECT_EQ(tex(1, 0)[0], -5.96046e-8f);  // O1 on the right cut face
    EXPECT_EQ(tex(11, -1)[0], -5.96046e-8f);  // and on the left one
    // A centre lies at every angle at once, so its v belongs to the strip that draws it: the same
    // point At has 1 in block 13, 0.125 in block 17 and 0.9375 in block 8.
    EXPECT_EQ(tex(13, 1)[1], 1.0f);  // At in block 13
    EXPECT_EQ(tex(14, 3)[1], 0.0f);  // Ab in block 14
    EXPECT_EQ(tex(17, 1)[1], 0.125f);  // At in group 1
    EXPECT_EQ(tex(8, 2)[1], 0.9375f);  // At in block 8
    // The second block of its group, 12 + 4 * 13 = 64. Groups 1 and 12 start at (g + 1) / 16, that
    // is 2/16 and 13/16, but group 13 starts at 13/16 as well instead of 14/16.
    EXPECT_EQ(tex(64, 0)[1], 13 / 16.0f);  // (I24, 13) starts group 13's inner L
    EXPECT_EQ(tex(60, 0)[1], 13 / 16.0f);  // ... and (I24, 12) group 12's
    EXPECT_EQ(tex(16, 0)[1], 2 / 16.0f);  // ... and (I24, 1) group 1's
    // The third block of group 13, all four vertices at one v. Here 14/16 does hold, in line with
    // the 2/16 of group 1's upper face in block 17.
    for (int k = 0; k < 4; ++k) EXPECT_EQ(tex(65, k)[1], 0.875f) << k;  // group 13's upper face
    // Starting at the opposite ends of the range lets the first coordinates read replace both
    // values. The loop takes u and v together, so the limits below hold for either.
    float lo = 1, hi = 0;
    for (const auto& block : b)
        for (const auto& v : block.vertices)
            for (float t : v.tex) lo = std::min(lo, t), hi = std::max(hi, t);
    // Nothing may lie lower than the hair below 0 at O1, and that value must really occur; at the
    // upper end 1 is a bound that need not be reached.
    EXPECT_EQ(lo, -5.96046e-8f);
    EXPECT_LE(hi, 1.0f);
}

}  // namespace
}  // namespace orven::scenes
