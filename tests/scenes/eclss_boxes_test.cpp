// The boxes of the life-support scene: the template's corners, normals and
// texture net, each box against its placement, the copies, and the box rule
// of the tilted frame.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "EclssTestKit.h"
#include "scenes/geom/box_template.h"
#include "scenes/testing/mesh_analysis.h"

namespace orven::scenes::eclss_test {
namespace {

using geom::Vec3;

struct Placement {
    int n;
    Vec3 o, e1, e2, e3;
    double tolerance;
};

// Every box of the first half with its own placement, copies included.
const Placement kPlacements[] = {
    {3,
     {-7.01530, 8.30498, -6.18622},
     {2.06750, 0.01240, -0.00655},
     {-0.02172, 2.92202, -1.32786},
     {0.00062, 0.63501, 1.39739},
     1.1e-5},
    {4,
     {-8.97760, 8.77552, -6.07178},
     {2.13693, 0.01281, -0.00675},
     {-0.00564, 0.75924, -0.34501},
     {0.00038, 0.39336, 0.86562},
     1.1e-5},
    {7,
     {-3.03335, 10.19675, -6.81633},
     {1.18819, 0.00713, -0.00376},
     {-0.00925, 1.24502, -0.56578},
     {0.00046, 0.46892, 1.03189},
     5e-5},
    {9,
     {-8.79397, 1.53871, -2.78324},
     {2.13692, 0.01281, -0.00676},
     {-0.00564, 0.75923, -0.34502},
     {0.00039, 0.39336, 0.86562},
     1.1e-5},
    {12,
     {-3.16753, 1.38126, -2.81027},
     {-0.00346, -1.08175, 0.49158},
     {1.36760, -0.00385, 0.00115},
     {0.00046, 0.46892, 1.03189},
     1.1e-5},
    {14,
     {-3.27895, 3.72913, -4.05106},
     {2.65911, 0.01593, -0.00842},
     {-0.02536, 3.41293, -1.55093},
     {0.00057, 0.58985, 1.29799},
     1.1e-5},
    {18,
     {9.44063, 1.61131, -1.87771},
     {0.42072, 0, 0},
     {0, -0.53201, 0.24808},
     {0, -0.24061, -0.51598},
     1.1e-5},
    {21,
     {8.56086, 9.85628, -5.80475},
     {2.31604, 0, 0},
     {0, -3.22208, 1.50958},
     {0, -0.36476, -0.78593},
     1.1e-5},
    {22,
     {9.46707, 11.44580, -6.46360},
     {0.42073, 0, 0},
     {0, -0.53200, 0.24808},
     {0, -0.24060, -0.51599},
     1.1e-5},
    {23,
     {4.83846, 11.51250, -6.49470},
     {0.42073, 0, 0},
     {0, -0.53200, 0.24808},
     {0, -0.24060, -0.51599},
     1.1e-5},
};

TEST(EclssBoxes, EachVertexIsItsTemplateCornerWithTheTemplatesTexture) {
    for (const Placement& p : kPlacements) {
        const auto& v = Mesh(p.n).runs[0].blocks[0].vertices;
        ASSERT_EQ(v.size(), 36u);
        int k = 0;
        for (const geom::BoxTemplateFace& f : geom::BoxTemplate()) {
            for (int c : {0, 1, 2, 0, 2, 3}) {
                const auto& ijk = f.corner[c];
                const Vec3 want =
                    p.o + double(ijk[0]) * p.e1 + double(ijk[1]) * p.e2 + double(ijk[2]) * p.e3;
                ExpectNear(P(v[k]), want, p.tolerance);
                EXPECT_EQ(v[k].tex[0], float(f.tex[c][0]));
                EXPECT_EQ(v[k].tex[1], float(f.tex[c][1]));
                ++k;
            }
        }
        // Eight corners, each the same floats wherever it is used.
        EXPECT_EQ(testing::Analyse(Mesh(p.n)).distinct_positions, 8) << p.n;
    }
}

TEST(EclssBoxes, FirstAndLastVertexAndTheNetsDecimals) {
    for (const Placement& p : kPlacements) {
        const auto& v = Mesh(p.n).runs[0].blocks[0].vertices;
        EXPECT_EQ(v.front().tex[0], 0.25f);
        EXPECT_EQ(v.front().tex[1], 0.666667f);
        EXPECT_EQ(v.back().tex[0], 1.0f);
        EXPECT_EQ(v.back().tex[1], 0.333333f);
        EXPECT_NE(v.back().tex[1], 1.0f / 3);
        ExpectNear(P(v.back()), p.o + p.e1 + p.e3, p.tolerance);
        // Faces 1 and 6 carry the outward directions of -e2 and e1 in a
        // rectangular box (its edges square to within their five decimals).
        if (p.n != 21) {
            ExpectNear(N(v.front()), -1.0 * geom::Normalized(p.e2), 3e-5);
            ExpectNear(N(v.back()), geom::Normalized(p.e1), 3e-5);
        }
    }
}

TEST(EclssBoxes, TextureBandClosesOnEdge100To101) {
    for (const Placement& p : kPlacements) {
        const auto& v = Mesh(p.n).runs[0].blocks[0].vertices;
        // Face 1 corners b, c (vertices 1, 2) and face 6 corners a, d
        // (vertices 30, 35) are 100 and 101.
        EXPECT_EQ(P(v[1]).x, P(v[30]).x);
        EXPECT_EQ(v[1].tex[0], 0.0f);
        EXPECT_EQ(v[30].tex[0], 1.0f);
        EXPECT_EQ(v[1].tex[1], v[30].tex[1]);
        EXPECT_EQ(P(v[2]).y, P(v[35]).y);
        EXPECT_EQ(v[2].tex[1], v[35].tex[1]);
    }
}

TEST(EclssBoxes, TheSkewedBoxHasPlaneNormals) {
    const auto& v = Mesh(21).runs[0].blocks[0].vertices;
    ExpectNear(N(v[12]), {-1, 0, 0}, 1e-6);  // face 3
    ExpectNear(N(v[30]), {1, 0, 0}, 1e-6);  // face 6
    // Faces 1, 2, 4, 5 lean off -e2, e3, -e3, e2 by a few thousandths.
    const Vec3 e2 = geom::Normalized({0, -3.22208, 1.50958});
    const Vec3 e3 = geom::Normalized({0, -0.36476, -0.78593});
    const Vec3 dirs[] = {-1.0 * e2, e3, -1.0 * e3, e2};
    const int faces[] = {0, 1, 3, 4};
    for (int k = 0; k < 4; ++k) {
        const Vec3 d = N(v[6 * faces[k]]) - dirs[k];
        const double worst = std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)});
        EXPECT_GT(worst, 0.001);
        EXPECT_LT(worst, 0.0034);
        // Still square to the face's two edges.
        const Vec3 a = P(v[6 * faces[k]]), b = P(v[6 * faces[k] + 1]), c = P(v[6 * faces[k] + 2]);
        EXPECT_NEAR(geom::Dot(N(v[6 * faces[k]]), b - a), 0, 2e-5);
        EXPECT_NEAR(geom::Dot(N(v[6 * faces[k]]), c - a), 0, 2e-5);
    }
}

