/*
 * Turns a closed (r, y) loop into 16 columns of quads and lays triangle strips over them. The
 * constructor finds the outward side first, because the quad normals need it, and then cuts the
 * loop into runs where those normals turn too sharply. The walk functions list nodes (i, j), level
 * i of a run and column j. OrdinaryStrips picks walks for each run, and PatchStrip has V build a
 * vertex for each node sent.
 */
#include "revolved_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "vertex.h"

namespace orven::scenes::geom {
namespace {

constexpr int kColumns = 16;
// Faces join smoothly while their normals are less than 32 degrees apart; neighbouring columns
// differ by at most 22.5, so the edge between them stays smooth.
const double kCrease = std::cos(Radians(32));

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "revolved layout: %s\n", what);
    std::abort();
}

}  // namespace

RevolvedLayout::RevolvedLayout(Spec spec) : spec_(std::move(spec)), loop_(spec_.loop) {
    const int n = Points();
    if (n < 3) Fail("too few points");
    // The side of the walk that is out: right for a counter-clockwise loop.
    double area = 0;
    for (int p = 0; p < n; ++p) {
        const auto &a = loop_[p], &b = loop_[(p + 1) % n];
        area += a[0] * b[1] - b[0] * a[1];
    }
    outward_ = area > 0 ? 1 : -1;
    // s: the weighted length along the loop, the closing band included.
    double total = 0;
    for (int p = 0; p < n; ++p) {
        s_.push_back(total);
        const auto &a = loop_[p], &b = loop_[(p + 1) % n];
        total += std::hypot(spec_.weight * (b[0] - a[0]), b[1] - a[1]);
    }
    for (double& s : s_) s /= total;
    for (int p = 0; p < n; ++p) {
        for (int j = 0; j < kColumns; ++j) {
            const double a = Radians(Azimuth(j));
            const double r = loop_[p][0];
            stored_.push_back(
                Round6(Vec3{spec_.x0 + r * std::cos(a), loop_[p][1], spec_.z0 + r * std::sin(a)}));
        }
    }
    // A point's kind from the four quads at it (any column will do): across it
    // in one column, and diagonally.
    std::vector<int> cuts;
    for (int p = 0; p < n; ++p) {
        const Vec3 below0 = QuadNormal(Point(p - 1), 0), below1 = QuadNormal(Point(p - 1), 1);
        const Vec3 above0 = QuadNormal(p, 0), above1 = QuadNormal(p, 1);
        const bool across = Dot(below0, above0) > kCrease && Dot(below1, above1) > kCrease;
        const bool diagonal = Dot(below0, above1) > kCrease && Dot(below1, above0) > kCrease;
        kind_.push_back(!across ? Kind::kCrease : diagonal ? Kind::kSmooth : Kind::kPartial);
        // A run starts at P0 and at each point that is not smooth. With 7 points and cuts 0, 3 and
        // 4, the final cut 7 gives runs of 3, 1 and 3 bands.
        if (p == 0 || kind_.back() != Kind::kSmooth) cuts.push_back(p);
    }
    if (kind_[0] != Kind::kCrease) Fail("P0 is no crease");
    cuts.push_back(n);
    for (size_t k = 0; k + 1 < cuts.size(); ++k) runs_.push_back({cuts[k], cuts[k + 1] - cuts[k]});
}

const RevolvedLayout::Run& RevolvedLayout::RunFrom(int first) const {
    for (const Run& r : runs_)
        if (r.first == first) return r;
    Fail("no run starts there");
}

double RevolvedLayout::Azimuth(int j) const {
    // Both column orders start at 270 degrees and turn opposite ways: column 1 lies at 247.5 for
    // kA and at 292.5 otherwise. Column 16 wraps to column 0's azimuth.
    const int k = spec_.columns == Columns::kA ? 12 - j : j - 4;
    return 22.5 * (((k % kColumns) + kColumns) % kColumns);
}

Vec3 RevolvedLayout::Design(int p, int j) const {
    const double a = Radians(Azimuth(j)), r = spec_.weight * loop_[Point(p)][0];
    return {r * std::cos(a), loop_[Point(p)][1], r * std::sin(a)};
}

