// A solid of flat faces (triangles, quads, polygons) over shared points, for
// smoothed normals: the normal at a corner of face F is the normalised sum of
// the unit normals of the faces that hold that point and turn less than the
// crease angle away from F (F included), each face counted once whatever its
// area or the number of its triangles.
#pragma once

#include <vector>

#include "vec.h"

namespace orven::scenes::geom {

// The crease angle of the scenes' smoothed solids: anything from 31.5 to
// 42.5 degrees gives the same normals on every one of them.
constexpr double kCreaseDegrees = 37;

class FacetedSolid {
  public:
    int AddPoint(Vec3 p);
    // Corners in order around the face; the face is turned to face away from
    // `inside`, a point inside the (convex) solid.
    int AddFace(std::vector<int> corners, Vec3 inside);

    const Vec3& Point(int i) const { return points_[i]; }
    const Vec3& FaceNormal(int f) const { return normals_[f]; }
    Vec3 CornerNormal(int face, int point, double crease_degrees) const;
    // The same with every face at the point, for solids without a crease.
    Vec3 PointNormal(int point) const;

  private:
    std::vector<Vec3> points_;
    std::vector<std::vector<int>> faces_of_point_;
    std::vector<Vec3> normals_;
};

}  // namespace orven::scenes::geom
