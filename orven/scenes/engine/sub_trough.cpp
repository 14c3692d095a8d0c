// Part 6 of the sub-assembly, the trough: a half tube whose two halves
// (side +1, copy 2's -eS side, and side -1) each hold a grid of the outer
// and of the inner wall, columns a = 0 ... 8 in rising texture u and rings b
// along the axis. The walls' strips follow copy 2's walks; the rims are cut
// over their points and laid into each copy's stated blocks.

#include <array>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../geom/half_tube.h"
#include "../geom/pack.h"
#include "../geom/transform.h"
#include "subassembly.h"

namespace orven::scenes {
namespace {

using geom::BlockSpec;
using geom::Tri;
using geom::Vec3;

constexpr int kOuterRings = 31, kInnerRings = 29;

std::vector<double> OuterRings() {
    std::vector<double> t;
    for (int b = 0; b < kOuterRings; ++b) t.push_back(b / 30.0);
    return t;
}
std::vector<double> InnerRings() {
    std::vector<double> t = {0};
    for (int b = 1; b <= 27; ++b) t.push_back((3 * b - 2) / 80.0);
    t.push_back(1);
    return t;
}
// The rims' cross lines; the middle one falls on the walls' rings.
std::vector<double> CrossLines() {
    std::vector<double> t = {0};
    for (int k = 18; k <= 30; ++k) t.push_back((5 * k - 88) / 64.0);
    t.push_back(1);
    return t;
}

geom::HalfTube Tube(int copy) {
    const geom::HalfTubeShape shape{0.719548,     0.260733,     0.260188,    0.75,
                                    OuterRings(), InnerRings(), CrossLines()};
    // Local (along, across toward -eS, up) about copy 2's start point.
    geom::Affine place = SubFrame({-4.430532, 2.846800, 1.211048});
    for (int i = 0; i < 3; ++i) place.m[i][1] = -place.m[i][1];
    return geom::HalfTube(SubAssemblyMap(copy).After(place), shape);
}

// One wall half's grid.
class WallGrid {
  public:
    WallGrid(const geom::HalfTube& tube, bool outer, int side)
        : tube_(tube), outer_(outer), side_(side) {
        const auto& s = tube.Shape();
        rings_ = outer ? s.outer_rings : s.inner_rings;
        for (size_t b = 0; b + 1 < rings_.size(); ++b) {
            double x = -1;
            for (double c : s.cross_lines)
                if (c > rings_[b] && c < rings_[b + 1]) x = c;
            extra_.push_back(x);
        }
    }

    // Column a in rising u: on side +1 the bottom line (0) to the top edge
    // (8), on side -1 the top edge (0) to the bottom line (8).
    MeshVertex V(int a, int b) const { return At(a, rings_[b]); }
    bool HasExtra(int band) const { return extra_[band] >= 0; }
    MeshVertex X(int band) const { return At(side_ > 0 ? 8 : 0, extra_[band]); }

  private:
    MeshVertex At(int a, double t) const {
        if (side_ > 0) return tube_.Wall(outer_, a, t, a == 8 ? 0.25 : a / 30.0);
        return tube_.Wall(outer_, a - 8, t, a == 0 ? 0.75 : (22 + a) / 30.0);
    }