Vec3 RevolvedLayout::QuadNormal(int b, int c) const {
    const Vec3 d = Cross(Design(b + 1, c + 1) - Design(b, c), Design(b, c + 1) - Design(b + 1, c));
    // Out of the solid: the loop's outward side, turned to the quad's middle.
    const auto &p = loop_[Point(b)], &q = loop_[Point(b + 1)];
    const Vec3 a0 = Design(b, c), a1 = Design(b, c + 1);
    const Vec3 middle = Normalized(Vec3{a0.x + a1.x, 0, a0.z + a1.z});
    // This is (dy, -dr), the right of the walk: a band going straight up gives +middle, away from
    // the axis. A clockwise loop flips it through outward_.
    const Vec3 out = outward_ * ((q[1] - p[1]) * middle + Vec3{0, p[0] - q[0], 0});
    return Normalized(Dot(d, out) < 0 ? -d : d);
}

Vec3 RevolvedLayout::CornerNormal(int p, int j, int b, int c) const {
    const Vec3 own = QuadNormal(b, c);
    Vec3 sum = own;
    for (int band : {p - 1, p}) {
        for (int column : {j - 1, j}) {
            const int cc = ((column % kColumns) + kColumns) % kColumns;
            if (Point(band) == Point(b) && cc == c % kColumns) continue;
            const Vec3 n = QuadNormal(Point(band), cc);
            // Compared with the corner's own quad, not with the growing sum, so the choice does
            // not depend on the order of the loops.
            if (Dot(n, own) > kCrease) sum = sum + n;
        }
    }
    // The quad normals belong to a shape whose r is scaled by the weight. Normals transform
    // inversely to positions, so undoing that scaling multiplies x and z by the weight.
    return Normalized(Vec3{spec_.weight * sum.x, sum.y, spec_.weight * sum.z});
}

MeshVertex RevolvedLayout::V(const Run& run, int i, int j, int band, int column) const {
    const int p = Point(run.first + i);
    // The last run ends at P0 again, where s_ holds 0; without the 1.0, s would fall back through
    // its whole range across the closing band.
    const bool closing_end = i == run.bands && run.first + run.bands == Points();
    return MakeVertexAt(CornerNormal(p, j, Point(run.first + band), column),
                        closing_end ? 1.0 : s_[p], double(j) / kColumns, Stored(p, j));
}

// Sends a walk as one triangle strip. Normals at a run's end can depend on the quad, so each node
// takes the quad of a triangle it really closes; at a smooth point any choice sums the same four
// quads.
MeshPrimitive PatchStrip(const RevolvedLayout& layout, const RevolvedLayout::Run& run,
                         const PatchWalk& walk) {
    const int n = static_cast<int>(walk.size());
    auto same = [](PatchNode a, PatchNode b) { return a.i == b.i && a.j == b.j; };
    // The quad (band, column) of the first triangle with area holding the
    // sending q of a node.
    auto quad = [&](int q, std::array<int, 2>& out) {
        // Sending q takes part in triangles q - 2 to q, clipped to the walk; those with a repeated
        // node have no area and name no quad.
        for (int t = std::max(0, q - 2); t <= std::min(q, n - 3); ++t) {
            const PatchNode a = walk[t], b = walk[t + 1], c = walk[t + 2];
            if (same(a, b) || same(b, c) || same(a, c)) continue;
            out = {std::min({a.i, b.i, c.i}), std::min({a.j, b.j, c.j})};
            return true;
        }
        return false;
    };
    MeshPrimitive block{GL_TRIANGLE_STRIP, {}};
    for (int q = 0; q < n; ++q) {
        std::array<int, 2> at{};
        bool found = quad(q, at);
        // RingWalk's first node lies in a zero-area triangle alone, so it borrows the quad found
        // for the same node at index 2.
        for (int r = 0; r < n && !found; ++r)
            if (same(walk[r], walk[q])) found = quad(r, at);
        if (!found) Fail("a strip vertex closes no triangle");
        block.vertices.push_back(layout.V(run, walk[q].i, walk[q].j, at[0], at[1]));
    }
    return block;
}

// --- the walks of an ordinary patch ----------------------------------------

void Zig(PatchWalk& w, int a, int b, int j0, int j1) {
    const int step = j1 >= j0 ? 1 : -1;
    for (int j = j0; j != j1 + step; j += step) w.insert(w.end(), {{a, j}, {b, j}});
}

