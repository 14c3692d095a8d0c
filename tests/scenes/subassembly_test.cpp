// The sub-assembly's blocks and cylinders in their five copies: each mesh
// against its own row (counts, bounds, material, telling vertices),
// the triangle-level checks, and the copy maps against the layout table.
#include <cmath>

#include "scenes/engine/subassembly.h"
#include "scenes/geom/capped_tube.h"
#include "scenes/geom/nested_walk.h"
#include "scenes/geom/transform.h"
#include "SubassemblyKit.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using namespace subtest;

const MeshMaterial kYellow = {15, 1, 1, 0, 0.35f, 0.35f, 0.35f};

// Six faces share these 24 lengths: 19, 14, 9 and 4 occur six times each, and they are the lengths
// NestedLWalk(4) gives for a 4 x 4 grid. The list keeps the mesh's block order, so three 19s stand
// together before their 14, 9, 4 tails; sorting it face by face would describe another mesh.
std::vector<Block> BoxBlocks() {
    return Strips(
        {19, 14, 9, 4, 19, 19, 19, 14, 9, 4, 14, 9, 4, 14, 9, 4, 19, 14, 9, 4, 19, 14, 9, 4});
}
// The first sixteen lengths are the side strips, shrinking as the walk peels a 16 x 16 grid, and
// the two 30s are the end caps. CylinderSideNormalsAreRadial depends on this split when it treats
// blocks 0 to 15 as the side and block 16 as an end.
std::vector<Block> TubeBlocks() {
    return Strips({67, 62, 57, 53, 49, 45, 41, 37, 33, 29, 25, 21, 17, 13, 9, 4, 30, 30});
}

// Builds the expectation for one copy's block. The mesh is fetched through a lambda, so making the
// table does not itself ask for the mesh; copy is captured by value because the row outlives this
// call. The count 192 agrees with 6 faces x 16 cells x 2 triangles, and 98 with the grid points on
// the surface of a 4 x 4 x 4 box, 125 - 27.
Row BoxRow(const char* name, int copy, MeshEntry entry, Vec3 lo, Vec3 hi, double tol) {
    return {name,
            [copy]() -> const ModelMesh& { return SubBlock(copy); },
            entry,
            true,
            {{kDarkBlue, BoxBlocks()}},
            192,
            98,
            lo,
            hi,
            tol,
            2};
}

// Part picks both the cylinder and its material: part 2 is dark blue like the block, parts 3 to 5
// are yellow. The 540 triangles agree with 16 x 16 x 2 = 512 on the side plus 14 for each
// sixteen-sided cap, and 272 with 17 rings of 16 points.
Row TubeRow(const char* name, int copy, int part, MeshEntry entry, Vec3 lo, Vec3 hi, double tol) {
    return {name,
            [copy, part]() -> const ModelMesh& { return SubCylinder(copy, part); },
            entry,
            true,
            {{part == 2 ? kDarkBlue : kYellow, TubeBlocks()}},
            540,
            272,
            lo,
            hi,
            tol,
            2};
}

