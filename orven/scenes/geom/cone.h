// The 16-sided cone: a flat 16-gon base and 16 side triangles meeting at the
// point. Ring point R_k lies at C + r (cos(22.5 k) e1 + sin(22.5 k) e2),
// e2 = a x e1 for the axis a from the base centre C toward the point, so k
// runs counter-clockwise seen from the point. Normals: the base's flat; on
// the sides smoothed over the faces within the crease angle (a ring point's
// two side triangles, the point's three nearest). Texture: R_k (k/16, 0.25),
// the point ((j + 0.5)/16, 1) in side triangle j.
//
// One GL_TRIANGLES block: the base as a fan from R15 (R15, R(14 - j),
// R(13 - j) for j = 0 ... 13), then side triangles R(j + 1), point, R(j) for
// j = 0 ... 14 and last the seam triangle j = -1, whose R15 carries u = seam_u.
#pragma once

#include "../mesh.h"
#include "vec.h"

namespace orven::scenes::geom {

struct ConeSpec {
    Vec3 base_centre, point, e1;
    double radius;
    double seam_u;  // about -1/16
};

ModelMesh Cone16(const ConeSpec& cone, const MeshMaterial& material);

}  // namespace orven::scenes::geom