// The opening repeat sets the winding. Columns 0 to 14 split from (0, j) to (1, j + 1); the
// repeats at the end let column 15 split the other way, from (0, 16) to (1, 15).
PatchWalk RingWalk() {
    PatchWalk w = {{0, 0}, {1, 0}, {0, 0}};
    for (int j = 1; j <= 15; ++j) w.insert(w.end(), {{1, j}, {0, j}});
    w.insert(w.end(), {{1, 15}, {0, 16}, {1, 15}, {1, 16}});
    return w;
}

PatchWalk FrameWalk(int m) {
    if (m == 2) {
        PatchWalk w = {{1, 0}, {2, 0}, {1, 0}};
        for (int j = 1; j <= 15; ++j) w.insert(w.end(), {{2, j}, {1, j}});
        w.insert(w.end(), {{1, 16}, {1, 15}, {0, 16}, {1, 15}, {0, 15}, {1, 15}});
        for (int j = 14; j >= 0; --j) w.insert(w.end(), {{0, j}, {1, j}});
        return w;
    }
    // Round the border: band m - 1 out to column 14, down column 15, back along band 0 and up
    // column 0. Half of quad (m - 1, 15) is left for CornerWalk.
    PatchWalk w = {{m - 1, 0}, {m, 0}, {m - 1, 0}};
    for (int j = 1; j <= 15; ++j) w.insert(w.end(), {{m, j}, {m - 1, j}});
    w.insert(w.end(), {{m - 1, 16}, {m - 1, 15}});
    for (int i = m - 2; i >= 1; --i) w.insert(w.end(), {{i, 16}, {i, 15}});
    w.insert(w.end(), {{0, 16}, {1, 15}, {0, 15}, {1, 15}});
    Zig(w, 0, 1, 14, 1);
    w.insert(w.end(), {{0, 0}, {1, 1}, {1, 0}});
    for (int i = 2; i <= m - 2; ++i) w.insert(w.end(), {{i, 1}, {i, 0}});
    w.insert(w.end(), {{m - 1, 1}, {m - 2, 0}, {m - 1, 0}});
    return w;
}

// The next layer in: column 14 over bands 1 to m - 2, then band m - 2 back to column 1.
PatchWalk Column14Walk(int m) {
    PatchWalk w;
    for (int i = 1; i <= m - 2; ++i) w.insert(w.end(), {{i, 15}, {i, 14}});
    w.insert(w.end(), {{m - 1, 15}, {m - 2, 14}, {m - 1, 14}});
    Zig(w, m - 2, m - 1, 13, 1);
    return w;
}

// Column c from band m - 3 down to c, then band c out to column 13, so each c peels an L off the
// rest. With m = 5, c = 1 and 2 use up the inside.
PatchWalk LWalk(int m, int c) {
    PatchWalk w;
    for (int i = m - 2; i >= c + 1; --i) w.insert(w.end(), {{i, c}, {i, c + 1}});
    w.insert(w.end(), {{c, c}, {c + 1, c + 1}, {c, c + 1}});
    for (int j = c + 2; j <= 14; ++j) w.insert(w.end(), {{c + 1, j}, {c, j}});
    return w;
}

// What twelve Ls leave: column 13 from band 13 to m - 3, a single quad when m is 16.
PatchWalk Column13Walk(int m) {
    if (m - 3 == 13) return {{14, 13}, {14, 14}, {13, 13}, {13, 14}};
    PatchWalk w = {{14, 14}, {13, 14}, {14, 14}, {13, 13}, {14, 14}, {14, 13}};
    for (int i = 15; i <= m - 2; ++i) w.insert(w.end(), {{i, 14}, {i, 13}});
    return w;
}

PatchWalk CornerWalk(int m) { return {{m - 1, 16}, {m, 15}, {m - 1, 16}, {m, 16}}; }

// The closing run's column 15, band 0 and column 0 in one U; the corner quad is drawn whole, so no
// CornerWalk follows.
PatchWalk C1Walk() {
    PatchWalk w = {{3, 15}, {3, 16}, {3, 15}, {2, 16}, {2, 15}, {1, 16},
                   {1, 15}, {0, 16}, {1, 15}, {0, 15}, {1, 15}};
    Zig(w, 0, 1, 14, 1);
    w.insert(w.end(), {{0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}, {3, 1}, {2, 0}, {3, 0}});
    return w;
}

