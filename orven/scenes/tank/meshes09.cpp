// Tank scene meshes 9: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void TankMesh38() {}
void TankMesh39() {}

}  // namespace orven::scenes
