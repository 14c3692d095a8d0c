#include "inner_bodies.h"

#include <cmath>

#include "../geom/level_capsule.h"
#include "../geom/vec.h"
#include "materials.h"

namespace orven::scenes::tank {
namespace {

// A capsule of radius 2.5 and length 10 on 35 columns and 24 levels, its
// 35-sided cross-section scaled to measure 4.3 across in x and in z.
geom::LevelCapsule Capsule(double yc, double zc, double sy) {
    const double sx = 4.3 / (2.5 * (1 + std::cos(geom::kPi / 35)));
    const double sz = 4.3 / (5 * std::cos(geom::kPi / 70));
    return {35, 7, 7, 2.5, 2.5, 0.00001, 0, yc, zc, sx, sy, sz};
}

}  // namespace

const ModelMesh& LowerInnerBody() {
    static const ModelMesh mesh = geom::LevelCapsuleMesh(Capsule(-3.76984, 2.57925, 1), kWhite);
    return mesh;
}

// The lower body scaled by 0.55 along y and moved: its normals follow the
// scale, so they are not the lower body's.
const ModelMesh& UpperInnerBody() {
    static const ModelMesh mesh = geom::LevelCapsuleMesh(Capsule(5.23016, 2.67926, 0.55), kWhite);
    return mesh;
}

}  // namespace orven::scenes::tank
