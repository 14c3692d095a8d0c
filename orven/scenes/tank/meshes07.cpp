// Tank scene meshes 7: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void TankMesh33() {}
void TankMesh34() {}
void TankMesh35() {}

}  // namespace orven::scenes
