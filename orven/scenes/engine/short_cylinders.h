// The two short magenta cylinders of the engine scene.
#pragma once

#include "../mesh.h"

namespace orven::scenes {

// Capped cylinder continued by a slanted segment; built at first use.
const ModelMesh& ShortCylinderSlanted();
// Plain capped cylinder.
const ModelMesh& ShortCylinderPlain();

}  // namespace orven::scenes
