// Tank scene meshes 10: mesh entry points.

#include "../scene_assets.h"
#include "centre_tank.h"

namespace orven::scenes {

void TankMesh40() { DrawMesh(tank::CentreTank()); }

}  // namespace orven::scenes