// Each copy's own bounds.
std::vector<Row> Rows() {
    // The tolerance follows the digits a row is given with. Three decimals can be off by 0.0005,
    // which copy 4's 6e-4 covers; copy 5's cylinders have four decimals and 6e-5, and rows with
    // five or more mostly use 2e-5. EngineMesh43 gives x as a centre and a half width, so its
    // lower bound is 3.70064 - 0.03598 = 3.66466, with a looser 2e-4. When changing a bound, keep
    // its digits and tolerance in step.
    return {
        BoxRow("EngineMesh25", 1, EngineMesh25, {3.88701, 2.56056, 1.10252},
               {4.2458, 2.87687, 1.29496}, 2e-5),
        BoxRow("EngineMesh33", 2, EngineMesh33, {-4.03474, 2.67756, 1.11714},
               {-3.68185, 3.0035, 1.31183}, 2e-5),
        BoxRow("EngineMesh41", 3, EngineMesh41, {3.40514, -1.43267, -1.11258},
               {3.78906, -1.33632, -0.920579}, 2e-5),
        BoxRow("EngineMesh49", 4, EngineMesh49, {-2.277, -2.763, 1.620}, {-1.873, -2.663, 1.834},
               6e-4),
        BoxRow("EngineMesh57", 5, EngineMesh57, {-2.43392, -1.90689, 1.57299},
               {-2.33477, -1.50288, 1.78660}, 2e-5),
        TubeRow("EngineMesh26", 1, 2, EngineMesh26, {3.98689, 2.78518, 1.15091},
                {4.10975, 2.90521, 1.24685}, 2e-5),
        TubeRow("EngineMesh27", 1, 3, EngineMesh27, {4.06962, 2.57006, 1.16311},
                {4.17384, 2.67499, 1.23506}, 2e-5),
        TubeRow("EngineMesh28", 1, 4, EngineMesh28, {3.98455, 2.64210, 1.16278},
                {4.08878, 2.74704, 1.23473}, 2e-5),
        TubeRow("EngineMesh29", 1, 5, EngineMesh29, {3.89869, 2.70960, 1.16294},
                {4.00291, 2.81453, 1.23489}, 2e-5),
        TubeRow("EngineMesh34", 2, 2, EngineMesh34, {-4.04738, 2.78356, 1.16571},
                {-3.92465, 2.90453, 1.26174}, 2e-5),
        TubeRow("EngineMesh35", 2, 3, EngineMesh35, {-3.8065, 2.82625, 1.17973},
                {-3.7018, 2.93139, 1.25178}, 2e-5),
        TubeRow("EngineMesh36", 2, 4, EngineMesh36, {-3.89186, 2.75457, 1.17846},
                {-3.78716, 2.85971, 1.2505}, 2e-5),
        TubeRow("EngineMesh37", 2, 5, EngineMesh37, {-3.97288, 2.68132, 1.17769},
                {-3.86818, 2.78647, 1.24973}, 2e-5),
        TubeRow("EngineMesh42", 3, 2, EngineMesh42, {3.45532, -1.33614, -1.06459},
                {3.55134, -1.25929, -0.968642}, 2e-5),
        TubeRow("EngineMesh43", 3, 3, EngineMesh43, {3.70064 - 0.03598, -1.46267, -1.05203},
                {3.70072 + 0.03598, -1.38592, -0.98007}, 2e-4),
        TubeRow("EngineMesh50", 4, 2, EngineMesh50, {-2.027, -2.842, 1.681},
                {-1.928, -2.763, 1.780}, 6e-4),
        TubeRow("EngineMesh51", 4, 3, EngineMesh51, {-2.219, -2.711, 1.686},
                {-2.144, -2.632, 1.761}, 6e-4),
        TubeRow("EngineMesh52", 4, 4, EngineMesh52, {-2.104, -2.714, 1.690},
                {-2.029, -2.635, 1.765}, 6e-4),
        TubeRow("EngineMesh53", 4, 5, EngineMesh53, {-1.991, -2.712, 1.695},
                {-1.916, -2.633, 1.769}, 6e-4),
        TubeRow("EngineMesh58", 5, 2, EngineMesh58, {-2.5138, -1.8512, 1.6340},
                {-2.4345, -1.7521, 1.7331}, 6e-5),
        TubeRow("EngineMesh59", 5, 3, EngineMesh59, {-2.3828, -1.6351, 1.6390},
                {-2.3034, -1.5608, 1.7133}, 6e-5),
        TubeRow("EngineMesh60", 5, 4, EngineMesh60, {-2.3853, -1.7502, 1.6430},
                {-2.3059, -1.6759, 1.7173}, 6e-5),
        TubeRow("EngineMesh61", 5, 5, EngineMesh61, {-2.3836, -1.8630, 1.6474},
                {-2.3043, -1.7887, 1.7217}, 6e-5),
    };
}

class SubAssemblyMesh : public ::testing::TestWithParam<Row> {};

TEST_P(SubAssemblyMesh, MatchesItsTableRow) { ExpectRow(GetParam()); }

// ValuesIn copies the rows, so the temporary vector from Rows() need not live on. The last
// argument makes the test suffix from a row, and GoogleTest wants those suffixes unique, so two
// rows must not end up with the same one.
INSTANTIATE_TEST_SUITE_P(Components1To5, SubAssemblyMesh, ::testing::ValuesIn(Rows()), Name);

