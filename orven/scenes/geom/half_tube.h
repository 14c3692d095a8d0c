// The half tube: a thick-walled tube of 30 sides cut lengthwise through its
// axis, of which the half below the cut plane is drawn. Each wall's section
// is half of a 30-gon inscribed in an ellipse with a corner at the bottom,
// cut through the middles of the two sides that cross the cut plane; flat
// rims lie in the cut plane between the walls' top edges, and flat half
// rings close the ends.
#pragma once

#include <vector>

#include "../mesh.h"
#include "strip.h"
#include "vec.h"

namespace orven::scenes::geom {

struct HalfTubeShape {
    double length;
    double outer_across, outer_depth;  // the outer ellipse's half-axes
    double inner_scale;  // the inner wall's half-axes against the outer's
    std::vector<double> outer_rings, inner_rings;  // fractions of the length
    std::vector<double> cross_lines;  // the rims' cross lines, 0 and 1 included
};

class HalfTube {
  public:
    // `place` takes local coordinates (along the axis, across toward side +1,
    // up out of the cut plane) to the scene.
    HalfTube(const Affine& place, HalfTubeShape shape);

    const HalfTubeShape& Shape() const { return shape_; }

    // A wall vertex on its angle line: step -7 ... 7 (12 degrees each, 0 at
    // the bottom, positive toward side +1) or the top edge (step +-8), at
    // the fraction t of the length; s is its texture u.
    MeshVertex Wall(bool outer, int step, double t, double s) const;
    // A rim point at the fraction t, w of the rim's width from its inner
    // edge (0) to its outer edge (1).
    MeshVertex Rim(int side, double t, double w) const;
    // An end-face point: a wall corner (step as above) or a rim point.
    MeshVertex EndWall(bool far, bool outer, int step) const;
    MeshVertex EndRim(bool far, int side, double w) const;

  private:
    Vec3 WallPoint(bool outer, int step, double t) const;
    Vec3 RimPoint(int side, double t, double w) const;
    Vec3 Point(double t, double across, double up) const;

    Affine place_;
    HalfTubeShape shape_;
};

}  // namespace orven::scenes::geom
