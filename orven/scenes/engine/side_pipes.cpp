#include "side_pipes.h"

#include "../geom/capped_tube.h"
#include "../geom/nested_walk.h"
#include "../geom/pack.h"
#include "../geom/swept_tube.h"
#include "../geom/vertex.h"
#include "engine_materials.h"

namespace orven::scenes {
namespace {

using geom::Cos;
using geom::Sin;
using geom::Tri;
using geom::TubeGrid;
using geom::Vec3;
using Quads = std::vector<std::array<int, 2>>;

// The left pipe's model frame: its rings are circles there, and it is drawn
// with every y multiplied by this.
constexpr double kYFactor = 0.9938;
constexpr double kRadius = 0.15;
constexpr int kRings = 37;
// Grid rows of the texture pieces: lower 0-11 (rings 1-13), corner 12-19
// (rings 13-21), end 20-35 (rings 21-37).
constexpr int kCornerRow = 12;
constexpr int kEndRow = 20;
constexpr int kRows = kRings - 1;
// The right pipe's required total of vertices.
constexpr int kRightVertices = 1613;

Vec3 Model(Vec3 drawn) { return {drawn.x, drawn.y / kYFactor, drawn.z}; }

// Ring centres in the model frame, ring 1 (the lower end) first.
std::vector<Vec3> Centres() {
    std::vector<Vec3> c(kRings);
    // The lower bend, as drawn.
    const Vec3 lower[] = {{-6.23249, -2.56434, 0.71224}, {-6.394, -2.552, 0.398},
                          {-6.494, -2.492, 0.235},       {-6.594, -2.381, 0.102},
                          {-6.694, -2.231, 0.015},       {-6.745, -2.039, 0.016},
                          {-6.74496, -1.83931, 0.01564}};
    for (int r = 0; r < 7; ++r) c[r] = Model(lower[r]);
    // The top bend: chords of 0.2 turning 15 degrees at rings 8 to 13.
    c[7] = Model({-6.74527, 5.01824, 0.01535});
    for (int m = 1; m <= 5; ++m) c[7 + m] = c[6 + m] + 0.2 * Vec3{0, Cos(15 * m), -Sin(15 * m)};
    // The end run in 16 steps, and the corner bend back from its first ring.
    const Vec3 first = Model({-5.88613, 5.67342, -2.75736});
    const Vec3 last = Model({-3.70849, 5.67341, -2.75740});
    for (int j = 0; j <= 16; ++j) c[kEndRow + j] = first + (j / 16.0) * (last - first);
    c[19] = c[20] - Vec3{0.2, 0, 0};
    for (int m = 1; m <= 5; ++m) c[19 - m] = c[20 - m] - 0.2 * Vec3{Cos(15 * m), 0, -Sin(15 * m)};
    // Ring 14 on the top run, 0.326 from ring 13.
    c[13] = c[12] + 0.326 * geom::Normalized(c[14] - c[12]);
    return c;
}

// Rings in the model frame. Rings 1 to 7 turn the vertical run's frame by
// the angles a and b; from ring 8 on a ring is square to the segment that
// arrives at it and its facet-0 direction is carried on without twist.
// Grid corner i is the end piece's vertex i: 22.5 i degrees from e1 toward
// t x e1.
std::vector<geom::TubeRing> Rings() {
    const std::vector<Vec3> c = Centres();
    std::vector<Vec3> t(kRings), e(kRings);
    const double ab[7][2] = {{55, 85}, {30, 85}, {30, 65}, {30, 45}, {30, 25}, {15, 0}, {0, 0}};
    for (int r = 0; r < 7; ++r) {
        const double a = ab[r][0], b = ab[r][1];
        t[r] = {-Sin(a), Cos(a) * Cos(b), -Cos(a) * Sin(b)};
        e[r] = {-Cos(a), -Sin(a) * Cos(b), Sin(a) * Sin(b)};
    }
    for (int r = 7; r < kRings; ++r) {
        t[r] = geom::Normalized(c[r] - c[r - 1]);
        e[r] = geom::Normalized(geom::Transported(e[r - 1], t[r - 1], t[r]));
    }
    std::vector<geom::TubeRing> rings;
    for (int r = 0; r < kRings; ++r)
        rings.push_back({c[r], kRadius * e[r], kRadius * geom::Cross(t[r], e[r])});
    return rings;
}

// Texture: the end piece's vertex k is grid corner k; the lower and corner
// pieces count the other way round (their vertex k is corner 16 - k).
std::pair<double, double> Tex(int, int qj, int ci, int cj) {
    static const double lower_u[] = {0,        0.0935951, 0.173248, 0.227361, 0.250003, 0.272642,
                                     0.326754, 0.406405,  0.5,      0.593595, 0.673248, 0.727362,
                                     0.750003, 0.772642,  0.826754, 0.906405, 1};
    static const double lower_v[] = {1,         0.961806,  0.940138, 0.91847,   0.896801,
                                     0.875191,  0.853539,  0.108077, 0.0864525, 0.0648325,
                                     0.0432171, 0.0216065, 0};
    static const double corner_v[] = {1,        0.876867, 0.45224,   0.376867, 0.301494,
                                      0.226121, 0.150747, 0.0753736, 0};
    if (qj >= kEndRow) return {ci / 16.0, (cj - kEndRow) / 16.0};
    if (qj >= kCornerRow) return {(16 - ci) / 16.0, corner_v[cj - kCornerRow]};
    return {lower_u[16 - ci], lower_v[cj]};
}

// The creases run along the lower and corner pieces' facet lines 4 and 12
// (grid corners 12 and 4); the end piece and the corner piece's first row
// are one smooth region, and the quads listed carry normals of their own.
struct Shading {
    std::vector<int> own_lower;  // grid quads with their own normals, rings 1 to 6
};

int Group(const Shading& s, int i, int j) {
    if (j >= kEndRow - 1) return 0;
    const bool beside_corner_creases =
        (j == 17 || j == 18) && (i == 3 || i == 4 || i == 11 || i == 12);
    bool beside_lower_creases = false;
    for (int q : s.own_lower) beside_lower_creases = beside_lower_creases || (j < 5 && i == q);
    if (beside_corner_creases) return 100 + i;
    if (beside_lower_creases) return 200 + i;
    return i >= 4 && i < 12 ? 1 : 2;
}

TubeGrid Grid(const Shading& s, const geom::Affine& frame, bool cross_is_split) {
    // The lower and corner pieces and the end piece's first row share one
    // diagonal, the rest of the end piece the other.
    std::vector<bool> cross(kRows, cross_is_split);
    for (int j = kEndRow + 1; j < kRows; ++j) cross[j] = !cross_is_split;
    // The lower edge is shaded round beside vertices 6 to 10 (corners 10 to 6).
    return TubeGrid(Rings(), cross,
                    {[s](int i, int j) { return Group(s, i, j); }, {10, 9, 8, 7, 6}, frame, {}});
}

// The lower disc: a fan from piece vertex `hub` on round the ring (grid
// corner c is piece vertex 16 - c). Vertices 6 to 10 carry the wall's
// normals (that half of the edge is shaded round), 5 and 11 normals of their
// own, the rest the disc's.
MeshPrimitive LowerDisc(const TubeGrid& g, int hub, int step, Vec3 at5, Vec3 at11) {
    return geom::EndFan(g, false, (16 - hub) % 16, -step, [&](int c) -> std::optional<Vec3> {
        const int k = (16 - c) % 16;
        if (k == 5) return at5;
        if (k == 11) return at11;
        if (k >= 6 && k <= 10) return g.SideNormal(c, 0, c, 0);
        return std::nullopt;
    });
}

geom::Affine LeftFrame() { return geom::Affine::Scale(1, kYFactor, 1); }

ModelMesh BuildLeft() {
    const TubeGrid g = Grid({{3, 11}}, LeftFrame(), true);
    using geom::ColumnQuads;
    using geom::RowQuads;
    auto strip = [&](std::initializer_list<Quads> runs, int n) {
        return geom::StripOf(geom::WalkTriangles(g, runs, Tex), n);
    };
    auto column = [&](int i, int from, int to, int n) {
        return strip({ColumnQuads(i, from, to)}, n);
    };
    std::vector<MeshPrimitive> b;
    // Lower piece: long strips up the columns of one smooth half from the
    // lower end, and the two quads at the lower end beside the creases.
    b.push_back(strip({ColumnQuads(13, 11, 0), RowQuads(0, 14, 15)}, 33));
    b.push_back(column(12, 0, 11, 28));
    b.push_back(column(14, 1, 11, 26));
    b.push_back(column(15, 1, 11, 26));
    b.push_back(column(0, 0, 11, 28));
    b.push_back(column(1, 0, 11, 28));
    b.push_back(column(3, 0, 0, 4));
    b.push_back(column(11, 0, 0, 4));
    // End piece corners, the discs.
    const geom::TubeSideWalk side = geom::BorderedTubeSide();
    auto end_walk = [&](const Quads& walk) { return geom::SideWalkStrip(g, walk, kEndRow); };
    b.push_back(end_walk(side.last_corner));
    b.push_back(geom::LastEndFan(g));
    b.push_back(
        LowerDisc(g, 6, 1, {0.799312, -0.59662, 0.0717288}, {0.775238, 0.621237, 0.114331}));
    b.push_back(end_walk(side.first_corner));
    // Corner piece: its first row (one smooth region with the end piece) in
    // four strips, then the bend's columns in two lengths each, the columns
    // beside the creases and their quads with normals of their own.
    for (int i = 0; i < 16; i += 4) b.push_back(strip({RowQuads(kEndRow - 1, i, i + 3)}, 11));
    for (int i : {0, 1, 2, 5, 6, 7, 8, 9, 10, 13, 14, 15}) {
        b.push_back(column(i, 18, 15, 12));
        b.push_back(column(i, 14, 12, 10));
    }
    for (int i : {3, 4}) {
        b.push_back(column(i, 16, 14, 10));
        b.push_back(column(i, 13, 12, 8));
    }
    for (int i : {11, 12}) b.push_back(column(i, 16, 12, 14));
    for (int i : {3, 4, 11, 12}) b.push_back(column(i, 17, 18, 8));
    // The rest of the lower piece: the other half's columns, the columns
    // beside the creases above the lower bend and the quads with their own
    // normals in it.
    for (int i : {2, 4, 5, 6, 7}) {
        b.push_back(column(i, 0, 5, 16));
        b.push_back(column(i, 6, 11, 16));
    }
    for (int i : {8, 9, 10}) b.push_back(column(i, 0, 11, 28));
    for (int i : {3, 11}) b.push_back(column(i, 5, 11, 18));
    for (int i : {3, 11}) b.push_back(column(i, 1, 4, 12));
    // End piece: the border, the nested strips.
    b.push_back(end_walk(side.border));
    for (const Quads& walk : side.nested) b.push_back(end_walk(walk));
    return {true, {{kEngineMagenta, std::move(b)}}};
}

// The right pipe is the left one's model frame carried by a fixed
// near-mirroring map; its quads take the other diagonals and its cut is its own.
geom::Affine RightFrame() {
    const double rows[3][3] = {
        {-0.997439, 0, -0.000262}, {0, 0.769179, 0}, {-0.000258, 0, 0.997438}};
    return geom::Affine::FromRows(rows, {-0.201793, 1.209630, 0.037530}).After(LeftFrame());
}

ModelMesh BuildRight() {
    const TubeGrid g = Grid({{3, 10, 11}}, RightFrame(), false);
    using geom::ColumnQuads;
    using geom::RowQuads;
    auto lone = [&](int i, int j, int half) { return geom::Lone(g.QuadTriangle(i, j, half, Tex)); };
    auto walk = [&](std::initializer_list<Quads> runs, std::vector<Tri>* passed = nullptr) {
        return geom::WalkTriangles(g, runs, Tex, passed);
    };
    auto column = [&](int i, int from, int to) { return walk({ColumnQuads(i, from, to)}); };
    auto add = [](std::vector<MeshPrimitive>& to, const std::vector<MeshPrimitive>& from) {
        to.insert(to.end(), from.begin(), from.end());
    };
    auto append = [](std::vector<Tri>& to, const std::vector<Tri>& from) {
        to.insert(to.end(), from.begin(), from.end());
    };
    std::vector<MeshPrimitive> b;
    // Lower piece, at the lower end: quads beside the creases, two columns.
    b.push_back(lone(3, 0, 0));
    b.push_back(lone(3, 0, 1));
    b.push_back(geom::StripOf(column(10, 0, 0), 5));
    b.push_back(geom::StripOf(column(4, 0, 11), 28));
    b.push_back(geom::StripOf(column(11, 0, 0), 5));
    b.push_back(geom::StripOf(column(5, 0, 11), 28));
    b.push_back(lone(6, 0, 0));
    b.push_back(lone(6, 0, 1));
    // End piece (every row but its first split along (i, j)-(i+1, j+1)):
    // facet 0 up from the second row and along the last row, whose turn
    // leaves the half sent first; a band from the first quad of facet 0 up
    // the diagonal to facet 15, back down facet 15 and round the rest of the
    // first row; then the bands either side of it, each a facet further
    // round and a row shorter, down to one triangle each.
    std::vector<Tri> left_over;
    std::vector<Tri> facet0 = {g.QuadTriangle(0, kEndRow + 1, 1, Tex)};
    append(facet0,
           walk({ColumnQuads(0, kEndRow + 2, kRows - 1), RowQuads(kRows - 1, 1, 13)}, &left_over));
    facet0.push_back(g.QuadTriangle(14, kRows - 1, 1, Tex));
    b.push_back(geom::Lone(left_over.at(0)));
    b.push_back(geom::EndFan(g, true, 15, -1));
    b.push_back(
        LowerDisc(g, 5, -1, {-0.717065, -0.694046, 0.0641617}, {-0.68983, 0.716815, 0.101547}));
    std::vector<Tri> diagonal = walk({{{0, kEndRow}}});
    append(diagonal, geom::DiagonalBand(g, 0, kEndRow + 1, 0, 30, Tex));
    diagonal.push_back(g.QuadTriangle(15, kRows - 1, 0, Tex));
    append(diagonal, walk({ColumnQuads(15, kRows - 2, kEndRow + 1), RowQuads(kEndRow, 15, 1)}));
    b.push_back(geom::Strip(diagonal));
    b.push_back(geom::Strip(facet0));
    for (int k = 0; k <= 12; ++k)
        b.push_back(geom::StripOf(geom::DiagonalBand(g, k + 1, kEndRow + 1, 0, 27 - 2 * k, Tex),
                                  30 - 2 * k));
    b.push_back(geom::List({g.QuadTriangle(14, kEndRow + 1, 0, Tex)}));
    for (int m = 2; m <= 13; ++m)
        b.push_back(geom::Strip(geom::DiagonalBand(g, 1, kEndRow + m, 1, 29 - 2 * m, Tex)));
    b.push_back(geom::List({g.QuadTriangle(1, kRows - 2, 1, Tex)}));
    // The corner and lower pieces' strips are ours; they are cut to the
    // required counts and lengthened together to kRightVertices.
    auto strips = [](const std::vector<std::vector<Tri>>& runs, int count) {
        std::vector<MeshPrimitive> out;
        for (const auto& run : geom::CutToCount(runs, count)) out.push_back(geom::Strip(run));
        return out;
    };
    // Corner piece: its first row (smooth with the end piece) in nine
    // strips; the bend's columns, each smooth half apart, the columns beside
    // the creases and their quads with normals of their own in 35.
    std::vector<MeshPrimitive> corner = strips({walk({RowQuads(kEndRow - 1, 0, 15)})}, 9);
    std::vector<std::vector<Tri>> bend;
    for (int i : {5, 6, 7, 8, 9, 10, 13, 14, 15, 0, 1, 2})
        bend.push_back(column(i, kCornerRow, 18));
    for (int i : {3, 4, 11, 12}) {
        bend.push_back(column(i, kCornerRow, 16));
        bend.push_back(column(i, 17, 18));
    }
    add(corner, strips(bend, 35));
    // Lower piece, next to ring 13: two single triangles. The rest: one
    // half's columns, the quads with their own normals, the other half's
    // columns, and two long strips, each up a column and along the row next
    // to ring 13.
    std::vector<MeshPrimitive> lower =
        strips({column(6, 1, 11), column(7, 0, 11), column(8, 0, 10), column(9, 0, 11),
                column(10, 5, 11), column(11, 5, 11), column(3, 1, 4), column(10, 1, 4),
                column(11, 1, 4), column(13, 0, 10), column(14, 0, 10), column(15, 0, 10),
                column(1, 0, 10), column(2, 0, 10), column(3, 5, 10)},
               24);
    std::vector<MeshPrimitive> free = corner;
    add(free, lower);
    int fixed = 2 * 4 + 63 + 61;
    for (const MeshPrimitive& block : b) fixed += static_cast<int>(block.vertices.size());
    geom::PadToTotal(free, kRightVertices - fixed);
    add(b, {free.begin(), free.begin() + static_cast<long>(corner.size())});
    b.push_back(lone(8, kCornerRow - 1, 0));
    b.push_back(lone(8, kCornerRow - 1, 1));
    add(b, {free.begin() + static_cast<long>(corner.size()), free.end()});
    b.push_back(
        geom::StripOf(walk({ColumnQuads(12, 0, 11), RowQuads(kCornerRow - 1, 13, 15)}), 63));
    b.push_back(geom::StripOf(walk({ColumnQuads(0, 0, 11), RowQuads(kCornerRow - 1, 1, 3)}), 61));
    return {true, {{kEngineMagenta, std::move(b)}}};
}

}  // namespace

const ModelMesh& LeftSidePipe() {
    static const ModelMesh mesh = BuildLeft();
    return mesh;
}

const ModelMesh& RightSidePipe() {
    static const ModelMesh mesh = BuildRight();
    return mesh;
}

}  // namespace orven::scenes
