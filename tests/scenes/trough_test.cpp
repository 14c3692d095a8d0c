// The trough (component 6) in its five copies: each against its own row
// (blocks, counts, bounds, telling vertices, its frame's construction at its
// own tolerances), closed over its T-junctions, and the wall strips the copies
// share.
#include <algorithm>
#include <cmath>

#include "scenes/engine/subassembly.h"
#include "scenes/geom/vertex.h"
#include "SubassemblyKit.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using namespace subtest;

// Holds the five trough copies to fixed figures and to a geometric rule worked out again for each
// vertex. TroughRow fills in what the copies have in common, the single dark blue run and the
// figures 1158 and 99, and Rows() supplies the rest; the lambda keeps copy by value, so the mesh
// is fetched only when a test asks for it. The later tests compare chosen vertices, run Measure
// over whole copies against a TroughRule frame, and match the wall strips of the copies with copy
// 2's through SubAssemblyMap.
Row TroughRow(const char* name, int copy, MeshEntry entry, std::vector<Block> blocks, int drawn,
              Vec3 lo, Vec3 hi, double tol) {
    return {name,
            [copy]() -> const ModelMesh& { return SubTrough(copy); },
            entry,
            true,
            {{kDarkBlue, blocks}},
            drawn,
            1158,
            lo,
            hi,
            tol,
            99};
}

// The wall blocks every copy shares.
const std::vector<Block> kOuterP = Strips({69, 65, 61, 57, 53, 48});
const std::vector<Block> kLones = Strips({4, 4, 4, 4, 4});
// Strips of 4 and 173 and then the sizes of kOuterP again: 8 blocks, in the same order in every
// copy, which the block ranges in CopiesSendCopy2sWallStrips depend on.
const std::vector<Block> kOuterMinus = Strips({4, 173, 69, 65, 61, 57, 53, 48});
const std::vector<Block> kInner =
    Strips({167, 65, 61, 57, 53, 49, 45, 167, 65, 61, 57, 53, 49, 45});

std::vector<Row> Rows() {
    // The order inside Join is the order of the blocks, so one block more or less moves the index
    // of every later block, and the ranges of the strip test must move with it. A negative entry
    // in Layout is a triangle list of that many vertices: in copy 4 the first -3 is entry 10 after
    // 13 earlier blocks, hence block 23, and the sizes without their signs add up to 2,757. Copy
    // 4's bounds, rounded to three decimals, can be 0.0005 off, which its tolerance of 6e-4
    // covers.
    return {
        TroughRow("EngineMesh30", 1, EngineMesh30,
                  Join({Strips({177}), kOuterP, kLones,
                        Layout({46, 4, 20, -3, 30, -3, 42, 34, 16, 14, 6, 30, -3, 4, 4}),
                        Strips({4, 10, 34, 12}), kOuterMinus, Strips({4, 51, 4}),
                        Layout({4, 4, 22, 68, 4, 18, 4, 7, -3, 6, 54, 28, 8, 8, 20}), kInner}),
                  2287, {3.81273, 2.62935, 0.938117}, {4.69831, 3.48531, 1.19937}, 1.5e-5),
        TroughRow("EngineMesh38", 2, EngineMesh38,
                  Join({Strips({102, 74}), kOuterP, kLones,
                        Layout({16, 22, 64, 4, 24, -9, 14, 39, -3, 50, 13}), Strips({4, 41, 10, 4}),
                        kOuterMinus, Strips({43, 4, 11}),
                        Layout({4, 16, 20, 4,  22, 4,  18, 30, 4,  22, 20,
                                4, 24, 4,  19, 12, -6, 12, 18, -3, 8,  10}),
                        kInner}),
                  2280, {-4.60156, 2.65189, 0.950867}, {-3.71851, 3.51639, 1.21641}, 1.5e-5),
        TroughRow("EngineMesh46", 3, EngineMesh46,
                  Join({Strips({101, 74}), kOuterP, kLones,
                        Layout({4, 20, 54, 38, 24, 8, 8, 12, 48, -3, 30, -3, 4, 4}),
                        Strips({4, 42, 11}), kOuterMinus, Strips({4, 52}),
                        Layout({4, 24, 40, 4, 20, 6, 34, -6, 6, 34, 18, 14, 18, 4, 4, 32, -3, 8}),
                        kInner}),
                  2285, {3.17043, -1.26211, -1.27692}, {3.89053, -0.742736, -1.01649}, 1e-5),
        // Fixed only in part: its first and last wall strips, 98 blocks
        // with lists at 23, 58, 73 and 77 (from 1) and 2,757 vertices; the
        // bounds to three decimals.
        TroughRow("EngineMesh54", 4, EngineMesh54,
                  Join({Strips({101, 74}), kOuterP, kLones,
                        Layout({40, 4, 22, 30, 4, 18, 20, 8, 16, -3, 24, 4, 12,
                                14, 4, 6,  8,  4, 12, 4,  4, 8,  6,  4,  7}),
                        Strips({4, 40, 4}), kOuterMinus, Strips({4, 40, 4}),
                        Layout({4, 16, 20, 10, 4,  -3, 22, 18, 4,  16, 20, 4,  14, 18, 12, 8,
                                4, 8,  12, 6,  -3, 16, 4,  8,  -3, 10, 4,  14, 6,  4,  4,  4}),
                        kInner}),
                  -1, {-2.378, -3.376, 1.447}, {-1.624, -2.840, 1.744}, 6e-4),
        TroughRow("EngineMesh62", 5, EngineMesh62,
                  Join({Strips({102, 74}), kOuterP, kLones,
                        Layout({18, 14, 6,  4,  29, 4, 16, 4,  16, 4, 9,  4,  13, -3,
                                4,  11, -9, 25, -3, 8, 4,  18, -3, 8, 18, 22, 6}),
                        Strips({4, 4, 41, 8}), kOuterMinus, Strips({4, 4, 41, 8}),
                        Layout({4, 16, 4, 16, -3, 4,  16, 4,  18, 4, 16, 4,  16, 4, 16,
                                4, 16, 4, 18, 4,  18, 4,  18, 4,  9, 6,  24, -3, 8}),
                        kInner}),
                  2231, {-3.04721, -2.15526, 1.3993}, {-2.51128, -1.40176, 1.69698}, 1.5e-5),
    };
}

