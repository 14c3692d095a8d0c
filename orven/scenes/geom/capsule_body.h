// The capsule body: a cylinder of radius 1 from local z = -1 to 1, closed by
// a hemispherical cap at each end, on 16 meridians m at 22.5 m degrees from
// local +x toward +y. Ring k (its texture row) lies 22.5 k degrees from the
// top pole for k = 1 ... 4 and 22.5 (16 - k) degrees from the bottom pole for
// k = 12 ... 15; the cylinder is one row of quads. A point's normal is the
// normalised sum of the unit normals of its faces (cap triangles and whole
// quads), carried into the scene by the placement.
//
// Walk: for column c (between meridians c and c + 1; -1 the seam column,
// whose meridian 15 carries u = -1/16) a cap strip (1, c), (1, c + 1),
// (1, c), top pole, for c = 0 ... 14 then -1; then a column strip (1, c + 1),
// (1, c), (1, c + 1), the pairs (k, c), (k, c + 1) down the rings, (15, c),
// bottom pole, for c = -1 first, then 0 ... 14.
#pragma once

#include "../mesh.h"
#include "vec.h"

namespace orven::scenes::geom {

ModelMesh CapsuleBody(const Affine& placement, const MeshMaterial& material);

}  // namespace orven::scenes::geom
