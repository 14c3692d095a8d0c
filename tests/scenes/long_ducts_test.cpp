// The long half-pipe ducts: their primitive layout by the required groups,
// counts, bounds, materials, closure and call stream, and telling vertices
// of the section and the faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "MeshChecks.h"
#include "scenes/engine/long_ducts.h"
#include "scenes/geom/strip.h"
#include "scenes/geom/vec.h"
#include "scenes/scene_assets.h"
#include "SubassemblyKit.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using subtest::N;
using subtest::P;

// Two tables drive two parameterised suites over the same pair of meshes. Layouts() feeds Duct,
// which compares block sizes, totals, bounds and the recorded calls; Sections() feeds DuctSection,
// which searches the vertices for points and normals at given places. Each row reaches its mesh
// through a function pointer. Both suites take run 0 as the dark material and run 1 as the white
// one, and primitive numbers start at 1 and carry on from the first run into the second.
const MeshMaterial kDark = {15, 0, 0, 0.301961f, 0.5f, 0.5f, 0.5f};
const MeshMaterial kWhite = {15, 0.988235f, 1, 1, 1, 1, 1};

// Primitives of one row of the required layout: their numbers and the range
// of their lengths (lone triangles are checked apart).
struct Rows {
    // Both ends count: {4, 17} stands for fourteen primitives and {36, 36} for one.
    std::vector<std::pair<int, int>> spans;  // inclusive ranges of numbers
    // Lengths are vertex counts, and a primitive may sit exactly on either limit.
    int lo, hi;
};

// lone, rows and exact together must name each number from 1 to count. They are gathered in a set,
// so a gap makes the layout test fail, while a number listed twice simply has to meet both
// conditions.
struct Layout {
    const char* name;
    const ModelMesh& (*mesh)();
    MeshEntry entry;
    // last_dark is the number of the last primitive in run 0, so the white ones start at last_dark
    // + 1. The totals hang together: strips and lone triangles alike send two triangles fewer than
    // their vertices, so EngineMesh19 has 3914 + 2427 - 2 * 227 = 5887. Change one of these
    // figures and the others usually have to follow.
    int count, last_dark, dark_vertices, white_vertices, triangles;
    std::set<int> lone;
    std::vector<Rows> rows;
    std::vector<std::pair<int, int>> exact;  // primitive, length
    Vec3 min, max;
    // Slack for x, y and z in that order, applied to both corners of the box.
    double tolerance[3];
};

