// Engine scene meshes 9: mesh entry points.

#include "../scene_assets.h"
#include "rear_group.h"

namespace orven::scenes {

void EngineMesh65() { DrawMesh(RearTube(0)); }
void EngineMesh66() { DrawMesh(RearCollar(0)); }

}  // namespace orven::scenes
