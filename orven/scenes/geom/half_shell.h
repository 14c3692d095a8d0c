// The half shell of revolution: rings about an axis, each a half circle of
// 17 points (lines 0 ... 16, 11.25 degrees apart) from one edge of the cut
// plane through the deepest line (8) to the other edge. Its curved surfaces
// take normals with a given axial part; its two cut faces lie flat in the
// cut plane.
#pragma once

#include <vector>

#include "../mesh.h"
#include "vec.h"

namespace orven::scenes::geom {

class HalfShellGrid {
  public:
    static constexpr int kLines = 17;

    // `place` takes local coordinates (along the axis, toward line 0, along
    // the cut plane's normal) to the scene; ring i lies at axial[i] with
    // radius[i]. Line k points cos(11.25 k) toward line 0 and sin(11.25 k)
    // away from the cut plane's normal.
    HalfShellGrid(const Affine& place, std::vector<double> axial, std::vector<double> radius);

    int Rings() const { return static_cast<int>(axial_.size()); }
    Vec3 Position(int ring, int line) const;

    // Unit normal of a curved surface on a line with the axial part n_a,
    // toward the axis (inner) or away from it. On the edge lines 0 and 16 it
    // leans half a facet (5.625 degrees) into the shell, as a smoothed
    // surface whose only cells there lie on one side.
    Vec3 CurvedNormal(int line, double n_a, bool inner) const;
    // The cut faces' normal: the cut plane's, away from the shell.
    Vec3 CutNormal() const;

    MeshVertex Vertex(int ring, int line, Vec3 normal) const;

  private:
    Affine place_;
    std::vector<double> axial_, radius_;
    std::vector<Vec3> positions_;
};

}  // namespace orven::scenes::geom
