// The long half-pipe ducts: their primitive layout by the stated groups,
// counts, bounds, materials, closure and call stream, and telling vertices
// of the section and the faces.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "mesh_checks.h"
#include "scenes/engine/long_ducts.h"
#include "scenes/geom/strip.h"
#include "scenes/geom/vec.h"
#include "scenes/scene_assets.h"
#include "subassembly_kit.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using subtest::N;
using subtest::P;

const MeshMaterial kDark = {15, 0, 0, 0.301961f, 0.5f, 0.5f, 0.5f};
const MeshMaterial kWhite = {15, 0.988235f, 1, 1, 1, 1, 1};

// Primitives of one row of the stated layout: their numbers and the range
// of their lengths (lone triangles are checked apart).
struct Rows {
    std::vector<std::pair<int, int>> spans;  // inclusive ranges of numbers
    int lo, hi;
};

struct Layout {
    const char* name;
    const ModelMesh& (*mesh)();
    MeshEntry entry;
    int count, last_dark, dark_vertices, white_vertices, triangles;
    std::set<int> lone;
    std::vector<Rows> rows;
    std::vector<std::pair<int, int>> exact;  // primitive, length
    Vec3 min, max;
    double tolerance[3];
};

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
         // z: the stated bends' chords, arc and end point disagree by
         // about 0.02; the path is fitted to x and the end point.
         {2e-3, 1e-3, 0.025}}};
}

const MeshPrimitive& Primitive(const ModelMesh& m, int number) {
    const auto& dark = m.runs[0].blocks;
    return number <= static_cast<int>(dark.size()) ? dark[number - 1]
                                                   : m.runs[1].blocks[number - 1 - dark.size()];
}

class Duct : public ::testing::TestWithParam<Layout> {};

TEST_P(Duct, PrimitivesFollowTheStatedLayout) {
    const Layout& l = GetParam();
    const ModelMesh& m = l.mesh();
    EXPECT_FALSE(m.textured);
    ASSERT_EQ(m.runs.size(), 2u);
    EXPECT_TRUE(testing::SameMaterial(m.runs[0].material, kDark));
    EXPECT_TRUE(testing::SameMaterial(m.runs[1].material, kWhite));
    ASSERT_EQ(static_cast<int>(m.runs[0].blocks.size()), l.last_dark);
    ASSERT_EQ(static_cast<int>(m.runs[0].blocks.size() + m.runs[1].blocks.size()), l.count);
    int sent[2] = {0, 0};
    for (int r = 0; r < 2; ++r)
        for (const auto& b : m.runs[r].blocks) sent[r] += static_cast<int>(b.vertices.size());
    EXPECT_EQ(sent[0], l.dark_vertices);
    EXPECT_EQ(sent[1], l.white_vertices);
    for (int p = 1; p <= l.count; ++p) {
        const MeshPrimitive& b = Primitive(m, p);
        if (l.lone.count(p)) {
            EXPECT_EQ(b.mode, GLenum(GL_TRIANGLES)) << p;
            EXPECT_EQ(b.vertices.size(), 3u) << p;
        } else {
            EXPECT_EQ(b.mode, GLenum(GL_TRIANGLE_STRIP)) << p;
            EXPECT_GE(b.vertices.size(), 4u) << p;
        }
    }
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
    EXPECT_EQ(static_cast<int>(covered.size()), l.count);
    EXPECT_EQ(testing::Analyse(m).sent_triangles, l.triangles);
}

TEST_P(Duct, ClosedSurfaceWithinItsBounds) {
    const Layout& l = GetParam();
    const testing::MeshAnalysis a = testing::Analyse(l.mesh());
    testing::ExpectClosedSurface(a, 2);
    const double lo[3] = {l.min.x, l.min.y, l.min.z}, hi[3] = {l.max.x, l.max.y, l.max.z};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a.min[k], lo[k], l.tolerance[k]) << k;
        EXPECT_NEAR(a.max[k], hi[k], l.tolerance[k]) << k;
    }
}

TEST_P(Duct, CallStreamIsItsRecord) {
    testing::ExpectDrawsItsRecord(GetParam().entry, GetParam().mesh());
}

INSTANTIATE_TEST_SUITE_P(Engine, Duct, ::testing::ValuesIn(Layouts()),
                         [](const auto& info) { return std::string(info.param.name); });

