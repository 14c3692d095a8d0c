// Tank scene meshes 8: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void TankMesh36() {}
void TankMesh37() {}

}  // namespace orven::scenes
