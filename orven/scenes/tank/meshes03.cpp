// Tank scene meshes 3: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void TankMesh12() {}
void TankMesh13() {}
void TankMesh14() {}
void TankMesh15() {}
void TankMesh16() {}
void TankMesh17() {}

}  // namespace orven::scenes
