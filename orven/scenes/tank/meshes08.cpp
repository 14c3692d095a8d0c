// Tank scene meshes 8: mesh entry points.

#include "../scene_assets.h"
#include "column_bodies.h"

namespace orven::scenes {

void TankMesh36() { DrawMesh(tank::FootCone(tank::Column::kRight)); }
void TankMesh37() { DrawMesh(tank::BodyCylinder(tank::Column::kRight)); }

}  // namespace orven::scenes
