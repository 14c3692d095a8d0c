// Strips given by the quads they cross. A walk is a row of cells (i, k) of a
// grid of nodes (cell (i, k) lies between nodes i, i+1 and k, k+1), each
// cell sharing a side with the next. Every cell is cut on its own diagonal,
// and its corners may differ from cell to cell (a node with one normal per
// quad). The triangles come in the order the walk crosses them; where the
// walk enters and leaves a cell through one triangle, that one alone is
// drawn and the other is left for a strip of its own.
#pragma once

#include <functional>
#include <vector>

#include "strip.h"
#include "swept_grid.h"

namespace orven::scenes::geom {

struct CellGrid {
    // True where cell (i, k) is cut along (i, k)-(i+1, k+1), false along
    // (i, k+1)-(i+1, k).
    std::function<bool(Node cell)> rising;
    // The record of node `node` as cell `cell` draws it.
    std::function<MeshVertex(Node cell, Node node)> corner;
    // (i, k), (i+1, k), (i+1, k+1) runs counter-clockwise seen from the
    // normals' side (one winding for the whole grid, so slivers of a
    // section that crosses the axis keep it too).
    bool counter_clockwise;
};

// The cell's two triangles, the one with corner (i, k) first.
std::array<Tri, 2> CellPair(const CellGrid& grid, Node cell);

// The triangles of the walk over `cells`; triangles it passes by are added
// to `left` when given.
std::vector<Tri> CellTriangles(const CellGrid& grid, const std::vector<Node>& cells,
                               std::vector<Tri>* left = nullptr);

}  // namespace orven::scenes::geom
