// Tank scene meshes 1: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void TankMesh01() {}
void TankMesh02() {}

}  // namespace orven::scenes
