/*
 * Turns (band, segment) cells into triangles whose corners come from the caller's function, and
 * lists them so that neighbours along a walk share an edge.
 */
#include "revolution.h"

namespace orven::scenes::geom {

Tri RevolutionGrid::Triangle(int i, int k, Half half) const {
    // Meridian k + dk is passed unwrapped, so the seam's far corners arrive as meridian
    // `meridians_`, not 0.
    auto c = [&](int di, int dk) { return corner_(i + di, k + dk, i, k); };
    if (k < meridians_ - 1) {
        return half == kA ? Tri{c(0, 0), c(1, 0), c(1, 1)} : Tri{c(0, 0), c(1, 1), c(0, 1)};
    }
    return half == kA ? Tri{c(0, 0), c(1, 0), c(0, 1)} : Tri{c(0, 1), c(1, 0), c(1, 1)};
}

void RevolutionGrid::Add(std::vector<Tri>& out, int band, int segment, Half half) const {
    out.push_back(Triangle(band, segment, half));
}

void RevolutionGrid::Cell(std::vector<Tri>& out, int band, int segment, Half first) const {
    Add(out, band, segment, first);
    Add(out, band, segment, first == kA ? kB : kA);
}

void RevolutionGrid::Segment(std::vector<Tri>& out, int k, int from, int to) const {
    const int step = to >= from ? 1 : -1;
    const bool seam = k == meridians_ - 1;
    // Descending, a cell is left through B's station-i edge (A's in the seam).
    const Half first = (step < 0) != seam ? kA : kB;
    for (int i = from; i != to + step; i += step) Cell(out, i, k, first);
}

void RevolutionGrid::Band(std::vector<Tri>& out, int i, int from, int to) const {
    const int step = to >= from ? 1 : -1;
    // No seam case is needed here: in both splits A holds the edge on meridian k and B the one on
    // k + 1.
    for (int k = from; k != to + step; k += step) Cell(out, i, k, step > 0 ? kA : kB);
}

}  // namespace orven::scenes::geom
