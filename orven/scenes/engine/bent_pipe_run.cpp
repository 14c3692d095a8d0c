#include "bent_pipe_run.h"

#include <cmath>
#include <functional>
#include <iterator>

#include "../geom/capped_tube.h"
#include "../geom/cell_walk.h"
#include "../geom/pack.h"
#include "../geom/swept_tube.h"
#include "engine_materials.h"

namespace orven::scenes {
namespace {

using geom::ColumnQuads;
using geom::Node;
using geom::RowQuads;
using geom::SectionPoint;
using geom::SweptRing;
using geom::SweptTube;
using geom::Tri;
using geom::Vec3;

constexpr double kRadius = 0.25;

// Ring centres along the centre line, left cap to right cap (P0 to P4 as
// Centres() steps them).
const Vec3 kP[] = {
    {-3.89384, 3.32038, 1.20164}, {-3.28100, 3.83461, 1.20163}, {-3.06450, 3.95961, 1.20162},
    {-2.82958, 4.04511, 1.20162}, {-2.58337, 4.08853, 1.20161}, {-2.33337, 4.08853, 1.20161},
    {3.61013, 4.08852, 1.20146},  {6.61013, 4.08852, 1.20139},  {7.25482, 3.59384, 1.20138},
    {7.25486, -0.60615, 1.20137}, {6.76017, -1.25081, 1.20138}, {6.26016, -1.25077, 1.20140},
    {6.06016, -1.25075, 1.20140},
};
// The five rings inside each right-angle bend, (x, y).
constexpr double kUpperBend[5][2] = {{6.76013, 4.08852},
                                     {6.90502, 4.04970},
                                     {7.03492, 3.97470},
                                     {7.14099, 3.86864},
                                     {7.21599, 3.73873}};
constexpr double kLowerBend[5][2] = {{7.25486, -0.75615},
                                     {7.21604, -0.90103},
                                     {7.14103, -1.03093},
                                     {7.03496, -1.13700},
                                     {6.90506, -1.21199}};

Vec3 Heading(double degrees) {
    const double a = geom::Radians(degrees);
    return {std::cos(a), std::sin(a), 0};
}

// The table's centres, with P4 to P0 stepped back from P5 by their chords
// (0.25 at 0, 10, 20 and 30 degrees, then 0.8 at 40), so that the left
// bend's segments are one wedge turned.
std::vector<Vec3> Centres() {
    std::vector<Vec3> c(std::begin(kP), std::end(kP));
    for (int n = 4; n >= 0; --n) {
        const Vec3 step = n == 0 ? 0.8 * Heading(40) : 0.25 * Heading(10 * (4 - n));
        c[n] = {c[n + 1].x - step.x, c[n + 1].y - step.y, kP[n].z};
    }
    return c;
}

SweptRing Ring(Vec3 centre, double heading) { return geom::LevelRing(centre, Heading(heading)); }

// --- sections and their u -------------------------------------------------

// The left pieces' 25 points: the corners and eight points on edges next to
// the side corners at 180 and 0 degrees, from the edge midpoint at 168.75 on.
struct LeftPoint {
    double from, to, f;  // on the edge from corner `from` toward `to`
};
const LeftPoint kLeft[25] = {
    {157.5, 180, 0.5}, {180, 157.5, 0.25}, {180, 157.5, 0.125}, {180, 180, 0},
    {180, 202.5, 0.5}, {202.5, 202.5, 0},  {225, 225, 0},       {247.5, 247.5, 0},
    {270, 270, 0},     {292.5, 292.5, 0},  {315, 315, 0},       {337.5, 337.5, 0},
    {337.5, 360, 0.5}, {360, 337.5, 0.25}, {360, 337.5, 0.125}, {0, 0, 0},
    {0, 22.5, 0.5},    {22.5, 22.5, 0},    {45, 45, 0},         {67.5, 67.5, 0},
    {90, 90, 0},       {112.5, 112.5, 0},  {135, 135, 0},       {157.5, 157.5, 0},
    {157.5, 180, 0.5},
};

std::vector<SectionPoint> LeftSection() {
    std::vector<SectionPoint> s;
    for (const LeftPoint& p : kLeft) s.push_back(geom::OnEdge(p.from, p.to, p.f));
    return s;
}

// u of a left point: the corners' (theta - 168.75) / 360 taken along the edge.
double LeftU(int k) {
    if (k == 24) return 1;
    auto corner_u = [](double deg) { return (deg - 168.75) / 360; };
    const LeftPoint& p = kLeft[k];
    const double a = corner_u(p.from);
    double b = corner_u(p.to);
    b -= std::round(b - a);  // the nearer way round
    const double u = a + p.f * (b - a);
    return u - std::floor(u);
}

// Rule C: uneven steps, the second half the first moved by one half.
double UC(int k) {
    static const double half[9] = {0,        0.094849, 0.189698, 0.270223, 0.324367,
                                   0.344849, 0.365331, 0.419475, 0.5};
    return k <= 8 ? half[k] : half[k - 8] + 0.5;
}

// --- pieces ------------------------------------------------------------

enum class Shading { kRadial, kSmoothed };

// One side piece: its own grid of rings in v order (ring 0 nearest the long
// run) with its own texture space.
struct Piece {
    SweptTube tube;
    std::function<double(int)> u;
    Shading shading;
    // Where set, the far ring is rounded toward the cap facing it: its
    // normals take in half the cap's.
    Vec3 end_normal{};

