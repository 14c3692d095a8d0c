/*
 * Orders the triangles of a walk over grid cells so that each one meets the next across an edge.
 * CellTriangles finds the sides through which a cell is entered and left, and Holder says which
 * triangle of CellPair owns each side. The two must agree on the order within a pair.
 */
#include "cell_walk.h"

#include <cstdio>
#include <cstdlib>

namespace orven::scenes::geom {
namespace {

// The sides of a cell: ring i, ring i+1, column k, column k+1.
enum Side { kLowI, kHighI, kLowK, kHighK, kNone };

Side SharedSide(Node cell, Node other) {
    // Indices are compared as they stand, so a walk round a closed grid must keep counting past
    // the seam instead of wrapping.
    if (other.k == cell.k && other.i == cell.i - 1) return kLowI;
    if (other.k == cell.k && other.i == cell.i + 1) return kHighI;
    if (other.i == cell.i && other.k == cell.k - 1) return kLowK;
    if (other.i == cell.i && other.k == cell.k + 1) return kHighK;
    std::fprintf(stderr, "cell walk: cells (%d, %d) and (%d, %d) share no side\n", cell.i, cell.k,
                 other.i, other.k);
    std::abort();
}

// Which of the pair (0: the one with corner (i, k)) holds a side.
int Holder(bool rising, Side side) {
    // Each triangle owns two of the four sides. Callers rule out kNone first, since it would come
    // back as 1.
    if (rising) return side == kLowK || side == kHighI ? 0 : 1;
    return side == kLowK || side == kLowI ? 0 : 1;
}

}  // namespace

std::array<Tri, 2> CellPair(const CellGrid& grid, Node cell) {
    auto c = [&](int di, int dk) { return grid.corner(cell, {cell.i + di, cell.k + dk}); };
    std::array<Tri, 2> pair =
        grid.rising(cell)
            ? std::array<Tri, 2>{Tri{c(0, 0), c(1, 0), c(1, 1)}, Tri{c(0, 0), c(1, 1), c(0, 1)}}
            : std::array<Tri, 2>{Tri{c(0, 0), c(1, 0), c(0, 1)}, Tri{c(1, 0), c(1, 1), c(0, 1)}};
    if (!grid.counter_clockwise)
        for (Tri& t : pair) t = Flipped(t);
    return pair;
}

std::vector<Tri> CellTriangles(const CellGrid& grid, const std::vector<Node>& cells,
                               std::vector<Tri>* left) {
    std::vector<Tri> out;
    for (size_t n = 0; n < cells.size(); ++n) {
        const Node cell = cells[n];
        const bool rising = grid.rising(cell);
        const auto pair = CellPair(grid, cell);
        const Side in = n > 0 ? SharedSide(cell, cells[n - 1]) : kNone;
        const Side out_side = n + 1 < cells.size() ? SharedSide(cell, cells[n + 1]) : kNone;
        // In a rising cell, entering by the low i side and leaving by the high k side both use
        // triangle 1; triangle 0 goes to left, or is not drawn at all when left is null.
        if (in != kNone && out_side != kNone && Holder(rising, in) == Holder(rising, out_side)) {
            const int through = Holder(rising, in);
            out.push_back(pair[through]);
            if (left) left->push_back(pair[1 - through]);
            continue;
        }
        // Start at the entry side; the first cell has none, so it is ordered to finish at its
        // exit.
        const int first = in != kNone         ? Holder(rising, in)
                          : out_side != kNone ? 1 - Holder(rising, out_side)
                                              : 0;
        out.push_back(pair[first]);
        out.push_back(pair[1 - first]);
    }
    return out;
}

}  // namespace orven::scenes::geom