class Trough : public ::testing::TestWithParam<Row> {};

TEST_P(Trough, MatchesItsTableRow) {
    ExpectRow(GetParam());
    // A T-junction puts one triangle's corner inside another's edge, so an edge A-C may have to
    // pair with A-B and B-C together. Pairing whole edges would report gaps there; here no split
    // edge may be left without a partner.
    EXPECT_EQ(UnpairedSplitEdges(GetParam().mesh()), 0);
}

INSTANTIATE_TEST_SUITE_P(Component6, Trough, ::testing::ValuesIn(Rows()), Name);

TEST(Trough, CarriesTheTellingVertices) {
    using T = std::array<float, 2>;
    struct Case {
        int copy;
        // The last two numbers of each entry are its position and normal tolerances. Copy 1's
        // 0.0003 degrees is 5.2e-6 radians, inside 6e-6; copy 3's 2e-6 in each of three components
        // can make 3.46e-6 in length, inside 3.5e-6. Copy 4 has no entry.
        Telling t;
    } cases[] = {
        {2,
         {"E38 block 0",
          {-4.41093, 2.8636, 0.951035},
          Vec3{0.00605016, 0.00376193, -0.999975},
          T{0, 0.0333333f},
          1.5e-5,
          4e-6}},
        {2,
         {"E38 block 24",
          {-4.27019, 2.66408, 1.21133},
          Vec3{-0.751624, -0.659554, -0.00703059},
          T{0, 0},
          1.5e-5,
          4e-6}},
        {2,
         {"E38 block 29",
          {-4.24148, 2.66771, 1.21152},
          Vec3{0.659563, -0.751648, 0.00116337},
          T{0.75, 0.0333333f},
          1.5e-5,
          4e-6}},
        {2,
         {"E38 block 36",
          {-4.05277, 3.50807, 1.13542},
          Vec3{0.751624, 0.659554, 0.00703052},
          T{0, 0},
          1.5e-5,
          4e-6}},
        {2,
         {"E38 block 61",
          {-4.2751, 2.72443, 1.19113},
          Vec3{-0.656569, 0.747119, 0.103585},
          T{0.766667f, 0.1f},
          1.5e-5,
          4e-6}},
        {2,
         {"E38 block 68",
          {-4.04489, 3.44391, 1.19523},
          Vec3{0.655302, -0.747907, 0.105899},
          T{0.233333f, 0.9f},
          1.5e-5,
          4e-6}},
        {2,
         {"E38 -eS rim, start",
          {-4.5588, 2.99298, 1.21082},
          Vec3{-0.00605016, -0.00376192, 0.999975},
          T{0.3125f, 0.366667f},
          1.5e-5,
          4e-6}},
        {2,
         {"E38 +eS rim",
          {-4.1581, 2.74088, 1.2123},
          Vec3{-0.00605016, -0.00376192, 0.999975},
          T{0.25f, 0.416667f},
          1.5e-5,
          4e-6}},
        // Copy 1: positions within 1e-5, normals 0.0003 degrees.
        {1,
         {"E30 outer bottom, start",
          {3.9757, 3.28405, 0.939175},
          Vec3{-0.00115144, 0.000914645, -0.999999},
          T{0, 0},
          1e-5,
          6e-6}},
        {1,
         {"E30 outer +B edge, start",
          {4.13925, 3.48528, 1.19936},
          Vec3{0.629546, 0.776964, -0.0000147639},
          T{0.25f, 0},
          1e-5,
          6e-6}},
        {1,
         {"E30 +B rim, start",
          {4.13925, 3.48528, 1.19936},
          Vec3{0.00115143, -0.00091465, 0.999999},
          T{0.375f, 0.366667f},
          1e-5,
          6e-6}},
        {1,
         {"E30 outer -B edge, far",
          {4.37182, 2.62935, 1.19831},
          Vec3{-0.629546, -0.776964, 0.0000140496},
          T{0.75f, 1},
          1e-5,
          6e-6}},
        {1,
         {"E30 -B rim, far",
          {4.37182, 2.62935, 1.19831},
          Vec3{0.00115143, -0.00091465, 0.999999},
          T{0.25f, 0.633333f},
          1e-5,
          6e-6}},
        {1,
         {"E30 inner +B edge, far",
          {4.6575, 2.98193, 1.1983},
          Vec3{-0.629546, -0.776964, 0.0000140496},
          T{0.25f, 0.944444f},
          1e-5,
          6e-6}},
        // Copy 3: positions within 6e-6, normals 2e-6 a component.
        {3,
         {"E46 block 1",
          {3.19477, -1.00279, -1.27691},
          Vec3{0.000313929, -0.0000413795, -1},
          T{0, 0.0333333f},
          6e-6,
          3.5e-6}},
        {3,
         {"E46 upper cut face, row 20 at inner station 13",
          {3.50328, -0.807972, -1.01663},
          Vec3{-0.000313929, 0.0000413795, 1},
          T{0.3125f, 0.49f},
          6e-6,
          3.5e-6}},
        {3,
         {"E46 near cap, row 23",
          {3.17044, -0.759705, -1.01674},
          Vec3{-0.999999, -0.00105985, -0.000315669},
          T{0, 0},
          6e-6,
          3.5e-6}},
        // Its own rule puts R(1, 2) at y -1.1972419, 8e-6 from the required y.
        {3,
         {"E46 block 59",
          {3.20689, -1.19725, -1.03711},
          Vec3{-0.00108597, 0.994503, 0.104704},
          T{0.766667f, 0.1f},
          1.05e-5,
          3.5e-6}},
        // Copy 5: positions within 1.5e-5, normals 2.5e-5.
        {5,
         {"E62 outer bottom, start",
          {-2.77925, -2.15526, 1.4283},
          Vec3{0, -0.039005, -0.999239},
          T{0, 0},
          1.5e-5,
          2.5e-5}},
        {5,
         {"E62 outer edge, start",
          {-3.04721, -2.14477, 1.69698},
          Vec3{-1, 0, 0},
          T{0.25f, 0},
          1.5e-5,
          2.5e-5}},
        {5,
         {"E62 inner bottom, start",
          {-2.77925, -2.15264, 1.49547},
          Vec3{0, 0.039005, 0.999239},
          T{1, 1 / 18.0f},
          1.5e-5,
          2.5e-5}},
    };
    for (const Case& c : cases) ExpectTelling(SubTrough(c.copy), c.t);
}

