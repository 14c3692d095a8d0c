#include "dark_blue_pipe.h"

#include "../geom/capped_tube.h"
#include "../geom/nested_walk.h"
#include "../geom/pack.h"
#include "../geom/swept_tube.h"
#include "engine_materials.h"

namespace orven::scenes {
namespace {

using geom::Cos;
using geom::Sin;
using geom::TubeGrid;
using geom::Vec3;
using Quads = std::vector<std::array<int, 2>>;

// Model frame: the pipe is drawn with every y multiplied by this.
constexpr double kYFactor = 1.01651;
constexpr double kRadius = 0.15;
constexpr int kRings = 34;
// First grid rows of the texture pieces A (P0-P3), B (P3-P8), C (P8-P17)
// and D (P17-P33).
constexpr int kB = 3, kC = 8, kD = 17;

// Ring centres in the model frame: the lower run, bend 1 (4, 15 and 15
// degrees), the vertical chord, bend 2 over to -x, the level run, bend 3
// back up, and the upper run in one chord and 16 steps.
std::vector<Vec3> Centres() {
    std::vector<Vec3> p(kRings);
    p[0] = {4.16058, -0.94723 / kYFactor, -1.08077};
    p[1] = p[0] + 2.7 * Vec3{0, Cos(34), -Sin(34)};
    p[2] = p[1] + 0.2 * Vec3{0, Cos(30), -Sin(30)};
    p[3] = p[2] + 0.2 * Vec3{0, Cos(15), -Sin(15)};
    p[4] = p[3] + Vec3{0, 0.2, 0};
    for (int m = 1; m <= 5; ++m) p[4 + m] = p[3 + m] + 0.2 * Vec3{-Sin(15 * m), Cos(15 * m), 0};
    p[10] = p[9] + Vec3{-0.2, 0, 0};
    p[11] = p[10] + Vec3{-0.2, 0, 0};
    for (int m = 1; m <= 5; ++m) p[11 + m] = p[10 + m] + 0.2 * Vec3{-Cos(15 * m), Sin(15 * m), 0};
    p[17] = p[16] + Vec3{0, 0.2, 0};
    for (int j = 1; j <= 16; ++j) p[17 + j] = p[17] + Vec3{0, 0.114016 * j, 0};
    return p;
}

// Each ring square to the chord on its lower-end side, column 0 on the -x
// side at P0 carried on without twist. Grid corner i is piece D's column i
// (right-handed about the way up the pipe); pieces A to C count right-handed
// about the way down, so their column j is corner 16 - j.
std::vector<geom::TubeRing> Rings() {
    const std::vector<Vec3> p = Centres();
    std::vector<geom::TubeRing> rings;
    Vec3 t = geom::Normalized(p[1] - p[0]), e{-1, 0, 0};
    for (int r = 0; r < kRings; ++r) {
        const Vec3 next = r == 0 ? t : geom::Normalized(p[r] - p[r - 1]);
        e = geom::Normalized(geom::Transported(e, t, next));
        t = next;
        rings.push_back({p[r], kRadius * e, kRadius * geom::Cross(t, e)});
    }
    return rings;
}

std::pair<double, double> Tex(int, int qj, int ci, int cj) {
    static const double a_u[] = {0,        0.0615239, 0.123624, 0.18653,  0.25,     0.31347,
                                 0.376376, 0.438476,  0.5,      0.561524, 0.623624, 0.68653,
                                 0.75,     0.81347,   0.876376, 0.938476, 1};
    static const double b_u[] = {0,        0.0791065, 0.149724, 0.2062,   0.25,     0.2938,
                                 0.350276, 0.420893,  0.5,      0.579107, 0.649724, 0.7062,
                                 0.75,     0.7938,    0.850276, 0.920893, 1};
    static const double a_v[] = {1, 0.129032, 0.0645162, 0};
    static const double b_v[] = {1, 0.8, 0.6, 0.399999, 0.2, 0};
    static const double c_v[] = {1,        0.888889, 0.777778, 0.666667, 0.555556,
                                 0.444444, 0.333333, 0.222222, 0.111111, 0};
    if (qj >= kD) return {ci / 16.0, (cj - kD) / 16.0};
    if (qj >= kC) return {(16 - ci) / 16.0, c_v[cj - kC]};
    if (qj >= kB) return {b_u[16 - ci], b_v[cj - kB]};
    return {a_u[16 - ci], a_v[cj]};
}

// Pieces A, B and C are each two smooth halves with hard edges on the
// lines square to their bend's plane: columns 0 and 8 in A (grid corners 0
// and 8), columns 4 and 12 in B and C (grid corners 12 and 4). The upper
// run is smooth all round.
int Group(int i, int j) {
    if (j >= kD) return 0;
    if (j >= kB) return (j >= kC ? 3 : 1) + (i >= 4 && i < 12 ? 1 : 0);
    return 5 + (i < 8 ? 1 : 0);
}

// The upper run's first row is split the other way, as its border walk
// needs.
TubeGrid Grid() {
    std::vector<bool> cross(kRings - 1, true);
    for (int j = kD + 1; j < kRings - 1; ++j) cross[j] = false;
    // The lower edge is shaded round beside columns 1 to 7 (corners 15 to 9).
    return TubeGrid(Rings(), cross,
                    {Group, {15, 14, 13, 12, 11, 10, 9}, geom::Affine::Scale(1, kYFactor, 1), {}});
}

ModelMesh Build() {
    const TubeGrid g = Grid();
    using geom::ColumnQuads;
    auto strip = [&](const Quads& q, int n) {
        return geom::StripOf(geom::WalkTriangles(g, {q}, Tex), n);
    };
    // A quad as a fan about its first corner: P Q P R P S.
    auto fan_quad = [&](int i, int j) {
        const geom::Tri a = g.QuadTriangle(i, j, 0, Tex), b = g.QuadTriangle(i, j, 1, Tex);
        return geom::Fan(a.a, {a.b, a.c, b.c});
    };
    std::vector<MeshPrimitive> blocks;
    // Piece A: each quad by itself, its halves' hard edges on every side.
    for (int j = 0; j < kB; ++j)
        for (int i = 0; i < 16; ++i) blocks.push_back(fan_quad(i, j));
    // Piece B: each column in two strips.
    for (int i = 0; i < 16; ++i) {
        blocks.push_back(strip(ColumnQuads(i, kB, kB + 2), 10));
        blocks.push_back(strip(ColumnQuads(i, kB + 3, kC - 1), 8));
    }
    // The lower disc, from column 1 (grid corner 15) on round the ring; the
    // corners of columns 1 to 7 carry the wall's normals there.
    blocks.push_back(geom::EndFan(g, false, 15, -1, [&](int i) -> std::optional<Vec3> {
        if (i >= 9) return g.SideNormal(i, 0, i, 0);
        return std::nullopt;
    }));
    // The upper disc from the seam vertex.
    blocks.push_back(geom::LastEndFan(g));
    // Piece D, the upper run: corner triangles, border, nested strips.
    const geom::TubeSideWalk side = geom::BorderedTubeSide();
    auto d_walk = [&](const Quads& walk) { return geom::SideWalkStrip(g, walk, kD); };
    blocks.push_back(d_walk(side.last_corner));
    blocks.push_back(d_walk(side.first_corner));
    blocks.push_back(d_walk(side.border));
    for (const Quads& walk : side.nested) blocks.push_back(d_walk(walk));
    // Piece C: columns whole or in two strips; the last quad of column 0
    // sends one triangle as a list of its own, among the strips.
    std::vector<MeshPrimitive> c;
    std::vector<geom::Tri> column0 = geom::WalkTriangles(g, {ColumnQuads(0, kC, kD - 1)}, Tex);
    const MeshPrimitive single = geom::List({column0.back()});
    column0.pop_back();
    c.push_back(geom::StripOf(column0, 20));
    for (int i = 1; i < 16; ++i) {
        if (i % 2 == 0) {
            c.push_back(strip(ColumnQuads(i, kC, kD - 1), 22));
        } else {
            c.push_back(strip(ColumnQuads(i, kC, kC + 4), 14));
            c.push_back(strip(ColumnQuads(i, kC + 5, kD - 1), 12));
        }
    }
    c.insert(c.begin() + 11, single);
    blocks.insert(blocks.end(), c.begin(), c.end());
    return {true, {{kEngineDarkBlue, std::move(blocks)}}};
}

}  // namespace

const ModelMesh& DarkBluePipe() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