    const geom::HalfTube& tube_;
    bool outer_;
    int side_;
    std::vector<double> rings_, extra_;
};

// Writes a strip vertex by vertex.
struct Writer {
    MeshPrimitive block{GL_TRIANGLE_STRIP, {}};
    Writer& operator<<(const MeshVertex& v) {
        block.vertices.push_back(v);
        return *this;
    }
};

// Copy 2's walks of the outer wall's side +1 half: block 0 (band 0, then
// the top-edge column with its extra vertices) and P(k).
MeshPrimitive OuterBorder(const WallGrid& g) {
    Writer w;
    w << g.V(0, 1) << g.V(0, 0) << g.V(0, 1);
    for (int a = 1; a <= 7; ++a) w << g.V(a, 0) << g.V(a, 1);
    w << g.V(8, 0);
    for (int b = 0; b <= 29; ++b) {
        w << g.V(7, b + 1);
        if (g.HasExtra(b)) w << g.X(b) << g.V(7, b + 1);
        w << g.V(8, b + 1);
    }
    return w.block;
}

MeshPrimitive OuterP(const WallGrid& g, int k) {
    Writer w;
    for (int b = 1; b <= 30 - k; ++b) w << g.V(k - 1, b) << g.V(k, b);
    w << g.V(k - 1, 31 - k);
    if (k == 7) {
        w << g.V(7, 24);
    } else {
        w << g.V(k, 30 - k) << g.V(k, 31 - k);
        for (int a = k + 1; a <= 7; ++a) w << g.V(a, 30 - k) << g.V(a, 31 - k);
    }
    if (k == 1) w.block.vertices.insert(w.block.vertices.end() - 1, g.V(6, 30));
    return w.block;
}

// The side -1 half's border strip: band 0, the bottom-line column, band 29
// and down the top-edge column.
MeshPrimitive OuterLoop(const WallGrid& g) {
    Writer w;
    w << g.V(0, 1) << g.X(0) << g.V(0, 1);
    for (int a = 1; a <= 7; ++a) w << g.V(a, 0) << g.V(a, 1);
    w << g.V(8, 0);
    for (int b = 1; b <= 29; ++b) w << g.V(7, b) << g.V(8, b);
    w << g.V(7, 29) << g.V(7, 30) << g.V(7, 29);
    for (int a = 6; a >= 1; --a) w << g.V(a, 30) << g.V(a, 29);
    w << g.V(0, 30);
    for (int b = 29; b >= 1; --b) {
        w << g.V(1, b);
        if (g.HasExtra(b)) w << g.X(b) << g.V(1, b);
        w << g.V(0, b);
    }
    w.block.vertices.insert(w.block.vertices.end() - 1, g.V(0, 2));
    return w.block;
}

MeshPrimitive InnerLoopMinus(const WallGrid& g) {
    Writer w;
    w << g.V(1, 2) << g.X(1) << g.V(1, 2) << g.V(0, 2);
    for (int b = 2; b <= 26; ++b) {
        w << g.V(1, b + 1);
        if (g.HasExtra(b)) w << g.X(b) << g.V(1, b + 1);
        w << g.V(0, b + 1);
    }
    w << g.V(1, 27) << g.V(1, 28) << g.V(1, 27);
    for (int a = 2; a <= 7; ++a) w << g.V(a, 28) << g.V(a, 27);
    w << g.V(8, 28) << g.V(7, 27) << g.V(8, 27) << g.V(7, 27);
    for (int b = 26; b >= 1; --b) w << g.V(8, b) << g.V(7, b);
    w << g.V(7, 0) << g.V(7, 1);
    for (int a = 6; a >= 1; --a) w << g.V(a, 0) << g.V(a, 1);
    w << g.V(0, 0) << g.V(1, 1) << g.V(0, 1) << g.V(1, 2) << g.V(0, 1) << g.X(1);
    return w.block;
}

MeshPrimitive InnerLoopPlus(const WallGrid& g) {
    Writer w;
    w << g.V(7, 26) << g.X(26) << g.V(7, 26) << g.V(8, 26);
    for (int b = 25; b >= 1; --b) {
        w << g.V(7, b);
        if (g.HasExtra(b)) w << g.X(b) << g.V(7, b);
        w << g.V(8, b);
    }
    w << g.V(7, 1) << g.V(7, 0) << g.V(7, 1);
    for (int a = 6; a >= 1; --a) w << g.V(a, 0) << g.V(a, 1);
    w << g.V(0, 0) << g.V(1, 1) << g.V(0, 1) << g.V(1, 1);
    for (int b = 2; b <= 27; ++b) w << g.V(0, b) << g.V(1, b);
    w << g.V(1, 28) << g.V(1, 27);
    for (int a = 2; a <= 7; ++a) w << g.V(a, 28) << g.V(a, 27);
    w << g.V(8, 28) << g.V(7, 27) << g.V(8, 27) << g.V(7, 26) << g.V(8, 27) << g.X(26);
    return w.block;
}

MeshPrimitive InnerQ(const WallGrid& g, int k) {
    Writer w;
    for (int a = 1; a <= 7 - k; ++a) w << g.V(a, k) << g.V(a, k + 1);
    w << g.V(8 - k, k) << g.V(7 - k, k + 1) << g.V(8 - k, k + 1);
    for (int b = k + 2; b <= 27; ++b) w << g.V(7 - k, b) << g.V(8 - k, b);
    return w.block;
}

MeshPrimitive Lone(const WallGrid& g, std::array<int, 4> a, std::array<int, 4> b) {
    Writer w;
    for (int i = 0; i < 4; ++i) w << g.V(a[i], b[i]);
    return w.block;
}

// An end face strip by tokens: O3, I-7, OT (top edge on side +1), I-T,
// R2 / R-2 (rim point at w = 2/4 on side +1 / -1).
MeshPrimitive EndStrip(const geom::HalfTube& tube, bool far, const std::string& text) {
    Writer w;
    std::istringstream in(text);
    std::string tok;
    while (in >> tok) {
        const char kind = tok[0];
        std::string rest = tok.substr(1);
        const bool top = rest.back() == 'T';
        const int sign = rest[0] == '-' ? -1 : 1;
        if (kind == 'R') {
            w << tube.EndRim(far, sign, std::abs(std::stoi(rest)) / 4.0);
        } else {
            w << tube.EndWall(far, kind == 'O', top ? 8 * sign : std::stoi(rest));
        }
    }
    return w.block;
}

// A rim's triangles as four runs, one a band across its width, each cell
// of the edge bands fanned through its edge's points from the corner next
// to it; the edge points in `skip` stay out of the rim (the wall keeps them).
struct RimPoints {
    std::set<int> missing_outer;  // outer rings the rim lacks
    // Rings of each edge whose points the rim's triangles pass over.
    std::set<int> skip_outer, skip_inner;
};

std::vector<std::vector<Tri>> RimRuns(const geom::HalfTube& tube, int side, const RimPoints& pts) {
    const auto& s = tube.Shape();
    const auto& cross = s.cross_lines;
    std::vector<std::vector<Tri>> runs(4);
    auto edge_points = [&](bool outer, double from, double to) {
        std::vector<double> t;
        const auto& rings = outer ? s.outer_rings : s.inner_rings;
        for (size_t b = 0; b < rings.size(); ++b) {
            if (outer && pts.missing_outer.count(int(b))) continue;
            if ((outer ? pts.skip_outer : pts.skip_inner).count(int(b))) continue;
            if (rings[b] > from && rings[b] < to) t.push_back(rings[b]);
        }
        return t;
    };
    const double w[5] = {0, 0.25, 0.5, 0.75, 1};
    for (size_t k = 0; k + 1 < cross.size(); ++k) {
        const double t0 = cross[k], t1 = cross[k + 1];
        for (int band = 0; band < 4; ++band) {
            auto& run = runs[band];
            auto v = [&](double t, int wi) { return tube.Rim(side, t, w[wi]); };
            auto add = [&](const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
                run.push_back(geom::Oriented({a, b, c}));
            };
            if (band == 1 || band == 2) {
                // The diagonal from (lower w, t0) to (higher w, t1).
                add(v(t0, band), v(t1, band + 1), v(t0, band + 1));
                add(v(t0, band), v(t1, band), v(t1, band + 1));
                continue;
            }
            const int e = band == 0 ? 0 : 4, h = band == 0 ? 1 : 3;
            std::vector<double> chain = {t0};
            for (double t : edge_points(band == 3, t0, t1)) chain.push_back(t);
            chain.push_back(t1);
            for (size_t i = 0; i + 1 < chain.size(); ++i)
                add(v(t0, h), v(chain[i], e), v(chain[i + 1], e));
            add(v(t0, h), v(t1, e), v(t1, h));
        }
    }
    return runs;
}

std::vector<BlockSpec> Blocks(std::initializer_list<int> n) {
    std::vector<BlockSpec> out;
    for (int k : n) out.push_back({k < 0, k < 0 ? -k : k});
    return out;
}

void Append(std::vector<MeshPrimitive>& to, std::vector<MeshPrimitive> blocks) {
    to.insert(to.end(), blocks.begin(), blocks.end());
}

ModelMesh Copy2() {
    const geom::HalfTube tube = Tube(2);
    const WallGrid op(tube, true, 1), om(tube, true, -1), ip(tube, false, 1), im(tube, false, -1);
    std::vector<MeshPrimitive> b;
    b.push_back(OuterBorder(op));
    for (int k = 1; k <= 7; ++k) b.push_back(OuterP(op, k));
    b.push_back(Lone(om, {7, 8, 7, 8}, {30, 29, 30, 30}));
    b.push_back(Lone(im, {7, 8, 7, 8}, {0, 1, 0, 0}));
    b.push_back(Lone(ip, {1, 0, 1, 0}, {28, 27, 28, 28}));
    b.push_back(Lone(im, {1, 0, 1, 0}, {28, 27, 28, 28}));
    b.push_back(Lone(ip, {7, 8, 7, 8}, {0, 1, 0, 0}));
    // The side +1 rim lacks outer rings 9 and 16 and passes over nine more
    // edge points; the side -1 rim passes over 21.
    const RimPoints plus{{9, 16}, {3, 7, 11, 13, 18, 21, 24, 27, 29}, {}};
    const RimPoints minus{
        {}, {1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 17, 18, 20, 21, 23, 24, 26, 27, 29}, {5, 20}};
    Append(b,
           geom::Pack(RimRuns(tube, 1, plus), Blocks({16, 22, 64, 4, 24, -9, 14, 39, -3, 50, 13})));
    const bool start = false, far = true;
    b.push_back(EndStrip(tube, start, "R-3 O-7 R-3 O-T"));
    b.push_back(
        EndStrip(tube, start,
                 "O-6 O-7 O-6 R-3 O-5 R-2 O-5 R-1 O-4 I-7 O-4 I-6 O-3 I-5 O-3 I-4 O-2 I-3 "
                 "O-2 I-2 O-1 I-1 O0 I0 O0 I1 O1 I2 O2 I3 O3 I4 O3 I5 O4 I6 O4 I7 R1 I7 IT"));
    b.push_back(EndStrip(tube, start, "O4 R1 O5 R2 O6 R3 O6 OT O6 O7"));
    b.push_back(EndStrip(tube, start, "I-7 R-1 I-7 I-T"));
    b.push_back(Lone(om, {1, 0, 1, 0}, {0, 0, 0, 0}));
    b.back().vertices[1] = om.X(0);
    b.push_back(OuterLoop(om));
    for (int k = 2; k <= 7; ++k) b.push_back(OuterP(om, k));
    b.push_back(
        EndStrip(tube, far,
                 "O6 O7 O6 OT O6 R3 O6 R2 O5 R1 O4 I7 O4 I6 O4 I5 O3 I4 O3 I3 O2 I2 O1 I1 "
                 "O0 I0 O0 I-1 O-1 I-2 O-2 I-3 O-2 I-4 O-3 I-5 O-3 I-6 O-4 I-7 R-1 I-7 I-T"));
    b.push_back(EndStrip(tube, far, "IT I7 IT R1"));
    b.push_back(EndStrip(tube, far, "O-4 R-1 O-5 R-2 O-5 R-3 O-6 R-3 O-7 R-3 O-T"));
    Append(b, geom::Pack(RimRuns(tube, -1, minus),
                         Blocks({4, 16, 20, 4,  22, 4,  18, 30, 4,  22, 20,
                                 4, 24, 4,  19, 12, -6, 12, 18, -3, 8,  10})));
    b.push_back(InnerLoopMinus(im));
    for (int k = 1; k <= 6; ++k) b.push_back(InnerQ(im, k));
    b.push_back(InnerLoopPlus(ip));
    for (int k = 1; k <= 6; ++k) b.push_back(InnerQ(ip, k));
    return {true, {{SubDarkBlue(), std::move(b)}}};
}

}  // namespace

const ModelMesh& SubTrough(int copy) {
    static const ModelMesh copy2 = Copy2();
    static const ModelMesh empty{true, {}};
    return copy == 2 ? copy2 : empty;
}

}  // namespace orven::scenes
