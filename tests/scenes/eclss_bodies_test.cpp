// The capsule bodies, the cones and the rounded slab: smoothed normals,
// texture seams, telling vertices and the copies.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "EclssTestKit.h"
#include "scenes/geom/capsule_body.h"
#include "scenes/geom/rounded_slab.h"
#include "scenes/testing/mesh_analysis.h"

namespace orven::scenes::eclss_test {
namespace {

using geom::Vec3;

// Checks the capsules (meshes 2 and 20), the cones (8 and 13) and the slab (15) by reading
// vertices at fixed places in their blocks. The expected values rest on the order in which
// vertices are sent, so reordering a strip breaks these tests even when the surface looks the
// same. Shapes are checked in their own unit frame where that is simpler, then in the scene, and
// the second capsule and cone are also compared with the first through a map. Negative texture
// coordinates mark vertices repeated at the seam with u lowered by one.
double Degrees(double radians) { return radians * 180 / geom::kPi; }

const MeshPrimitive& Block(int n, int b) { return Mesh(n).runs[0].blocks[b]; }

TEST(EclssCapsules, LocalNormalsLeanAsTheFaceSumsDo) {
    // The local capsule itself: ring k's normal has this polar angle.
    const ModelMesh local = geom::CapsuleBody(geom::Affine(), {15, 1, 1, 1, 0, 0, 0});
    // The angles mirror about 90 degrees: rings k and 16 - k add up to 180, as in 84.3730 +
    // 95.6270. Rings 5 to 11 are absent because the cylinder goes from ring 4 to ring 12 in one
    // step.
    const std::map<int, double> polar = {{1, 22.4697},   {2, 44.9577},  {3, 67.4705},
                                         {4, 84.3730},   {12, 95.6270}, {13, 112.5295},
                                         {14, 135.0423}, {15, 157.5303}};
    // Column strips: (k, c), (k, c + 1) pairs after three ring-1 vertices.
    const auto& column = local.runs[0].blocks[16 + 5].vertices;  // column 4
    // Rings at places 3, 5, 7 and so on of the strip; r = 3 reads place 9, which is ring 12.
    const int rings[] = {2, 3, 4, 12, 13, 14, 15};
    for (int r = 0; r < 7; ++r) {
        const MeshVertex& v = column[3 + 2 * r];
        EXPECT_NEAR(Degrees(std::acos(v.normal[2])), polar.at(rings[r]), 1e-3) << rings[r];
        // Azimuth of meridian 4.
        EXPECT_NEAR(Degrees(std::atan2(v.normal[1], v.normal[0])), 90, 1e-3);
    }
    EXPECT_NEAR(Degrees(std::acos(column[0].normal[2])), polar.at(1), 1e-3);
    // Poles: the axis.
    ExpectNear(N(local.runs[0].blocks[0].vertices[3]), {0, 0, 1}, 1e-7);
    // The strip's last vertex, place 18, is the bottom pole.
    ExpectNear(N(column[18]), {0, 0, -1}, 1e-7);
}

TEST(EclssCapsules, FirstAndLastVertex) {
    struct Case {
        int n;
        Vec3 first_normal, first_pos, last_normal, last_pos;
    } cases[] = {
        {2,
         {-0.19664, -0.406847, -0.892081},
         {-6.69108, 1.06785, -3.07216},
         {0.000402603, 0.413716, 0.910406},
         {-6.31873, 1.83301, -1.3947}},
        {20,
         {-0.300465, 0.40309, 0.86443},
         {7.09703, 1.60546, -1.19665},
         {0, -0.422618, -0.906308},
         {7.33312, 0.826208, -2.86777}},
    };
    for (const Case& c : cases) {
        // The first vertex lies on ring 1 of meridian 0, so v = 15/16 = 0.9375. The last is the
        // bottom pole in column 14, whose u is the column's middle, 14.5/16 = 0.90625.
        const auto sent = Sent(Mesh(c.n));
        const MeshVertex &first = sent.front(), &last = sent.back();
        ExpectNear(N(first), c.first_normal, 1e-5);
        // The rule within 7e-6, rounded to six digits.
        ExpectNear(P(first), c.first_pos, 1.2e-5);
        EXPECT_EQ(first.tex[0], 0);
        EXPECT_EQ(first.tex[1], 0.9375f);
        ExpectNear(N(last), c.last_normal, 1e-5);
        ExpectNear(P(last), c.last_pos, 1.2e-5);
        EXPECT_EQ(last.tex[0], 0.90625f);
        EXPECT_EQ(last.tex[1], 0);
    }
}

TEST(EclssCapsules, SeamColumnRepeatsAndPoles) {
    for (int n : {2, 20}) {
        const auto& blocks = Mesh(n).runs[0].blocks;
        // The seam column: last of the cap strips, first of the column strips.
        const auto& cap_seam = blocks[15].vertices;
        // The seam column joins meridian 15 to meridian 0. Meridian 15 is sent here with u = 15/16
        // - 1 = -0.0625 so that u rises steadily to 0; with 0.9375 the whole texture would be
        // squeezed backwards into this column. The pole takes the middle, -0.03125.
        EXPECT_EQ(cap_seam[1].tex[0], 0);  // meridian 0
        EXPECT_EQ(cap_seam[0].tex[0], -0.0625f);  // meridian 15
        EXPECT_EQ(cap_seam[3].tex[0], -0.03125f);
        const auto& column_seam = blocks[16].vertices;
        EXPECT_EQ(column_seam[1].tex[0], -0.0625f);
        EXPECT_EQ(column_seam[18].tex[0], -0.03125f);
        EXPECT_EQ(blocks[31].vertices[2].tex[0], 0.9375f);  // column 14's meridian 15
        // Position and normal only: the 16 copies of a pole differ in u, so adding the texture
        // would make the sets grow to 16.
        std::set<std::array<float, 6>> top, bottom;
        for (int c = 0; c < 16; ++c) {
            const auto& cap = blocks[c].vertices;
            // A repeated vertex makes a triangle without area in the strip, so of the cap's two
            // triangles only the second is drawn.
            EXPECT_EQ(std::memcmp(&cap[0], &cap[2], sizeof(MeshVertex)), 0);
            top.insert({cap[3].pos[0], cap[3].pos[1], cap[3].pos[2], cap[3].normal[0],
                        cap[3].normal[1], cap[3].normal[2]});
            const auto& col = blocks[16 + c].vertices;
            // The repeats at places 0 and 2 and at 15 and 17 each empty one triangle. The 19
            // vertices make 17 triangles, and the 15 left are two for each of the seven ring steps
            // and one at the bottom pole.
            EXPECT_EQ(std::memcmp(&col[0], &col[2], sizeof(MeshVertex)), 0);
            EXPECT_EQ(std::memcmp(&col[15], &col[17], sizeof(MeshVertex)), 0);
            bottom.insert({col[18].pos[0], col[18].pos[1], col[18].pos[2], col[18].normal[0],
                           col[18].normal[1], col[18].normal[2]});
            // The cylinder is one quad: v jumps from 0.75 to 0.25.
            EXPECT_EQ(col[7].tex[1], 0.75f);
            EXPECT_EQ(col[9].tex[1], 0.25f);
        }
        EXPECT_EQ(top.size(), 1u);
        EXPECT_EQ(bottom.size(), 1u);
        // 130 distinct positions, one normal each.
        const auto a = testing::Analyse(Mesh(n));
        // Eight rings of 16 points and two poles make 130. The equal count of position and normal
        // pairs shows that the rims are smooth, with no second normal for the cylinder.
        EXPECT_EQ(a.distinct_positions, 130);
        EXPECT_EQ(a.distinct_position_normals, 130);
    }
}

TEST(EclssCapsules, RimNormalsLeanTowardTheirPole) {
    struct Case {
        int n;
        Vec3 axis;  // the image of local z
        // Bounds on the lean in degrees. In the local frame it is 90 - 84.3730 = 5.627; carrying
        // the normals into the scene changes it, so each capsule has its own range.
        double low, high;
    } cases[] = {
        {2, {-0.000190, -0.194410, -0.427811}, 11.50, 11.54},
        {20, {0, 0.198593, 0.425884}, 7.11, 7.38},
    };
    for (const Case& c : cases) {
        const Vec3 axis = geom::Normalized(c.axis);
        for (int col = 16; col < 32; ++col) {
            const auto& v = Block(c.n, col).vertices;
            // Ring 4 (places 7, 8) leans toward the top pole, ring 12 (9, 10) away.
            for (int k : {7, 8, 9, 10}) {
                // With both vectors of unit length the dot product is the sine of the angle above
                // the plane across the axis: positive toward the top pole, zero for a plain
                // cylinder normal.
                const double lean = Degrees(std::asin(geom::Dot(N(v[k]), axis)));
                EXPECT_GE(std::abs(lean), c.low) << c.n;
                EXPECT_LE(std::abs(lean), c.high) << c.n;
                EXPECT_EQ(lean > 0, k < 9);
            }
        }
    }
}

TEST(EclssCapsules, TheRightCapsuleIsAMapOfTheLeft) {
    // Carries mesh 2 onto mesh 20. The first vertex shows it: 0.635313 * -6.69108 + 0.003807 *
    // 1.06785 - 0.002012 * -3.07216 + 11.337711 = 7.09703.
    const auto map = geom::Affine::FromRows({{0.635313, 0.003807, -0.002012},
                                             {0.003733, -0.679662, -0.155351},
                                             {-0.002185, -0.139553, -0.932079}},
                                            {11.337711, 1.878956, -3.925745});
    EXPECT_LT(CopyDeviation(Mesh(20), Mesh(2), map), 2e-5);
    EXPECT_LT(CopyNormalDeviation(Mesh(20), Mesh(2), map), 2e-5);
    const auto a = Sent(Mesh(20)), b = Sent(Mesh(2));
    // Compares by place in the sending order, so both capsules must send their vertices in the
    // same sequence.
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].tex[0], b[k].tex[0]);
        EXPECT_EQ(a[k].tex[1], b[k].tex[1]);
    }
}

