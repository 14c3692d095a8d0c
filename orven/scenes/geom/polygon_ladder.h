// A flat face cut as a ladder: two ends walk from one edge of the polygon
// around it in opposite directions, and each triangle joins the rung between
// them to the next point of one end. Consecutive triangles share a rung, so
// the ladder can be drawn as strips cut from it anywhere.
#pragma once

#include <array>
#include <vector>

namespace orven::scenes::geom {

// Triangles of a simple polygon (points in the plane, counter-clockwise) in
// ladder order from its edge (first, first + 1), each counter-clockwise, as
// point indexes. The two ends take turns, so the rungs zigzag, but an end
// whose triangle is no ear of what is left waits; where neither can move
// (the polygon bends too much for a ladder from that edge) the list is empty.
std::vector<std::array<int, 3>> Ladder(const std::vector<std::array<double, 2>>& polygon,
                                       int first);

}  // namespace orven::scenes::geom