// Each copy is built from its own placement, which lies up to 2e-5 off the
// moved base.
TEST(EclssBoxes, CopiesAreTheirBaseMovedWithItsColour) {
    struct Copy {
        int n, base;
        Vec3 t;
    } copies[] = {
        {9, 4, {0.18363, -7.23681, 3.28854}},
        {23, 22, {-4.62861, 0.06670, -0.03110}},
        {22, 18, {0.02644, 9.83450, -4.58590}},
    };
    for (const Copy& c : copies) {
        const auto map = geom::Affine::Translation(c.t);
        EXPECT_LT(CopyDeviation(Mesh(c.n), Mesh(c.base), map), 2.1e-5) << c.n;
        EXPECT_LT(CopyNormalDeviation(Mesh(c.n), Mesh(c.base), map), 2.5e-5) << c.n;
        const MeshMaterial &a = Mesh(c.n).runs[0].material, &b = Mesh(c.base).runs[0].material;
        EXPECT_EQ(std::make_tuple(a.r, a.g, a.b), std::make_tuple(b.r, b.g, b.b));
    }
}

TEST(EclssBoxes, FramedBoxesFollowTheTiltedFrame) {
    const Vec3 x{1, 0, 0}, y{0, 0.906308, -0.422618}, z{0, 0.422618, 0.906308};
    // Face order +y', -z', -x', +z', -y', +x'.
    const Vec3 normals[] = {y, -1.0 * z, -1.0 * x, z, -1.0 * y, x};
    struct Box {
        int n;
        Vec3 c, s;
    } boxes[] = {
        {27, {5.0, 1.2, -2.0}, {0.4207, 0.587, 0.5693}},
        {28, {3.5039, 4.1015, -3.4975}, {2.3513, 1.7255, 0.8672}},
        {29, {4.2386, 11.0584, -6.7416}, {0.6607, 0.6055, 0.8672}},
        {30, {-1.0265, 11.075, -6.7493}, {0.6607, 0.6056, 0.8672}},
        {34, {-0.9455, 1.0661, -2.2505}, {0.666, 1.3534, 1.1335}},
        {37, {4.1796, 1.2049, -2.1609}, {0.666, 1.3534, 0.7707}},
        {42, {4.6747, 8.2614, -5.4373}, {2.0507, 3.9898, 0.8672}},
    };
    for (const Box& b : boxes) {
        const auto& v = Mesh(b.n).runs[0].blocks[0].vertices;
        for (int f = 0; f < 6; ++f)
            for (int k = 0; k < 6; ++k) ExpectNear(N(v[6 * f + k]), normals[f], 1e-6);
        // q0 of the +y' face is corner (-, +, +).
        ExpectNear(P(v[0]), b.c - (b.s.x / 2) * x + (b.s.y / 2) * y + (b.s.z / 2) * z, 6e-5);
        // Every corner is on the box's faces: its local coordinates are +-half sizes.
        for (const auto& w : v) {
            const Vec3 d = P(w) - b.c;
            EXPECT_NEAR(std::abs(geom::Dot(d, x)), b.s.x / 2, 6e-5);
            EXPECT_NEAR(std::abs(geom::Dot(d, y)), b.s.y / 2, 6e-5);
            EXPECT_NEAR(std::abs(geom::Dot(d, z)), b.s.z / 2, 6e-5);
        }
    }
}

