// Engine scene meshes 14: mesh entry points.

#include "../scene_assets.h"
#include "long_ducts.h"

namespace orven::scenes {

void EngineMesh19() { DrawMesh(LeftLongDuct()); }
void EngineMesh20() { DrawMesh(RightLongDuct()); }

}  // namespace orven::scenes
