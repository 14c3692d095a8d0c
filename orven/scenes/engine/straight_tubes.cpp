#include "straight_tubes.h"

#include "../geom/capped_tube.h"
#include "engine_materials.h"

namespace orven::scenes {
namespace {

using geom::Vec3;

// The unit tube placed by its end centres: the seam runs along the axis's
// heading turned a quarter anticlockwise seen from +z, so a level tube's
// k = 4 line is its top.
ModelMesh Placed(Vec3 c0, Vec3 c1, double r, const MeshMaterial& material) {
    const Vec3 axis = c1 - c0;
    const Vec3 a = geom::Normalized(axis);
    const Vec3 e0 = geom::Normalized({-a.y, a.x, 0});
    const Vec3 e1 = geom::Cross(a, e0);
    return geom::CappedTube16({c0, axis, r * e0, r * e1}, material);
}

}  // namespace

const ModelMesh& MagentaCrossPipe() {
    static const ModelMesh mesh =
        Placed({-4.51665, 2.17023, 1.25428}, {4.81772, 2.17021, 1.25407}, 0.2, kEngineMagenta);
    return mesh;
}

const ModelMesh& ShortBlueTube() {
    static const ModelMesh mesh =
        Placed({-4.75487, 2.56984, 1.20129}, {-4.42385, 2.86044, 1.20128}, 0.25, kEngineDarkBlue);
    return mesh;
}

const ModelMesh& UpperBlueTube() {
    static const ModelMesh mesh =
        Placed({3.97732, 3.27906, 1.20108}, {3.02047, 4.08194, 1.20110}, 0.25, kEngineDarkBlue);
    return mesh;
}

}  // namespace orven::scenes
