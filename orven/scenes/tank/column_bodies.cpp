#include "column_bodies.h"

#include "../geom/frustum_band.h"
#include "materials.h"

namespace orven::scenes::tank {
namespace {

// The foot cone is 0.95 high: its side normals (0.953583, 0.301131) are those
// of that height, and so is the right column's cone. The left column's table
// writes its bottom ring -10.6448, the six-digit form of -10.64485.
constexpr double kConeHeight = 0.95;

geom::FrustumBand Cone(double cx, double top) {
    return {45, 6, cx, 2.67926, top - kConeHeight, top, 0.65, 0.65, 0.35, 0.35};
}

geom::FrustumBand Cylinder(double cx, double bottom) {
    return {40, 16, cx, 2.67926, bottom, 4.15558, 0.6, 0.6, 0.6, 0.6};
}

}  // namespace

const ModelMesh& FootCone(Column column) {
    static const ModelMesh left = geom::FrustumBandMesh(Cone(-3.2, -9.69485), kConeGrey);
    static const ModelMesh right = geom::FrustumBandMesh(Cone(3.20001, -9.69485), kConeGrey);
    return column == Column::kLeft ? left : right;
}

const ModelMesh& BodyCylinder(Column column) {
    static const ModelMesh left = geom::FrustumBandMesh(Cylinder(-3.2, -9.29438), kWhite);
    static const ModelMesh right = geom::FrustumBandMesh(Cylinder(3.20001, -9.29437), kWhite);
    return column == Column::kLeft ? left : right;
}

}  // namespace orven::scenes::tank
