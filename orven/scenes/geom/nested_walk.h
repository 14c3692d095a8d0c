// The nested-L walk of an n x n grid of quads: n triangle strips that peel
// the grid from one corner, each running along one band and turning into the
// band across, until a single quad is left. The capped tube's side (n = 16)
// and each face of the grid box (n = 4) are drawn this way.
#pragma once

#include <array>
#include <vector>

namespace orven::scenes::geom {

// Grid points (i, j), i around or across and j along, of the n strips in
// drawing order. Quad (i, j) lies between points i..i+1 and j..j+1 and is
// split along (i+1, j)-(i, j+1). The first strip takes band j = 0 and column
// n-1, the second column 0 and band n-1, each further one the next column
// and band inward; a point repeats where a strip starts, turns, and just
// before the end of the first two strips.
std::vector<std::vector<std::array<int, 2>>> NestedLWalk(int n);

// The side of a 16 x 16 tube grid whose first band is split along (i, 0)-
// (i+1, 1): a border strip (125 points) that leaves one triangle of each of
// the quads (15, 0) and (15, 15) to a four-point strip of its own, then the
// nested strips of NestedLWalk(16) from its third on. In drawing order: the
// triangle of (15, 15), the one of (15, 0), the border, the nested strips.
struct TubeSideWalk {
    std::vector<std::array<int, 2>> last_corner, first_corner, border;
    std::vector<std::vector<std::array<int, 2>>> nested;
};
TubeSideWalk BorderedTubeSide();

}  // namespace orven::scenes::geom
