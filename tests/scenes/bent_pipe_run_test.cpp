// The dark-blue pipe run of the middle layer: its row, its caps, slivers and
// telling vertices, and the relations of its pieces to each other and to the
// straight tubes.
#include <cmath>
#include <cstring>
#include <map>

#include "scenes/engine/bent_pipe_run.h"
#include "scenes/engine/straight_tubes.h"
#include "scenes/geom/strip.h"
#include "scenes/geom/vec.h"
#include "SubassemblyKit.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using namespace subtest;

const MeshMaterial kDarkBlue = {15, 0, 0, 0.301961f, 1, 1, 1};

// Blocks of each piece, in drawing order.
const std::vector<int> kLeftLeg = {11, 6, 4, 4, 27, 6, 4, 4, 17};
const std::vector<int> kSlivers = {4, 4, 4, 8, 4, 6, 8, 4, 4};
const std::vector<int> kUpperBend = {4, 4,  13, 6, 4,  4,  15, 6,  6,  4, 4,  5,  21, 16, 6, 6, 4,
                                     4, 29, 6,  6, 19, 14, 11, 11, 10, 9, 19, 13, 11, 8,  7, 9, 4};
const std::vector<int> kLowerBend = {14, 22, 14, 26, 19, 16, 17, 24, 12, 13,
                                     19, 7,  15, 13, 8,  5,  6,  6,  6,  6};
constexpr int kFirstUpperBend = 77, kFirstLowerBend = 120, kFirstLongRun = 151;

std::vector<Block> Layout165() {
    std::vector<int> n = kLeftLeg;
    auto add = [&](std::initializer_list<int> more) { n.insert(n.end(), more); };
    auto add_v = [&](const std::vector<int>& more) { n.insert(n.end(), more.begin(), more.end()); };
    add({4, 4, 35, 30, 26, 4});
    add_v(kSlivers);
    add({4, 4, 17, 4, 4, 5, 4, 4, 23, 4, 4, 13});
    add({4, 4, 17, 6, 6, 4, 4, 23, 6, 6, 4, 4, 9});
    add({22, 6, 6, 4, 4, 29, 6, 6, 4, 4, 13, 4, 17, 6, 6, 21, 6, 6});
    add({4});
    add({4, 4, 27, 4, 4, 5, 4, 4, 5});
    add_v(kUpperBend);
    add({4, 4, 13, 4, 4, 19, 4, 4, 9});
    add_v(kLowerBend);
    add({4, 4, 11, 6, 4, 4, 19, 6, 4, 4, 5});
    add({183});
    for (int m = 1; m <= 12; ++m) n.push_back(57 - 4 * m);
    n.push_back(4);
    std::vector<Block> out;
    for (int k : n) out.push_back({false, k});
    return out;
}

TEST(BentPipeRun, MatchesItsTableRow) {
    const std::vector<Block> layout = Layout165();
    int vertices = 0;
    for (const Block& b : layout) vertices += b.n;
    ASSERT_EQ(layout.size(), 165u);
    ASSERT_EQ(vertices, 1935);
    // Open at its joints: not a closed surface.
    ExpectRow({"EngineMesh07",
               BentPipeRun,
               EngineMesh07,
               true,
               {{kDarkBlue, layout}},
               1299,
               -1,
               {-4.05454, -1.50081, 0.951367},
               {7.50486, 4.33853, 1.45164},
               1e-4,
               99});
}

const MeshVertex& Vertex(int block, int index) {
    const auto& v = BentPipeRun().runs[0].blocks[block].vertices;
    return index < 0 ? v[v.size() + index] : v[index];
}

