// The magenta pipe along the engine's lower left side and over its upper
// rear: rings of 16 on a bent centreline (pieces 1 to 5 with two chord
// midpoints a ring), ten texture pieces, creased top and bottom lines on
// its level parts, an oblique end face and an end collar.
#pragma once

#include "../mesh.h"

namespace orven::scenes {

// EngineMesh11; built at first use.
const ModelMesh& LeftRearPipe();

}  // namespace orven::scenes