// Values go to Layout's members by position, so a member added or moved there must be added or
// moved in both rows here. mesh and entry must belong to the same mesh, because the call stream
// test compares one with the other.
std::vector<Layout> Layouts() {
    return {
        {"EngineMesh19",
         LeftLongDuct,
         EngineMesh19,
         227,
         158,
         3914,
         2427,
         5887,
         {37, 76, 118, 122, 146, 148, 150, 152, 154, 156, 194},
         {{{{1, 1}, {32, 35}}, 8, 18},
          {{{4, 17}}, 9, 32},
          {{{36, 36}, {38, 39}}, 4, 15},
          {{{40, 45}, {48, 51}, {54, 54}, {56, 57}, {121, 121}, {124, 124}, {126, 132}, {134, 137}},
           4,
           45},
          {{{138, 138},
            {144, 145},
            {147, 147},
            {149, 149},
            {151, 151},
            {153, 153},
            {155, 155},
            {157, 157}},
           5,
           133},
          {{{139, 143}, {158, 158}}, 4, 6},
          {{{46, 47}, {52, 53}, {85, 86}, {116, 117}}, 41, 55},
          {{{95, 95}, {97, 97}, {119, 120}, {123, 123}, {125, 125}, {133, 133}}, 33, 102},
          {{{58, 75}, {77, 84}, {93, 94}, {96, 96}, {98, 115}}, 4, 34},
          {{{87, 90}}, 4, 34},
          {{{159, 164}, {169, 172}, {178, 181}, {186, 189}, {195, 198}, {205, 208}, {215, 216}},
           4,
           9},
          {{{165, 168}, {173, 177}, {182, 185}, {190, 190}}, 28, 107},
          {{{214, 214}, {217, 217}, {219, 219}, {221, 221}}, 34, 38},
          {{{192, 192}, {200, 200}, {227, 227}}, 5, 20},
          {{{212, 212}, {218, 218}, {222, 222}, {224, 224}}, 45, 78},
          {{{193, 193}, {199, 199}, {226, 226}}, 4, 12}},
         {{2, 180},  {3, 154},  {18, 147}, {19, 81},  {20, 77},   {21, 73},  {22, 69},  {23, 65},
          {24, 61},  {25, 57},  {26, 53},  {27, 49},  {28, 45},   {29, 41},  {30, 37},  {31, 33},
          {91, 45},  {92, 11},  {55, 6},   {191, 98}, {225, 272}, {201, 35}, {202, 39}, {203, 43},
          {204, 47}, {209, 51}, {210, 55}, {211, 59}, {213, 63},  {220, 67}, {223, 71}},
         {-6.582, 0.050, 0.068},
         {-0.725, 1.150, 1.730},
         // z: the nominal bends' chords, arc and end point disagree by
         // about 0.02; the path is fitted to x and the end point.
         {2e-3, 1e-3, 0.025}},
        {"EngineMesh20",
         RightLongDuct,
         EngineMesh20,
         215,
         136,
         3813,
         2469,
         5852,
         {57, 73, 80, 87, 93, 95, 209, 212, 214},
         {{{{1, 1}, {3, 5}}, 4, 6},
          {{{6, 8}, {11, 11}}, 29, 44},
          {{{9, 10},
            {15, 15},
            {97, 97},
            {101, 101},
            {104, 104},
            {108, 108},
            {110, 111},
            {113, 113},
            {115, 117},
            {119, 125},
            {127, 130},
            {132, 136}},
           4,
           9},
          {{{100, 100},
            {103, 103},
            {106, 106},
            {109, 109},
            {112, 112},
            {114, 114},
            {118, 118},
            {126, 126},
            {131, 131}},
           22,
           67},
          {{{92, 92}, {94, 94}, {96, 96}, {98, 99}, {102, 102}}, 7, 69},
          {{{12, 12}, {14, 14}, {34, 35}, {85, 86}, {105, 105}, {107, 107}}, 39, 53},
          {{{65, 65}, {79, 79}, {81, 81}, {84, 84}, {88, 91}}, 33, 64},
          {{{16, 33}, {52, 56}, {58, 64}, {66, 72}, {74, 78}, {82, 83}}, 4, 83},
          {{{48, 51}}, 4, 34},
          {{{137, 140}, {142, 149}, {152, 153}, {155, 158}, {164, 167}, {174, 177}, {184, 185}},
           4,
           9},
          {{{141, 141}, {150, 151}, {154, 154}, {159, 160}, {162, 162}, {168, 168}, {191, 191}},
           20,
           65},
          {{{161, 161}, {163, 163}, {169, 170}, {179, 179}}, 57, 94},
          {{{172, 173}, {180, 182}}, 4, 78},
          {{{183, 183}, {186, 186}, {188, 188}, {190, 190}, {192, 192}}, 5, 44},
          {{{171, 171}, {187, 187}, {189, 189}}, 4, 102},
          {{{193, 199}}, 4, 71},
          {{{211, 211}, {213, 213}, {215, 215}}, 50, 110},
          {{{178, 178}, {202, 202}, {206, 208}}, 4, 23}},
         {{2, 82},    {38, 383},  {47, 92},  {39, 179}, {40, 165}, {41, 151}, {42, 137},
          {43, 123},  {44, 109},  {45, 49},  {46, 44},  {36, 32},  {37, 24},  {13, 6},
          {200, 248}, {201, 222}, {203, 69}, {204, 63}, {205, 57}, {210, 50}},
         {0.731, 0.041, -0.021},
         {6.872, 1.141, 1.766},
         // z: the far end comes 0.03 short of the nominal deepest point,
         // the headings following the nominal turns rather than the
         // ellipse the path's points lie on.
         {2e-3, 1e-3, 0.035}}};
}

// Turns a number that starts at 1 into a block of either run. With 158 dark blocks, 158 gives
// dark[157] and 159 gives the white block 159 - 1 - 158 = 0. The number must lie between 1 and the
// total, as nothing here checks it. The result refers into the mesh and is no copy.
const MeshPrimitive& Primitive(const ModelMesh& m, int number) {
    const auto& dark = m.runs[0].blocks;
    return number <= static_cast<int>(dark.size()) ? dark[number - 1]
                                                   : m.runs[1].blocks[number - 1 - dark.size()];
}

class Duct : public ::testing::TestWithParam<Layout> {};

