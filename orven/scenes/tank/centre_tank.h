// The orange centre tank.
#pragma once

#include "../mesh.h"

namespace orven::scenes::tank {

// Built at first use from its 58-level profile table.
const ModelMesh& CentreTank();

}  // namespace orven::scenes::tank
