#include "duct_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "../geom/pack.h"
#include "../geom/vertex.h"

namespace orven::scenes::duct {
namespace {

using geom::Vec3;

// Materials: dark blue outside, rim and ends; the lining near-white.
constexpr MeshMaterial kDark{15, 0, 0, 0.301961f, 0.5f, 0.5f, 0.5f};
constexpr MeshMaterial kWhite{15, 0.988235f, 1, 1, 1, 1, 1};

[[noreturn]] void Fail(const char* what, int a, int b) {
    std::fprintf(stderr, "duct layout: %s (%d, %d)\n", what, a, b);
    std::abort();
}

bool Shares(const Tri& a, const Tri& b) { return geom::CommonRecords(a, b) >= 2; }

// Runs cut where neighbouring triangles share no edge by their records.
Runs Unbroken(const std::vector<Tri>& tris) {
    Runs out;
    for (size_t n = 0; n < tris.size(); ++n) {
        if (n == 0 || !Shares(tris[n - 1], tris[n])) out.emplace_back();
        out.back().push_back(tris[n]);
    }
    return out;
}

// The block without the repeats that pad its end.
MeshPrimitive Trimmed(MeshPrimitive b) {
    auto& v = b.vertices;
    while (v.size() > 3 && geom::SameRecord(v[v.size() - 1], v[v.size() - 3])) v.pop_back();
    return b;
}

// Each strip in turn takes the largest run it holds (or the largest left).
Runs Fitted(Runs runs, const std::vector<geom::BlockSpec>& specs) {
    Runs out;
    for (const geom::BlockSpec& spec : specs) {
        if (spec.list || runs.empty()) continue;
        size_t pick = 0;
        bool fits = false;
        for (size_t r = 0; r < runs.size(); ++r) {
            const bool f = static_cast<int>(runs[r].size()) + 2 <= spec.n;
            if ((f && !fits) || (f == fits && runs[r].size() > runs[pick].size())) pick = r;
            fits |= f;
        }
        out.push_back(std::move(runs[pick]));
        runs.erase(runs.begin() + static_cast<long>(pick));
    }
    for (auto& r : runs) out.push_back(std::move(r));
    return out;
}

}  // namespace

Cells Along(int cell, int from, int to) {
    Cells out;
    const int step = to >= from ? 1 : -1;
    for (int k = from; k != to + step; k += step) out.push_back({cell, k});
    return out;
}

Cells Cross(int row, int from, int to) {
    Cells out = Along(row, from, to);
    for (Node& n : out) std::swap(n.i, n.k);
    return out;
}

Cells operator+(Cells a, const Cells& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<double> EvenCuts(int n) {
    std::vector<double> f;
    for (int k = 1; k <= n; ++k) f.push_back(static_cast<double>(k) / n);
    return f;
}

std::vector<double> ThinEndCuts(double thin, int middle) {
    std::vector<double> f = {thin};
    for (int k = 1; k < middle; ++k) f.push_back(thin + (1 - 2 * thin) * k / middle);
    f.push_back(1 - thin);
    f.push_back(1);
    return f;
}

std::vector<int> Span(int from, int to) {
    std::vector<int> v;
    for (int p = from; p <= to; ++p) v.push_back(p);
    return v;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
}

Group Free(std::vector<int> primitives, int lo, int hi, std::vector<int> lone) {
    Group g;
    for (int p : primitives) {
        g.primitives.push_back(p);
        g.lengths.push_back(std::find(lone.begin(), lone.end(), p) != lone.end() ? kLone : kFree);
    }
    g.lo = lo;
    g.hi = hi;
    return g;
}

Group Exact(std::vector<int> primitives, std::vector<int> lengths, Runs runs) {
    Group g;
    g.primitives = std::move(primitives);
    g.lengths = std::move(lengths);
    g.runs = std::move(runs);
    return g;
}

void Add(Runs& to, Runs more) {
    for (auto& r : more) to.push_back(std::move(r));
}

void Add(Runs& to, std::vector<Tri> run) { to.push_back(std::move(run)); }

DuctBuilder::DuctBuilder(const geom::HalfPipeDuct& duct, NormalRules rules)
    : duct_(duct), rules_(std::move(rules)) {}

MeshVertex DuctBuilder::Corner(DuctSurface s, Node cell, Node node) const {
    Vec3 n = duct_.Normal(s, node.i, node.k);
    if (s == kOuter && node.i == 8 && (cell.i == 7 || cell.i == 8) &&
        rules_.straight_rows.count(cell.k))
        n = duct_.FacetNormal(s, cell.i, node.k);
    return geom::MakeVertex(n, duct_.Position(s, node.i, node.k));
}

geom::CellGrid DuctBuilder::Grid(DuctSurface s) const {
    geom::CellGrid g;
    g.rising = [](Node) { return false; };
    g.corner = [this, s](Node cell, Node node) { return Corner(s, cell, node); };
    const int i = geom::HalfPipeDuct::IsWall(s) ? 8 : 1;
    const Vec3 p00 = duct_.Position(s, i, 1), p10 = duct_.Position(s, i + 1, 1),
               p11 = duct_.Position(s, i + 1, 2);
    g.counter_clockwise = geom::Dot(geom::Cross(p10 - p00, p11 - p00), duct_.Normal(s, i, 1)) > 0;
    return g;
}

bool DuctBuilder::Taken(DuctSurface s, Node cell) const {
    return taken_.count({static_cast<int>(s), {cell.i, cell.k}}) > 0;
}

void DuctBuilder::Take(DuctSurface s, Node cell) {
    const int cells = duct_.Nodes(s) - 1;
    if (cell.i < 0 || cell.i >= cells || cell.k < 0 || cell.k + 1 >= duct_.Rows(s))
        Fail("cell outside the surface", cell.i, cell.k);
    if (!taken_.insert({static_cast<int>(s), {cell.i, cell.k}}).second)
        Fail("cell drawn twice", cell.i, cell.k);
}

Runs DuctBuilder::Walk(DuctSurface s, const Cells& cells) {
    for (const Node& c : cells) Take(s, c);
    return Unbroken(geom::WalkTriangles(Grid(s), cells));
}

std::vector<Tri> DuctBuilder::OwnCell(DuctSurface s, Node cell) {
    Take(s, cell);
    const Vec3 p[4] = {duct_.Position(s, cell.i, cell.k), duct_.Position(s, cell.i + 1, cell.k),
                       duct_.Position(s, cell.i + 1, cell.k + 1),
                       duct_.Position(s, cell.i, cell.k + 1)};
    Vec3 n = geom::Cross(p[2] - p[0], p[3] - p[1]);
    if (geom::Dot(n, duct_.Normal(s, cell.i, cell.k)) < 0) n = -n;
    n = geom::Normalized(n);
    geom::CellGrid g = Grid(s);
    g.corner = [this, s, n](Node, Node node) {
        return geom::MakeVertex(n, duct_.Position(s, node.i, node.k));
    };
    const auto pair = geom::CellPair(g, cell);
    return {pair[0], pair[1]};
}

Runs DuctBuilder::Rest(DuctSurface s, int cell0, int cell1, int row0, int row1, bool along) {
    // Lines are the section cells (along) or the rows; each free stretch
    // of a line is one walk.
    const int first = along ? cell0 : row0, last = along ? cell1 : row1;
    const int from = along ? row0 : cell0, to = along ? row1 : cell1;
    Runs out;
    for (int line = first; line <= last; ++line) {
        Cells run;
        for (int x = from; x <= to + 1; ++x) {
            const Node cell = along ? Node{line, x} : Node{x, line};
            if (x <= to && !Taken(s, cell)) {
                run.push_back(cell);
            } else if (!run.empty()) {
                Add(out, Walk(s, run));
                run.clear();
            }
        }
    }
    return out;
}

Runs DuctBuilder::RestAlong(DuctSurface s, int cell0, int cell1, int row0, int row1) {
    return Rest(s, cell0, cell1, row0, row1, true);
}

Runs DuctBuilder::RestCross(DuctSurface s, int cell0, int cell1, int row0, int row1) {
    return Rest(s, cell0, cell1, row0, row1, false);
}

std::vector<Tri> DuctBuilder::RimEnd(DuctSurface rim, int band) {
    const int first = duct_.PathStations() - 1;
    for (int k = first; k + 1 < duct_.Rows(rim); ++k) Take(rim, {band, k});
    const Vec3 n = duct_.Normal(rim, 0, first);
    struct Edge {
        DuctSurface s;
        int node;
    };
    // The edge toward the outer wall (band 0) or the lining (band 3) runs
    // on that wall's cuts; the other on the rim's own.
    const bool low = rim == kRimLow;
    Edge a{rim, band}, b{rim, band + 1};
    if (band == 0) a = {kOuter, low ? 0 : 16};
    if (band == 3) b = {kLining, low ? 0 : 16};
    auto point = [&](const Edge& e, int k) {
        return geom::MakeVertex(n, duct_.Position(e.s, e.node, k));
    };
    std::vector<Tri> out;
    int i = first, j = first;
    const int last_a = duct_.Rows(a.s) - 1, last_b = duct_.Rows(b.s) - 1;
    while (i < last_a || j < last_b) {
        const bool step_a =
            j == last_b || (i < last_a && duct_.Along(a.s, i + 1) <= duct_.Along(b.s, j + 1));
        if (step_a) {
            out.push_back(geom::Oriented({point(a, i), point(b, j), point(a, i + 1)}));
            ++i;
        } else {
            out.push_back(geom::Oriented({point(a, i), point(b, j), point(b, j + 1)}));
            ++j;
        }
    }
    return out;
}

Runs DuctBuilder::RimEnds() {
    Runs out;
    const int first = duct_.PathStations() - 1;
    for (DuctSurface rim : {kRimLow, kRimHigh}) {
        Add(out, RimEnd(rim, 0));
        for (int band : {1, 2}) Add(out, Walk(rim, Along(band, first, duct_.Rows(rim) - 2)));
        Add(out, RimEnd(rim, 3));
    }
    return out;
}

std::vector<Tri> DuctBuilder::EndFace(bool far) {
    const Vec3 face = duct_.EndNormal(far);
    auto at = [&](DuctSurface s, int node) {
        const int row = duct_.EndRow(s, far);
        Vec3 n = face;
        if (!far && s == kOuter && node >= 7 && node <= 9) {
            const double a = geom::Radians(rules_.near_lean[node - 7]);
            n = geom::Normalized(std::cos(a) * face + std::sin(a) * duct_.Normal(s, node, row));
        }
        return geom::MakeVertex(n, duct_.Position(s, node, row));
    };
    std::vector<Tri> out;
    auto fan = [&](const MeshVertex& hub, const std::vector<MeshVertex>& rim) {
        for (size_t k = 0; k + 1 < rim.size(); ++k)
            out.push_back(geom::Oriented({hub, rim[k], rim[k + 1]}));
    };
    fan(at(kOuter, 1), {at(kOuter, 0), at(kRimLow, 1), at(kRimLow, 2), at(kRimLow, 3),
                        at(kLining, 0), at(kLining, 1)});
    for (int k = 1; k < 15; ++k) {
        out.push_back(geom::Oriented({at(kOuter, k), at(kLining, k), at(kOuter, k + 1)}));
        out.push_back(geom::Oriented({at(kOuter, k + 1), at(kLining, k), at(kLining, k + 1)}));
    }
    fan(at(kOuter, 15), {at(kLining, 15), at(kLining, 16), at(kRimHigh, 3), at(kRimHigh, 2),
                         at(kRimHigh, 1), at(kOuter, 16)});
    return out;
}

void DuctBuilder::ExpectAllTaken() const {
    for (DuctSurface s : {kOuter, kLining, kRimLow, kRimHigh})
        for (int k = 0; k + 1 < duct_.Rows(s); ++k)
            for (int i = 0; i + 1 < duct_.Nodes(s); ++i) {
                if (!Taken(s, {i, k})) Fail("cell not drawn", i, k);
            }
}

Group Merged(const std::vector<Group>& parts, Runs runs) {
    struct Entry {
        int primitive, length, lo, hi;
    };
    std::vector<Entry> all;
    for (const Group& g : parts)
        for (size_t b = 0; b < g.primitives.size(); ++b)
            all.push_back({g.primitives[b], g.lengths[b], g.los.empty() ? g.lo : g.los[b],
                           g.his.empty() ? g.hi : g.his[b]});
    std::sort(all.begin(), all.end(),
              [](const Entry& a, const Entry& b) { return a.primitive < b.primitive; });
    Group out;
    for (const Entry& e : all) {
        out.primitives.push_back(e.primitive);
        out.lengths.push_back(e.length);
        out.los.push_back(e.lo);
        out.his.push_back(e.hi);
    }
    out.runs = std::move(runs);
    return out;
}

ModelMesh Lay(std::vector<Group> groups, int count, int last_dark, int dark_vertices,
              int white_vertices) {
    std::vector<MeshPrimitive> blocks(count);
    std::vector<bool> placed(count, false), free(count, false);
    std::vector<int> hi(count, 0);
    for (Group& g : groups) {
        if (g.primitives.size() != g.lengths.size()) Fail("group lengths", g.primitives[0], 0);
        auto lo = [&g](size_t b) { return g.los.empty() ? g.lo : g.los[b]; };
        auto top = [&g](size_t b) { return g.his.empty() ? g.hi : g.his[b]; };
        std::vector<geom::BlockSpec> specs;
        for (size_t b = 0; b < g.lengths.size(); ++b) {
            const int n = g.lengths[b];
            specs.push_back(n == kLone ? geom::BlockSpec{true, 3}
                                       : geom::BlockSpec{false, n == kFree ? top(b) : n});
        }
        Runs runs;
        for (const auto& r : g.runs) Add(runs, Unbroken(r));
        if (g.fitted) runs = Fitted(std::move(runs), specs);
        std::vector<MeshPrimitive> laid = geom::PackInOrder(runs, specs);
        for (size_t b = 0; b < laid.size(); ++b) {
            const int p = g.primitives[b] - 1;
            if (p < 0 || p >= count || placed[p]) Fail("primitive placed twice", p + 1, 0);
            placed[p] = true;
            if (g.lengths[b] == kFree) {
                laid[b] = Trimmed(std::move(laid[b]));
                const int n = std::max(static_cast<int>(laid[b].vertices.size()), lo(b));
                laid[b] = geom::Padded(std::move(laid[b]), n);
                free[p] = true;
                hi[p] = top(b);
            }
            blocks[p] = std::move(laid[b]);
        }
    }
    for (int p = 0; p < count; ++p)
        if (!placed[p]) Fail("primitive without a group", p + 1, 0);
    // Lengthen the free strips of each run in turn until it sends its count.
    auto fill = [&](int from, int to, int want) {
        int sent = 0;
        for (int p = from; p < to; ++p) sent += static_cast<int>(blocks[p].vertices.size());
        if (sent > want) Fail("run sends too many vertices", sent, want);
        while (sent < want) {
            bool grew = false;
            for (int p = from; p < to && sent < want; ++p) {
                const int n = static_cast<int>(blocks[p].vertices.size());
                if (!free[p] || n >= hi[p]) continue;
                blocks[p] = geom::Padded(std::move(blocks[p]), n + 1);
                ++sent;
                grew = true;
            }
            if (!grew) Fail("run cannot reach its count", sent, want);
        }
    };
    fill(0, last_dark, dark_vertices);
    fill(last_dark, count, white_vertices);
    ModelMesh mesh{false, {{kDark, {}}, {kWhite, {}}}};
    for (int p = 0; p < count; ++p)
        mesh.runs[p < last_dark ? 0 : 1].blocks.push_back(std::move(blocks[p]));
    return mesh;
}

}  // namespace orven::scenes::duct