TEST(EclssCones, BaseSidesSeamAndPoint) {
    // The frame of the cone: c is the centre of the base, a the axis toward the point, and e1 and
    // e2 span the base. Ring point k lies at 22.5 * k degrees from e1 toward e2, at radius
    // 0.937534 from c.
    const Vec3 c{-10.597706, 9.322796, -5.771465}, point{-7.86038, 9.33938, -5.7797};
    const Vec3 a{0.999977, 0.006058, -0.003008}, e1{-0.000232, -0.413716, -0.910406},
        e2{-0.006760, 0.910386, -0.413706};
    const auto& v = Block(8, 0).vertices;
    // The base fan over 16 ring points has 14 triangles, or 42 vertices, and the 16 sides add 48.
    ASSERT_EQ(v.size(), 90u);
    for (int k = 0; k < 42; ++k) {
        ExpectNear(N(v[k]), -1.0 * a, 6e-6);
        EXPECT_EQ(v[k].tex[1], 0.25f);
    }
    // Ring points R0, R4, R8 and R12 in the base fan.
    ExpectNear(P(v[41]), {-10.5979, 8.9349, -6.6250}, 6e-5);
    ExpectNear(P(v[31]), {-10.6040, 10.1763, -6.1593}, 6e-5);
    ExpectNear(P(v[19]), {-10.5975, 9.7107, -4.9179}, 6e-5);
    ExpectNear(P(v[7]), {-10.5914, 8.4693, -5.3836}, 6e-5);
    std::set<std::array<float, 3>> point_normals;
    for (int j = 0; j < 16; ++j) {
        // The last side is the one across the seam, from ring point 15 to 0. Calling it side -1
        // gives the same angles and makes its u run from -1/16 to 0.
        const int side = j == 15 ? -1 : j;
        const MeshVertex &lead = v[42 + 3 * j], &tip = v[43 + 3 * j], &trail = v[44 + 3 * j];
        ExpectNear(P(tip), point, 6e-5);
        point_normals.insert({tip.normal[0], tip.normal[1], tip.normal[2]});
        // The tip is sent once per side with the normal of that side's middle, so the point has 16
        // normals instead of one average. For side 3 the tip's u is 3.5/16 = 0.21875.
        const double phi = geom::Radians(22.5 * (side + 0.5));
        ExpectNear(N(tip), 0.942716 * (std::cos(phi) * e1 + std::sin(phi) * e2) + 0.333598 * a,
                   6e-6);
        EXPECT_EQ(tip.tex[0], float((side + 0.5) / 16));
        EXPECT_EQ(tip.tex[1], 1);
        // The leading vertex belongs to the next ring point and the trailing one to the side's
        // own. Both use the ring's normal there, so neighbouring sides shade smoothly into each
        // other.
        for (const auto& [r, k] : {std::pair{&lead, side + 1}, std::pair{&trail, side}}) {
            const double t = geom::Radians(22.5 * k);
            ExpectNear(N(*r), 0.946052 * (std::cos(t) * e1 + std::sin(t) * e2) + 0.324015 * a,
                       6e-6);
            EXPECT_NEAR(geom::Length(P(*r) - c), 0.937534, 6e-5);
        }
        // The seam side is checked apart because its u values are negative, and the trailing one
        // is sent as -0.0624999, not exactly -1/16.
        if (side < 0) {
            EXPECT_EQ(lead.tex[0], 0);
            EXPECT_EQ(tip.tex[0], -0.03125f);
            EXPECT_EQ(trail.tex[0], -0.0624999f);
        } else {
            EXPECT_EQ(trail.tex[0], float(side / 16.0));
        }
    }
    EXPECT_EQ(point_normals.size(), 16u);
}

