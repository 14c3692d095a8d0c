// Tank scene meshes 9: mesh entry points.

#include "../scene_assets.h"
#include "inner_bodies.h"

namespace orven::scenes {

void TankMesh38() { DrawMesh(tank::LowerInnerBody()); }
void TankMesh39() { DrawMesh(tank::UpperInnerBody()); }

}  // namespace orven::scenes
