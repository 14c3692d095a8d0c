/*
 * Turns rings of 16 points into the triangles, strips and fans of a tube. A TubeGrid settles its
 * positions in the constructor, along with the normals where one per corner is enough, and is only
 * read through const methods afterwards. Free functions choose which quads to cross and in what
 * order; AddQuads and AddWalk turn that order into triangles through QuadTriangle, and Strip joins
 * them. Angle indices stay unwrapped until a position, normal or group is looked up, so texture
 * coordinates can run past the seam.
 */
#include "capped_tube.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "vertex.h"

namespace orven::scenes::geom {
namespace {

constexpr double kStep = 360.0 / TubeGrid::kSides;

// The % operator keeps the sign of its left operand, so 16 is added before a second %: -1 gives
// 15, and 16 gives 0.
int Wrap(int i) { return ((i % TubeGrid::kSides) + TubeGrid::kSides) % TubeGrid::kSides; }

}  // namespace

TubeGrid::TubeGrid(std::vector<TubeRing> rings, std::vector<bool> cross_rows, TubeShading shading)
    : rings_(std::move(rings)), cross_(std::move(cross_rows)), shading_(std::move(shading)) {
    // A short or empty list leaves the remaining rows on the default split, which Straight relies
    // on.
    cross_.resize(rings_.size(), false);
    for (const TubeRing& r : rings_) {
        for (int i = 0; i < kSides; ++i) {
            const double a = Radians(i * kStep);
            // Both lists are filled ring by ring, so corner (i, j) sits at j * 16 + i. Quad
            // normals come from this unmapped, unrounded copy.
            exact_.push_back(r.centre + std::cos(a) * r.u + std::sin(a) * r.w);
            stored_.push_back(Round6(Drawn(exact_.back())));
        }
    }
    if (shading_.group || shading_.own_corner) return;  // normals by quad, found on demand
    // Runs last because Smoothed reads exact_, including the ring above the corner. With neither
    // group nor own_corner set, the quad passed in makes no difference, so (i, 0) will do.
    for (int j = 0; j < static_cast<int>(rings_.size()); ++j)
        for (int i = 0; i < kSides; ++i) normals_.push_back(Smoothed(i, j, i, 0));
}

bool TubeGrid::Framed() const {
    const Affine identity;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (shading_.frame.m[r][c] != identity.m[r][c]) return true;
    const Vec3 t = shading_.frame.t;
    return t.x != 0 || t.y != 0 || t.z != 0;
}

Vec3 TubeGrid::Drawn(Vec3 p) const { return Framed() ? shading_.frame.Point(p) : p; }

Vec3 TubeGrid::DrawnNormal(Vec3 n) const { return Framed() ? shading_.frame.Normal(n) : n; }

TubeGrid TubeGrid::Straight(const TubeFrame& f, int rows) {
    std::vector<TubeRing> rings;
    // Closing the last row takes rows + 1 rings; with 16 rows, ring 4 sits a quarter of the way
    // along A. rows must be at least 1 because it is the divisor.
    for (int j = 0; j <= rows; ++j) rings.push_back({f.c0 + (double(j) / rows) * f.A, f.U, f.W});
    return TubeGrid(std::move(rings), {});
}

Vec3 TubeGrid::Position(int i, int j) const {
    const auto& p = stored_[j * kSides + Wrap(i)];
    return {p[0], p[1], p[2]};
}

Vec3 TubeGrid::QuadNormal(int i, int j) const {
    // From the unrounded corners: on a small tube the six-digit positions
    // would tilt the normals by up to a milliradian.
    auto p = [&](int a, int b) { return exact_[b * kSides + Wrap(a)]; };
    // The cross product of the diagonals points out of the tube when u x w runs from ring j toward
    // ring j + 1. Only the angle index wraps, so j must lie in 0 ... Rows() - 1.
    return Normalized(Cross(p(i + 1, j + 1) - p(i, j), p(i, j + 1) - p(i + 1, j)));
}

int TubeGrid::Group(int i, int j) const { return shading_.group ? shading_.group(Wrap(i), j) : 0; }

Vec3 TubeGrid::SideNormal(int i, int j) const {
    // No row starts at the last ring, so its corners use the row below: with 16 rows, ring 16
    // looks at quad (i, 15).
    if (shading_.group || shading_.own_corner) return SideNormal(i, j, i, std::min(j, Rows() - 1));
    return normals_[j * kSides + Wrap(i)];
}

Vec3 TubeGrid::SideNormal(int i, int j, int qi, int qj) const {
    if (!shading_.group && !shading_.own_corner) return normals_[j * kSides + Wrap(i)];
    return Smoothed(i, j, qi, qj);
}

// Sums the quads round corner (i, j) that share the group of quad (qi, qj). On a straight circular
// tube the facets beside corner 1 face 11.25 and 33.75 degrees, so the result faces 22.5, along
// the radius.
Vec3 TubeGrid::Smoothed(int i, int j, int qi, int qj) const {
    auto own = [&](int a, int b) {
        return shading_.own_corner && shading_.own_corner(Wrap(a), b, Wrap(i), j);
    };
    if (own(qi, qj)) return DrawnNormal(QuadNormal(qi, qj));
    const int group = Group(qi, qj);
    Vec3 sum;
    for (int b : {j - 1, j}) {
        // Corners on the first and last ring have quads on one side only, so at most two are
        // summed there.
        if (b < 0 || b >= Rows()) continue;
        for (int a : {i - 1, i})
            if (Group(a, b) == group && !own(a, b)) sum = sum + QuadNormal(a, b);
    }
    if (j == 0) {
        // At the first end u x w points into the tube, so subtracting it adds the end's outward
        // face, with the weight of one quad.
        for (int r : shading_.rounded_first_end)
            if (Wrap(r) == Wrap(i)) sum = sum - Normalized(Cross(rings_[0].u, rings_[0].w));
    }
    return DrawnNormal(Normalized(sum));
}

Vec3 TubeGrid::FirstEndNormal() const {
    return DrawnNormal(-Normalized(Cross(rings_.front().u, rings_.front().w)));
}

Vec3 TubeGrid::LastEndNormal() const {
    return DrawnNormal(Normalized(Cross(rings_.back().u, rings_.back().w)));
}

MeshVertex TubeGrid::SideVertex(int i, int j, double s, double t) const {
    return MakeVertex(SideNormal(i, j), s, t, Position(i, j));
}

MeshVertex TubeGrid::SideVertexIn(int qi, int qj, int i, int j, double s, double t) const {
    return MakeVertex(SideNormal(i, j, qi, qj), s, t, Position(i, j));
}

MeshVertex TubeGrid::EndVertex(int i, bool last) const {
    return MakeVertex(last ? LastEndNormal() : FirstEndNormal(), 0, 0,
                      Position(i, last ? Rows() : 0));
}

Tri TubeGrid::QuadTriangle(int i, int j, int half, const TexRule& tex) const {
    auto corner = [&](int di, int dj) {
        // The corner index goes to the rule unwrapped: the far corner of quad 15 is 16, which
        // GridTex turns into s = 1 while Position folds it to angle 0. Wrapped, the texture would
        // run backwards across that facet.
        const auto [s, t] = tex(i, j, i + di, j + dj);
        return SideVertexIn(i, j, i + di, j + dj, s, t);
    };
    Tri tri;
    // Half 0 holds the bottom side under either split, and AddWalk and DiagonalBand depend on this
    // listing.
    if (cross_[j]) {
        tri = half == 0 ? Tri{corner(0, 0), corner(1, 0), corner(1, 1)}
                        : Tri{corner(0, 0), corner(1, 1), corner(0, 1)};
    } else {
        tri = half == 0 ? Tri{corner(0, 0), corner(1, 0), corner(0, 1)}
                        : Tri{corner(1, 0), corner(1, 1), corner(0, 1)};
    }
    return shading_.frame.Mirrors() ? Flipped(tri) : tri;
}

void TubeGrid::AddQuads(std::vector<Tri>& out, const std::vector<std::array<int, 2>>& quads,
                        const TexRule& tex, int first_half) const {
    for (const auto& [i, j] : quads) {
        out.push_back(QuadTriangle(i, j, first_half, tex));
        out.push_back(QuadTriangle(i, j, 1 - first_half, tex));
    }
}

void TubeGrid::AddWalk(std::vector<Tri>& out, const std::vector<std::array<int, 2>>& quads,
                       const TexRule& tex, std::vector<Tri>* passed) const {
    // The half that holds the side toward quad n: bottom and the far side
    // (i+1) lie in half 0 of a quad split along (i, j)-(i+1, j+1), bottom and
    // the near side (i) in half 0 of one split the other way.
    auto half_toward = [&](const std::array<int, 2>& q, const std::array<int, 2>& n) {
        const bool bottom = n[1] == q[1] - 1, top = n[1] == q[1] + 1;
        // Wrapping lets a walk cross the seam from quad 15 to quad 0. A neighbour that is not
        // below, above or far counts as near without a check.
        const bool far = n[1] == q[1] && Wrap(n[0]) == Wrap(q[0] + 1);
        if (bottom) return 0;
        if (top) return 1;
        return cross_[q[1]] == far ? 0 : 1;
    };
    for (size_t k = 0; k < quads.size(); ++k) {
        int first = 0;
        if (k + 1 < quads.size()) {
            const int out_half = half_toward(quads[k], quads[k + 1]);
            // In a crossed row, arriving at (3, 0) from (2, 0) and leaving for (3, 1) uses half 1
            // both times, so half 1 is drawn and half 0 goes to passed.
            if (passed && k > 0 && half_toward(quads[k], quads[k - 1]) == out_half) {
                out.push_back(QuadTriangle(quads[k][0], quads[k][1], out_half, tex));
                passed->push_back(QuadTriangle(quads[k][0], quads[k][1], 1 - out_half, tex));
                continue;
            }
            // The half that touches the next quad goes last, so the strip can step over their
            // shared side.
            first = 1 - out_half;
        } else if (k > 0) {
            // The last quad has no exit and starts with the half it is entered by; a walk of one
            // quad starts with half 0.
            first = half_toward(quads[k], quads[k - 1]);
        }
        out.push_back(QuadTriangle(quads[k][0], quads[k][1], first, tex));
        out.push_back(QuadTriangle(quads[k][0], quads[k][1], 1 - first, tex));
    }
}

std::vector<std::array<int, 2>> RowQuads(int j, int from, int to) {
    std::vector<std::array<int, 2>> q;
    const int step = to >= from ? 1 : -1;
    // Both ends are included, so from == to gives one quad and 15 to 0 gives sixteen, counting
    // down.
    for (int i = from; i != to + step; i += step) q.push_back({i, j});
    return q;
}

std::vector<std::array<int, 2>> ColumnQuads(int i, int from, int to) {
    std::vector<std::array<int, 2>> q;
    const int step = to >= from ? 1 : -1;
    for (int j = from; j != to + step; j += step) q.push_back({i, j});
    return q;
}

std::pair<double, double> GridTex(int, int, int ci, int cj) {
    return {ci / double(TubeGrid::kSides), cj / double(TubeGrid::kSides)};
}

MeshPrimitive FirstEndFan(const TubeGrid& grid) {
    std::vector<MeshVertex> rim;
    // The rim runs down here and up in LastEndFan because the two ends face opposite ways along
    // the axis.
    for (int i = 14; i >= 0; --i) rim.push_back(grid.EndVertex(i, false));
    return Fan(grid.EndVertex(15, false), rim);
}

MeshPrimitive LastEndFan(const TubeGrid& grid) {
    std::vector<MeshVertex> rim;
    for (int i = 1; i <= 15; ++i) rim.push_back(grid.EndVertex(i, true));
    return Fan(grid.EndVertex(0, true), rim);
}

MeshPrimitive EndFan(const TubeGrid& grid, bool last, int hub, int step,
                     const std::function<std::optional<Vec3>(int i)>& normal) {
    auto vertex = [&](int i) {
        const std::optional<Vec3> own = normal ? normal(i) : std::nullopt;
        if (!own) return grid.EndVertex(i, last);
        // The callback's normal skips the frame's map, so it must be given as drawn, like the
        // position beside it.
        return MakeVertex(*own, 0, 0, grid.Position(i, last ? grid.Rows() : 0));
    };
    std::vector<MeshVertex> rim;
    for (int m = 1; m < TubeGrid::kSides; ++m) rim.push_back(vertex(Wrap(hub + step * m)));
    return Fan(vertex(Wrap(hub)), rim);
}

std::vector<Tri> WalkTriangles(const TubeGrid& grid,
                               std::initializer_list<std::vector<std::array<int, 2>>> runs,
                               const TubeGrid::TexRule& tex, std::vector<Tri>* passed) {
    std::vector<std::array<int, 2>> all;
    // Joining the runs first lets AddWalk see the turns between them, so each run must end beside
    // the quad where the next begins.
    for (const auto& r : runs) all.insert(all.end(), r.begin(), r.end());
    std::vector<Tri> t;
    grid.AddWalk(t, all, tex, passed);
    return t;
}

std::vector<Tri> DiagonalBand(const TubeGrid& grid, int i, int j, int half, int count,
                              const TubeGrid::TexRule& tex) {
    std::vector<Tri> band;
    // Four triangles from half 0 of quad (0, 0) are (0, 0) half 0, (1, 0) half 1, (1, 1) half 0
    // and (2, 1) half 1.
    for (int n = 0; n < count; ++n) {
        // Checked for each triangle because j changes along the band. Under the other split half 0
        // lacks the far side, and the step to i + 1 would share no edge.
        if (!grid.CrossRow(j)) {
            std::fprintf(stderr, "mesh walk: a diagonal band over a row split the other way\n");
            std::abort();
        }
        band.push_back(grid.QuadTriangle(i, j, half, tex));
        // The lower half's far side leads to the next facet's upper half,
        // the upper half's top to the next row's lower half.
        if (half == 0) {
            ++i;
        } else {
            ++j;
        }
        half = 1 - half;
    }
    return band;
}

MeshPrimitive SideWalkStrip(const TubeGrid& grid, const std::vector<std::array<int, 2>>& walk,
                            int first_ring) {
    MeshPrimitive b{GL_TRIANGLE_STRIP, {}};
    // Points are emitted as they come, so the walk must already be in strip order. Texture rows
    // count from first_ring, not from the grid's ring 0.
    for (const auto& [i, j] : walk)
        b.vertices.push_back(grid.SideVertex(i, first_ring + j, i / 16.0, j / 16.0));
    return b;
}

std::vector<MeshPrimitive> StaircaseSide(const TubeGrid& grid, const TubeGrid::TexRule& tex) {
    std::vector<MeshPrimitive> blocks;
    auto strip = [&](std::vector<std::vector<std::array<int, 2>>> runs, StripShape shape) {
        std::vector<Tri> tris;
        for (const auto& run : runs) grid.AddQuads(tris, run, tex);
        blocks.push_back(Strip(tris, shape));
    };
    strip({RowQuads(0, 0, 15), ColumnQuads(15, 1, 14), RowQuads(15, 15, 0)}, {false, true});
    // Strip m holds 2 * (15 - m) quads, 28 down to 2. These 210 and the 46 of the first strip
    // cover all 256 quads once.
    for (int m = 1; m <= 14; ++m)
        strip({ColumnQuads(m - 1, 1, 15 - m), RowQuads(15 - m, m, 14)}, {});
    return blocks;
}

ModelMesh CappedTube16(const TubeFrame& frame, const MeshMaterial& material) {
    const TubeGrid grid = TubeGrid::Straight(frame, 16);
    std::vector<MeshPrimitive> blocks;
    auto strip = [&](std::vector<std::vector<std::array<int, 2>>> runs, StripShape shape) {
        std::vector<Tri> tris;
        for (const auto& run : runs) grid.AddQuads(tris, run, GridTex);
        blocks.push_back(Strip(tris, shape));
    };
    strip({RowQuads(0, 0, 15), ColumnQuads(15, 1, 15)}, {false, false, true});
    strip({ColumnQuads(0, 1, 15), RowQuads(15, 1, 14)}, {false, false, true});
    for (int k = 2; k <= 14; ++k)
        strip({ColumnQuads(k - 1, 1, 16 - k), RowQuads(16 - k, k, 14)}, {});
    // The strips shrink by two quads each, 31, 29, 27 and so on to 3, and this last single quad
    // completes the 256.
    strip({{{14, 1}}}, {});
    blocks.push_back(LastEndFan(grid));
    blocks.push_back(FirstEndFan(grid));
    return {true, {{material, std::move(blocks)}}};
}

}  // namespace orven::scenes::geom