TEST(EclssBlock, NarrowFacesAreThinBentAndCoverNoTexture) {
    const auto& v = Mesh(41).runs[0].blocks[0].vertices;
    ASSERT_EQ(v.size(), 84u);
    const std::set<int> narrow = {0, 1, 2, 4, 5, 7, 9, 13};
    int bent = 0;
    for (int f = 0; f < 14; ++f) {
        const MeshVertex* q[4] = {&v[6 * f], &v[6 * f + 1], &v[6 * f + 2], &v[6 * f + 5]};
        // One normal, the unit cross product of the diagonals (of the sent
        // positions, which move a narrow face's normal by up to 3e-4).
        const Vec3 n = geom::Normalized(geom::Cross(P(*q[2]) - P(*q[0]), P(*q[3]) - P(*q[1])));
        const double tol = narrow.count(f) ? 3e-4 : 1e-5;
        for (int k = 0; k < 6; ++k) ExpectNear(N(v[6 * f + k]), n, tol);
        double uv_area = 0;
        for (int k = 1; k + 1 < 4; ++k)
            uv_area += (q[k]->tex[0] - q[0]->tex[0]) * (q[k + 1]->tex[1] - q[0]->tex[1]) -
                       (q[k + 1]->tex[0] - q[0]->tex[0]) * (q[k]->tex[1] - q[0]->tex[1]);
        const double off_plane = std::abs(
            geom::Dot(P(*q[3]) - P(*q[0]),
                      geom::Normalized(geom::Cross(P(*q[1]) - P(*q[0]), P(*q[2]) - P(*q[0])))));
        if (narrow.count(f)) {
            EXPECT_EQ(uv_area, 0) << f;
            bent += off_plane > 1e-4;
        } else {
            EXPECT_GT(std::abs(uv_area), 0.08) << f;
            EXPECT_LT(off_plane, 2e-5) << f;
        }
    }
    EXPECT_GT(bent, 0);
    // Face 4, the displaced +c face, begins with point 12.
    const Vec3 centre{1.615669, 1.143895, -2.179610}, a{0.620024, 0.001390, -0.002550},
        b{0.005232, 0.273319, 0.657630}, c{0.001462, -0.545165, 0.324290};
    ExpectNear(P(v[18]), centre + 0.98862 * a - 0.99150 * b + 1.01126 * c, 1e-5);
}

struct BarCase {
    int n;
    Vec3 o, a, b, c;
    const char* last;
    std::vector<int> ring_zero;  // far, near
};