TEST(BentPipeRun, TellingVertices) {
    const ModelMesh& m = BentPipeRun();
    // The last vertex sent, in the long run's single-cell strip.
    const MeshVertex& last = Vertex(164, -1);
    EXPECT_LE(geom::Length(N(last) - Vec3{-0.0000157311, 0.707107, -0.707106}), 2e-5);
    EXPECT_EQ(last.tex[0], 0.875f);
    EXPECT_EQ(last.tex[1], 0.1875f);
    EXPECT_LE(geom::Length(P(last) - Vec3{-1.21897, 4.26531, 1.02480}), 1e-4);
    // On the left cap's rim, in the left leg: v = 1 and u within the leg's
    // allowed departure from the left rule.
    bool found = false;
    for (const MeshVertex& v : At(m, {-4.00746, 3.45580, 1.37842}, 1e-4)) {
        if (v.tex[1] != 1) continue;
        found = true;
        EXPECT_NEAR(v.tex[0], 0.899284, 0.0143);
        EXPECT_LT(std::acos(geom::Dot(N(v), {-0.632397, 0.321649, 0.704710})), geom::Radians(12));
    }
    EXPECT_TRUE(found);
    // The long run's seam is its +y line, sent with u = 0 and u = 1.
    for (float u : {0.0f, 1.0f})
        ExpectTelling(m, {"seam",
                          {-2.33337, 4.33853, 1.20161},
                          Vec3{0, 1, 0},
                          std::array<float, 2>{u, 0},
                          1e-4,
                          1e-5});
}

TEST(BentPipeRun, Caps) {
    // The right cap: hub alternating with 15 rim corners, facing -x.
    const auto& right = BentPipeRun().runs[0].blocks[12].vertices;
    ASSERT_EQ(right.size(), 30u);
    for (size_t n = 0; n < right.size(); ++n) {
        EXPECT_LE(geom::Length(N(right[n]) - Vec3{-1, 0, 0}), 1e-4);
        EXPECT_EQ(right[n].tex[0], 0);
        EXPECT_EQ(right[n].tex[1], 0);
        EXPECT_NEAR(right[n].pos[0], 6.06016, 1e-4);
        if (n % 2 == 0) { EXPECT_EQ(std::memcmp(&right[n], &right[0], sizeof(MeshVertex)), 0); }
    }
    EXPECT_NEAR(right[0].pos[1], -1.50075, 1e-4);  // the hub: the corner at 0 degrees
    // The left cap: a zero-area first triangle of three rim points on one
    // edge, the leg's normals on its first eleven vertices, the cap's axial
    // normal on the last fifteen, and the fan round the point at 11.25 degrees.
    const auto& left = BentPipeRun().runs[0].blocks[13].vertices;
    ASSERT_EQ(left.size(), 26u);
    const Vec3 a = P(left[0]), b = P(left[1]), c = P(left[2]);
    EXPECT_LT(geom::Length(geom::Cross(b - a, c - a)), 1e-6);
    const Vec3 axial{-0.76604, -0.64279, 0};
    for (size_t n = 0; n < left.size(); ++n) {
        const double off = geom::Length(N(left[n]) - axial);
        if (n < 11) {
            EXPECT_GT(off, 0.1) << n;
        } else {
            EXPECT_LT(off, 1e-5) << n;
        }
    }
    for (int n : {22, 24}) EXPECT_EQ(std::memcmp(&left[n], &left[20], sizeof(MeshVertex)), 0);
}

TEST(BentPipeRun, JointSliversDrawNothing) {
    const Vec3 p5{-2.33337, 4.08853, 1.20161};
    int count = 0;
    for (int b = 15; b < 24; ++b) {
        for (const geom::Tri& t : geom::Drawn(BentPipeRun().runs[0].blocks[b])) {
            ++count;
            const double area = 0.5 * geom::Length(geom::Cross(P(t.b) - P(t.a), P(t.c) - P(t.a)));
            EXPECT_LT(area, 3e-7) << b;
            for (const MeshVertex* v : {&t.a, &t.b, &t.c}) {
                EXPECT_NEAR(P(*v).x, p5.x, 1e-5);  // in the plane of the P5 ring
                EXPECT_NEAR(geom::Length(P(*v) - p5), 0.25, 0.0049);  // to an edge's midpoint
            }
        }
    }
    EXPECT_EQ(count, 14);
}

