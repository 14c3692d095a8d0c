// The hollow pipes and tube sections: wall seams, telling vertices, end-face
// normals and coverage, the copies of the two base pipes and the relations
// between tube sections.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "EclssTestKit.h"
#include "scenes/geom/strip.h"

namespace orven::scenes::eclss_test {
namespace {

using geom::Vec3;

const std::vector<MeshVertex>& Strip(int n, int s) {
    return s == 1 ? Mesh(n).runs[0].blocks[0].vertices : Mesh(n).runs[1].blocks[s - 2].vertices;
}

const int kPipes[] = {16, 17, 19, 24, 25, 26};
const int kSections[] = {31, 32, 33, 35, 36, 38, 39, 43};

bool SamePosition(const MeshVertex& a, const MeshVertex& b) {
    return a.pos[0] == b.pos[0] && a.pos[1] == b.pos[1] && a.pos[2] == b.pos[2];
}

// A wall strip's two rings in order: lead at even places, trail at odd.
std::array<std::vector<Vec3>, 2> Rings(const std::vector<MeshVertex>& wall) {
    std::array<std::vector<Vec3>, 2> r;
    for (int k = 0; k < 128; ++k) r[k % 2].push_back(P(wall[k]));
    return r;
}

double PolygonArea(const std::vector<Vec3>& ring, Vec3 normal) {
    Vec3 sum;
    for (size_t k = 0; k < ring.size(); ++k)
        sum = sum + geom::Cross(ring[k], ring[(k + 1) % ring.size()]);
    return std::abs(geom::Dot(sum, normal)) / 2;
}

bool OnRing(const std::vector<Vec3>& ring, Vec3 p) {
    for (const Vec3& q : ring)
        if (geom::Length(q - p) == 0) return true;
    return false;
}

struct FaceCount {
    int with_area = 0, two_bore = 0, one_bore = 0, no_bore = 0;
};

// An end face (its strips) covers the annulus between the bore ring and the
// outer ring of its end once, every triangle facing the face's normal.
FaceCount CheckEndFace(int n, std::vector<int> strips) {
    const auto bore = Rings(Strip(n, 1)), outer = Rings(Strip(n, 6));
    const Vec3 normal = N(Strip(n, strips[0])[0]);
    const Vec3 corner = P(Strip(n, strips[0])[0]);
    const int b = OnRing(bore[0], corner) || OnRing(outer[1], corner) ? 0 : 1;
    const auto& bore_ring = bore[b];
    const auto& outer_ring = outer[1 - b];
    FaceCount c;
    double area = 0;
    std::set<std::array<float, 3>> used;
    for (int s : strips) {
        for (const MeshVertex& v : Strip(n, s)) {
            EXPECT_EQ(N(v).x, normal.x);
            EXPECT_TRUE(OnRing(bore_ring, P(v)) || OnRing(outer_ring, P(v))) << n << " " << s;
            used.insert({v.pos[0], v.pos[1], v.pos[2]});
        }
        for (const geom::Tri& t : geom::Triangles({GL_TRIANGLE_STRIP, Strip(n, s)})) {
            const double a = geom::Dot(geom::Cross(P(t.b) - P(t.a), P(t.c) - P(t.a)), normal) / 2;
            if (RepeatsAPosition(t)) continue;
            EXPECT_GT(a, 0) << n << " strip " << s;
            area += a;
            ++c.with_area;
            const int on_bore =
                OnRing(bore_ring, P(t.a)) + OnRing(bore_ring, P(t.b)) + OnRing(bore_ring, P(t.c));
            (on_bore == 2 ? c.two_bore : on_bore == 1 ? c.one_bore : c.no_bore) += 1;
        }
    }
    const double annulus = PolygonArea(outer_ring, normal) - PolygonArea(bore_ring, normal);
    EXPECT_NEAR(area, annulus, 1e-5 * annulus) << n;
    EXPECT_EQ(used.size(), 128u) << n;
    return c;
}

TEST(EclssPipes, EndFacesCoverTheirAnnulusOnce) {
    for (int n : kPipes) {
        for (const auto& strips : {std::vector<int>{2, 3, 4}, std::vector<int>{5, 7}}) {
            const FaceCount c = CheckEndFace(n, strips);
            EXPECT_EQ(c.with_area, 128);
            EXPECT_EQ(c.two_bore, 64);
            const bool long_pipe = n != 17 && n != 25;
            EXPECT_EQ(c.one_bore, long_pipe ? 40 : 38) << n;
            EXPECT_EQ(c.no_bore, long_pipe ? 24 : 26) << n;
        }
    }
    for (int n : kSections) {
        EXPECT_EQ(CheckEndFace(n, {2, 3, 4}).with_area, 128) << n;
        EXPECT_EQ(CheckEndFace(n, {5, 7}).with_area, 128) << n;
    }
}

TEST(EclssPipes, ZeroAreaTrianglesPerStrip) {
    auto zero = [](int n) { return ZeroAreaPerBlock(Mesh(n)); };
    const std::vector<int> long_pipe = {1, 1, 18, 15, 13, 1, 16};
    const std::vector<int> short_pipe = {1, 1, 28, 1, 1, 1, 26};
    for (int n : {16, 19, 24, 26}) EXPECT_EQ(zero(n), long_pipe) << n;
    for (int n : {17, 25, 43}) EXPECT_EQ(zero(n), short_pipe) << n;
    // The sections' own strip lengths: strip 4 of the long lists two
    // shorter, the short lists' strips 3 and 7 in 32 one longer.
    for (int n : {31, 33, 35, 39}) EXPECT_EQ(zero(n), (std::vector<int>{1, 1, 18, 13, 13, 1, 16}));
    EXPECT_EQ(zero(32), (std::vector<int>{1, 1, 29, 1, 1, 1, 27}));
    for (int n : {36, 38}) EXPECT_EQ(zero(n), (std::vector<int>{1, 1, 18, 13, 0, 1, 28}));
}

TEST(EclssPipes, WallSeamsOfTheLongPipe) {
    const auto& bore = Strip(16, 1);
    // Positions from the rule within 6.2e-6 of the stored ones, which carry
    // six digits: one unit of the sixth digit apart at most.
    ExpectNear(P(bore[0]), {4.91682, 6.847, -4.6565}, 1.5e-5);
    ExpectNear(N(bore[0]), {0.999207, -0.0170766, -0.0359711}, 4e-5);
    ExpectNear(P(bore[1]), {4.91529, 1.18807, -2.02576}, 1e-5);
    ExpectNear(P(bore[127]), {4.91518, 1.19203, -2.01742}, 1e-5);
    EXPECT_TRUE(SamePosition(bore[128], bore[0]));
    EXPECT_TRUE(SamePosition(bore[129], bore[127]));
    EXPECT_TRUE(SamePosition(bore[130], bore[1]));
    ExpectNear(P(Strip(16, 6)[0]), {5.14117, 1.1786, -2.03951}, 1e-5);
    ExpectNear(N(Strip(16, 6)[0]), {0.988324, -0.0646038, -0.137991}, 4e-5);
    ExpectNear(P(Strip(17, 1)[0]), {6.87604, 1.09554, -2.21049}, 1e-5);
    ExpectNear(N(Strip(17, 1)[0]), {0.00299336, 0.495021, 0.868876}, 4e-5);
    // Each ring vertex has one normal on both rings of its wall.
    for (int n : {16, 31}) {
        for (int s : {1, 6}) {
            const auto& w = Strip(n, s);
            for (int k = 0; k + 3 < 129; k += 2) EXPECT_EQ(N(w[k + 2]).x, N(w[k + 1]).x);
        }
    }
}

struct Telling {
    int n, strip, place;
    Vec3 pos, normal;
};

TEST(EclssPipes, TellingVerticesOfTheCopies) {
    const Telling cases[] = {
        {19, 1, 0, {9.57611, 6.68373, -4.49151}, {0.999207, -0.0170789, -0.0359657}},
        {19, 6, 0, {9.80054, 1.37022, -2.04012}, {0.988324, -0.0646042, -0.137992}},
        {24, 1, 0, {9.57744, 10.9411, -6.53554}, {0.999207, -0.0171312, -0.0359472}},
        {24, 6, 0, {9.80238, 7.92666, -5.15705}, {0.988324, -0.0646007, -0.137991}},
        {25, 1, 0, {9.64589, 10.9835, -6.6472}, {0.00310795, 0.494992, 0.868892}},
        {25, 7, 142, {9.69884, 11.1099, -6.58081}, {0.9061, -0.178086, -0.383755}},
        {25, 2, 0, {5.04227, 11.1461, -6.5835}, {-0.9061, 0.178086, 0.383755}},
        {25, 2, 1, {5.05117, 11.1462, -6.56251}, {-0.9061, 0.178086, 0.383755}},
        {25, 2, 2, {5.04227, 11.1461, -6.5835}, {-0.9061, 0.178086, 0.383755}},
        {25, 2, 3, {5.04681, 11.1467, -6.57303}, {-0.9061, 0.178086, 0.383755}},
        {26, 1, 0, {4.96258, 10.9983, -6.56224}, {0.999207, -0.0171302, -0.0359461}},
        {26, 7, 94, {5.06682, 10.9436, -6.67686}, {0.00633384, 0.904604, -0.426206}},
    };
    // A copy lies within 6.1e-5 of the map of its base, and our base within
    // 6.2e-6 of the stored one; a coordinate of 10 or more carries four
    // decimals, so the two roundings may part by one unit of the last.
    // Normals: the base's rule within 4e-5, the copy within 3e-5 of the map.
    for (const Telling& c : cases) {
        const MeshVertex& v = Strip(c.n, c.strip)[c.place];
        const double got[3] = {v.pos[0], v.pos[1], v.pos[2]};
        const double want[3] = {c.pos.x, c.pos.y, c.pos.z};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got[k], want[k], std::abs(want[k]) >= 10 ? 1.1e-4 : 7e-5) << c.n;
        ExpectNear(N(v), c.normal, 7e-5, "normal");
    }
}

TEST(EclssPipes, EndFacesCarryOneNormalEach) {
    struct Case {
        int n;
        Vec3 end2;  // strips 2 to 4; strips 5 and 7 carry its opposite
        double tolerance;
    } cases[] = {
        {16, {-0.0117543, -0.903156, 0.429152}, 7e-6},
        {17, {-0.98315, 0.0775763, 0.165522}, 7e-6},
        {19, {-0.0110343, -0.903351, 0.42876}, 3e-5},
        {24, {-0.00633027, -0.904604, 0.426207}, 3e-5},
        {25, {-0.9061, 0.178086, 0.383755}, 3e-5},
        {26, {-0.00633384, -0.904604, 0.426206}, 3e-5},
    };
    for (const Case& c : cases) {
        for (int s : {2, 3, 4, 5, 7}) {
            const Vec3 want = s < 5 ? c.end2 : -1.0 * c.end2;
            for (const MeshVertex& v : Strip(c.n, s))
                ExpectNear(N(v), want, c.tolerance, "end face");
        }
    }
}

TEST(EclssPipes, CopiesAreStretchedAlongTheirAxisAndMoved) {
    struct Case {
        int n, base;
        geom::Affine map;
        double positions;
    } cases[] = {
        {19, 16,
         geom::Affine::FromRows({{1.000000, -0.000011, 0.000005},
                                 {-0.000011, 0.948488, 0.024038},
                                 {0.000005, 0.024038, 0.988783}},
                                {4.65939, 0.30141, -0.05185}),
         2e-5},
        {24, 16,
         geom::Affine::FromRows({{1.000000, -0.000085, 0.000039},
                                 {-0.000085, 0.614778, 0.179760},
                                 {0.000039, 0.179760, 0.916117}},
                                {4.66139, 7.56915, -3.50067}),
         7e-5},
        {25, 17,
         geom::Affine::FromRows({{2.534599, -0.003602, -0.003569},
                                 {-0.003602, 1.000008, 0.000008},
                                 {-0.003569, 0.000008, 1.000008}},
                                {-7.786055, 9.912747, -4.412147}),
         6.1e-5},
        {26, 16,
         geom::Affine::FromRows({{1.000000, -0.000085, 0.000039},
                                 {-0.000085, 0.614778, 0.179760},
                                 {0.000039, 0.179760, 0.916116}},
                                {0.046527, 7.626414, -3.527375}),
         6.1e-5},
    };
    for (const Case& c : cases) {
        EXPECT_GT(c.map.Determinant(), 0);  // keeps the winding
        const auto copy = Sent(Mesh(c.n)), base = Sent(Mesh(c.base));
        ASSERT_EQ(copy.size(), base.size());
        int off_map = 0;
        for (size_t k = 0; k < copy.size(); ++k) {
            const Vec3 d = P(copy[k]) - c.map.Point(P(base[k]));
            const double worst = std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)});
            if (worst > c.positions) {
                ++off_map;
                continue;
            }
            ExpectNear(N(copy[k]), c.map.Normal(N(base[k])), 3e-5);
        }
        // The relabelled risers leave the map at strip 3 place 48 and strip 4
        // place 41, each then the same as the vertex two places on or back.
        const bool relabelled = c.n == 24 || c.n == 26;
        EXPECT_EQ(off_map, relabelled ? 2 : 0) << c.n;
        if (relabelled) {
            EXPECT_EQ(std::memcmp(&Strip(c.n, 3)[48], &Strip(c.n, 3)[46], sizeof(MeshVertex)), 0);
            EXPECT_EQ(std::memcmp(&Strip(c.n, 4)[41], &Strip(c.n, 4)[43], sizeof(MeshVertex)), 0);
        }
    }
    // The riser over the long pipe is the other riser moved.
    EXPECT_LT(CopyDeviation(Mesh(26), Mesh(24),
                            geom::Affine::Translation({-4.614862, 0.057264, -0.026703})),
              6.5e-5);
    EXPECT_LT(CopyNormalDeviation(Mesh(26), Mesh(24),
                                  geom::Affine::Translation({-4.614862, 0.057264, -0.026703})),
              1.4e-5);
}