TEST_P(Duct, PrimitivesFollowTheRequiredLayout) {
    const Layout& l = GetParam();
    const ModelMesh& m = l.mesh();
    EXPECT_FALSE(m.textured);
    // Fatal, because the lines below index runs 0 and 1.
    ASSERT_EQ(m.runs.size(), 2u);
    EXPECT_TRUE(testing::SameMaterial(m.runs[0].material, kDark));
    EXPECT_TRUE(testing::SameMaterial(m.runs[1].material, kWhite));
    ASSERT_EQ(static_cast<int>(m.runs[0].blocks.size()), l.last_dark);
    // Also fatal: the loops below pass numbers up to count to Primitive, which would index past
    // the white run if blocks were missing.
    ASSERT_EQ(static_cast<int>(m.runs[0].blocks.size() + m.runs[1].blocks.size()), l.count);
    int sent[2] = {0, 0};
    for (int r = 0; r < 2; ++r)
        for (const auto& b : m.runs[r].blocks) sent[r] += static_cast<int>(b.vertices.size());
    EXPECT_EQ(sent[0], l.dark_vertices);
    EXPECT_EQ(sent[1], l.white_vertices);
    for (int p = 1; p <= l.count; ++p) {
        const MeshPrimitive& b = Primitive(m, p);
        // The two kinds exclude each other: a single triangle sent as a strip of three fails, and
        // so does a longer primitive that is missing from lone.
        if (l.lone.count(p)) {
            EXPECT_EQ(b.mode, GLenum(GL_TRIANGLES)) << p;
            EXPECT_EQ(b.vertices.size(), 3u) << p;
        } else {
            EXPECT_EQ(b.mode, GLenum(GL_TRIANGLE_STRIP)) << p;
            EXPECT_GE(b.vertices.size(), 4u) << p;
        }
    }
    // Starts from the lone triangles, whose form was checked above and which the rows leave out.
    std::set<int> covered(l.lone);
    for (const Rows& row : l.rows)
        for (const auto& [from, to] : row.spans)
            for (int p = from; p <= to; ++p) {
                covered.insert(p);
                const int n = static_cast<int>(Primitive(m, p).vertices.size());
                EXPECT_GE(n, row.lo) << p;
                EXPECT_LE(n, row.hi) << p;
            }
    for (const auto& [p, n] : l.exact) {
        covered.insert(p);
        EXPECT_EQ(static_cast<int>(Primitive(m, p).vertices.size()), n) << p;
    }
    // Proves that the table leaves no primitive unchecked, given that its numbers stay within 1 to
    // count. For EngineMesh19 that is 11 lone, 185 in rows and 31 exact, 227 in all.
    EXPECT_EQ(static_cast<int>(covered.size()), l.count);
    EXPECT_EQ(testing::Analyse(m).sent_triangles, l.triangles);
}

TEST_P(Duct, ClosedSurfaceWithinItsBounds) {
    const Layout& l = GetParam();
    const testing::MeshAnalysis a = testing::Analyse(l.mesh());
    testing::ExpectClosedSurface(a, 2);
    // Unpacked into arrays so that each axis lines up with its own entry in tolerance.
    const double lo[3] = {l.min.x, l.min.y, l.min.z}, hi[3] = {l.max.x, l.max.y, l.max.z};
    testing::ExpectBox(a.min, a.max, lo, hi, l.tolerance);
}

TEST_P(Duct, CallStreamIsItsRecord) {
    testing::ExpectDrawsItsRecord(GetParam().entry, GetParam().mesh());
}

// The mesh name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Engine, Duct, ::testing::ValuesIn(Layouts()),
                         [](const auto& info) { return std::string(info.param.name); });

// The records at one x within tol, of a run.
std::vector<MeshVertex> AtX(const ModelMesh& m, int run, double x, double tol) {
    // Collects copies in block order and keeps repeats. If nothing lies at x the list is empty,
    // and the profile checks then fail on their end() test.
    std::vector<MeshVertex> out;
    for (const auto& b : m.runs[run].blocks)
        for (const auto& v : b.vertices)
            if (std::abs(v.pos[0] - x) < tol) out.push_back(v);
    return out;
}