// The pieces, caps and slivers close the pipe: every edge, split at the
// T-junctions where a 25-point ring meets a 17-point one, is run once each
// way.
TEST(BentPipeRun, ClosedOverItsJoints) { EXPECT_EQ(UnpairedSplitEdges(BentPipeRun()), 0); }

// The lower bend's positions are the upper bend's turned -90 degrees about
// +z from P7 to P9, block for block position sets.
TEST(BentPipeRun, LowerBendIsTheUpperTurned) {
    const Vec3 p7{6.61013, 4.08852, 1.20139}, p9{7.25486, -0.60615, 1.20137};
    auto positions = [](int first, size_t count) {
        std::vector<Vec3> out;
        for (size_t b = 0; b < count; ++b)
            for (const MeshVertex& v : BentPipeRun().runs[0].blocks[first + b].vertices)
                out.push_back(P(v));
        return out;
    };
    const auto upper = positions(kFirstUpperBend, kUpperBend.size());
    const auto lower = positions(kFirstLowerBend, kLowerBend.size());
    for (const Vec3& p : upper) {
        const Vec3 d = p - p7;
        const Vec3 q = p9 + Vec3{d.y, -d.x, d.z};
        double nearest = 1;
        for (const Vec3& l : lower) nearest = std::min(nearest, geom::Length(l - q));
        EXPECT_LT(nearest, 5.4e-5);
    }
}

// The long run is the magenta pipe's side grid under an affine map, vertex
// for vertex by texture coordinate, with equal normals.
TEST(BentPipeRun, LongRunIsTheMagentaPipeStretched) {
    std::map<std::pair<float, float>, MeshVertex> pipe;
    for (const auto& b : MagentaCrossPipe().runs[0].blocks)
        for (const MeshVertex& v : b.vertices)
            if (b.vertices.size() != 30) pipe[{v.tex[0], v.tex[1]}] = v;
    int matched = 0;
    const auto& blocks = BentPipeRun().runs[0].blocks;
    for (int b : {14, 67}) ASSERT_EQ(blocks[b].vertices.size(), 4u);
    for (int b = kFirstLongRun; b < 165; ++b) {
        for (const MeshVertex& v : blocks[b].vertices) {
            const auto it = pipe.find({v.tex[0], v.tex[1]});
            ASSERT_NE(it, pipe.end());
            const Vec3 p = P(it->second);
            const Vec3 mapped{0.636732 * p.x + 0.542526, 1.25 * p.y + 1.375749,
                              1.25 * p.z - 0.366178};
            EXPECT_LT(geom::Length(mapped - P(v)), 6.8e-5);
            EXPECT_LT(geom::Length(N(it->second) - N(v)), 2.5e-5);
            ++matched;
        }
    }
    EXPECT_GT(matched, 500);
}

// The left bend's segments are one wedge turned about +z by 10 degrees from
// one ring to the next.
TEST(BentPipeRun, LeftBendSegmentsAreOneWedgeTurned) {
    const Vec3 p5{-2.33337, 4.08853, 1.20161}, p4{-2.58337, 4.08853, 1.20161};
    auto positions = [](int first, int count) {
        std::vector<Vec3> out;
        for (int b = first; b < first + count; ++b)
            for (const MeshVertex& v : BentPipeRun().runs[0].blocks[b].vertices)
                out.push_back(P(v));
        return out;
    };
    const auto first = positions(24, 12), second = positions(36, 13);
    const double a = geom::Radians(10);
    for (const Vec3& p : first) {
        const Vec3 d = p - p5;
        const Vec3 q = p4 + Vec3{std::cos(a) * d.x - std::sin(a) * d.y,
                                 std::sin(a) * d.x + std::cos(a) * d.y, d.z};
        double nearest = 1;
        for (const Vec3& s : second) nearest = std::min(nearest, geom::Length(s - q));
        EXPECT_LT(nearest, 1.5e-5);
    }
}

}  // namespace
}  // namespace orven::scenes