TEST(EclssCones, TheSecondConeIsTheFirstMoved) {
    const auto t = geom::Affine::Translation({0.16863, -7.24703, 3.29319});
    EXPECT_LT(CopyDeviation(Mesh(13), Mesh(8), t), 7e-5);
    // Moving a shape leaves its normals unchanged, so they are compared under the identity.
    EXPECT_LT(CopyNormalDeviation(Mesh(13), Mesh(8), geom::Affine()), 3.2e-6);
    const auto& v = Block(13, 0).vertices;
    ExpectNear(P(v[43]), {-7.69175, 2.09235, -2.48651}, 6e-5);
    for (size_t k = 0; k < v.size(); ++k) {
        EXPECT_EQ(v[k].tex[0], Block(8, 0).vertices[k].tex[0]);
        EXPECT_EQ(v[k].tex[1], Block(8, 0).vertices[k].tex[1]);
    }
}

TEST(EclssSlab, UnitFrameNormalsAndTexture) {
    const geom::RoundedSlab unit{geom::Affine()};
    ExpectNear(N(unit.At("A4")), {0.101316, 0.101316, 0.989682}, 1.6e-6);
    ExpectNear(N(unit.At("A0:0")), {0.995181, 0.098053, 0}, 1.6e-6);
    ExpectNear(N(unit.At("A0:2")), {0.707107, 0.707107, 0}, 1.6e-6);
    // The corners stand a quarter of the texture apart in u, and A4, with a normal leaning toward
    // +x and +y, has 0.625. All four lie at the same v.
    const std::pair<const char*, float> corners[] = {
        {"A4", 0.625f}, {"B4", 0.875f}, {"C4", 0.125f}, {"D4", 0.375f}};
    for (const auto& [label, u] : corners) {
        EXPECT_EQ(unit.At(label).tex[0], u);
        EXPECT_EQ(unit.At(label).tex[1], 0.695913f);
    }
    // The starred label is the same corner sent for the seam, with u = 0.375 - 1.
    EXPECT_EQ(unit.At("D4*").tex[0], -0.625f);
}