struct Section {
    int n;
    Vec3 t, u, v, d;
};

const Section kSectionMaps[] = {
    {31,
     {4.22237, 8.01380, -5.17572},
     {-0.11734, -0.08167, -0.17513},
     {0.19326, -0.05052, -0.10602},
     {0.00064, 3.00225, -1.40096}},
    {32,
     {-0.97861, 11.09058, -6.67180},
     {-0.02175, -0.22475, 0.00570},
     {0.04981, 0.00591, 0.22515},
     {5.08375, -0.01194, -0.01182}},
    {33,
     {-1.00120, 6.82012, -4.61884},
     {-0.11733, -0.08166, -0.17513},
     {0.19325, -0.05097, -0.10581},
     {0.00097, 4.57955, -2.13699}},
    {35,
     {-0.93792, 1.56444, -2.31811},
     {-0.11734, -0.08167, -0.17513},
     {0.19326, -0.05058, -0.10600},
     {0.00068, 3.17293, -1.48054}},
    {36,
     {-0.81304, 0.97150, -2.52047},
     {-0.00067, -0.02850, -0.22057},
     {-0.00081, -0.23088, 0.04250},
     {1.89937, -0.00331, -0.00550}},
    {38,
     {2.36693, 1.25838, -2.09358},
     {-0.00067, -0.02850, -0.22057},
     {-0.00081, -0.23088, 0.04250},
     {1.89936, -0.00331, -0.00550}},
    {39,
     {4.27860, 1.53525, -2.30847},
     {-0.11734, -0.08165, -0.17513},
     {0.19325, -0.05113, -0.10574},
     {0.00110, 5.17249, -2.41357}},
    {43,
     {7.77728, 1.24881, -1.90491},
     {-0.00783, -0.11214, 0.00550},
     {0.01785, 0.00016, 0.10716},
     {1.81569, -0.00425, -0.00422}},
};

