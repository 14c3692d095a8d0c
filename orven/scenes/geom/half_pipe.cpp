#include "half_pipe.h"

#include <cmath>
#include <cstdlib>
#include <utility>

namespace orven::scenes::geom {
namespace {

constexpr Vec3 kUp{0, 1, 0};
constexpr double kLining = 0.75;
constexpr int kBands = 4;

// The parametric angle of profile line k (1 ... 15) on the half ellipse.
double LineAngle(int k) { return Radians(6.0 + 12.0 * (k - 1)); }

Vec3 TurnedLevel(Vec3 v, double degrees) {
    const double a = Radians(degrees), c = std::cos(a), s = std::sin(a);
    return {c * v.x + s * v.z, v.y, -s * v.x + c * v.z};
}

}  // namespace

std::vector<DuctStation> LevelPath(Vec3 start, Vec3 along, double depth,
                                   const std::vector<DuctSegment>& segments) {
    std::vector<DuctStation> out = {{start, along, depth}};
    for (const DuctSegment& s : segments) {
        const DuctStation& last = out.back();
        const Vec3 chord = TurnedLevel(last.along, s.turn / 2);
        out.push_back({last.point + s.chord * chord, TurnedLevel(last.along, s.turn), depth});
    }
    return out;
}

HalfPipeDuct::HalfPipeDuct(DuctShape shape) : shape_(std::move(shape)) {}

const std::vector<double>& HalfPipeDuct::Slices(DuctSurface s) const {
    switch (s) {
        case DuctSurface::kOuter: return shape_.outer_slices;
        case DuctSurface::kLining: return shape_.lining_slices;
        default: return shape_.rim_slices;
    }
}

int HalfPipeDuct::Rows(DuctSurface s) const {
    return PathStations() + static_cast<int>(Slices(s).size());
}

double HalfPipeDuct::Along(DuctSurface s, int row) const {
    const int k = row - PathStations();
    return k < 0 ? 0 : shape_.end_length * Slices(s)[k];
}

HalfPipeDuct::Frame HalfPipeDuct::FrameOf(DuctSurface s, int row) const {
    const DuctStation& st = shape_.path[std::min(row, PathStations() - 1)];
    Frame f{st.point, st.along, shape_.open_side * Cross(kUp, st.along), st.depth, st.height};
    f.point = f.point + Along(s, row) * f.along;
    return f;
}

std::array<double, 2> HalfPipeDuct::Section(DuctSurface s, int node, const Frame& f) const {
    const double b = shape_.half_height * f.height;
    const double rim = b * std::cos(LineAngle(1));
    if (!IsWall(s)) {
        const double h = rim * (1 - (1 - kLining) * node / kBands);
        return {s == DuctSurface::kRimLow ? -h : h, 0};
    }
    const double scale = s == DuctSurface::kLining ? kLining : 1;
    if (node == 0 || node == 16) return {scale * (node == 0 ? -rim : rim), 0};
    const double t = LineAngle(node);
    return {-scale * b * std::cos(t), scale * f.depth * std::sin(t)};
}

Vec3 HalfPipeDuct::Position(DuctSurface s, int node, int row) const {
    const Frame f = FrameOf(s, row);
    const auto [h, w] = Section(s, node, f);
    Vec3 p = f.point + h * kUp - w * f.open;
    if (row == 0 && shape_.near_plane)
        p = p +
            (Dot(shape_.near_point - p, shape_.near_normal) / Dot(f.along, shape_.near_normal)) *
                f.along;
    return p;
}

Vec3 HalfPipeDuct::Normal(DuctSurface s, int node, int row) const {
    const Frame f = FrameOf(s, row);
    if (!IsWall(s)) return f.open;
    const double sign = s == DuctSurface::kOuter ? 1 : -1;
    if (node == 0) return -sign * kUp;
    if (node == 16) return sign * kUp;
    const double t = LineAngle(node), b = shape_.half_height * f.height;
    return sign * Normalized((-std::sin(t) / f.depth) * f.open - (std::cos(t) / b) * kUp);
}

Vec3 HalfPipeDuct::FacetNormal(DuctSurface s, int cell, int row) const {
    const Frame f = FrameOf(s, row);
    const auto [h0, w0] = Section(s, cell, f);
    const auto [h1, w1] = Section(s, cell + 1, f);
    // The chord from line `cell` to the next, turned a quarter in the section.
    const double sign = s == DuctSurface::kOuter ? 1 : -1;
    return sign * Normalized((h0 - h1) * f.open - (w1 - w0) * kUp);
}

Vec3 HalfPipeDuct::EndNormal(bool far) const {
    if (far) return shape_.path.back().along;
    return shape_.near_plane ? shape_.near_normal : -shape_.path.front().along;
}

std::vector<Tri> WalkTriangles(const CellGrid& grid, const std::vector<Node>& cells) {
    // Each cell is cut so that the walk runs on without turning: a cell
    // crossed between its k sides on the diagonal whose triangles leave the
    // far side as the strip's last edge, between its i sides on the other;
    // a cell left through a side next to the one
    // it was entered by rising where both sides are its low ones or both
    // its high ones.
    auto low = [](Node cell, Node other) { return other.i < cell.i || other.k < cell.k; };
    std::vector<std::pair<Node, bool>> cuts;
    for (size_t n = 0; n < cells.size() && cells.size() > 1; ++n) {
        const Node c = cells[n];
        const Node a = cells[n > 0 ? n - 1 : n + 1],
                   b = cells[n + 1 < cells.size() ? n + 1 : n - 1];
        const bool turn = a.i != b.i && a.k != b.k;
        cuts.push_back({c, turn ? low(c, a) == low(c, b) : (a.k == c.k) == grid.counter_clockwise});
    }
    CellGrid walk = grid;
    walk.rising = [&grid, cuts](Node cell) {
        for (const auto& [c, rising] : cuts)
            if (c.i == cell.i && c.k == cell.k) return rising;
        return grid.rising(cell);
    };
    std::vector<Tri> left;
    std::vector<Tri> out = CellTriangles(walk, cells, &left);
    if (!left.empty()) std::abort();
    return out;
}

}  // namespace orven::scenes::geom
