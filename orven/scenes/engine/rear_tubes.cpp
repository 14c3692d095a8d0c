// The cyan rear tubes: open cups with a flange, turned profiles. The right
// one follows the rear layout, with a partial crease where its bead meets
// the fillet under it; the left one is built from its own ring table.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "../geom/cell_walk.h"
#include "../geom/pack.h"
#include "../geom/revolved_layout.h"
#include "../geom/vertex.h"
#include "rear_group.h"

namespace orven::scenes {
namespace {

using geom::PatchWalk;
using geom::RevolvedLayout;
using geom::Zig;

const MeshMaterial kCyan{15, 0.0352941f, 0.894118f, 0.87451f, 1, 1, 1};

// Pin end (0-3), bore (3-4), cup floor (4-5), inner wall (5-7), top face
// (7-12), flange rim (12-13), flange underside (13-16), outer wall (16-17),
// bottom face (17-21), bead (21-41), fillet and underside (41-45), pin wall
// (45-0); clockwise.
const std::vector<std::array<double, 2>> kRightLoop = {
    {0.04215, 5.12442}, {0.03098, 5.12349}, {0.02097, 5.12303}, {0.01095, 5.12241},
    {0.00899, 5.32863}, {0.42251, 5.33204}, {0.42264, 5.37333}, {0.42246, 6.62177},
    {0.44553, 6.62175}, {0.49881, 6.62241}, {0.52214, 6.62239}, {0.53868, 6.62168},
    {0.54500, 6.61992}, {0.54599, 6.56797}, {0.52452, 6.56857}, {0.48156, 6.57116},
    {0.46340, 6.57089}, {0.45943, 5.29376}, {0.37072, 5.29376}, {0.36204, 5.29352},
    {0.35534, 5.29228}, {0.35044, 5.28886}, {0.34847, 5.28257}, {0.34829, 5.27410},
    {0.34638, 5.26438}, {0.34147, 5.25304}, {0.33482, 5.24045}, {0.32668, 5.22871},
    {0.31694, 5.21826}, {0.30571, 5.20866}, {0.29365, 5.20074}, {0.28097, 5.19450},
    {0.26745, 5.18993}, {0.25309, 5.18781}, {0.23781, 5.18878}, {0.22324, 5.19228},
    {0.21194, 5.19723}, {0.20184, 5.20388}, {0.19055, 5.21257}, {0.18008, 5.22243},
    {0.17338, 5.23526}, {0.16752, 5.24925}, {0.15573, 5.25808}, {0.14101, 5.25980},
    {0.11926, 5.26030}, {0.04215, 5.25949}, {0.04134, 5.17822}, {0.04146, 5.15119}};

// The bottom face (its point 0 sent as two copies, so its strips keep apart
// at columns 3, 9, 14 and 15).
PatchWalk BottomColumn0() {
    PatchWalk w;
    for (int i = 3; i >= 1; --i) w.insert(w.end(), {{i, 0}, {i, 1}});
    w.insert(w.end(), {{0, 0}, {1, 1}, {0, 1}, {1, 2}, {0, 2}, {1, 3}, {0, 2}, {0, 3}});
    return w;
}
PatchWalk BottomColumn1() {
    PatchWalk w;
    for (int i = 3; i >= 2; --i) w.insert(w.end(), {{i, 1}, {i, 2}});
    w.insert(w.end(), {{1, 1}, {2, 2}, {1, 2}});
    Zig(w, 2, 1, 3, 13);
    w.insert(w.end(), {{2, 14}, {1, 13}, {1, 14}, {0, 13}, {1, 14}, {0, 14}});
    return w;
}
PatchWalk BottomColumn2() {
    PatchWalk w = {{3, 2}, {3, 3}, {2, 2}, {3, 3}, {2, 3}};
    Zig(w, 3, 2, 4, 14);
    return w;
}
PatchWalk BandZero(int a, int b) {
    PatchWalk w = {{1, a}, {1, a + 1}, {0, a}, {1, a + 1}, {0, a + 1}};
    Zig(w, 1, 0, a + 2, b);
    w.insert(w.end(), {{1, b + 1}, {0, b}, {0, b + 1}});
    return w;
}
// Column 15 of a four-band run, from its point 0 out.
PatchWalk Column15() {
    PatchWalk w = {{0, 16}, {0, 15}, {0, 16}};
    for (int i = 1; i <= 3; ++i) w.insert(w.end(), {{i, 15}, {i, 16}});
    w.insert(w.end(), {{4, 15}, {3, 16}, {4, 16}});
    return w;
}

// The bead, ending at the partial crease.
PatchWalk BeadU() {
    PatchWalk w = {{19, 0}, {20, 0}, {19, 0}, {20, 1}, {19, 0}, {19, 1}};
    for (int i = 18; i >= 1; --i) w.insert(w.end(), {{i, 0}, {i, 1}});
    w.insert(w.end(), {{0, 0}, {1, 1}, {0, 1}});
    Zig(w, 1, 0, 2, 15);
    w.insert(w.end(), {{1, 15}, {0, 16}, {1, 15}, {1, 16}});
    for (int i = 2; i <= 19; ++i) w.insert(w.end(), {{i, 15}, {i, 16}});
    w.insert(w.end(), {{20, 15}, {19, 16}, {20, 16}});
    return w;
}
PatchWalk BeadColumn14() {
    PatchWalk w;
    for (int i = 1; i <= 18; ++i) w.insert(w.end(), {{i, 15}, {i, 14}});
    w.insert(w.end(), {{19, 15}, {18, 14}, {19, 14}});
    Zig(w, 18, 19, 13, 2);
    w.insert(w.end(), {{18, 1}, {19, 2}, {19, 1}, {20, 2}, {19, 1}, {20, 1}});
    return w;
}
PatchWalk BeadQuad(int c) { return {{19, c}, {20, c}, {19, c}, {20, c + 1}, {19, c + 1}}; }

// The fillet's strip after its single quad of column 1.
PatchWalk FilletStrip() {
    PatchWalk w = {{3, 1}, {3, 2}, {2, 1}, {3, 2}, {2, 2}};
    Zig(w, 3, 2, 3, 14);
    return w;
}

ModelMesh Right() {
    const RevolvedLayout layout(
        {2.86789, -2.74590, 1.2069, RevolvedLayout::Columns::kA, kRightLoop});
    auto run = [&](int first) -> const RevolvedLayout::Run& { return layout.RunFrom(first); };
    const auto& bottom = run(17);
    const auto& bead = run(21);
    const auto& fillet = run(41);
    const auto& closing = run(45);
    std::vector<MeshPrimitive> out;
    auto put = [&](const RevolvedLayout::Run& r, const PatchWalk& w) {
        out.push_back(geom::PatchStrip(layout, r, w));
    };
    put(closing, geom::C1Walk());
    put(bottom, geom::BWalk(4));
    put(bead, {{20, 15}, {19, 14}, {20, 15}, {20, 14}});
    put(bead, {{19, 15}, {19, 14}, {19, 15}, {20, 15}});
    put(fillet, geom::BWalk(4));
    put(closing, geom::C2Walk());
    for (int first : {0, 3, 4, 5, 7, 12, 13, 16}) {
        const auto& r = run(first);
        if (r.bands == 1) {
            put(r, geom::RingWalk());
            continue;
        }
        put(r, geom::FrameWalk(r.bands));
        if (r.bands >= 3) put(r, geom::Column14Walk(r.bands));
    }
    put(bottom, BottomColumn0());
    put(bead, BeadU());
    put(bead, BeadColumn14());
    put(fillet, geom::CWalk());
    put(fillet, geom::DWalk());
    put(fillet, geom::EWalk(4));
    const int beadBands = bead.bands;
    for (int c = 1; c <= 12; ++c) {
        if (c <= 2) put(run(7), geom::LWalk(run(7).bands, c));
        if (c == 1) put(bottom, BottomColumn1());
        if (c == 2) put(bottom, BottomColumn2());
        if (c == 3) put(bottom, BandZero(3, 8));
        if (c == 9) put(bottom, BandZero(9, 12));
        put(bead, geom::LWalk(beadBands, c));
        if (c >= 2) put(bead, BeadQuad(c));
        put(fillet, geom::SingleQuadWalk(c));
        if (c == 1) {
            put(fillet, FilletStrip());
            put(closing, geom::ClosingL1Walk());
        }
    }
    put(bead, geom::Column13Walk(beadBands));
    put(bead, BeadQuad(13));
    for (int first : {0, 5, 7, 13}) put(run(first), geom::CornerWalk(run(first).bands));
    put(bottom, Column15());
    put(fillet, Column15());
    return {true, {{kCyan, std::move(out)}}};
}

// The left tube: 47 rings (u, r, y and the meridian normal, two where the
// ring is a crease: the first for the band below it, the second for the
// band above), from the bottom centre up the inside, over the lip and down
// the outside; rings 0 and 46 close the loop just beyond the axis.
struct Ring {
    double u, r, y;
    std::array<double, 2> below, above;
};
constexpr double kSame = 9;  // a ring with one normal
const Ring kLeftRings[] = {
    {0, -0.00051, 4.92124, {-0.9954, 0.0961}, {kSame, 0}},
    {0.003379, 0.00095, 4.93639, {-0.9982, 0.0599}, {kSame, 0}},
    {0.00972, 0.00163, 4.96501, {-0.9997, 0.0237}, {-0.1452, 0.9894}},
    {0.022217, 0.04761, 4.97176, {-0.1597, 0.9872}, {kSame, 0}},
    {0.028687, 0.07134, 4.97595, {-0.1898, 0.9818}, {kSame, 0}},
    {0.035556, 0.09642, 4.98122, {-0.2175, 0.9761}, {kSame, 0}},
    {0.042654, 0.12224, 4.98730, {-0.2468, 0.9691}, {kSame, 0}},
    {0.049687, 0.14768, 4.99426, {-0.2848, 0.9586}, {kSame, 0}},
    {0.056395, 0.17171, 5.00197, {-0.3233, 0.9463}, {kSame, 0}},
    {0.063053, 0.19536, 5.01055, {-0.3534, 0.9355}, {kSame, 0}},
    {0.070181, 0.22050, 5.02043, {-0.3722, 0.9281}, {kSame, 0}},
    {0.076528, 0.24280, 5.02955, {-0.3845, 0.9231}, {kSame, 0}},
    {0.083517, 0.26726, 5.03992, {-0.3982, 0.9173}, {kSame, 0}},
    {0.090025, 0.28991, 5.04999, {-0.4228, 0.9062}, {kSame, 0}},
    {0.094934, 0.30680, 5.05825, {-0.4479, 0.8941}, {kSame, 0}},
    {0.10099, 0.32748, 5.06886, {-0.4834, 0.8754}, {kSame, 0}},
    {0.107576, 0.34943, 5.08185, {-0.6248, 0.7808}, {kSame, 0}},
    {0.112486, 0.36322, 5.09631, {-0.8250, 0.5610}, {-0.9050, 0.4227}},
    {0.11448, 0.36573, 5.10478, {-0.9756, 0.2198}, {kSame, 0}},
    {0.117484, 0.36782, 5.11811, {-0.9919, 0.1273}, {kSame, 0}},
    {0.121768, 0.36975, 5.13731, {-0.9975, 0.0705}, {kSame, 0}},
    {0.47303, 0.43507, 6.72124, {-0.9992, 0.0412}, {0, 1}},
    {0.503325, 0.54733, 6.72124, {0, 1}, {1, 0}},
    {0.516654, 0.54733, 6.66106, {1, 0}, {0, -1}},
    {0.533619, 0.48446, 6.66106, {0, -1}, {0.9989, -0.0478}},
    {0.86775, 0.41237, 5.15503, {0.9979, -0.0640}, {kSame, 0}},
    {0.873335, 0.41035, 5.12993, {0.9953, -0.0966}, {kSame, 0}},
    {0.877479, 0.40824, 5.11140, {0.9884, -0.1519}, {kSame, 0}},
    {0.880493, 0.40567, 5.09816, {0.9632, -0.2689}, {kSame, 0}},
    {0.882731, 0.40226, 5.08894, {0.9089, -0.4170}, {kSame, 0}},
    {0.88709, 0.39320, 5.07266, {0.8480, -0.5301}, {kSame, 0}},
    {0.891087, 0.38359, 5.05892, {0.7732, -0.6342}, {kSame, 0}},
    {0.895128, 0.37220, 5.04707, {0.6402, -0.7682}, {kSame, 0}},
    {0.900253, 0.35547, 5.03611, {0.4946, -0.8691}, {kSame, 0}},
    {0.906716, 0.33324, 5.02527, {0.4302, -0.9027}, {kSame, 0}},
    {0.920787, 0.28453, 5.00259, {0.4153, -0.9097}, {kSame, 0}},
    {0.928397, 0.25806, 4.99075, {0.3951, -0.9186}, {kSame, 0}},
    {0.935983, 0.23144, 4.97975, {0.3647, -0.9311}, {kSame, 0}},
    {0.943673, 0.20418, 4.96965, {0.3337, -0.9427}, {kSame, 0}},
    {0.951349, 0.17676, 4.96039, {0.3062, -0.9520}, {kSame, 0}},
    {0.958192, 0.15217, 4.95288, {0.2666, -0.9638}, {kSame, 0}},
    {0.964958, 0.12760, 4.94678, {0.2277, -0.9737}, {kSame, 0}},
    {0.972018, 0.10185, 4.94112, {0.2284, -0.9736}, {kSame, 0}},
    {0.977949, 0.08032, 4.93575, {0.2247, -0.9744}, {kSame, 0}},
    {0.984092, 0.05789, 4.93100, {0.1806, -0.9836}, {kSame, 0}},
    {0.991883, 0.02925, 4.92654, {0.1647, -0.9863}, {kSame, 0}},
    {1, -0.00051, 4.92124, {0.1754, -0.9845}, {kSame, 0}},
};
constexpr int kLastRing = 46;
constexpr double kLeftX = -3.13212, kLeftZ = -2.74576;
// Ring 17, the crease of the inner corner, leans each corner's normal away
// from its own quad along the ring: this much in band 16, and in band 17.
constexpr int kLeanRing = 17;
constexpr double kLeanBelow = 0.0684, kLeanAbove = 0.0466;

// Column j points along (-sin, 0, -cos) of j/16 of a turn; column 16 is
// column 0 again.
geom::Vec3 Column(int j) {
    const double a = 2 * M_PI * (j % 16) / 16;
    return {-std::sin(a), 0, -std::cos(a)};
}

geom::CellGrid LeftGrid() {
    geom::CellGrid grid;
    // Column 15 and the two bands at the closing point are cut the other way.
    grid.rising = [](geom::Node cell) {
        return cell.k != 15 && cell.i != 0 && cell.i != kLastRing - 1;
    };
    grid.corner = [](geom::Node cell, geom::Node node) {
        const Ring& ring = kLeftRings[node.i];
        const geom::Vec3 d = Column(node.k);
        const bool above = cell.i == node.i && ring.above[0] != kSame;
        const auto [nr, ny] = above ? ring.above : ring.below;
        geom::Vec3 n = nr * d + geom::Vec3{0, ny, 0};
        if (node.i == kLeanRing) {
            const geom::Vec3 along{d.z, 0, -d.x};
            const double lean = cell.i == kLeanRing ? kLeanAbove : kLeanBelow;
            n = n + (cell.k == node.k ? -lean : lean) * along;
        }
        const geom::Vec3 pos{kLeftX + ring.r * d.x, ring.y, kLeftZ + ring.r * d.z};
        return geom::MakeVertex(geom::Normalized(n), ring.u, node.k / 16.0, pos);
    };
    grid.counter_clockwise = true;  // slivers at the closing point wind the other way
    return grid;
}

// The left tube's strips, each walked over cells; a single triangle of a
// cell is `lone` 0 or 1 of its pair, or 2 for the one the walks before it
// passed by.
struct LeftStrip {
    int n;
    std::vector<geom::Leg> legs;
    int lone = -1;
};
geom::Leg Col(int c, int from, int to) { return {geom::Leg::kColumn, c, from, to}; }
geom::Leg Band(int b, int from, int to) { return {geom::Leg::kBand, b, from, to}; }

std::vector<LeftStrip> LeftStrips() {
    // Outer wall to dome, L strip c: column c down to band 24 + c, then along it.
    auto outer = [](int c) {
        return LeftStrip{69 - 4 * c, {Col(c, 43, 24 + c), Band(24 + c, c + 1, 13)}};
    };
    // Inner floor, L strip c: column c down to band 2 + c, then along it.
    auto inner = [](int c) {
        return LeftStrip{55 - 4 * c, {Col(c, 14, 2 + c), Band(2 + c, c + 1, 13)}};
    };
    auto quad = [](int b, int c) { return LeftStrip{5, {Band(b, c, c)}}; };
    auto lone = [](int b, int c, int which) { return LeftStrip{4, {Band(b, c, c)}, which}; };
    std::vector<LeftStrip> s = {
        {153, {Col(15, 45, 24), Band(24, 14, 0), Col(0, 25, 45), Band(45, 1, 14)}},
        lone(16, 14, 0),
        lone(16, 14, 1),
        {42, {Col(14, 17, 20), Band(20, 13, 0)}},
        {6, {Band(23, 14, 14)}},
        {69, {Col(14, 25, 44), Band(44, 13, 1)}},
        {69, {Col(0, 0, 1), Band(1, 1, 15), Band(0, 15, 1)}},
        lone(1, 0, 2),
        {96, {Col(0, 16, 2), Band(2, 1, 15), Col(15, 3, 16)}},
        {59, {Col(14, 3, 15), Band(15, 13, 1), Band(16, 1, 1)}},
        lone(17, 0, 0),
        lone(17, 0, 1),
        {37, {Col(0, 19, 18), Band(18, 1, 13), Band(17, 13, 13)}},
        {12, {Band(21, 0, 3)}},
        {37, {Band(22, 0, 15)}},
        {12, {Band(23, 0, 3)}},
        inner(1),
        quad(17, 1),
        {29, {Band(19, 1, 13)}},
        outer(1),
    };
    // Then, step by step, an inner and an outer L strip with the single
    // quads of bands 16 and 17 between them, and the lip's middle pieces.
    for (int c = 2; c <= 12; ++c) {
        if (c <= 11) s.push_back(inner(c));
        if (c == 12) s.push_back({7, {Band(14, 12, 13)}});
        s.push_back(quad(16, c));
        s.push_back(quad(17, c));
        if (c == 4) {
            s.push_back({16, {Band(21, 4, 9)}});
            s.push_back({16, {Band(23, 4, 9)}});
        }
        if (c == 10) {
            s.push_back({17, {Band(21, 10, 15)}});
            s.push_back({12, {Band(23, 10, 13)}});
        }
        s.push_back(outer(c));
    }
    s.push_back(quad(16, 13));
    s.push_back({18, {Col(13, 37, 43)}});
    s.push_back(lone(1, 15, 2));
    s.push_back({12, {Col(15, 17, 20)}});
    s.push_back({6, {Band(23, 15, 15)}});
    return s;
}

// The one of the cell's triangles that the walks before passed by.
geom::Tri TakePassed(std::vector<geom::Tri>& passed, const std::array<geom::Tri, 2>& pair) {
    auto same = [](const geom::Tri& x, const geom::Tri& y) {
        return geom::SameRecord(x.a, y.a) && geom::SameRecord(x.b, y.b) &&
               geom::SameRecord(x.c, y.c);
    };
    for (auto it = passed.begin(); it != passed.end(); ++it)
        for (const geom::Tri& t : pair)
            if (same(*it, t)) {
                passed.erase(it);
                return t;
            }
    std::fprintf(stderr, "left rear tube: no triangle of the cell was passed by\n");
    std::abort();
}

ModelMesh Left() {
    const geom::CellGrid grid = LeftGrid();
    std::vector<MeshPrimitive> out;
    std::vector<geom::Tri> passed;
    bool first = true;
    for (const LeftStrip& strip : LeftStrips()) {
        const std::vector<geom::Node> cells = geom::LegCells(strip.legs);
        std::vector<geom::Tri> tris;
        if (strip.lone < 0) {
            tris = geom::CellTriangles(grid, cells, &passed);
        } else if (strip.lone < 2) {
            tris = {geom::CellPair(grid, cells[0])[strip.lone]};
        } else {
            tris = {TakePassed(passed, geom::CellPair(grid, cells[0]))};
        }
        // The first strip opens on a repeat of its first vertex.
        out.push_back(geom::StripOf(tris, strip.n, {first, false, false}));
        first = false;
    }
    return {true, {{kCyan, std::move(out)}}};
}

}  // namespace

const ModelMesh& RearTube(int side) {
    static const ModelMesh right = Right();
    static const ModelMesh left = Left();
    return side == 0 ? right : left;
}

}  // namespace orven::scenes