TEST(EclssSlab, TellingPointsInTheScene) {
    // Groups the normals by exact position. One normal at each point means the slab has no hard
    // edge, even between its faces and its rounded rim.
    std::map<std::array<float, 3>, std::set<std::array<float, 3>>> normals;
    for (const MeshVertex& v : Sent(Mesh(15)))
        normals[{v.pos[0], v.pos[1], v.pos[2]}].insert({v.normal[0], v.normal[1], v.normal[2]});
    EXPECT_EQ(normals.size(), 148u);
    for (const auto& [p, n] : normals) EXPECT_EQ(n.size(), 1u);  // one normal a point
    // The scene map applied to the unit slab, where A4 is (1, 1, 1) and A0:0 to A0:4 run round (1,
    // 1, 0) at radius 1 in steps of 22.5 degrees. A0:0 is thus (2, 1, 0), and x = 9.729328 + 2 *
    // 0.671865 = 11.07306.
    const geom::RoundedSlab slab(geom::Affine::FromRows(
        {{0.671865, 0, 0}, {0, 0.585148, 0.171485}, {0, -0.272859, 0.367752}},
        {9.729328, 3.937404, -3.238109}));
    const std::pair<const char*, Vec3> points[] = {
        {"A4", {10.40119, 4.69404, -3.14322}},   {"A0:0", {11.07306, 4.52255, -3.51097}},
        {"A0:1", {11.02192, 4.74648, -3.61539}}, {"A0:2", {10.87627, 4.93631, -3.70391}},
        {"A0:3", {10.65830, 5.06316, -3.76306}}, {"A0:4", {10.40119, 5.10770, -3.78383}},
    };
    for (const auto& [label, pos] : points) ExpectNear(P(slab.At(label)), pos, 4.3e-5);
    ExpectNear(N(slab.At("A4")), {0.061583, 0.479026, 0.875638}, 1.6e-6);
    ExpectNear(N(slab.At("A0:0")), {0.994785, 0.092439, -0.043105}, 1.6e-6);
    ExpectNear(N(slab.At("A0:2")), {0.692894, 0.653484, -0.304724}, 1.6e-6);
}