// Pairs a way to fetch a mesh with one vertex to look for in it, so a single list can mix blocks
// and cylinders of several copies.
struct TellingCase {
    std::function<const ModelMesh&()> mesh;
    Telling t;
};

TEST(SubAssemblyTelling, BlocksAndCylindersCarryTheTellingVertices) {
    // The return type is spelled out because a plain lambda would deduce ModelMesh by value, and
    // the std::function, which yields a const reference, would then refer to a temporary copy. The
    // index is captured by value since the inner lambda outlives the outer one's parameter.
    auto block = [](int c) { return [c]() -> const ModelMesh& { return SubBlock(c); }; };
    auto tube = [](int c, int p) {
        return [c, p]() -> const ModelMesh& { return SubCylinder(c, p); };
    };
    using T = std::array<float, 2>;
    // Position-only cases leave normal and texture as {} and set the last tolerance to 0. A box
    // corner belongs to three faces, so a case meant for one face also gives its normal: the first
    // corner of E25 appears once alone and once with the -C normal. On a cylinder's side the
    // texture pair is the grid index over 16, so E58 (4,16) expects 0.25 and 1.
    const TellingCase cases[] = {
        // Copy 1's corners as held, and the normals of its faces.
        {block(1), {"E25 (-,-,-)", {3.88701, 2.80233, 1.10309}, {}, {}, 2e-5, 0}},
        {block(1), {"E25 (+,+,+)", {4.2458, 2.6351, 1.2944}, {}, {}, 2e-5, 0}},
        {block(1), {"E25 (-,+,+)", {3.94763, 2.8767, 1.29496}, {}, {}, 2e-5, 0}},
        {block(1),
         {"E25 -C face",
          {3.88701, 2.80233, 1.10309},
          Vec3{-0.00115156, 0.00091509, -0.999999},
          {},
          2e-5,
          1e-5}},
        {block(1),
         {"E25 +B face",
          {3.94741, 2.87687, 1.10308},
          Vec3{0.629546, 0.776963, -0.0000145798},
          T{0.25, 0},
          2e-5,
          1e-5}},
        // Copy 2: the first vertex of each face's first block.
        {block(2),
         {"E33 block 0",
          {-3.89819, 2.74156, 1.11793},
          Vec3{0.00604995, 0.00376173, -0.999975},
          T{0.0625, 0.666667f},
          1e-5,
          1e-6}},
        {block(2),
         {"E33 block 6",
          {-3.97059, 2.6781, 1.16522},
          Vec3{0.659563, -0.751648, 0.00116402},
          T{0.3125, 1},
          1e-5,
          1e-6}},
        {block(2),
         {"E33 block 20",
          {-3.97117, 2.67774, 1.26116},
          Vec3{-0.751624, -0.659554, -0.00702923},
          T{0.8125, 0.666667f},
          1e-5,
          1e-6}},
        // Copy 3.
        {block(3),
         {"E41 block 1",
          {3.50124, -1.43257, -1.11255},
          Vec3{0.000313521, -0.0000415452, -1},
          T{0.0625, 0.666667f},
          2e-5,
          1e-5}},
        {block(3),
         {"E41 block 5",
          {3.78894, -1.33633, -1.06449},
          Vec3{-0.00105865, 0.999999, -0.000041892},
          T{0.3125, 0.333333f},
          2e-5,
          1e-5}},
        // Copy 5's extreme corners and face 1's normal.
        {block(5), {"E57 corner -", {-2.43392, -1.90689, 1.58846}, {}, {}, 2e-5, 0}},
        {block(5), {"E57 corner +", {-2.33477, -1.50288, 1.77113}, {}, {}, 2e-5, 0}},
        {block(5),
         {"E57 face 1",
          {-2.43392, -1.90689, 1.58846},
          Vec3{-2.36574e-05, -0.0390053, -0.999239},
          {},
          2e-5,
          3e-5}},
        // Cylinders of copy 1.
        {tube(1, 2),
         {"E26 G(0,0)",
          {4.10975, 2.84481, 1.19881},
          Vec3{0.776961, -0.629547, -0.00146902},
          T{0, 0},
          2e-5,
          1e-5}},
        {tube(1, 2),
         {"E26 G(4,0)",
          {4.07253, 2.87497, 1.24685},
          Vec3{0.00115142, -0.000915015, 0.999999},
          {},
          2e-5,
          1e-5}},
        {tube(1, 2),
         {"E26 P0",
          {4.06143, 2.78518, 1.19881},
          Vec3{-0.629546, -0.776963, 0.0000145683},
          T{0, 0},
          2e-5,
          1e-5}},
        {tube(1, 2),
         {"E26 Q15",
          {4.10689, 2.84713, 1.18046},
          Vec3{0.629546, 0.776963, -0.0000145913},
          T{0, 0},
          2e-5,
          1e-5}},
        // Copy 2.
        {tube(2, 2),
         {"E34 S(0,1)",
          {-3.97211, 2.90093, 1.21403},
          Vec3{0.751624, 0.659554, 0.00702939},
          T{0, 0.0625},
          1e-5,
          3e-6}},
        {tube(2, 3),
         {"E35 T(0)",
          {-3.7018, 2.8737, 1.21605},
          Vec3{0.659563, -0.751648, 0.00116405},
          T{0, 0},
          1e-5,
          3e-6}},
        {tube(2, 5),
         {"E37 B(15)",
          {-3.92078, 2.78472, 1.20013},
          Vec3{-0.659563, 0.751648, -0.00116404},
          T{0, 0},
          1e-5,
          3e-6}},
        // Copy 3.
        {tube(3, 2),
         {"E42 block 1",
          {3.55126, -1.26408, -1.0166},
          Vec3{0.999999, 0.00105998, 0.00031439},
          T{0, 0.0625},
          2e-5,
          2e-5}},
        {tube(3, 2),
         {"E42 block 18",
          {3.54761, -1.25929, -1.03496},
          Vec3{-0.00105869, 0.999999, -0.0000418297},
          T{0, 0},
          2e-5,
          2e-5}},
        // Copy 5.
        {tube(5, 2),
         {"E58 (0,0)",
          {-2.51378, -1.75208, 1.68164},
          Vec3{0, 0.9992, -0.0390},
          T{0, 0},
          2e-5,
          1.5e-4}},
        {tube(5, 2),
         {"E58 (4,16)",
          {-2.43447, -1.79969, 1.73311},
          Vec3{0, 0.0390, 0.9992},
          T{0.25, 1},
          2e-5,
          1.5e-4}},
    };
    for (const TellingCase& c : cases) ExpectTelling(c.mesh(), c.t);
}

