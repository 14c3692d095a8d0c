// A torus sampled on an (n + 1) x (n + 1) grid: point (i, j) lies at ring
// angle 2 pi i / n and tube angle 2 pi j / n, with texture (i / n, j / n).
// Points with i = n or j = n repeat those with 0 there, bit for bit, apart
// from the texture. The local torus has ring radius R and tube radius r:
//   ((R + r sin psi) cos theta, (R + r sin psi) sin theta, -r cos psi),
// tube index 0 at the local -z pole; an affine placement carries it and its
// outward normals (through the inverse transpose) into the scene.
#pragma once

#include <array>
#include <vector>

#include "../mesh.h"
#include "vec.h"

namespace orven::scenes::geom {

using GridPoint = std::array<int, 2>;

// Grid points of a walk, appended in the idioms the walks are written in.
class GridWalk {
  public:
    GridWalk& Add(int i, int j) {
        points_.push_back({i, j});
        return *this;
    }
    // (ia, j), (ib, j) for j from j0 to j1, either way.
    GridWalk& PairsAlongJ(int ia, int ib, int j0, int j1);
    // (i, ja), (i, jb) for i from i0 to i1, either way.
    GridWalk& PairsAlongI(int ja, int jb, int i0, int i1);
    const std::vector<GridPoint>& Points() const { return points_; }

  private:
    std::vector<GridPoint> points_;
};

class TorusGrid {
  public:
    TorusGrid(int n, double ring_radius, double tube_radius, const Affine& placement);

    MeshVertex At(int i, int j) const;
    // A triangle strip through the given grid points.
    MeshPrimitive Strip(const std::vector<GridPoint>& points) const;

  private:
    int n_;
    std::vector<MeshVertex> cells_;  // (i mod n, j mod n), texture unset
};

}  // namespace orven::scenes::geom
