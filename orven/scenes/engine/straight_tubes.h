// The three capped sixteen-sided tubes of the middle layer: the magenta pipe
// across the engine and the two short dark-blue tubes beside the bent pipe.
#pragma once

#include "../mesh.h"

namespace orven::scenes {

// EngineMesh05, 06 and 09; built at first use.
const ModelMesh& MagentaCrossPipe();
const ModelMesh& ShortBlueTube();
const ModelMesh& UpperBlueTube();

}  // namespace orven::scenes
