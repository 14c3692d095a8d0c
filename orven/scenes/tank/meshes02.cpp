// Tank scene meshes 2: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void TankMesh03() {}
void TankMesh04() {}
void TankMesh05() {}
void TankMesh06() {}
void TankMesh07() {}
void TankMesh08() {}
void TankMesh09() {}
void TankMesh10() {}
void TankMesh11() {}

}  // namespace orven::scenes