// Outer vertex k at end A (0) or B (1) of the base tube, and inner vertex k.
Vec3 BaseOuter(int k, int end) {
    const double t = 2 * geom::kPi * k / 64;
    return {std::cos(t), std::sin(t), double(end)};
}
Vec3 BaseInner(int k, int end) {
    const double t = 2 * geom::kPi * k / 64, c = std::cos(t), s = std::sin(t);
    return {(end ? -0.00062 : -0.00111) + 0.76818 * c + 0.00453 * s,
            (end ? 0.02115 : 0.01716) + 0.00453 * c + 0.77638 * s, double(end)};
}

TEST(EclssTubeSections, VerticesAreMappedBasePointsAndWallsStartInPlace) {
    for (const Section& m : kSectionMaps) {
        auto at = [&](Vec3 q) { return m.t + q.x * m.u + q.y * m.v + q.z * m.d; };
        // The map mirrors: its points are sent as mapped, never flipped.
        EXPECT_LT(geom::Dot(geom::Cross(m.u, m.v), m.d), 0);
        std::vector<Vec3> base;
        for (int k = 0; k < 64; ++k)
            for (int e = 0; e < 2; ++e)
                base.insert(base.end(), {at(BaseOuter(k, e)), at(BaseInner(k, e))});
        for (const MeshVertex& v : Sent(Mesh(m.n))) {
            double nearest = 1;
            for (const Vec3& q : base) nearest = std::min(nearest, geom::Length(P(v) - q));
            EXPECT_LT(nearest, 1e-4) << m.n;
        }
        // The bore begins with I_B(53), I_A(54); the outer wall with O_A(20), O_B(21).
        ExpectNear(P(Strip(m.n, 1)[0]), at(BaseInner(53, 1)), 1e-4);
        ExpectNear(P(Strip(m.n, 1)[1]), at(BaseInner(54, 0)), 1e-4);
        ExpectNear(P(Strip(m.n, 6)[0]), at(BaseOuter(20, 0)), 1e-4);
        ExpectNear(P(Strip(m.n, 6)[1]), at(BaseOuter(21, 1)), 1e-4);
        // Outer-wall normals square to D.
        for (const MeshVertex& v : Strip(m.n, 6))
            EXPECT_NEAR(geom::Dot(N(v), geom::Normalized(m.d)), 0, 1e-5);
        // The end faces' lean against D.
        const double lean =
            std::acos(geom::Dot(N(Strip(m.n, 5)[0]), geom::Normalized(m.d))) * 180 / geom::kPi;
        if (m.n == 32) {
            EXPECT_NEAR(lean, 13.4, 0.05);
        } else if (m.n == 43) {
            EXPECT_NEAR(lean, 10.2, 0.05);
        } else {
            EXPECT_LT(lean, 0.5) << m.n;
        }
    }
}