const BarCase kBars[] = {
    {5,
     {-5.62127, 10.34888, -6.79875},
     {0.999977, 0.00599248, -0.00316567},
     {-0.00676158, 0.910387, -0.413703},
     {0.000407014, 0.413717, 0.910406},
     "P8",
     {1, 2}},
    {6,
     {-2.79076, 4.41203, -4.21027},
     {0.00529579, -0.910395, 0.413707},
     {0.999986, 0.00465477, -0.00255781},
     {0.000405256, 0.413715, 0.910406},
     "P7",
     {3, 2}},
    {10,
     {-2.97876, 1.29378, -2.67586},
     {-0.99999, 0.00414779, -0.00144258},
     {-0.00437482, -0.910397, 0.413712},
     {0.00040704, 0.413716, 0.910406},
     "P0",
     {2, 1}},
    {11,
     {-2.90861, 10.28557, -6.81131},
     {-0.0029068, -0.910402, 0.413714},
     {0.999996, -0.00281646, 0.00083744},
     {0.000405053, 0.413718, 0.910405},
     "P0",
     {2, 3}},
};

TEST(EclssBars, WallsRingsAndTheirEnds) {
    const double L = 3.42427, W = 0.97708;
    for (const BarCase& bar : kBars) {
        const auto& blocks = Mesh(bar.n).runs[0].blocks;
        ASSERT_EQ(blocks.size(), 10u);
        auto at = [&](double x, double y, double z) {
            return bar.o + x * bar.a + y * bar.b + z * bar.c;
        };
        // First vertex P0 on the y = 0 wall; the last as the mesh's ring ends.
        const MeshVertex& first = blocks[0].vertices[0];
        ExpectNear(P(first), bar.o, 4e-5);
        ExpectNear(N(first), -1.0 * bar.b, 1e-6);
        EXPECT_EQ(first.tex[0], 0.25f);
        EXPECT_EQ(first.tex[1], 0.666667f);
        const Vec3 last = std::string(bar.last) == "P8"   ? at(0, 0.88665, 0.14772)
                          : std::string(bar.last) == "P7" ? at(0, W, 0)
                                                          : bar.o;
        ExpectNear(P(blocks[9].vertices.back()), last, 4e-5);
        // Wall strips fan two triangles about their first vertex.
        for (int w = 0; w < 8; ++w) {
            const auto& v = blocks[w].vertices;
            ASSERT_EQ(v.size(), 6u);
            EXPECT_EQ(std::memcmp(&v[0], &v[2], sizeof(MeshVertex)), 0);
            EXPECT_EQ(std::memcmp(&v[0], &v[4], sizeof(MeshVertex)), 0);
        }
        // The hole wall y = 0.09062 runs its u from 0.18479 near to 0.0285065 far.
        EXPECT_EQ(blocks[6].vertices[0].tex[0], 0.18479f);
        EXPECT_EQ(blocks[6].vertices[1].tex[0], 0.0285065f);
        ExpectNear(P(blocks[6].vertices[1]), at(L, 0.09062, 0.88730), 4e-5);
        // Each end ring: eight faces over the ring between the outer rectangle
        // and the hole, none twice, facing out of its end.
        const auto zero = ZeroAreaPerBlock(Mesh(bar.n));
        EXPECT_EQ(std::vector<int>(zero.begin() + 8, zero.end()), bar.ring_zero);
        for (int r : {8, 9}) {
            const Vec3 out = r == 8 ? bar.a : -1.0 * bar.a;
            double area = 0;
            int faces = 0;
            for (const geom::Tri& tri : geom::Triangles(blocks[r])) {
                if (RepeatsAPosition(tri)) continue;
                const double a =
                    geom::Dot(geom::Cross(P(tri.b) - P(tri.a), P(tri.c) - P(tri.a)), out) / 2;
                EXPECT_GT(a, 0);
                area += a;
                ++faces;
            }
            EXPECT_EQ(faces, 8);
            // Template units; positions of 10 and more carry four decimals.
            EXPECT_NEAR(area, 0.388352, 6e-5) << bar.n;
            for (const MeshVertex& v : blocks[r].vertices) ExpectNear(N(v), out, 1e-6);
        }
        // Every bar lies against one plane: the depth axes agree.
        EXPECT_LT(geom::Length(bar.c - geom::Vec3{0.000407, 0.413717, 0.910406}), 3e-6);
    }
}

}  // namespace
}  // namespace orven::scenes::eclss_test