// A copy's own construction: the start end's axis point, the axis, the
// direction across toward side +1 (the half holding texture u 0 to 0.25), the
// rim plane's normal, the length and the outer half-axes.
struct TroughRule {
    const char* name;
    int copy;
    // axis, across and up are unit vectors at right angles, with across the cross product of up
    // and axis, as copy 3's rule spells out. Measure takes coordinates by dot products, which
    // would be scaled or mixed otherwise. origin lies in the rim plane, so the trough has heights
    // of 0 and below.
    Vec3 origin, axis, across, up;
    // a is the half-axis across and b the one down from the rim; the inner wall uses 0.75 of each.
    double length, a, b;
    double pos_tol, normal_tol;  // normal: a component
};

struct TroughWorst {
    double pos = 0, normal = 0;  // the largest error in a component
};

// Every vertex against the rule of its face, found from its normal and
// texture coordinate: the walls' positions from (u, v), the rims' from
// their w and v, the end faces' on the outline at their end.
TroughWorst Measure(const ModelMesh& m, const TroughRule& r) {
    // The walls follow the ellipse up to 84 degrees. From there the profile rises straight to the
    // rim, so its top edge stands at a * sin 84 = 0.9945 a instead of a.
    const double s84 = std::sin(geom::Radians(84));
    TroughWorst w;
    for (const auto& b : m.runs[0].blocks) {
        for (const auto& v : b.vertices) {
            const Vec3 d = P(v) - r.origin;
            // The vertex in the trough's own frame: t runs from 0 at the start end to 1 at the far
            // end, x is the distance across and h the height over the rim plane.
            const double t = geom::Dot(d, r.axis) / r.length, x = geom::Dot(d, r.across),
                         h = geom::Dot(d, r.up);
            const Vec3 n = N(v);
            const double u = v.tex[0], tv = v.tex[1];
            Vec3 want_p, want_n;
            // End faces are sorted out first, by a normal along the axis, because they send u = v
            // = 0 and their texture coordinates cannot place them.
            if (std::abs(geom::Dot(n, r.axis)) > 0.99) {
                // End face: on the outline of its end.
                const double end = t < 0.5 ? 0 : 1;
                double best = 1;
                auto near = [&](double px, double ph) {
                    const double dd = std::hypot(x - px, h - ph);
                    if (dd >= best) return;
                    best = dd;
                    want_p = r.origin + end * r.length * r.axis + px * r.across + ph * r.up;
                };
                // The corners of the outline: on the outer and the inner ellipse the 15 angles
                // from -84 to 84 degrees, then the two top corners in the rim plane.
                for (double k : {1.0, 0.75}) {
                    for (int step = -7; step <= 7; ++step) {
                        const double th = geom::Radians(12 * step);
                        near(k * r.a * std::sin(th), -k * r.b * std::cos(th));
                    }
                    near(k * r.a * s84, 0);
                    near(-k * r.a * s84, 0);
                }
                // Three more points cut each top edge between the walls into quarters. With a =
                // 0.260733 the edge runs from 0.194479 to 0.259305, and f = 0.5 gives 0.226892.
                for (double f : {0.25, 0.5, 0.75}) {
                    const double e = 0.75 * r.a * s84 + f * 0.25 * r.a * s84;
                    near(e, 0);
                    near(-e, 0);
                }
                // Taken from the end where the vertex lies, not from the sign of its normal, so an
                // end face turned inward shows as an error.
                want_n = end == 0 ? -r.axis : r.axis;
                EXPECT_EQ(u, 0) << r.name;
                EXPECT_EQ(tv, 0) << r.name;
            } else if (geom::Dot(n, r.up) > 0.99 && u > 0.2 && u < 0.4) {
                // Rim: u from 0.3125 at the inner edge out to 0.375 (side
                // +1) or 0.25 (side -1).
                const double side = x > 0 ? 1 : -1;
                // 0 at the inner edge and 1 at the outer one on both sides, as 0.25 and 0.375 both
                // lie 0.0625 from 0.3125. The bottom of the inner wall also has a normal along up,
                // but its u is near 0 or 1, so the range of u in the condition keeps it out of
                // this branch.
                const double f = std::abs(u - 0.3125) / 0.0625;
                const double e = 0.75 * r.a * s84 + f * 0.25 * r.a * s84;
                // Spreads v from 11/30 to 19/30 over the length: 0.366667 gives 0 and 0.633333
                // gives 1.
                const double tt = (tv - 11 / 30.0) * 30 / 8;
                want_p = r.origin + tt * r.length * r.axis + side * e * r.across;
                want_n = r.up;
            } else {
                // The second vector is the offset from the axis line at the vertex's own t. Outer
                // normals point away from that line and inner ones toward it; u cannot tell the
                // walls apart, as both use the same values.
                const bool outer = geom::Dot(n, d - t * r.length * r.axis) > 0;
                const double k = outer ? 1 : 0.75;
                // On the outer wall v is the fraction of the length itself, while on the inner
                // wall it runs from 1/18 to 17/18: (17/18 - 1/18) * 9/8 = 1.
                const double tt = outer ? tv : (tv - 1 / 18.0) * 9 / 8;
                // The profile's angle, a multiple of 12 degrees or the top
                // edge's 90 (u holds it to six digits only).
                double deg = u <= 0.25 ? 360 * u : 360 * (u - 1);
                // Rounding removes the error of the six digits: 0.0333333 gives 11.999988 and
                // becomes 12. 90 has to bypass it, since 90 / 12 = 7.5 would round up and give 96.
                deg = std::abs(std::abs(deg) - 90) < 1e-3 ? deg : 12 * std::round(deg / 12);
                const double th = geom::Radians(deg);
                Vec3 across;
                if (std::abs(std::abs(deg) - 90) < 1e-3) {
                    across = (deg > 0 ? 1 : -1) * k * r.a * s84 * r.across;
                    want_n = (deg > 0 ? 1 : -1) * r.across;
                } else {
                    across = k * (r.a * std::sin(th) * r.across - r.b * std::cos(th) * r.up);
                    // The normal of an ellipse is its gradient (x / a^2, h / b^2), here (sin / a,
                    // -cos / b), and not the direction from the centre. The factor k is left out
                    // because it scales both parts alike.
                    want_n =
                        geom::Normalized(std::sin(th) / r.a * r.across - std::cos(th) / r.b * r.up);
                }
                if (!outer) want_n = -want_n;
                want_p = r.origin + tt * r.length * r.axis + across;
            }
            const Vec3 e = P(v) - want_p;
            const double pe = std::max({std::abs(e.x), std::abs(e.y), std::abs(e.z)});
            const double ne = std::max(
                {std::abs(n.x - want_n.x), std::abs(n.y - want_n.y), std::abs(n.z - want_n.z)});
            w.pos = std::max(w.pos, pe);
            w.normal = std::max(w.normal, ne);
        }
    }
    return w;
}

