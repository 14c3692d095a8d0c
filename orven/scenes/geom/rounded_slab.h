// The rounded slab: a sphere cut into four quarters pushed apart to the
// corners of a square, joined by flat bridges, with a flat top and bottom.
// In its unit frame the point of quadrant q (A +X+Y, B -X+Y, C -X-Y, D +X-Y;
// signs sx, sy), latitude i (-4 ... 4, phi = 22.5 i) and step j (0 ... 4,
// theta = 22.5 j, from the side facing +-X to the side facing +-Y) lies at
// (sx (1 + cos phi cos theta), sy (1 + cos phi sin theta), sin phi); at
// i = +-4 every step meets in the corner (sx, sy, +-1).
//
// Points are named by label: the quadrant letter, the latitude, a colon and
// the step ("B-1:4", "A0:2"); a corner has no step ("A4", "C-4"). A trailing
// '*' marks an instance whose u is taken less 1. Normals: the normalised sum
// of the unit normals of a point's faces in the unit frame, carried into the
// scene by the placement. Texture u = 1/2 + atan2(Y, X) / 2 pi,
// v = 1/2 + asin(Z / |p|) / pi of the unit-frame point.
#pragma once

#include <map>
#include <string>

#include "../mesh.h"
#include "vec.h"

namespace orven::scenes::geom {

class RoundedSlab {
  public:
    explicit RoundedSlab(const Affine& placement);

    // The vertex record of a label; aborts on a label the slab does not have.
    MeshVertex At(const std::string& label) const;
    // A block of the labels in a text ("C4 D4* C4 ...").
    MeshPrimitive Block(GLenum mode, const std::string& labels) const;

  private:
    std::map<std::string, MeshVertex> points_;
};

}  // namespace orven::scenes::geom
