// The turquoise and white housing on the left: a 17-point section (a solid
// cap over a hollow cylinder open at the bottom) swept through 225 degrees
// in a frame turned and stretched a little, so its rings are slight ellipses.
#include "../geom/swept_grid.h"
#include "right_group.h"

namespace orven::scenes {
namespace {

using geom::Node;
using geom::Walk;

const geom::Vec3 kAxis{-5.352940, 0, 1.294742};
// Seventeen meridians bound 16 cells of 14.0625 degrees, which gives the 225-degree sweep: azimuth
// 25 at k = 0 down to -200 at k = 16. The walks in Build name meridians by number, so a change
// here means rewriting them too.
constexpr int kMeridians = 17;
constexpr int kLast = kMeridians - 1;

// P0 (the ceiling's centre) ... P16 (the top's centre), (r, y); the outline
// closes down the axis.
const std::vector<std::array<double, 2>> kSection = {
    {0, 2.331880},         {0.584344, 2.327978}, {0.699759, 2.325464}, {0.699775, -0.046812},
    {0.835644, -0.047369}, {0.845763, 2.223476}, {0.844363, 2.315017}, {0.841963, 2.386756},
    {0.838398, 2.435016},  {0.833502, 2.456120}, {0.768027, 2.514240}, {0.644763, 2.616338},
    {0.518722, 2.715406},  {0.444917, 2.764440}, {0.379995, 2.769141}, {0.264067, 2.768632},
    {0, 2.764490}};
// Ceiling, inner wall, bottom ring, outer wall, top cap.
const std::vector<std::array<int, 2>> kRuns = {{0, 2}, {2, 3}, {3, 4}, {4, 9}, {9, 16}};

// The frame: x and z of the swept body go to E0 and E1, about the axis.
geom::Affine Frame() {
    // The two columns are about 1.0011 and 0.9989 long and not quite perpendicular, which is what
    // makes the circles slightly elliptical.
    const geom::Vec3 e0{1.000656, 0, -0.030641}, e1{0.033239, 0, 0.998327};
    geom::Affine f = geom::Affine::FromColumns(e0, {0, 1, 0}, e1, {});
    // This offset keeps the axis where it is: kAxis maps to Linear(kAxis) + kAxis - Linear(kAxis)
    // = kAxis. Without it the turn would be about the origin and would shift the housing sideways.
    f.t = kAxis - f.Linear(kAxis);
    return f;
}

// Walks written as their node lists.
Walk W(std::initializer_list<Node> nodes) { return Walk(nodes); }

// (a, k) (b, k) for k from k0 to k1 in steps of one, either way.
void Zig(Walk& w, int a, int b, int k0, int k1) {
    // Both ends are included, because the loop stops one step beyond k1; equal ends give one pair.
    // Zig(w, 11, 10, 12, 0) counts down and adds 13 pairs, from (11, 12) (10, 12) to (11, 0) (10,
    // 0).
    const int step = k1 >= k0 ? 1 : -1;
    for (int k = k0; k != k1 + step; k += step) w.insert(w.end(), {{a, k}, {b, k}});
}
// (a, k) (b, k + dk) for k from k0 to k1.
void Skew(Walk& w, int a, int b, int dk, int k0, int k1) {
    // Only b's meridian is shifted, so k + dk must also stay within 0 to kLast.
    const int step = k1 >= k0 ? 1 : -1;
    for (int k = k0; k != k1 + step; k += step) w.insert(w.end(), {{a, k}, {b, k + dk}});
}
void Add(Walk& w, std::initializer_list<Node> nodes) { w.insert(w.end(), nodes); }

// Both points have radius 0, so a node on either has the same position whichever meridian it
// names.
constexpr int P0 = 0, P16 = 16;

ModelMesh Build() {
    // The list 2, 3, 4, 9 holds the points where neighbouring entries of kRuns meet; keep the two
    // in step.
    const geom::SweptGrid grid({geom::SectionAboutVertical(kAxis, kSection),
                                geom::AzimuthMeridians(kAxis, 25, -14.0625, kMeridians),
                                {2, 3, 4, 9}},
                               Frame());
    std::vector<MeshPrimitive> turquoise, white;
    auto strip = [&](std::vector<MeshPrimitive>& out, const Walk& w, GLenum mode) {
        // Points 2, 3, 4 and 9 each belong to two runs, so the run is found from the whole walk. A
        // walk therefore has to keep to the points of one run.
        const int last = geom::RunHolding(kRuns, w)[1];
        MeshPrimitive block = geom::RunStrip(grid, w, last);
        // The mode is set after the block is made, so the same path also serves the walks that are
        // plain triangle lists.
        block.mode = mode;
        out.push_back(std::move(block));
    };
    auto put = [&](const Walk& w) { strip(turquoise, w, GL_TRIANGLE_STRIP); };
    // A cut face joins points of different runs at one meridian, so it bypasses the run lookup in
    // strip.
    auto face = [&](const std::vector<int>& points, int k) {
        turquoise.push_back(geom::FaceStrip(grid, points, k));
    };

    // The sweep is not a full turn, so the section shows at both ends and needs closing. The order
    // zigzags between the inner and outer outline; without the repeats' empty triangles it gives
    // 15 triangles, as a 17-sided outline needs.
    face({6, 7, 5, 8, 4, 9, 4, 10, 3, 10, 2, 11, 1, 12, 1, 13, 1, 14, 1, 15, P0, 15, P16}, 0);
    {
        // The repeated {5, 0} makes an empty triangle, which shifts the strip's alternation by
        // one. Dropping it would reverse the winding of everything after it.
        Walk w = W({{5, 0}, {4, 0}, {5, 0}});
        Zig(w, 4, 5, 1, 15);
        // The second {5, 15} turns the strip: the band between points 4 and 5 is finished, and the
        // strip then climbs between meridians 15 and 16 to point 9.
        Add(w, {{4, 16},
                {5, 15},
                {5, 16},
                {6, 15},
                {6, 16},
                {7, 15},
                {7, 16},
                {8, 15},
                {8, 16},
                {9, 15},
                {8, 16},
                {9, 16}});
        put(w);
    }
    {
        Walk w = W({{5, 0},
                    {5, 1},
                    {6, 0},
                    {6, 1},
                    {7, 0},
                    {7, 1},
                    {8, 0},
                    {8, 1},
                    {9, 0},
                    {8, 1},
                    {9, 1}});
        Zig(w, 8, 9, 2, 14);
        Add(w, {{8, 15}, {9, 14}, {9, 15}});
        put(w);
    }
    {
        Walk w = W({{10, 0}, {9, 0}, {10, 0}});
        Zig(w, 9, 10, 1, 15);
        Add(w, {{9, 16},   {10, 15}, {10, 16}, {11, 15}, {11, 16}, {12, 15}, {12, 16},
                {13, 15},  {13, 16}, {14, 15}, {14, 16}, {15, 15}, {15, 16}, {15, 15},
                {P16, 15}, {15, 14}, {15, 13}, {14, 14}, {14, 13}, {13, 14}, {13, 13},
                {12, 14},  {12, 13}, {11, 14}, {11, 13}, {10, 14}, {11, 13}, {10, 13}});
        // Having gone up to P16 and down again, the strip returns to meridian 0 along the band
        // between points 10 and 11.
        Zig(w, 11, 10, 12, 0);
        put(w);
    }
    {
        // The strip climbs to P16 beside meridian 0, then descends like a staircase, moving one
        // meridian on for each point down, until {11, 6}. The cells cut by the steps are completed
        // by smaller pieces further on.
        Walk w = W({{11, 0}, {11, 1}, {12, 0}, {12, 1},  {13, 0}, {13, 1}, {14, 0},
                    {14, 1}, {15, 0}, {15, 1}, {P16, 1}, {15, 2}, {15, 3}, {14, 3},
                    {14, 4}, {13, 4}, {13, 5}, {12, 5},  {12, 6}, {11, 6}});
        Skew(w, 12, 11, 1, 6, 12);
        Add(w, {{12, 12},
                {12, 13},
                {13, 12},
                {13, 13},
                {14, 12},
                {14, 13},
                {15, 12},
                {15, 13},
                {15, 12},
                {P16, 12},
                {15, 11},
                {15, 10},
                {14, 11},
                {14, 10},
                {13, 11},
                {13, 10},
                {12, 11},
                {13, 10},
                {12, 10}});
        Zig(w, 13, 12, 9, 6);
        Add(w,
            {{13, 6},  {13, 5}, {14, 5},  {14, 4}, {15, 4},  {15, 3}, {15, 4},  {P16, 4}, {15, 5},
             {15, 6},  {14, 6}, {14, 7},  {13, 7}, {14, 7},  {13, 8}, {14, 8},  {13, 9},  {14, 9},
             {13, 10}, {14, 9}, {14, 10}, {15, 9}, {15, 10}, {15, 9}, {P16, 9}, {15, 8},  {15, 7},
             {14, 8},  {15, 7}, {14, 7},  {15, 7}, {15, 6},  {P16, 6}});
        put(w);
    }
    // This is half of the cell between points 12 and 13 and meridians 3 and 4; a later strip draws
    // the other half as {12, 4}, {13, 4}, {13, 3}.
    strip(turquoise, W({{13, 3}, {12, 3}, {12, 4}}), GL_TRIANGLES);
    {
        Walk w = W({{4, 0}, {3, 0}, {4, 0}});
        Zig(w, 3, 4, 1, 15);
        Add(w, {{3, 16}, {4, 15}, {4, 16}});
        put(w);
    }
    // The far cut faces the opposite way, so its order winds in reverse: the first triangle with
    // area is 6, 5, 4 here, against 6, 7, 5 at meridian 0.
    face({6, 5, 6, 4, 7, 4, 8, 4, 9, 3, 10, 2, 11, 1, 12, P0, 13, P0, 14, P0, 15, P0, P16}, kLast);
    {
        Walk w = W({{1, 16}, {2, 16}, {1, 16}});
        Zig(w, 2, 1, 15, 1);
        Add(w, {{2, 0}, {1, 1}, {1, 0}, {1, 1}});
        // The ceiling's centre is fanned by alternating axis and ring nodes. Of each pair of
        // triangles one has two corners on the axis and no area; the other, such as (1, 2) (P0, 3)
        // (1, 3), fills a sector.
        for (int k = 2; k <= 8; ++k) Add(w, {{P0, k}, {1, k}});
        put(w);
    }
    {
        Walk w = W({{1, 16}, {1, 15}});
        // This half of the fan comes from the other end and stops at meridian 9, leaving the
        // sector between 8 and 9 open for the white triangle.
        for (int k = 14; k >= 9; --k) Add(w, {{P0, k}, {1, k}});
        put(w);
    }
    {
        Walk w =
            W({{8, 15}, {8, 14}, {7, 15}, {7, 14}, {6, 15}, {6, 14}, {5, 15}, {6, 14}, {5, 14}});
        // The run ends at meridian 1 because the cells between 0 and 1, from point 5 up to 9, are
        // already drawn by an earlier strip. The next two strips end there for the same reason.
        Zig(w, 6, 5, 13, 1);
        put(w);
    }
    put(W({{11, 14},
           {10, 14},
           {11, 14},
           {10, 15},
           {11, 14},
           {11, 15},
           {12, 14},
           {12, 15},
           {13, 14},
           {13, 15},
           {14, 14},
           {14, 15},
           {15, 14},
           {15, 15}}));
    {
        Walk w = W({{8, 14}, {8, 13}, {7, 14}, {7, 13}, {6, 14}, {7, 13}, {6, 13}});
        Zig(w, 7, 6, 12, 1);
        put(w);
    }
    {
        Walk w = W({{8, 13}, {8, 12}, {7, 13}, {8, 12}, {7, 12}});
        Zig(w, 8, 7, 11, 1);
        put(w);
    }
    put(W({{13, 11},
           {12, 11},
           {13, 11},
           {12, 12},
           {13, 11},
           {13, 12},
           {14, 11},
           {14, 12},
           {15, 11},
           {15, 12}}));
    put(W({{15, 9}, {15, 8}, {14, 9}, {14, 8}}));
    put(W({{12, 1}, {11, 1}, {12, 1}, {11, 2}, {12, 2}, {11, 3}, {12, 3}, {11, 4}, {12, 4},
           {11, 5}, {12, 4}, {12, 5}, {12, 4}, {13, 4}, {13, 3}, {14, 3}, {14, 2}, {15, 2},
           {14, 2}, {15, 1}, {14, 2}, {14, 1}, {13, 2}, {13, 1}, {12, 2}, {12, 1}}));
    // Five separate triangles, three nodes each, fill halves of cells left along the staircase.
    // For example, {12, 5}, {11, 5}, {11, 6} completes the cell whose other half is {12, 5}, {12,
    // 6}, {11, 6}.
    strip(turquoise,
          W({{14, 6},
             {13, 6},
             {13, 7},
             {12, 5},
             {11, 5},
             {11, 6},
             {14, 6},
             {14, 5},
             {13, 6},
             {15, 5},
             {14, 5},
             {14, 6},
             {15, 5},
             {15, 4},
             {14, 5}}),
          GL_TRIANGLES);
    put(W({{13, 2}, {12, 2}, {13, 2}, {12, 3}, {13, 2}, {13, 3}, {14, 2}}));
    // The white inner wall and the one white ceiling triangle.
    {
        Walk w = W({{3, 0}, {2, 0}, {3, 0}});
        Zig(w, 2, 3, 1, 15);
        Add(w, {{2, 16}, {3, 15}, {3, 16}});
        strip(white, w, GL_TRIANGLE_STRIP);
    }
    // The first three nodes make an empty triangle, so only {1, 8}, {1, 9}, {P0, 9} shows, closing
    // the sector between the two turquoise ceiling strips.
    strip(white, W({{1, 9}, {1, 8}, {1, 9}, {P0, 9}}), GL_TRIANGLE_STRIP);

    const MeshMaterial kTurquoise{15, 0.0352941f, 0.894118f, 0.87451f, 0.35f, 0.35f, 0.35f};
    const MeshMaterial kWhite{15, 1, 1, 1, 0.35f, 0.35f, 0.35f};
    return {false, {{kTurquoise, std::move(turquoise)}, {kWhite, std::move(white)}}};
}

}  // namespace

// Every call returns the same object, which lasts until the program ends, so callers may keep the
// reference.
const ModelMesh& LeftHousing() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
