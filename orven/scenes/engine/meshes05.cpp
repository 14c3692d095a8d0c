// Engine scene meshes 5: mesh entry points.

#include "../scene_assets.h"
#include "left_group.h"

namespace orven::scenes {

void EngineMesh73() { DrawMesh(StackedUpper(0)); }

}  // namespace orven::scenes
