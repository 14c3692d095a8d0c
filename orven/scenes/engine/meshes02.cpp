// Engine scene meshes 2: mesh entry points.

#include "../scene_assets.h"
#include "bell.h"

namespace orven::scenes {

void EngineMesh04() { DrawMesh(BellBody()); }

}  // namespace orven::scenes
