// The 28 thin bands around the two side columns of the tank scene.
#pragma once

#include "../mesh.h"

namespace orven::scenes::tank {

// The band drawn by TankMeshNN, NN in 3..16 (left column) or 21..34 (right
// column); built at first use.
const ModelMesh& ColumnBand(int mesh);

}  // namespace orven::scenes::tank