TEST(Trough, FollowsEachCopysConstruction) {
    const TroughRule rules[] = {
        {"EngineMesh30",
         1,
         {3.976005, 3.283812, 1.199362},
         {0.776961, -0.629547, -0.00146783},
         {0.629548, 0.776962, -0.0000142319},
         {0.00115143, -0.00091465, 0.999999},
         0.719547,
         0.260733,
         0.260187,
         1e-5,
         5.2e-6},
        {"EngineMesh38",
         2,
         {-4.430532, 2.846800, 1.211048},
         {0.751624, 0.659554, 0.007029},
         {-0.659563, 0.751648, -0.001164},
         {-0.006050, -0.003762, 0.999975},
         0.719548,
         0.260733,
         0.260188,
         1e-5,
         4e-6},
        {"EngineMesh46",
         3,
         {3.1707, -1.0028, -1.01673},
         geom::Normalized({1, 0.00105977, 0.000315597}),
         geom::Cross(geom::Normalized({-0.000315641, 0.0000417034, 1}),
                     geom::Normalized({1, 0.00105977, 0.000315597})),
         geom::Normalized({-0.000315641, 0.0000417034, 1}),
         0.719547,
         0.260734,
         0.260188,
         6e-6,
         2e-6},
        {"EngineMesh62",
         5,
         {-2.77925, -2.14477, 1.69698},
         {0, 0.999239, -0.039005},
         {-1, 0, 0},
         {0, 0.039005, 0.999239},
         0.74358,
         0.269441,
         0.268879,
         1.5e-5,
         2.5e-5},
    };
    auto check = [](const TroughRule& r) {
        const TroughWorst w = Measure(SubTrough(r.copy), r);
        EXPECT_LE(w.pos, r.pos_tol) << r.name;
        EXPECT_LE(w.normal, r.normal_tol) << r.name;
    };
    for (const TroughRule& r : rules) check(r);
    // Copy 4 has no frame of its own: copy 2's rule under the copy map, within
    // the 2e-5 its copy relations hold to (measured 6e-6, normals 1.4e-6).
    const TroughRule& r2 = rules[1];
    const geom::Affine map = SubAssemblyMap(4);
    // The determinant of a rotation with an even scale s is s cubed, so the cube root gives the
    // scale back: 1.331 gives 1.1. Below, the directions lose that factor in Normalized, while the
    // length and both half-axes are multiplied by it.
    const double s = std::cbrt(map.Determinant());
    const TroughRule r4 = {"EngineMesh54",
                           4,
                           map.Point(r2.origin),
                           geom::Normalized(map.Linear(r2.axis)),
                           geom::Normalized(map.Linear(r2.across)),
                           geom::Normalized(map.Linear(r2.up)),
                           s * r2.length,
                           s * r2.a,
                           s * r2.b,
                           2e-5,
                           8e-6};
    check(r4);
}

