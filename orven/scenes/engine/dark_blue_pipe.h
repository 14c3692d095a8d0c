// The dark-blue pipe on the engine's +x side: a long leaning run from inside
// the lower body, a bend to the vertical and an S over to the upper run.
#pragma once

#include "../mesh.h"

namespace orven::scenes {

// EngineMesh13; built at first use.
const ModelMesh& DarkBluePipe();

}  // namespace orven::scenes
