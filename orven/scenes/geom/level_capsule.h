// The level-table capsule: a cylinder standing along y with a hemispherical
// cap on each end, sampled on columns about the axis and levels from pole to
// pole, then scaled and placed. Its normals are the smoothed normals of the
// unscaled body (the normalised sum of the unit normals of the flat faces at
// a point), carried through the scale. The centre tank's inner bodies.
//
// Walk, one GL_TRIANGLES block: the bottom fan (pole, (1, q+1), (1, q)); the
// bands from level 1 up, slot q joining column q (trailing) to q+1 (leading)
// as (L, q+1), (L+1, q+1), (L+1, q) and (L, q+1), (L+1, q), (L, q); the top fan
// (top ring, q+1), pole, (top ring, q). Texture s: q/columns at trailing
// corners, (q+1)/columns at leading ones, (q+0.5)/columns at a pole, all less
// 1 in the last slot; t = 1/2 + atan2(h, r)/pi on the unscaled body.
#pragma once

#include "../mesh.h"

namespace orven::scenes::geom {

struct LevelCapsule {
    int columns;  // column c at angle 360 c / columns from -x toward +z
    int cap_rings;  // rings of each cap between its pole and the equator
    int cylinder_steps;  // equal steps of the cylinder between the equators
    double radius;  // of the cylinder and the caps
    double half_length;  // of the cylinder
    double cap_offset;  // radians added to cap ring i's angle i pi / (2 (cap_rings + 1))
    // A point at height h, distance r, column angle a lies at
    // (xc - sx r cos a, yc + sy h, zc + sz r sin a).
    double xc, yc, zc, sx, sy, sz;
};

ModelMesh LevelCapsuleMesh(const LevelCapsule& capsule, const MeshMaterial& material);

}  // namespace orven::scenes::geom
