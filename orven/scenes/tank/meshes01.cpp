// Tank scene meshes 1: mesh entry points.

#include "../scene_assets.h"
#include "skirts.h"
#include "winged_body.h"

namespace orven::scenes {

void TankMesh01() { DrawMesh(tank::WingedBody()); }
void TankMesh02() { DrawMesh(tank::Skirt(tank::Column::kLeft)); }

}  // namespace orven::scenes
