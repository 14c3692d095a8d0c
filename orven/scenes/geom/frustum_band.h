// The capped frustum band: rings of n points about a vertical axis, from a
// bottom ring to a top ring in K equal steps, the side shaded smoothly about
// the axis, closed by a flat fan at each end whose hub is a rim point. One
// GL_TRIANGLES block: the side band by band, then the top fan, then the
// bottom fan. Bands of the side columns, foot cones and body cylinders.
#pragma once

#include "../mesh.h"

namespace orven::scenes::geom {

struct FrustumBand {
    int sides;  // n; column n is the texture seam, column 0's place and normal
    int steps;  // K height steps (K + 1 rings)
    double cx, cz;  // axis
    double y0, y1;  // bottom and top ring heights
    // Half extents of the bottom and top rings along x and z. Column i lies at
    // angle a = 360 i / n from -x toward +z: (cx - rx cos a, y, cz + rz sin a).
    double rx0, rz0, rx1, rz1;
};

// Side triangles (i, j+1), (i, j), (i+1, j) and (i, j+1), (i+1, j), (i+1, j+1)
// for j = 0..K-1, i = 0..n-1, textured (i/n, j/K), with the outward normal of
// the bottom ring's ellipse tilted by the side's slope; top fan (0, k+1, k+2)
// and bottom fan (n-1, n-2-k, n-3-k), normals straight up and down, texture
// (0, 0).
MeshPrimitive FrustumBandList(const FrustumBand& band);

ModelMesh FrustumBandMesh(const FrustumBand& band, const MeshMaterial& material);

}  // namespace orven::scenes::geom