    double V(int k) const { return double(k) / (tube.Rings() - 1); }
    Vec3 Normal(int i, int k) const {
        if (shading == Shading::kRadial) return tube.Radial(i, k);
        Vec3 n = tube.Smoothed(i, k);
        if (k == tube.Rings() - 1 && geom::Length(end_normal) > 0)
            n = Normalized(n + 0.5 * end_normal);
        return n;
    }
    MeshVertex At(int i, int k) const { return tube.Vertex(i, k, Normal(i, k), u(i), V(k)); }

    geom::CellGrid Cells(std::function<bool(Node)> rising) const {
        return {rising, [this](Node, Node n) { return At(n.i, n.k); }, true};
    }
    // One run snaking round the ring column by column; the columns walked
    // backwards are cut on their other diagonal so the run turns without
    // passing a triangle by.
    std::vector<Tri> Run() const {
        const geom::CellGrid grid = Cells([](Node c) { return c.k % 2 == 1; });
        std::vector<Node> cells;
        const int last = tube.Points() - 2;
        for (int k = 0; k + 1 < tube.Rings(); ++k)
            for (int n = 0; n <= last; ++n) cells.push_back({k % 2 ? last - n : n, k});
        return geom::CellTriangles(grid, cells);
    }
};

// Rings through the centres, each with its plane normal's heading (v order).
std::vector<SweptRing> Rings(const std::vector<Vec3>& centres,
                             const std::vector<double>& headings) {
    std::vector<SweptRing> rings;
    for (size_t k = 0; k < centres.size(); ++k) rings.push_back(Ring(centres[k], headings[k]));
    return rings;
}

Piece LeftPiece(std::vector<Vec3> centres, std::vector<double> headings) {
    return {SweptTube(LeftSection(), kRadius, Rings(centres, headings)), LeftU, Shading::kSmoothed};
}

Piece RightPiece(std::vector<Vec3> centres, std::vector<double> headings, double (*u)(int),
                 Shading shading = Shading::kSmoothed) {
    return {SweptTube(geom::Sixteen(-22.5), kRadius, Rings(centres, headings)), u, shading};
}

double UB(int k) { return k / 16.0; }

// Bend rings between two centres, z taken linearly between them.
std::vector<Vec3> Bend(Vec3 from, const double (&xy)[5][2], Vec3 to) {
    std::vector<Vec3> c = {from};
    for (int m = 0; m < 5; ++m)
        c.push_back({xy[m][0], xy[m][1], from.z + (m + 1) / 6.0 * (to.z - from.z)});
    c.push_back(to);
    return c;
}

// --- the long run ----------------------------------------------------------

// The long run's 17 x 17 grid from P5 to P6; its cells are cut along
// (k+1, j)-(k, j+1) but for the corner cells the border spiral turns through.
struct LongRun {
    SweptTube tube;
    geom::CellGrid grid;

    LongRun()
        : tube(geom::Sixteen(0), kRadius, Rings()),
          grid{[](Node c) {
                   const bool corner = (c.i == 0 || c.i == 15) && (c.k == 0 || c.k == 15);
                   return corner || (c.i == 14 && c.k == 15);
               },
               [this](Node, Node n) {
                   return tube.Vertex(n.i, n.k, tube.Radial(n.i, n.k), n.i / 16.0, n.k / 16.0);
               },
               true} {}