// The cylinders' side normals are radial to the construction's tolerance.
TEST(SubAssemblyTelling, CylinderSideNormalsAreRadial) {
    for (int copy = 1; copy <= 5; ++copy) {
        for (int part = 2; part <= 5; ++part) {
            const ModelMesh& m = SubCylinder(copy, part);
            // Despite its name, this is the whole block list of the run: sixteen side strips
            // first, then the two ends.
            const auto& caps = m.runs[0].blocks;
            // Keeps the largest deviation over the whole side, so a bad cylinder gives one failure
            // rather than hundreds.
            double worst = 0;
            // The far end's normal is the axis.
            const Vec3 axis = N(caps[16].vertices[0]);
            // A radial normal is square to the axis, so its dot product with the axis should be
            // zero. For unit vectors the absolute value is the sine of the lean along the axis,
            // which makes the limit of 1e-5 about 1e-5 radian.
            for (int b = 0; b < 16; ++b)
                for (const auto& v : caps[b].vertices)
                    worst = std::max(worst, std::abs(geom::Dot(N(v), axis)));
            EXPECT_LT(worst, 1e-5) << copy << " " << part;
        }
    }
}

// Copy 1 onto the others turns about the axes and by the angles of the
// layout table, in its sense, and moves the bead's centre to each O_k.
TEST(SubAssemblyMap, CopiesTurnAsTheLayoutTableSays) {
    // Expected motion from copy 1 to a copy: uniform scale, turn about an axis, and where the
    // bead's centre lands. The sign of degrees matters, as copy 4 turns the opposite way from the
    // others.
    struct Case {
        int copy;
        double scale;
        Vec3 axis;
        double degrees;
        Vec3 centre;
    } cases[] = {
        {2, 1, {-0.0008, -0.0066, 1.0}, 80.29, {-4.1777, 3.0686, 1.2134}},
        {3, 1, {-0.0009, -0.0025, 1.0}, 39.08, {3.5071, -1.0024, -1.0166}},
        {4, 1.0334, {-0.0188, 0.0067, 0.9998}, -140.99, {-1.9820, -3.1078, 1.7307}},
        {5, 1.0334, {-0.0089, 0.0188, 0.9998}, 129.03, {-2.7793, -1.7975, 1.6834}},
    };
    const geom::Affine m1 = SubAssemblyMap(1);
    // Copy 1's map inverted: a rotation with no scale.
    geom::Affine inv;
    // The transpose is the inverse only while copy 1's linear part is a pure rotation. If that map
    // ever gains a scale, this inverse and the comparisons built on it no longer hold.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) inv.m[i][j] = m1.m[j][i];
    // Undoing p' = Rp + t gives p = R'p' - R't, with R' the transpose, so the matrix must be
    // filled before the translation is worked out from it.
    inv.t = -inv.Linear(m1.t);
    const Vec3 o1{4.23733, 3.07206, 1.19887};
    for (const Case& c : cases) {
        // Copy 1's map is undone first and the other copy's applied after it, which leaves the
        // motion that carries copy 1 onto that copy.
        const geom::Affine k = SubAssemblyMap(c.copy).After(inv);
        // A uniform scale s multiplies volume by s cubed, and a rotation leaves it alone, so the
        // cube root recovers s: 1.0334 gives a determinant near 1.1036. A mirrored map would give
        // a negative s and fail the next check.
        const double s = std::cbrt(k.Determinant());
        EXPECT_NEAR(s, c.scale, 1e-4) << c.copy;
        // The scale is divided out first, so that the entries compared below depend on the turn
        // alone.
        const geom::Affine r = geom::Affine::Scale(1 / s, 1 / s, 1 / s).After(k);
        const geom::Affine want = geom::Affine::Rotation(c.axis, c.degrees);
        // Comparing the nine entries fixes axis, angle and sense together. The table's angles have
        // two decimals, and half a unit there, 0.005 degree, already moves an entry by up to 9e-5,
        // so 3e-4 leaves room for the rounded axis as well.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(r.m[i][j], want.m[i][j], 3e-4) << c.copy;
        // The matrix checks above say nothing of the translation. Sending one known point through
        // the full map, scale included, pins it down.
        const Vec3 o = k.Point(o1);
        EXPECT_NEAR(o.x, c.centre.x, 1.5e-4) << c.copy;
        EXPECT_NEAR(o.y, c.centre.y, 1.5e-4) << c.copy;
        EXPECT_NEAR(o.z, c.centre.z, 1.5e-4) << c.copy;
    }
}