// Column 14 over bands 1 and 2, then band 2 back to column 1, which leaves band 1 to
// ClosingL1Walk.
PatchWalk C2Walk() {
    PatchWalk w = {{1, 15}, {1, 14}, {2, 15}, {2, 14}, {3, 15}, {2, 14}, {3, 14}};
    Zig(w, 2, 3, 13, 2);
    w.insert(w.end(), {{2, 1}, {3, 2}, {3, 1}});
    return w;
}

PatchWalk ClosingL1Walk() {
    PatchWalk w = {{2, 1}, {2, 2}, {1, 1}, {2, 2}, {1, 2}};
    Zig(w, 2, 1, 3, 14);
    return w;
}

// Column 14 over all m bands, then band m - 1 back to column 0; column 15 is not touched.
PatchWalk BWalk(int m) {
    PatchWalk w = {{1, 15}, {0, 15}, {1, 15}, {0, 14}, {1, 15}, {1, 14}};
    for (int i = 2; i <= m - 1; ++i) w.insert(w.end(), {{i, 15}, {i, 14}});
    w.insert(w.end(), {{m, 15}, {m - 1, 14}, {m, 14}});
    Zig(w, m - 1, m, 13, 1);
    w.insert(w.end(), {{m - 1, 0}, {m, 1}, {m, 0}});
    return w;
}

PatchWalk CWalk() { return {{0, 0}, {1, 1}, {0, 0}, {0, 1}}; }

PatchWalk DWalk() { return {{1, 0}, {1, 1}, {1, 0}, {0, 0}}; }

// Column 0 from band m - 2 down to 1, band 1 out to column 13, then band 0's quad in column 13.
PatchWalk EWalk(int m) {
    PatchWalk w;
    for (int i = m - 1; i >= 2; --i) w.insert(w.end(), {{i, 0}, {i, 1}});
    w.insert(w.end(), {{1, 0}, {2, 1}, {1, 1}});
    Zig(w, 2, 1, 2, 13);
    w.insert(w.end(), {{2, 14}, {1, 13}, {1, 14}, {0, 13}, {1, 14}, {0, 14}});
    return w;
}

PatchWalk SingleQuadWalk(int c) { return {{1, c}, {1, c + 1}, {0, c}, {1, c + 1}, {0, c + 1}}; }

// Like LWalk but one band higher: column c from band m - 2 down to c + 1, then that band out to
// column 13.
PatchWalk LPrimeWalk(int m, int c) {
    PatchWalk w;
    for (int i = m - 1; i >= c + 2; --i) w.insert(w.end(), {{i, c}, {i, c + 1}});
    w.insert(w.end(), {{c + 1, c}, {c + 2, c + 1}, {c + 1, c + 1}});
    Zig(w, c + 2, c + 1, c + 2, 14);
    return w;
}

std::vector<MeshPrimitive> OrdinaryStrips(const RevolvedLayout& layout) {
    using Run = RevolvedLayout::Run;
    std::vector<MeshPrimitive> out;
    auto put = [&](const Run& run, const PatchWalk& w) {
        out.push_back(PatchStrip(layout, run, w));
    };
    const Run& closing = layout.Runs().back();
    // C1Walk, C2Walk and ClosingL1Walk have three bands written into their nodes.
    if (closing.bands != 3) Fail("the closing run is no ordinary one");
    std::vector<Run> others(layout.Runs().begin(), layout.Runs().end() - 1);
    put(closing, C1Walk());
    put(closing, C2Walk());
    for (const Run& r : others) {
        if (r.bands == 1) {
            put(r, RingWalk());
            continue;
        }
        put(r, FrameWalk(r.bands));
        if (r.bands >= 3) put(r, Column14Walk(r.bands));
    }
    for (int c = 1; c <= 12; ++c) {
        for (const Run& r : others)
            if (r.bands - 3 >= c) put(r, LWalk(r.bands, c));
        if (c == 1) put(closing, ClosingL1Walk());
    }
    for (const Run& r : others)
        if (r.bands - 3 >= 13) put(r, Column13Walk(r.bands));
    for (const Run& r : others)
        if (r.bands >= 2) put(r, CornerWalk(r.bands));
    return out;
}

}  // namespace orven::scenes::geom
