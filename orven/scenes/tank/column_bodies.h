// The foot cones and body cylinders of the two side columns.
#pragma once

#include "../mesh.h"
#include "column.h"

namespace orven::scenes::tank {

// Built at first use, each from its own column's constants.
const ModelMesh& FootCone(Column column);
const ModelMesh& BodyCylinder(Column column);

}  // namespace orven::scenes::tank