// One walk serves the tube's side and the box's faces; on 16 x 16 it sends
// the capped tube's side strips point for point.
TEST(NestedLWalk, PeelsTheGridInNestedLs) {
    std::vector<int> lengths;
    for (const auto& s : geom::NestedLWalk(4)) lengths.push_back(int(s.size()));
    // A strip of n vertices makes n - 2 triangles, so these four make 17 + 12 + 7 + 2 = 38, six
    // more than the 32 that cover 4 x 4 cells.
    EXPECT_EQ(lengths, (std::vector<int>{19, 14, 9, 4}));
    const auto walk = geom::NestedLWalk(16);
    // Just the texture pairs are read from this tube, so a plain unit frame will do.
    const ModelMesh tube = geom::CappedTube16({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {});
    ASSERT_EQ(walk.size(), 16u);
    for (size_t b = 0; b < walk.size(); ++b) {
        const auto& got = tube.runs[0].blocks[b].vertices;
        // Stops before the loop below could index past the end of the shorter list.
        ASSERT_EQ(got.size(), walk[b].size()) << b;
        for (size_t k = 0; k < got.size(); ++k) {
            // Exact comparison is right here: sixteenths have exact float values, such as 5 / 16 =
            // 0.3125.
            EXPECT_EQ(got[k].tex[0], walk[b][k][0] / 16.0f) << b << " " << k;
            EXPECT_EQ(got[k].tex[1], walk[b][k][1] / 16.0f) << b << " " << k;
        }
    }
}

}  // namespace
}  // namespace orven::scenes