TEST(EclssTubeSections, EndFacesBeginAsTheBasePipesTurnedOntoTheTube) {
    auto outer_a = [](int n, int k) {
        for (const Section& m : kSectionMaps)
            if (m.n == n) {
                const Vec3 q = BaseOuter(k, 0);
                return m.t + q.x * m.u + q.y * m.v;
            }
        return Vec3{};
    };
    struct Case {
        int n;
        int strip2[4];
    } cases[] = {
        {31, {39, 37, 39, 38}}, {33, {39, 37, 39, 38}}, {35, {39, 37, 39, 38}},
        {39, {39, 37, 39, 38}}, {32, {33, 31, 33, 32}}, {43, {33, 31, 33, 32}},
        {36, {48, 46, 48, 47}}, {38, {48, 46, 48, 47}},
    };
    for (const Case& c : cases)
        for (int k = 0; k < 4; ++k)
            ExpectNear(P(Strip(c.n, 2)[k]), outer_a(c.n, c.strip2[k]), 1e-4);
    // Strip 5 of 32 and 43: a zigzag over outer vertices 57 to 7 of end B.
    const int zigzag[] = {0, 63, 1, 62, 2, 61, 3, 60, 4, 59, 5, 58, 6, 57, 6, 7};
    for (int n : {32, 43}) {
        const Section& m = n == 32 ? kSectionMaps[1] : kSectionMaps[7];
        for (int k = 0; k < 16; ++k) {
            const Vec3 q = BaseOuter(zigzag[k], 1);
            ExpectNear(P(Strip(n, 5)[k]), m.t + q.x * m.u + q.y * m.v + m.d, 1e-4);
        }
    }
}

TEST(EclssTubeSections, SameStripsMoved) {
    EXPECT_LT(
        CopyDeviation(Mesh(38), Mesh(36), geom::Affine::Translation({3.17997, 0.28688, 0.42689})),
        1e-4);
    EXPECT_LT(CopyNormalDeviation(Mesh(38), Mesh(36), geom::Affine()), 1e-5);
    // 31, 33 and 35 share their end-face strips label for label: the same
    // base points in the same order.
    for (int s : {2, 3, 4, 5, 7}) {
        EXPECT_EQ(Strip(31, s).size(), Strip(33, s).size());
        EXPECT_EQ(Strip(31, s).size(), Strip(35, s).size());
    }
}

}  // namespace
}  // namespace orven::scenes::eclss_test
