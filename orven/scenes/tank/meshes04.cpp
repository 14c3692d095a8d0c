// Tank scene meshes 4: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void TankMesh18() {}
void TankMesh19() {}

}  // namespace orven::scenes
