/*
 * Builds the node table of a swept tube once, in the constructor, and answers later calls for
 * normals and vertices from it. Section points are scaled by the radius and laid out along each
 * ring's seam and top directions, ring after ring, which is the order Index reads. Normals come
 * from the unrounded positions, while vertices are made from the rounded ones.
 */
#include "swept_tube.h"

#include <cmath>

#include "vertex.h"

namespace orven::scenes::geom {

Vec3 Transported(Vec3 v, Vec3 from, Vec3 to) {
    const Vec3 axis = Cross(from, to);
    const double s = Length(axis), c = Dot(from, to);
    // Parallel directions leave no axis to normalise, and the division by s below would blow up.
    if (s < 1e-12) return v;
    const Vec3 k = (1 / s) * axis;
    // Rodrigues' formula with sin = s, cos = c.
    return c * v + s * Cross(k, v) + (1 - c) * Dot(k, v) * k;
}

SectionPoint CornerAt(double degrees) {
    const double a = Radians(degrees);
    return {std::cos(a), std::sin(a)};
}

std::vector<SectionPoint> Sixteen(double first) {
    std::vector<SectionPoint> s;
    for (int k = 0; k <= 16; ++k) s.push_back(CornerAt(first + 22.5 * k));
    // The cosine and sine of first + 360 may differ from those of first in the last bits; the copy
    // makes both ends equal exactly, as the constructor's == test for a closed section needs.
    s.back() = s.front();
    return s;
}

SectionPoint OnEdge(double from, double to, double f) {
    const SectionPoint a = CornerAt(from), b = CornerAt(to);
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
}

SweptRing LevelRing(Vec3 centre, Vec3 t) {
    const Vec3 w = Normalized(Cross({0, 0, 1}, t));
    return {centre, w, Cross(Normalized(t), w)};
}

SweptTube::SweptTube(std::vector<SectionPoint> section, double radius, std::vector<SweptRing> rings)
    : points_(static_cast<int>(section.size())), rings_(static_cast<int>(rings.size())) {
    const SectionPoint &first = section.front(), &last = section.back();
    closed_ = first.x == last.x && first.y == last.y;
    for (const SweptRing& ring : rings) {
        centre_.push_back(ring.centre);
        for (const SectionPoint& p : section) {
            exact_.push_back(ring.centre + radius * (p.x * ring.w + p.y * ring.up));
            stored_.push_back(Round6(exact_.back()));
        }
    }
}

Vec3 SweptTube::CellNormal(int i, int k) const {
    const Vec3 d1 = Exact(i + 1, k + 1) - Exact(i, k);
    const Vec3 d2 = Exact(i, k + 1) - Exact(i + 1, k);
    return Normalized(Cross(d1, d2));
}

Vec3 SweptTube::Smoothed(int i, int k) const {
    const int cells = points_ - 1;
    Vec3 sum;
    for (int di : {-1, 0}) {
        int c = i + di;
        // With 16 cells, node 0 takes cells 15 and 0, and so does node 16, so both copies of the
        // seam point get the same normal.
        if (closed_) c = (c + cells) % cells;
        if (c < 0 || c >= cells) continue;
        for (int dk : {-1, 0})
            if (k + dk >= 0 && k + dk < rings_ - 1) sum = sum + CellNormal(c, k + dk);
    }
    return Normalized(sum);
}

MeshVertex SweptTube::Vertex(int i, int k, Vec3 normal, double s, double t) const {
    return MakeVertexAt(normal, s, t, Stored(i, k));
}

}  // namespace orven::scenes::geom
