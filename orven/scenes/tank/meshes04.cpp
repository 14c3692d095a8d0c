// Tank scene meshes 4: mesh entry points.

#include "../scene_assets.h"
#include "column_bodies.h"

namespace orven::scenes {

void TankMesh18() { DrawMesh(tank::FootCone(tank::Column::kLeft)); }
void TankMesh19() { DrawMesh(tank::BodyCylinder(tank::Column::kLeft)); }

}  // namespace orven::scenes