// The records at one x within tol, of a run.
std::vector<MeshVertex> AtX(const ModelMesh& m, int run, double x, double tol) {
    std::vector<MeshVertex> out;
    for (const auto& b : m.runs[run].blocks)
        for (const auto& v : b.vertices)
            if (std::abs(v.pos[0] - x) < tol) out.push_back(v);
    return out;
}

TEST(LeftDuct, SectionAtTheStraightSection) {
    const ModelMesh& m = LeftLongDuct();
    // The outer lines and the lining's, at the straight section's ends.
    const double outer[] = {0.050, 0.074, 0.121, 0.189, 0.275, 0.375, 0.485, 0.600,
                            0.715, 0.825, 0.925, 1.011, 1.079, 1.126, 1.150};
    const double lining[] = {0.188, 0.206, 0.241, 0.292, 0.356, 0.432, 0.514, 0.600,
                             0.687, 0.769, 0.844, 0.909, 0.959, 0.995, 1.013};
    for (double x : {-1.029, -4.029}) {
        std::set<double> heights_dark, heights_white;
        for (const auto& v : AtX(m, 0, x, 1e-4)) heights_dark.insert(v.pos[1]);
        for (const auto& v : AtX(m, 1, x, 1e-4)) heights_white.insert(v.pos[1]);
        for (double h : outer) {
            auto it = heights_dark.lower_bound(h - 1.5e-3);
            EXPECT_TRUE(it != heights_dark.end() && *it < h + 1.5e-3) << x << " outer " << h;
        }
        for (double h : lining) {
            auto it = heights_white.lower_bound(h - 1.5e-3);
            EXPECT_TRUE(it != heights_white.end() && *it < h + 1.5e-3) << x << " lining " << h;
        }
    }
    // The deepest lines: outer at z 0.884, the lining 0.289 behind the rim plane.
    subtest::ExpectTelling(m, {"outer deepest line", {-1.029, 0.6, 0.884}, {}, {}, 1e-3, 0});
    subtest::ExpectTelling(m, {"lining deepest line", {-1.029, 0.6, 0.980}, {}, {}, 1e-3, 0});
    // A triangle spans the straight section with no vertex between its ends.
    bool spans = false;
    for (const auto& run : m.runs)
        for (const auto& b : run.blocks)
            for (const geom::Tri& t : geom::Drawn(b)) {
                const double xs[] = {t.a.pos[0], t.b.pos[0], t.c.pos[0]};
                const double lo = std::min({xs[0], xs[1], xs[2]}),
                             hi = std::max({xs[0], xs[1], xs[2]});
                spans |= lo < -4.028 && hi > -1.030;
            }
    EXPECT_TRUE(spans);
}

TEST(LeftDuct, FacesCarryTheirNormals) {
    const ModelMesh& m = LeftLongDuct();
    // Rim faces along the straight section face out of the opening (+z).
    for (double y : {0.085, 1.115})
        subtest::ExpectTelling(m, {"rim", {-1.029, y, 1.269}, Vec3{0, 0, 1}, {}, 3e-3, 1e-5});
    // The near end face lies in its tilted plane with its normal, but for
    // its three points on lines 7 to 9, which lean toward -z.
    const Vec3 face = geom::Normalized({1, 0.0981, 0});
    int plain = 0, leaning = 0;
    for (const auto& run : m.runs)
        for (const auto& b : run.blocks)
            for (const auto& v : b.vertices) {
                const Vec3 p = P(v);
                if (std::abs(p.x + 0.7201 + 0.0981 * p.y) > 2e-5) continue;
                const Vec3 n = N(v);
                if (geom::Length(n - face) < 1e-5) {
                    ++plain;
                } else if (n.z < -0.9) {
                    ++leaning;
                }
            }
    EXPECT_GT(plain, 30);
    EXPECT_GT(leaning, 0);
    // The last dark-blue primitive 158 is dark, 159 the first near-white;
    // primitive 55 is a lining cell 0.0005 long drawn dark blue.
    const MeshPrimitive& cell = m.runs[0].blocks[54];
    double lo = 1e9, hi = -1e9;
    for (const geom::Tri& t : geom::Drawn(cell)) {
        for (const MeshVertex* v : {&t.a, &t.b, &t.c}) {
            const double along = geom::Dot(P(*v), {0.319, 0, 0.948});
            lo = std::min(lo, along);
            hi = std::max(hi, along);
            EXPECT_GT(N(*v).z, -0.95);
        }
    }
    EXPECT_NEAR(hi - lo, 0.0005, 1e-4);
}

}  // namespace
}  // namespace orven::scenes