    static std::vector<SweptRing> Rings() {
        std::vector<SweptRing> r;
        for (int j = 0; j <= 16; ++j) r.push_back(Ring(kP[5] + (j / 16.0) * (kP[6] - kP[5]), 0));
        return r;
    }
};

// The cells of runs of the tube's quads, (i, j) as node (i, k).
std::vector<Node> Joined(std::initializer_list<std::vector<std::array<int, 2>>> parts) {
    std::vector<Node> all;
    for (const auto& p : parts)
        for (const auto& q : p) all.push_back({q[0], q[1]});
    return all;
}

// The spiral round the border and the L strips inside it; the two corner
// triangles the spiral passes by.
struct LongRunBlocks {
    std::vector<MeshPrimitive> strips;
    Tri first_corner, last_corner;
};

LongRunBlocks LongRunStrips() {
    static const LongRun run;
    LongRunBlocks out;
    // The spiral starts with the one triangle of cell (14, 15) that leads on
    // along row 15, and takes its other one on its way back in.
    const std::vector<Node> spiral =
        Joined({RowQuads(15, 14, 0), ColumnQuads(0, 14, 0), RowQuads(0, 1, 15),
                ColumnQuads(15, 1, 15), ColumnQuads(14, 15, 1), RowQuads(1, 13, 1)});
    std::vector<Tri> passed;
    std::vector<Tri> tris = geom::CellTriangles(run.grid, spiral, &passed);
    tris.erase(tris.begin());
    out.first_corner = passed[1];  // of cell (15, 0)
    out.last_corner = passed[0];  // of cell (0, 15)
    out.strips.push_back(geom::StripOf(tris, 183, {true}));
    for (int m = 1; m <= 13; ++m) {
        const std::vector<Node> l =
            m < 13 ? Joined({ColumnQuads(m, 2, 15 - m), RowQuads(15 - m, m + 1, 13)})
                   : Joined({ColumnQuads(m, 2, 2)});
        out.strips.push_back(geom::Strip(geom::CellTriangles(run.grid, l)));
    }
    return out;
}

// --- caps and joint slivers ---------------------------------------------

// The right cap: a fan over the end stub's far ring from its corner at 0
// degrees (corner 1 under rule B).
MeshPrimitive RightCap(const Piece& stub) {
    const Vec3 n{-1, 0, 0};
    const int far = stub.tube.Rings() - 1;
    std::vector<MeshVertex> rim;
    for (int k = 2; k <= 16; ++k) rim.push_back(stub.tube.Vertex(k, far, n, 0, 0));
    return geom::Fan(stub.tube.Vertex(1, far, n, 0, 0), rim);
}

// The left cap: one strip over the leg's far ring, zigzagging across from
// the side corner at 180 degrees and ending in a fan round the midpoint at
// 11.25. Its first eleven vertices carry the leg's rounded normals, the rest
// the cap's own.
MeshPrimitive LeftCap(const Piece& leg) {
    const int order[26] = {2, 3,  1,  4,  0,  5,  23, 6,  22, 7,  21, 8,  20,
                           9, 19, 10, 18, 11, 17, 12, 16, 13, 16, 14, 16, 15};
    const int far = leg.tube.Rings() - 1;
    MeshPrimitive cap{GL_TRIANGLE_STRIP, {}};
    for (int n = 0; n < 26; ++n) {
        const int i = order[n];
        const Vec3 normal = n < 11 ? leg.Normal(i, far) : leg.end_normal;
        cap.vertices.push_back(leg.tube.Vertex(i, far, normal, 0, 0));
    }
    return cap;
}

// Zero-area triangles where the left bend's 25-point ring meets the long
// run's 16 corners: fans of points on the edges beside the side corners.
std::vector<MeshPrimitive> JointSlivers(const Piece& bend) {
    auto fan = [&](Vec3 normal, int hub, std::vector<int> rim) {
        auto at = [&](int i) { return bend.tube.Vertex(i, 0, normal, LeftU(i), 0); };
        std::vector<MeshVertex> r;
        for (int i : rim) r.push_back(at(i));
        return geom::Fan(at(hub), r);
    };
    const Vec3 ahead{1, 0, 0}, back{-1, 0, 0};
    const Vec3 side = geom::Normalized({0.02, 0.98, 0.195});
    return {fan(ahead, 15, {11, 12}),     fan(ahead, 16, {15, 17}), fan(ahead, 12, {11, 13}),
            fan(side, 3, {23, 0, 1, 2}),  fan(ahead, 4, {3, 5}),    fan(ahead, 15, {12, 13, 14}),
            fan(side, 1, {23, 0, 2, 23}), fan(back, 13, {12, 14}),  fan(back, 13, {11, 15})};
}

// --- the mesh --------------------------------------------------------------

// The piece's run laid into blocks of the drawn lengths, each opened with a
// repeat where `open` (the pieces whose blocks have room for it).
std::vector<MeshPrimitive> Packed(const Piece& piece, std::initializer_list<int> n,
                                  bool open = true) {
    const geom::StripShape shape{open};
    return geom::PackInOrder({piece.Run()}, geom::Blocks(n), shape, shape);
}

void Append(std::vector<MeshPrimitive>& to, const std::vector<MeshPrimitive>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

ModelMesh Build() {
    const std::vector<Vec3> c = Centres();
    Piece leg = LeftPiece({c[1], c[0]}, {220, 220});
    leg.end_normal = Heading(220);
    const Piece bend1 = LeftPiece({c[5], c[4]}, {180, 190});
    const Piece bend2 = LeftPiece({c[4], c[3]}, {190, 200});
    const Piece bend34 = LeftPiece({c[3], c[2], c[1]}, {200, 210, 220});
    const Piece stub = RightPiece({c[11], c[12]}, {180, 180}, UB, Shading::kRadial);
    const Piece upper_run = RightPiece({c[6], c[7]}, {0, 0}, UB);
    const Piece upper_bend =
        RightPiece(Bend(c[7], kUpperBend, c[8]), {0, -15, -30, -45, -60, -75, -90}, UB);
    const Piece side_run = RightPiece({c[8], c[9]}, {-90, -90}, UC);
    const Piece lower_bend =
        RightPiece(Bend(c[9], kLowerBend, c[10]), {-90, -105, -120, -135, -150, -165, 180}, UC);
    const Piece lower_run = RightPiece({c[10], c[11]}, {180, 180}, UB);
    const LongRunBlocks long_run = LongRunStrips();

    std::vector<MeshPrimitive> b;
    Append(b, Packed(leg, {11, 6, 4, 4, 27, 6, 4, 4, 17}));
    Append(b, Packed(stub, {4, 4, 35}));
    b.push_back(RightCap(stub));
    b.push_back(LeftCap(leg));
    b.push_back(geom::Lone(long_run.first_corner));
    Append(b, JointSlivers(bend1));
    Append(b, Packed(bend1, {4, 4, 17, 4, 4, 5, 4, 4, 23, 4, 4, 13}));
    Append(b, Packed(bend2, {4, 4, 17, 6, 6, 4, 4, 23, 6, 6, 4, 4, 9}));
    Append(b, Packed(bend34, {22, 6, 6, 4, 4, 29, 6, 6, 4, 4, 13, 4, 17, 6, 6, 21, 6, 6}));
    b.push_back(geom::Lone(long_run.last_corner));
    Append(b, Packed(upper_run, {4, 4, 27, 4, 4, 5, 4, 4, 5}));
    Append(b, Packed(upper_bend, {4, 4,  13, 6, 4,  4,  15, 6,  6,  4, 4,  5,  21, 16, 6, 6, 4,
                                  4, 29, 6,  6, 19, 14, 11, 11, 10, 9, 19, 13, 11, 8,  7, 9, 4}));
    Append(b, Packed(side_run, {4, 4, 13, 4, 4, 19, 4, 4, 9}));
    Append(b, Packed(lower_bend,
                     {14, 22, 14, 26, 19, 16, 17, 24, 12, 13, 19, 7, 15, 13, 8, 5, 6, 6, 6, 6},
                     false));
    Append(b, Packed(lower_run, {4, 4, 11, 6, 4, 4, 19, 6, 4, 4, 5}));
    Append(b, long_run.strips);
    return {true, {{kEngineDarkBlue, std::move(b)}}};
}

}  // namespace

const ModelMesh& BentPipeRun() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
