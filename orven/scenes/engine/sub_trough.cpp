// Component 6 of the sub-assembly, the trough: a half tube whose two halves
// (side +1, copy 2's -eS side, and side -1) each hold a grid of the outer
// and of the inner wall, columns a = 0 ... 8 in rising texture u and rings b
// along the axis. Every copy sends copy 2's wall strips but for the first
// two, which each copy draws its own way; the rims and end faces are cut
// over each copy's points and laid into its required blocks. Every copy's
// blocks run in the same order of faces: the outer wall's side +1 half,
// five lone wall triangles, the side +1 rim, the start end, the outer
// wall's side -1 half, the far end, the side -1 rim and the inner wall's
// two halves.

#include <algorithm>
#include <array>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../geom/half_tube.h"
#include "../geom/pack.h"
#include "../geom/transform.h"
#include "../geom/vertex.h"
#include "subassembly.h"

namespace orven::scenes {
namespace {

using geom::Blocks;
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

// Local (along the axis, across toward side +1, up) about the start end's
// axis point. Copies 3 and 5 stand in frames of their own, which the
// copy maps miss by 1e-5 (copy 5's scale by 1e-5 too), more than their
// tolerances allow; the others are copy 2's trough under
// their maps.
geom::HalfTube Tube(int copy) {
    geom::HalfTubeShape shape{0.719548,     0.260733,     0.260188,    0.75,
                              OuterRings(), InnerRings(), CrossLines()};
    if (copy == 3) {
        shape.length = 0.719547;
        shape.outer_across = 0.260734;
        const Vec3 u = geom::Normalized({1, 0.00105977, 0.000315597});
        const Vec3 w = geom::Normalized({-0.000315641, 0.0000417034, 1});
        return geom::HalfTube(
            geom::Affine::FromColumns(u, geom::Cross(w, u), w, {3.1707, -1.0028, -1.01673}), shape);
    }
    if (copy == 5) {
        shape.length = 0.74358;
        shape.outer_across = 0.269441;
        shape.outer_depth = 0.268879;
        return geom::HalfTube(
            geom::Affine::FromColumns({0, 0.999239, -0.039005}, {-1, 0, 0}, {0, 0.039005, 0.999239},
                                      {-2.77925, -2.14477, 1.69698}),
            shape);
    }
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

// A rim's triangles as four runs along its length, one a band across its
// width: the middle bands' cells as two triangles each, the edge bands'
// cells fanned through their edge's points from their corner at t0 on the
// next line. The edge points in `skip` stay out of the rim (the wall keeps
// them). The middle diagonals rise from (lower w, t0) to (higher w, t1), or
// fall from (higher w, t0) to (lower w, t1).
struct RimPoints {
    std::set<int> missing_outer;  // outer rings the rim lacks
    // Rings of each edge whose points the rim's triangles pass over (or
    // that the rim lacks).
    std::set<int> skip_outer, skip_inner;
    bool rising = true;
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
        auto v = [&](double t, int wi) { return tube.Rim(side, t, w[wi]); };
        for (int band = 0; band < 4; ++band) {
            auto add = [&](const MeshVertex& a, const MeshVertex& b, const MeshVertex& c) {
                runs[band].push_back(geom::Oriented({a, b, c}));
            };
            if (band == 1 || band == 2) {
                const MeshVertex p00 = v(t0, band), p01 = v(t0, band + 1);
                const MeshVertex p10 = v(t1, band), p11 = v(t1, band + 1);
                if (pts.rising) {
                    add(p00, p11, p01);
                    add(p00, p10, p11);
                } else {
                    add(p01, p00, p10);
                    add(p01, p10, p11);
                }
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

// An end face as one walk: a fan from the outer 84-degree corner of side -1
// over its cut line, the ring between the two arcs as quads, and a fan from
// the outer 84-degree corner of side +1 over its cut line. `cut` holds the
// rim points (q = 1 ... 3 for w = q / 4, negative on side -1) the face uses.
std::vector<Tri> EndRun(const geom::HalfTube& tube, bool far, const std::set<int>& cut) {
    auto o = [&](int step) { return tube.EndWall(far, true, step); };
    auto i = [&](int step) { return tube.EndWall(far, false, step); };
    std::vector<Tri> run;
    auto fan = [&](const MeshVertex& hub, const std::vector<MeshVertex>& rim) {
        for (size_t k = 0; k + 1 < rim.size(); ++k)
            run.push_back(geom::Oriented({hub, rim[k], rim[k + 1]}));
    };
    std::vector<MeshVertex> minus = {o(-8)};
    for (int q = 3; q >= 1; --q)
        if (cut.count(-q)) minus.push_back(tube.EndRim(far, -1, q / 4.0));
    minus.insert(minus.end(), {i(-8), i(-7)});
    fan(o(-7), minus);
    for (int m = -7; m < 7; ++m) {
        run.push_back(geom::Oriented({o(m), o(m + 1), i(m)}));
        run.push_back(geom::Oriented({o(m + 1), i(m + 1), i(m)}));
    }
    std::vector<MeshVertex> plus = {i(7), i(8)};
    for (int q = 1; q <= 3; ++q)
        if (cut.count(q)) plus.push_back(tube.EndRim(far, 1, q / 4.0));
    plus.push_back(o(8));
    fan(o(7), plus);
    return run;
}

void Append(std::vector<MeshPrimitive>& to, std::vector<MeshPrimitive> blocks) {
    to.insert(to.end(), blocks.begin(), blocks.end());
}

// How a copy begins its outer wall's side +1 half (the blocks before P(2)).
enum class Head {
    kCopy2,  // block 0 round band 0 and up the top-edge column, then P(1)
    // The same, but the top-edge quad of band 29 split along its other
    // diagonal, with its extra vertex only in a zero-area triangle along
    // the edge, and P(1) taking that quad's second triangle.
    kOtherDiagonal,
    // One strip round the border: band 0, up the top-edge column (the quad
    // of band 29 fanned from (7, 29)), band 29 and down the bottom line.
    kBorder,
};

std::vector<MeshPrimitive> HeadBlocks(const WallGrid& g, Head head) {
    if (head == Head::kCopy2) return {OuterBorder(g), OuterP(g, 1)};
    if (head == Head::kOtherDiagonal) {
        // Block 0 without its quad of band 29, (7, 30), X(29), (7, 30), (8, 30).
        MeshPrimitive a = OuterBorder(g);
        a.vertices.resize(a.vertices.size() - 4);
        a.vertices.insert(a.vertices.end(), {g.V(8, 30), g.V(8, 29), g.X(29)});
        Writer p;
        for (int b = 1; b <= 29; ++b) p << g.V(0, b) << g.V(1, b);
        p << g.V(0, 30);
        for (int c = 1; c <= 7; ++c) p << g.V(c, 29) << g.V(c, 30);
        p << g.V(8, 30);
        return {a, p.block};
    }
    std::vector<Tri> border = geom::Drawn(OuterBorder(g));
    border.resize(border.size() - 3);
    border.push_back(geom::Oriented({g.V(7, 29), g.V(8, 29), g.X(29)}));
    border.push_back(geom::Oriented({g.V(7, 29), g.X(29), g.V(8, 30)}));
    border.push_back(geom::Oriented({g.V(7, 29), g.V(8, 30), g.V(7, 30)}));
    const std::vector<Tri> column = geom::Drawn(OuterP(g, 1));
    border.insert(border.end(), column.rbegin(), column.rend());
    return {geom::StripOf(border, 177, {true})};
}

// One copy's trough: its place, how it begins its outer wall, each rim's
// points and blocks and each end face's cut-line points and blocks.
struct Layout {
    int copy;
    Head head;
    RimPoints plus, minus;
    std::vector<BlockSpec> plus_rim, start_face, far_face, minus_rim;
    std::set<int> start_cut, far_cut;
};

const std::set<int> kWholeCut = {-3, -2, -1, 1, 2, 3};

// Copy 2's end faces as fixed strips over named edge points.
std::vector<MeshPrimitive> Copy2End(const geom::HalfTube& tube, bool far) {
    if (!far) {
        return {
            EndStrip(tube, far, "R-3 O-7 R-3 O-T"),
            EndStrip(tube, far,
                     "O-6 O-7 O-6 R-3 O-5 R-2 O-5 R-1 O-4 I-7 O-4 I-6 O-3 I-5 O-3 I-4 O-2 I-3 "
                     "O-2 I-2 O-1 I-1 O0 I0 O0 I1 O1 I2 O2 I3 O3 I4 O3 I5 O4 I6 O4 I7 R1 I7 IT"),
            EndStrip(tube, far, "O4 R1 O5 R2 O6 R3 O6 OT O6 O7"),
            EndStrip(tube, far, "I-7 R-1 I-7 I-T"),
        };
    }
    return {
        EndStrip(tube, far,
                 "O6 O7 O6 OT O6 R3 O6 R2 O5 R1 O4 I7 O4 I6 O4 I5 O3 I4 O3 I3 O2 I2 O1 I1 "
                 "O0 I0 O0 I-1 O-1 I-2 O-2 I-3 O-2 I-4 O-3 I-5 O-3 I-6 O-4 I-7 R-1 I-7 I-T"),
        EndStrip(tube, far, "IT I7 IT R1"),
        EndStrip(tube, far, "O-4 R-1 O-5 R-2 O-5 R-3 O-6 R-3 O-7 R-3 O-T"),
    };
}

ModelMesh Build(const Layout& lay) {
    const geom::HalfTube tube = Tube(lay.copy);
    const WallGrid op(tube, true, 1), om(tube, true, -1), ip(tube, false, 1), im(tube, false, -1);
    const bool start = false, far = true;
    auto end = [&](bool at_far) {
        if (lay.copy == 2) return Copy2End(tube, at_far);
        return geom::PackInOrder({EndRun(tube, at_far, at_far ? lay.far_cut : lay.start_cut)},
                                 at_far ? lay.far_face : lay.start_face);
    };
    std::vector<MeshPrimitive> b = HeadBlocks(op, lay.head);
    for (int k = 2; k <= 7; ++k) b.push_back(OuterP(op, k));
    b.push_back(Lone(om, {7, 8, 7, 8}, {30, 29, 30, 30}));
    b.push_back(Lone(im, {7, 8, 7, 8}, {0, 1, 0, 0}));
    b.push_back(Lone(ip, {1, 0, 1, 0}, {28, 27, 28, 28}));
    b.push_back(Lone(im, {1, 0, 1, 0}, {28, 27, 28, 28}));
    b.push_back(Lone(ip, {7, 8, 7, 8}, {0, 1, 0, 0}));
    Append(b, geom::PackAnyOrder(RimRuns(tube, 1, lay.plus), lay.plus_rim));
    Append(b, end(start));
    b.push_back(Lone(om, {1, 0, 1, 0}, {0, 0, 0, 0}));
    b.back().vertices[1] = om.X(0);
    b.push_back(OuterLoop(om));
    for (int k = 2; k <= 7; ++k) b.push_back(OuterP(om, k));
    Append(b, end(far));
    Append(b, geom::PackAnyOrder(RimRuns(tube, -1, lay.minus), lay.minus_rim));
    b.push_back(InnerLoopMinus(im));
    for (int k = 1; k <= 6; ++k) b.push_back(InnerQ(im, k));
    b.push_back(InnerLoopPlus(ip));
    for (int k = 1; k <= 6; ++k) b.push_back(InnerQ(ip, k));
    return {true, {{SubDarkBlue(), std::move(b)}}};
}

// Each copy's layout. Where only the number of rim triangles with area is
// fixed, not which edge points the rims pass over, the passed-over points
// are ours.
Layout CopyLayout(int copy) {
    switch (copy) {
        case 1:
            return {1,
                    Head::kBorder,
                    {{16}, {1, 4, 6, 9, 11, 13, 18, 20, 22, 24, 26, 28}, {}},
                    {{14}, {2, 4, 7, 9, 11, 13, 17, 19, 22, 24, 27}, {}},
                    Blocks({46, 4, 20, -3, 30, -3, 42, 34, 16, 14, 6, 30, -3, 4, 4}),
                    Blocks({4, 10, 34, 12}),
                    Blocks({4, 51, 4}),
                    Blocks({4, 4, 22, 68, 4, 18, 4, 7, -3, 6, 54, 28, 8, 8, 20}),
                    kWholeCut,
                    kWholeCut};
        case 2:
            // The side +1 rim lacks outer rings 9 and 16 and passes over nine
            // more edge points; the side -1 rim passes over 21.
            return {2,
                    Head::kCopy2,
                    {{9, 16}, {3, 7, 11, 13, 18, 21, 24, 27, 29}, {}},
                    {{},
                     {1, 2, 4, 5, 7, 8, 10, 11, 13, 14, 17, 18, 20, 21, 23, 24, 26, 27, 29},
                     {5, 20}},
                    Blocks({16, 22, 64, 4, 24, -9, 14, 39, -3, 50, 13}),
                    {},
                    {},
                    Blocks({4, 16, 20, 4,  22, 4,  18, 30, 4,  22, 20,
                            4, 24, 4,  19, 12, -6, 12, 18, -3, 8,  10}),
                    kWholeCut,
                    kWholeCut};
        case 3:
            // The rims pass over the fixed outer edge points and, to draw
            // the required triangles, two and six more.
            return {3,
                    Head::kOtherDiagonal,
                    {{2, 9}, {1, 4, 6, 8, 11, 18, 23, 25, 27}, {}},
                    {{14}, {1, 3, 5, 7, 11, 12, 13, 16, 17, 20, 22, 27, 28, 29}, {}, false},
                    Blocks({4, 20, 54, 38, 24, 8, 8, 12, 48, -3, 30, -3, 4, 4}),
                    Blocks({4, 42, 11}),
                    Blocks({4, 52}),
                    Blocks({4, 24, 40, 4, 20, 6, 34, -6, 6, 34, 18, 14, 18, 4, 4, 32, -3, 8}),
                    kWholeCut,
                    kWholeCut};
        case 4:
            // Only the first and last wall blocks and four lists' places are
            // fixed: the rim and end face blocks between them are ours.
            return {4,
                    Head::kOtherDiagonal,
                    {{28}, {}, {13}},
                    {{14}, {}, {}},
                    Blocks({40, 4, 22, 30, 4, 18, 20, 8, 16, -3, 24, 4, 12,
                            14, 4, 6,  8,  4, 12, 4,  4, 8,  6,  4,  7}),
                    Blocks({4, 40, 4}),
                    Blocks({4, 40, 4}),
                    Blocks({4, 16, 20, 10, 4,  -3, 22, 18, 4,  16, 20, 4,  14, 18, 12, 8,
                            4, 8,  12, 6,  -3, 16, 4,  8,  -3, 10, 4,  14, 6,  4,  4,  4}),
                    kWholeCut,
                    kWholeCut};
        default:
            // The -x rim lacks three inner edge points, which ones unstated.
            return {5,
                    Head::kCopy2,
                    {{2, 16, 21},
                     {1, 3, 5, 6, 8, 10, 12, 17, 19, 22, 24, 26, 28, 29},
                     {2, 4, 5, 7, 9, 11, 12, 15, 17, 18, 20, 22, 24, 26, 27, 25, 23}},
                    {{},
                     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19, 20, 21},
                     {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21},
                     false},
                    Blocks({18, 14, 6,  4,  29, 4, 16, 4,  16, 4, 9,  4,  13, -3,
                            4,  11, -9, 25, -3, 8, 4,  18, -3, 8, 18, 22, 6}),
                    Blocks({4, 4, 41, 8}),
                    Blocks({4, 4, 41, 8}),
                    Blocks({4, 16, 4, 16, -3, 4,  16, 4,  18, 4, 16, 4,  16, 4, 16,
                            4, 16, 4, 18, 4,  18, 4,  18, 4,  9, 6,  24, -3, 8}),
                    // The start end lacks R(+1) and passes over three more cut-line
                    // points, the far end lacks R(-3) and passes over two.
                    {-2, 2},
                    {-1, 1, 2}};
    }
}

}  // namespace

const ModelMesh& SubTrough(int copy) {
    static const std::array<ModelMesh, 5> meshes = {Build(CopyLayout(1)), Build(CopyLayout(2)),
                                                    Build(CopyLayout(3)), Build(CopyLayout(4)),
                                                    Build(CopyLayout(5))};
    return meshes[copy - 1];
}

}  // namespace orven::scenes