// Copy 2's wall strips recur in every copy vertex for vertex (its blocks 2 to
// 12, 28 to 35 and 61 to 74; blocks 0 and 1 in copy 5 only): the same texture
// coordinates, positions within 2.3e-5 of copy 2's under the copy map and
// normals within 8e-6. Copies 3 and 5 stand in frames of their own, which
// those maps miss: measured, copy 3 within 2.1e-5 (normals 8.5e-6) and copy 5
// within 2.6e-5 (normals 2.2e-5). Copies 3 and 4 share their first two strips.
TEST(Trough, CopiesSendCopy2sWallStrips) {
    auto range = [](int from, int to) {
        std::vector<int> r;
        for (int i = from; i <= to; ++i) r.push_back(i);
        return r;
    };
    auto join = [](std::initializer_list<std::vector<int>> parts) {
        std::vector<int> r;
        for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
        return r;
    };
    // 11 + 8 + 14 = 33 blocks of copy 2: kOuterP with kLones, then kOuterMinus, then kInner. A
    // copy's own list names the same strips in the same order, so the parts must not be swapped in
    // one list alone.
    const std::vector<int> from = join({range(2, 12), range(28, 35), range(61, 74)});
    const struct {
        int copy;
        // The copy's own indices for those strips. Copy 1 opens with one strip where the others
        // have two, so its first range starts at 1. Before kOuterMinus stand 13 + 11 + 4 = 28
        // blocks in copy 2 and 13 + 14 + 3 = 30 in copy 3.
        std::vector<int> to;
        double pos, normal;
    } copies[] = {
        {1, join({range(1, 11), range(31, 38), range(57, 70)}), 2.3e-5, 8e-6},
        {3, join({range(2, 12), range(30, 37), range(58, 71)}), 2.3e-5, 8.6e-6},
        {4, join({range(2, 12), range(41, 48), range(84, 97)}), 2.3e-5, 8e-6},
        {5, join({range(0, 12), range(44, 51), range(85, 98)}), 2.7e-5, 2.3e-5},
    };
    for (const auto& c : copies) {
        SCOPED_TRACE("copy " + std::to_string(c.copy));
        // Copies 2 and 5 both open with strips of 102 and 74 vertices, so those two join the
        // comparison and make it 35 blocks. The other copies open with strips of other sizes.
        const std::vector<int> src = c.copy == 5 ? join({range(0, 1), from}) : from;
        ExpectCopiedBlocks(SubTrough(c.copy), c.to, SubTrough(2), src, SubAssemblyMap(c.copy),
                           c.pos, c.normal);
    }
    // Copies 3 and 4 open with strips of 101 and 74 vertices. Only the texture coordinates are
    // compared, and exactly, as the two copies stand in different places; the sizes are asserted
    // first because one index serves both.
    for (int b = 0; b < 2; ++b) {
        const auto& a = SubTrough(3).runs[0].blocks[b].vertices;
        const auto& c = SubTrough(4).runs[0].blocks[b].vertices;
        ASSERT_EQ(a.size(), c.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(a[i].tex[0], c[i].tex[0]);
            EXPECT_EQ(a[i].tex[1], c[i].tex[1]);
        }
    }
}

}  // namespace
}  // namespace orven::scenes