struct Section {
    const char* name;
    const ModelMesh& (*mesh)();
    // near_x may be the larger of the two: EngineMesh19 runs from -1.029 down to -4.029,
    // EngineMesh20 from 0.731 up to 4.131.
    double near_x, far_x;  // the straight section's ends
    // Heights y of the fifteen profile lines, rising and mirrored about centre: for EngineMesh19,
    // 0.050 + 1.150 = 2 * 0.600. The same list serves both ends of the straight section.
    double outer[15], lining[15];
    // The first three are z values and centre is a y. A smaller z is deeper, so at the bottom of
    // EngineMesh19 the lining lies 0.980 - 0.884 = 0.096 above the outer skin.
    double deepest, lining_deepest, rim_z, centre;
    Vec3 near_normal;
    // Describes the plane that near_normal stands on, so the two must change together: near_slope
    // is -normal.y / normal.x. For EngineMesh19 at y = 0.6 the face is at x = -0.7201 - 0.0981 *
    // 0.6 = -0.7790.
    double near_x0, near_slope;  // the near end face: x = x0 + slope y
    // Numbered from 1 within the dark run; both cells also appear in Layouts() as strips of six
    // vertices.
    int lining_cell;  // the one lining cell drawn dark blue
    Vec3 end_direction;
};

std::vector<Section> Sections() {
    return {{"EngineMesh19",
             LeftLongDuct,
             -1.029,
             -4.029,
             {0.050, 0.074, 0.121, 0.189, 0.275, 0.375, 0.485, 0.600, 0.715, 0.825, 0.925, 1.011,
              1.079, 1.126, 1.150},
             {0.188, 0.206, 0.241, 0.292, 0.356, 0.432, 0.514, 0.600, 0.687, 0.769, 0.844, 0.909,
              0.959, 0.995, 1.013},
             0.884,
             0.980,
             1.269,
             0.600,
             geom::Normalized({1, 0.0981, 0}),
             -0.7201,
             -0.0981,
             55,
             {0.319, 0, 0.948}},
            {"EngineMesh20",
             RightLongDuct,
             0.731,
             4.131,
             {0.041, 0.065, 0.112, 0.180, 0.266, 0.366, 0.476, 0.591, 0.706, 0.816, 0.916, 1.002,
              1.070, 1.117, 1.141},
             {0.179, 0.197, 0.232, 0.283, 0.347, 0.423, 0.505, 0.591, 0.678, 0.760, 0.835, 0.900,
              0.950, 0.986, 1.004},
             0.852,
             0.955,
             1.265,
             0.591,
             {-1, 0, 0},
             0.731,
             0,
             13,
             {-0.311, 0, 0.950}}};
}

class DuctSection : public ::testing::TestWithParam<Section> {};

TEST_P(DuctSection, ProfileLinesAtTheStraightSection) {
    const Section& c = GetParam();
    const ModelMesh& m = c.mesh();
    for (double x : {c.near_x, c.far_x}) {
        // Sorted sets of heights, so that lower_bound can look for a profile line directly.
        std::set<double> dark, white;
        for (const auto& v : AtX(m, 0, x, 1e-4)) dark.insert(v.pos[1]);
        for (const auto& v : AtX(m, 1, x, 1e-4)) white.insert(v.pos[1]);
        for (int k = 0; k < 15; ++k) {
            // Finds the first height not below the window and then asks whether it is still
            // inside: for 0.050 the window runs from 0.0485 up to 0.0515. Neighbouring lines are
            // at least 0.018 apart, so one vertex cannot stand in for two of them.
            auto it = dark.lower_bound(c.outer[k] - 1.5e-3);
            EXPECT_TRUE(it != dark.end() && *it < c.outer[k] + 1.5e-3) << x << " outer " << k;
            it = white.lower_bound(c.lining[k] - 1.5e-3);
            EXPECT_TRUE(it != white.end() && *it < c.lining[k] + 1.5e-3) << x << " lining " << k;
        }
        subtest::ExpectTelling(m, {"outer deepest", {x, c.centre, c.deepest}, {}, {}, 1e-3, 0});
        subtest::ExpectTelling(
            m, {"lining deepest", {x, c.centre, c.lining_deepest}, {}, {}, 1e-3, 0});
        // Rim faces face out of the opening, +z.
        const double band = 0.9375 * (c.centre - c.outer[0]);
        // For EngineMesh19 band is 0.9375 * 0.550 = 0.5156, which puts the points at y = 0.0844
        // and 1.1156, between the outer edge and the lining's edge on either side.
        for (double y : {c.centre - band, c.centre + band})
            subtest::ExpectTelling(m, {"rim", {x, y, c.rim_z}, Vec3{0, 0, 1}, {}, 2e-3, 1e-5});
    }
    // A triangle spans the straight section with no vertex between its ends.
    const double lo_x = std::min(c.near_x, c.far_x), hi_x = std::max(c.near_x, c.far_x);
    // One such triangle in either run is enough. For EngineMesh20 it must reach below x = 0.732
    // and above 4.130.
    bool spans = false;
    for (const auto& run : m.runs)
        for (const auto& b : run.blocks)
            for (const geom::Tri& t : geom::Drawn(b)) {
                const double xs[] = {t.a.pos[0], t.b.pos[0], t.c.pos[0]};
                spans |= std::min({xs[0], xs[1], xs[2]}) < lo_x + 1e-3 &&
                         std::max({xs[0], xs[1], xs[2]}) > hi_x - 1e-3;
            }
    EXPECT_TRUE(spans);
}

