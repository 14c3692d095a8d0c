// The engine meshes built so far: counts, bounds, materials and telling
// vertices of each, the triangle-level checks, and their call streams.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <algorithm>
#include <array>
#include <set>
#include <string>

#include "scenes/engine/bell.h"
#include "scenes/engine/short_cylinders.h"
#include "scenes/engine/top_body.h"
#include "scenes/geom/vec.h"
#include "scenes/scene_assets.h"
#include "scenes/testing/gl_recorder.h"
#include "scenes/testing/mesh_analysis.h"
#include "MeshChecks.h"

namespace orven::scenes {
namespace {

using testing::Analyse;
using testing::MeshAnalysis;

// The bell's 131 strips as drawn: seventeen around the seam and the rim,
// hard and lip bands, 27 staircase groups of four, and the last six.
std::vector<int> BellStripLengths() {
    // The lengths add up to 9508 vertices, the number the table below starts from. Within the
    // groups the two long strips lose four vertices each time, from 185 at n = 0 to 81 at n = 26.
    std::vector<int> v = {136, 4, 4, 198, 133, 69, 69, 399, 193, 84, 69, 4, 4, 193, 189, 61, 5};
    for (int n = 0; n <= 26; ++n) v.insert(v.end(), {185 - 4 * n, 185 - 4 * n, 5, 5});
    v.insert(v.end(), {77, 78, 5, 74, 4, 4});
    return v;
}

// What one engine mesh must measure. The mesh is held as a function, so filling the table does not
// call it; the entry is what the call-stream test runs against that mesh.
struct Expect {
    const char* name;
    std::function<const ModelMesh&()> mesh;
    MeshEntry entry;
    MeshMaterial material;
    std::vector<int> strip_lengths;
    // These numbers depend on each other, so change them together. For EngineMesh01, 664 vertices
    // in 20 strips send 664 - 2 * 20 = 624 triangles; less 52 of zero area, 572 are drawn. Each
    // edge is shared by two triangles, giving 572 * 3 / 2 = 858 edges, and 288 - 858 + 572 = 2 is
    // the Euler number. The bell has 0 instead, as a surface with one hole through it does. A
    // negative records value means that count is not checked.
    int sent_triangles, zero_area, positions, position_normals, records, triangles, edges, euler;
    float min[3], max[3];
    double bound_tolerance;
};

// A function-local static is built on the first call, so the suite can read the rows while tests
// are being registered without relying on the order of global initialisers.
const std::vector<Expect>& Table() {
    static const std::vector<Expect> rows = {
        {"EngineMesh01",
         ShortCylinderSlanted,
         EngineMesh01,
         {15, 0.764706f, 0.231373f, 0.705882f, 0.35f, 0.35f, 0.35f},
         {99, 59, 55, 51, 47, 43, 39, 35, 31, 27, 23, 19, 15, 11, 7, 4, 4, 35, 30, 30},
         624,
         52,
         288,
         320,
         355,
         572,
         858,
         2,
         {-1.62724f, -3.34868f, 1.4332f},
         {-1.12158f, -2.84868f, 1.93321f},
         2e-5},
        {"EngineMesh02",
         ShortCylinderPlain,
         EngineMesh02,
         {15, 0.764706f, 0.231373f, 0.705882f, 0.35f, 0.35f, 0.35f},
         {67, 62, 57, 53, 49, 45, 41, 37, 33, 29, 25, 21, 17, 13, 9, 4, 30, 30},
         586,
         46,
         272,
         304,
         321,
         540,
         810,
         2,
         {-2.78156f, -3.35692f, 1.43323f},
         {-2.38155f, -2.85692f, 1.93324f},
         2e-5},
        {"EngineMesh03",
         TopBody,
         EngineMesh03,
         {15, 0, 0, 0.301961f, 1, 1, 1},
         {4,  5, 40, 4,  103, 45, 83, 35, 75, 31,  4,  41, 31, 4,  4,  37, 27, 4,  4,
          33, 4, 4,  29, 4,   4,  25, 4,  4,  21,  4,  4,  17, 4,  4,  4,  4,  4,  4,
          4,  4, 4,  4,  4,   4,  4,  4,  4,  205, 47, 43, 39, 35, 31, 27, 23, 19, 15},
         1168,
         80,
         546,
         626,
         -1,
         1088,
         1632,
         2,
         {-1.02415f, -0.137875f, 0.245966f},
         {0.992282f, 1.46317f, 2.26238f},
         4e-5},
        {"EngineMesh04",
         BellBody,
         EngineMesh04,
         {15, 0.301961f, 0.317647f, 0.301961f, 1, 1, 1},
         BellStripLengths(),
         9508 - 2 * 131,
         158,
         4544,
         4768,
         4946,
         9088,
         13632,
         0,
         {-2.25001f, -6.72124f, -0.977323f},
         {2.213f, -0.113554f, 3.48568f},
         6e-5},
    };
    return rows;
}

// Each TEST_P below runs once for every row of the table, so three tests over four meshes make
// twelve cases.
class EngineMesh : public ::testing::TestWithParam<Expect> {};

TEST_P(EngineMesh, CountsBoundsAndMaterial) {
    const Expect& e = GetParam();
    const ModelMesh& m = e.mesh();
    const MeshAnalysis a = Analyse(m);
    EXPECT_TRUE(m.textured);
    // This has to stop the test on failure, because the next line indexes the first run.
    ASSERT_EQ(m.runs.size(), 1u);
    const MeshMaterial& mat = m.runs[0].material;
    EXPECT_EQ(mat.shininess, e.material.shininess);
    EXPECT_EQ(mat.r, e.material.r);
    EXPECT_EQ(mat.g, e.material.g);
    EXPECT_EQ(mat.b, e.material.b);
    EXPECT_EQ(mat.sr, e.material.sr);
    EXPECT_EQ(mat.sg, e.material.sg);
    EXPECT_EQ(mat.sb, e.material.sb);
    EXPECT_EQ(a.lists, 0);
    // The order of the strips counts here as well as their lengths, since the whole vectors are
    // compared.
    EXPECT_EQ(a.lengths, e.strip_lengths);
    EXPECT_EQ(a.sent_triangles, e.sent_triangles);
    EXPECT_EQ(a.zero_area, e.zero_area);
    EXPECT_EQ(a.distinct_positions, e.positions);
    EXPECT_EQ(a.distinct_position_normals, e.position_normals);
    if (e.records >= 0) { EXPECT_EQ(a.distinct_records, e.records); }
    EXPECT_EQ(static_cast<int>(a.drawn.size()), e.triangles);
    EXPECT_EQ(a.edges, e.edges);
    testing::ExpectBox(a.min, a.max, e.min, e.max, e.bound_tolerance);
}

TEST_P(EngineMesh, ClosedConsistentlyWoundSurface) {
    // The Euler number is the row's own, because the bell's 0 differs from the 2 of the other
    // three meshes.
    testing::ExpectClosedSurface(Analyse(GetParam().mesh()), GetParam().euler, 2e-6);
}

TEST_P(EngineMesh, CallStreamIsItsRecord) {
    // The function returns its finding as text, so on a mismatch the test output shows that text
    // and not just a failed flag.
    EXPECT_EQ(testing::CallStreamFault(GetParam().entry, GetParam().mesh()), "");
}

// The row's name becomes the last part of the test name, so it must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engine, EngineMesh, ::testing::ValuesIn(Table()),
                         [](const auto& info) { return std::string(info.param.name); });

// --- telling vertices -------------------------------------------------------

geom::Vec3 P(const MeshVertex& v) { return {v.pos[0], v.pos[1], v.pos[2]}; }

// Every record of the mesh at a position close to p.
std::vector<MeshVertex> At(const ModelMesh& m, geom::Vec3 p, double tol = 2e-5) {
    // A position sent several times is returned several times, in sending order, with whatever
    // normals and texture it carries. Nothing within the tolerance gives an empty result, and a
    // loop over that would pass silently, so callers check for it first.
    std::vector<MeshVertex> out;
    for (const auto& run : m.runs)
        for (const auto& b : run.blocks)
            for (const auto& v : b.vertices)
                if (geom::Length(P(v) - p) < tol) out.push_back(v);
    return out;
}

void ExpectNormal(const MeshVertex& v, geom::Vec3 n, double tol) {
    EXPECT_NEAR(v.normal[0], n.x, tol);
    EXPECT_NEAR(v.normal[1], n.y, tol);
    EXPECT_NEAR(v.normal[2], n.z, tol);
}

TEST(ShortCylinders, StraightSideNormalsAreRadialAndSeamHasNoGap) {
    const ModelMesh& m = ShortCylinderPlain();
    const double d = geom::Radians(22.5);
    for (int i = 0; i <= 16; ++i) {
        // Ring 7 of the straight side, 7 * 0.025 = 0.175 along x from the end at -2.78155. With 16
        // steps of 22.5 degrees, i = 4 is the +z point with normal (0, 0, 1), and i = 16 comes
        // back to the place of i = 0.
        const geom::Vec3 p{-2.78155 + 0.025 * 7, -3.10692 + 0.25 * std::cos(i * d),
                           1.68324 + 0.25 * std::sin(i * d)};
        const auto recs = At(m, p);
        ASSERT_FALSE(recs.empty()) << i;
        for (const auto& v : recs) {
            ExpectNormal(v, {0, std::cos(i * d), std::sin(i * d)}, 2.4e-5);
            EXPECT_EQ(v.tex[1], 7 / 16.0f);
            // At the closing point s may be 0 or 1, because both sides of the texture seam lie
            // there. Everywhere else s is i / 16, so i = 4 must carry 0.25.
            EXPECT_TRUE(v.tex[0] == (i % 16) / 16.0f || (i % 16 == 0 && v.tex[0] == 1)) << v.tex[0];
        }
    }
}

TEST(ShortCylinders, EndsAreFansFromARimHubWithACrease) {
    for (const ModelMesh* m : {&ShortCylinderPlain(), &ShortCylinderSlanted()}) {
        const auto& blocks = m->runs[0].blocks;
        const size_t n = blocks.size();
        for (const MeshPrimitive* end : {&blocks[n - 2], &blocks[n - 1]}) {
            ASSERT_EQ(end->vertices.size(), 30u);
            // The hub fills every even place, leaving 15 rim points at the odd ones. Of the
            // strip's 28 triangles, the 14 that hold the hub twice have no area; the other 14 are
            // just what a polygon of 16 corners needs when fanned from one of them.
            for (size_t j = 0; j < 30; j += 2)
                EXPECT_EQ(std::memcmp(&end->vertices[j], &end->vertices[0], sizeof(MeshVertex)), 0);
            for (const auto& v : end->vertices) {
                EXPECT_EQ(v.tex[0], 0);
                EXPECT_EQ(v.tex[1], 0);
            }
        }
        // The first end faces -x, from hub P(15, 0); its rim positions also
        // carry the side normal.
        const auto& hub = blocks[n - 1].vertices[0];
        ExpectNormal(hub, {-1, 0, 0}, 1e-6);
        const auto recs = At(*m, P(hub));
        bool side = false;
        // A side normal has almost no x component, while the end's own has x = -1. Finding both at
        // the hub's position proves the edge is hard and not smoothed.
        for (const auto& v : recs) side |= std::abs(v.normal[0]) < 1e-3;
        EXPECT_TRUE(side);
    }
    // Blocks 16 of 18 and 18 of 20 are the second-last ones, the ends opposite those just checked.
    // The slanted normal is (cos 25, -sin 25, 0) in degrees.
    ExpectNormal(ShortCylinderPlain().runs[0].blocks[16].vertices[0], {1, 0, 0}, 1e-6);
    ExpectNormal(ShortCylinderSlanted().runs[0].blocks[18].vertices[0], {0.906308, -0.422618, 0},
                 2e-6);
}

TEST(ShortCylinders, SlantedSegmentBendsTheNormalsAsStored) {
    const ModelMesh& m = ShortCylinderSlanted();
    const double s = std::sin(geom::Radians(25)), c = std::cos(geom::Radians(25));
    const geom::Vec3 c16{-1.42724, -3.09868, 1.68321}, c17{-1.22724, -3.09868, 1.68321};
    // This vector points from the slanted end's centre to its rim and is square to that end's
    // normal (c, -s, 0), so c17 + u17 and c17 - u17 are opposite rim points in the tilted plane.
    const geom::Vec3 u17 = 0.25 * geom::Vec3{s, c, 0};
    struct Case {
        geom::Vec3 pos, normal;
    } cases[] = {
        {c16 + geom::Vec3{0, 0.25, 0}, {0.0373, 0.9993, 0}},
        {c16 + geom::Vec3{0, 0, 0.25}, {0.0024, -0.0005, 1.0}},
        {c16 + geom::Vec3{0, -0.25, 0}, {0.1137, -0.9935, 0}},
        {c17 + u17, {0.0745, 0.9972, 0}},
        {c17 + geom::Vec3{0, 0, 0.25}, {0.0048, -0.0010, 1.0}},
        {c17 - u17, {0.2233, -0.9748, 0}},
    };
    for (const Case& k : cases) {
        const auto recs = At(m, k.pos);
        ASSERT_FALSE(recs.empty());
        int side = 0;
        for (const auto& v : recs) {
            if (std::abs(v.normal[0] - 0.906308f) < 1e-4) continue;  // the slanted end's
            ++side;
            ExpectNormal(v, k.normal, 1.3e-3);
        }
        // Without this count a position holding nothing but records of the slanted end would pass,
        // as the loop skips them all.
        EXPECT_GT(side, 0);
    }
    // The slanted end is a true circle of radius 0.25 in its plane.
    for (const auto& v : m.runs[0].blocks[18].vertices) {
        EXPECT_NEAR(geom::Length(P(v) - c17), 0.25, 2e-5);
        EXPECT_NEAR(geom::Dot(P(v) - c17, {c, -s, 0}), 0, 2e-5);
    }
    // On ring 16 the slanted segment's s runs one quad ahead: at angle index
    // 15 it has both 0 and 1.
    const auto at15 = At(m, c16 + 0.25 * geom::Vec3{0, std::cos(geom::Radians(337.5)),
                                                    std::sin(geom::Radians(337.5))});
    // The set drops repeated sends, so what is compared is which coordinates occur, not how often.
    // The pair (15/16, 1) follows the usual i / 16 rule; the two with t = 0 are the ones that run
    // ahead.
    std::set<std::pair<float, float>> tex;
    for (const auto& v : at15) tex.insert({v.tex[0], v.tex[1]});
    EXPECT_EQ(tex, (std::set<std::pair<float, float>>{{0, 0}, {1, 0}, {15 / 16.0f, 1}}));
}

TEST(Bell, RimStationAndTextureSeams) {
    const ModelMesh& m = BellBody();
    const double y0 = -0.174847;
    struct Case {
        double x, z;
    } stored[] = {
        {-0.018474, 2.38454}, {-1.14887, 1.2542}, {-0.018524, 0.123809}, {1.11187, 1.25415}};
    // The four points lie a quarter turn apart around the axis at x = -0.018502, z = 1.254177. The
    // tolerance is wider than the default of At because these values stray from that axis: 1.2542
    // is already 2.3e-5 off, more than 2e-5.
    for (const Case& c : stored) EXPECT_FALSE(At(m, {c.x, y0, c.z}, 6e-5).empty()) << c.x;
    // Station 0 on meridian 0: four texture coordinates, one normal.
    const auto recs = At(m, {-0.018502, y0, 1.254177 + 1.13037});
    // Both texture directions close at this point, so each of s and t must occur as 0 and as 1, in
    // all four combinations. The normal must not change between them, or the seam would show in
    // the lighting.
    std::set<std::pair<float, float>> tex;
    for (const auto& v : recs) {
        tex.insert({v.tex[0], v.tex[1]});
        ExpectNormal(v, {0, 0.274356, 0.961628}, 2e-6);
    }
    EXPECT_EQ(tex, (std::set<std::pair<float, float>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    // No triangle spans a seam.
    for (const auto& t : Analyse(m).drawn) {
        // The starting values lie outside the 0 to 1 range of the texture, so the first vertex
        // replaces them all.
        float tmin = 2, tmax = -1, smin = 2, smax = -1;
        for (const MeshVertex* v : {&t.a, &t.b, &t.c}) {
            tmin = std::min(tmin, v->tex[1]), tmax = std::max(tmax, v->tex[1]);
            smin = std::min(smin, v->tex[0]), smax = std::max(smax, v->tex[0]);
        }
        // One step round the bell is 1/32 in t. A triangle joining t = 31/32 to the copy at 0, and
        // not the one at 1, would span 31/32 and fail. For s the limit is only half the range,
        // enough to catch a jump from one end to the other.
        EXPECT_LE(tmax - tmin, 1 / 32.0f + 1e-6f);
        EXPECT_LT(smax - smin, 0.5f);
    }
}

TEST(Bell, HardAndLeaningStationsCarryTheirNormals) {
    const ModelMesh& m = BellBody();
    // Station 3, the top of the body, on meridian 0 (radial is +z there).
    std::set<std::array<float, 3>> normals;
    for (const auto& v : At(m, {-0.018502, -0.113555, 1.254177 + 1.06734}))
        normals.insert({v.normal[0], v.normal[1], v.normal[2]});
    ASSERT_EQ(normals.size(), 2u);
    // The lookup needs all three floats to match exactly; only the sign of a zero makes no
    // difference. The two normals at one place are what makes this edge a hard one.
    EXPECT_TRUE(normals.count({0, 0.985335f, 0.170632f}));
    EXPECT_TRUE(normals.count({0, 0.869152f, -0.494545f}));
    // Station 76: four normals on meridian 8, two on meridian 0; every leaning
    // normal unit and leaning toward the inside of its own cell.
    const double r76 = 2.22464, y76 = -6.68188;
    auto at76 = [&](int k) {
        // The bell has 32 meridians of 11.25 degrees. Meridian 0 points along +z and the angle
        // turns toward -x, so meridian 8 lies at 90 degrees, where the radial direction is -x.
        const double a = geom::Radians(k * 11.25);
        std::set<std::array<float, 3>> out;
        for (const auto& v :
             At(m, {-0.018502 - r76 * std::sin(a), y76, 1.254177 + r76 * std::cos(a)}))
            out.insert({v.normal[0], v.normal[1], v.normal[2]});
        return out;
    };
    EXPECT_EQ(at76(8).size(), 4u);
    EXPECT_EQ(at76(0).size(), 4u);  // meridian 0 and its seam copy, two each
    for (const auto& n : at76(8)) {
        EXPECT_NEAR(geom::Length({n[0], n[1], n[2]}), 1, 2e-6);
        // On meridian 8 the z component is the sideways one, so it measures the lean alone. Its
        // size depends on which face the normal belongs to: 0.033127 for the one facing mainly up
        // or down, 0.023679 for the other.
        EXPECT_NEAR(std::abs(n[2]), std::abs(n[1]) > 0.5 ? 0.033127 : 0.023679, 2e-6);
    }
}

TEST(Bell, HighestLowestWidestAndNarrowest) {
    const MeshAnalysis a = Analyse(BellBody());
    EXPECT_FLOAT_EQ(a.max[1], -0.113555f);
    EXPECT_FLOAT_EQ(a.min[1], -6.72124f);
    // The widest radius is measured from the bell's axis, not from x = 0: 2.213 + 0.018502 gives
    // the 2.23150 expected.
    EXPECT_NEAR(a.max[0] - (-0.018502), 2.23150, 2e-5);
    // Nothing lies nearer the axis than the bore's narrowest radius.
    double nearest = 1e9;
    // Only drawn triangles are searched, and the distance is taken in the x-z plane because the
    // bell's axis runs along y.
    for (const auto& t : a.drawn)
        for (const MeshVertex* v : {&t.a, &t.b, &t.c})
            nearest = std::min(nearest, std::hypot(v->pos[0] + 0.018502, v->pos[2] - 1.254177));
    EXPECT_NEAR(nearest, 0.60269, 2e-5);
}

// Profile pair (radial, axial) of the top body's corners at a station, on
// meridian 0, where radial is the frame's across direction.
std::set<std::pair<double, double>> TopBodyPairs(int station, double h, double r) {
    // The body's axis is tilted slightly, so points are built in its own frame: h along the axis
    // from the foot, r across it. The two directions are square to each other, and the test
    // table's h and r work only with this frame.
    const geom::Vec3 foot{-0.0126097, -0.131322, 1.25418}, axis{-0.0027724, 0.9999962, 0},
        across{0.9999962, 0.0027724, 0};
    std::set<std::pair<double, double>> out;
    for (const auto& v : At(TopBody(), foot + h * axis + r * across, 4e-5)) {
        const geom::Vec3 n{v.normal[0], v.normal[1], v.normal[2]};
        // Rounding to four decimals merges normals that differ only by float noise, so the size of
        // the set tells a smooth station with one pair from a hard edge with two. The station
        // number serves the failure message only.
        out.insert({std::round(geom::Dot(n, across) * 1e4) / 1e4,
                    std::round(geom::Dot(n, axis) * 1e4) / 1e4});
    }
    EXPECT_FALSE(out.empty()) << station;
    return out;
}

TEST(TopBody, NormalsFollowTheProfileTable) {
    struct Case {
        int station;
        double h, r;
        std::set<std::pair<double, double>> pairs;
    } cases[] = {
        {1, -0.00380, 0.99486, {{-0.0038, -1.0}, {0.9972, -0.0753}}},
        {2, 0.02865, 0.99731, {{0.9932, -0.1161}}},
        {11, 1.41586, 0.99113, {{0.9344, 0.3564}, {0.5472, 0.8370}}},
        {14, 1.59099, 0.68192, {{0.2466, 0.9691}}},
        {19, 1.42142, 0.00705, {{-0.8927, 0.4507}, {-0.0027, -1.0}}},
        {25, 1.39136, 0.82757, {{-0.4520, -0.8920}}},
        {33, 0.11069, 0.88384, {{-1.0, 0.0055}, {0.0048, 1.0}}},
        {34, 0.11468, 0.05996, {{-0.0451, 0.9990}}},
    };
    for (const Case& c : cases) {
        const auto got = TopBodyPairs(c.station, c.h, c.r);
        // The sizes must agree before the walk below, which advances one iterator beside the other
        // and would otherwise run past the end.
        ASSERT_EQ(got.size(), c.pairs.size()) << c.station;
        // Both sets are sorted by the radial part first, so equal places belong together whatever
        // order the table was typed in. At station 1 the pair (-0.0038, -1.0) comes before
        // (0.9972, -0.0753) in both.
        auto g = got.begin();
        for (const auto& want : c.pairs) {
            EXPECT_NEAR(g->first, want.first, 1.5e-4) << c.station;
            EXPECT_NEAR(g->second, want.second, 1.5e-4) << c.station;
            ++g;
        }
    }
}

TEST(TopBody, PolesHighestAndLowestAndTheBlockStarts) {
    const ModelMesh& m = TopBody();
    const auto& blocks = m.runs[0].blocks;
    // Block 0 opens with the underside's centre; its normal is -axis.
    const MeshVertex& c = blocks[0].vertices[0];
    EXPECT_FLOAT_EQ(c.pos[0], -0.0126097f);
    // These are the axis components with their signs turned, within rounding. The small positive x
    // comes from the tilt; an upright body would have 0 here.
    EXPECT_NEAR(c.normal[0], 0.00277178, 1e-6);
    EXPECT_NEAR(c.normal[1], -0.999996, 1e-6);
    EXPECT_EQ(c.tex[0], 0.0f);
    EXPECT_EQ(c.tex[1], 0.9375f);
    // Block 4 starts at station 10 on meridian 0, block 47 at station 32 on
    // meridian 0 with the wedge's t.
    EXPECT_NEAR(blocks[4].vertices[0].tex[0], 0.366139, 1e-6);
    EXPECT_EQ(blocks[4].vertices[0].tex[1], 0.0f);
    EXPECT_NEAR(blocks[47].vertices[0].tex[0], 0.709011, 1e-6);
    EXPECT_EQ(blocks[47].vertices[0].tex[1], 0.0625f);
    const MeshAnalysis a = Analyse(m);
    // The highest vertex is P(16, 0), the lowest P(1, 8).
    for (const auto& b : blocks)
        for (const auto& v : b.vertices) {
            // The tilt decides which side holds the extremes, as y rises slightly toward +x.
            // Station 1 at the -x side has y = -0.131322 - 0.0038 - 0.99486 * 0.0027724, about
            // -0.13788, which is the table's lower bound.
            if (v.pos[1] == a.max[1]) { EXPECT_GT(v.pos[0], 0.05f); }
            if (v.pos[1] == a.min[1]) { EXPECT_LT(v.pos[0], -0.9f); }
        }
    // Nothing but the poles lies on the axis; the funnel passes 0.00705 from it.
    const geom::Vec3 foot{-0.0126097, -0.131322, 1.25418}, axis{-0.0027724, 0.9999962, 0};
    int on_axis = 0;
    double nearest = 1;
    for (const auto& b : blocks)
        for (const auto& v : b.vertices) {
            const geom::Vec3 d = P(v) - foot;
            // Taking away the part along the axis leaves the perpendicular offset, whose length is
            // the distance from the axis.
            const double off = geom::Length(d - geom::Dot(d, axis) * axis);
            if (off < 1e-4) {
                ++on_axis;
            } else {
                nearest = std::min(nearest, off);
            }
        }
    // This counts vertices sent, not distinct places, so splitting or joining strips at a centre
    // changes it even when the shape stays the same.
    EXPECT_EQ(on_axis, 17 + 27);  // every send of either centre
    // Only vertices off the axis take part, so the poles cannot pull this to zero. The value is
    // the radius that the profile test uses for station 19.
    EXPECT_NEAR(nearest, 0.00705, 4e-5);
}

}  // namespace
}  // namespace orven::scenes
