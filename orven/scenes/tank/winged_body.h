// The winged body behind the stack in the tank scene: body, nose plate,
// fin, tail piece, wings, belly and three bells, one closed surface in nine
// light greys.
#pragma once

#include "../mesh.h"

namespace orven::scenes::tank {

// Built at first use: nine material runs of one triangle list each.
const ModelMesh& WingedBody();

}  // namespace orven::scenes::tank