TEST_P(DuctSection, EndFacesAndTheDarkLiningCell) {
    const Section& c = GetParam();
    const ModelMesh& m = c.mesh();
    // The near end face carries its normal but at its three points on lines
    // 7 to 9, which lean toward -z.
    int plain = 0;
    // Keyed by position, since strips repeat a corner; the count below is therefore of places,
    // while plain counts records.
    std::set<std::array<float, 3>> leaning;
    for (const auto& run : m.runs)
        for (const auto& b : run.blocks)
            for (const auto& v : b.vertices) {
                const Vec3 p = P(v);
                // Keeps only records in the plane of the near end face, measured along x.
                if (std::abs(p.x - c.near_x0 - c.near_slope * p.y) > 2e-5) continue;
                const Vec3 n = N(v);
                // Records in this plane whose normal fits neither branch are passed over, so
                // surfaces that merely meet the face at its edge do not disturb the counts.
                if (geom::Length(n - c.near_normal) < 1e-5) {
                    ++plain;
                } else if (const double d = geom::Dot(n, c.near_normal); d > 0.15 && d < 0.35) {
                    leaning.insert({v.pos[0], v.pos[1], v.pos[2]});  // 71 to 80 degrees off
                    EXPECT_LT(n.z, -0.9);
                }
            }
    EXPECT_GT(plain, 30);
    EXPECT_EQ(leaning.size(), 3u);
    // The far end face is square to the end stretch: its records carry
    // that normal and lie in one plane.
    Vec3 end = geom::Normalized(c.end_direction);
    // The table gives the direction to three decimals, too coarse for the 1e-6 match that follows,
    // so a normal found in the mesh replaces it. Each hit moves end and later records are compared
    // with the new value; the last hit stays.
    for (const auto& run : m.runs)
        for (const auto& b : run.blocks)
            for (const auto& v : b.vertices)
                if (geom::Length(N(v) - end) < 2e-3) end = N(v);  // the face's stored normal
    double far = -1e9, near_side = 1e9;
    int on_face = 0;
    for (const auto& run : m.runs)
        for (const auto& b : run.blocks)
            for (const auto& v : b.vertices)
                if (geom::Length(N(v) - end) < 1e-6) {
                    ++on_face;
                    // The dot product is the distance along end, which is equal for all points of
                    // a plane square to it.
                    far = std::max(far, geom::Dot(P(v), end));
                    near_side = std::min(near_side, geom::Dot(P(v), end));
                }
    // Needed beside the flatness check: with no matching record, far - near_side would be -2e9 and
    // pass.
    EXPECT_GT(on_face, 30);
    EXPECT_LT(far - near_side, 2e-5);
    // The lining cell in the dark-blue run lies in the last lining slice,
    // 0.0005 long, with the lining's normals (into the channel).
    const MeshPrimitive& cell = m.runs[0].blocks[c.lining_cell - 1];
    double lo = 1e9, hi = -1e9;
    for (const geom::Tri& t : geom::Drawn(cell))
        for (const MeshVertex* v : {&t.a, &t.b, &t.c}) {
            const double along = geom::Dot(P(*v), end);
            lo = std::min(lo, along);
            hi = std::max(hi, along);
            // Allows a lean of about 6 degrees from square to the end direction.
            EXPECT_LT(std::abs(geom::Dot(N(*v), end)), 0.1);
        }
    EXPECT_NEAR(hi - lo, 0.0005, 1e-4);
    // The slice must finish on the end face itself, so this relies on far from the pass above.
    EXPECT_NEAR(far - hi, 0, 2e-5);
}

INSTANTIATE_TEST_SUITE_P(Engine, DuctSection, ::testing::ValuesIn(Sections()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orven::scenes