TEST(EclssSlab, BlocksAndTheirShiftedInstances) {
    // Triangles without area in each block, 42 in all. Comparing the whole list also fixes the
    // number of blocks at 20.
    const std::vector<int> zero = {8, 4, 1, 1, 0, 3, 6, 3, 3, 0, 2, 0, 2, 0, 2, 1, 0, 3, 1, 2};
    EXPECT_EQ(ZeroAreaPerBlock(Mesh(15)), zero);
    int shifted = 0;
    // Started at the far ends so that the first negative u replaces both.
    float lowest = 1, highest = -1;
    for (size_t b = 0; b < Mesh(15).runs[0].blocks.size(); ++b) {
        for (const MeshVertex& v : Block(15, b).vertices) {
            if (v.tex[0] < 0) {
                ++shifted;
                // Only the first block may carry shifted vertices; elsewhere u stays between
                // 0.073792 and 1 - 0.073792 = 0.926208. The slack of 5e-7 allows for bounds
                // written to six digits.
                EXPECT_EQ(b, 0u);
                lowest = std::min(lowest, v.tex[0]);
                highest = std::max(highest, v.tex[0]);
            } else {
                EXPECT_GE(v.tex[0], 0.073792f - 5e-7f);
                EXPECT_LE(v.tex[0], 0.926208f + 5e-7f);
            }
            // The two limits add up to 1, so the texture lies evenly about v = 0.5.
            EXPECT_GE(v.tex[1], 0.304087f);
            EXPECT_LE(v.tex[1], 0.695913f);
        }
    }
    EXPECT_EQ(shifted, 11);
    EXPECT_EQ(lowest, -0.625f);
    // The shifted u nearest zero is the largest plain one less a whole unit: 0.926208 - 1 =
    // -0.073792.
    EXPECT_NEAR(highest, -0.073792, 5e-7);
    // The top face is the fan that opens block 1; the bottom one is in block 8.
    const auto& first = Block(15, 0).vertices;
    EXPECT_EQ(first[1].tex[0], -0.625f);  // D4, shifted
    EXPECT_EQ(Block(15, 15).vertices[0].tex[0], 0.375f);  // D4, not
}

}  // namespace
}  // namespace orven::scenes::eclss_test
