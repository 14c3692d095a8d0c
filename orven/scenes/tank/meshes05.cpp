// Tank scene meshes 5: mesh entry points.

#include "../scene_assets.h"
#include "skirts.h"

namespace orven::scenes {

void TankMesh20() { DrawMesh(tank::Skirt(tank::Column::kRight)); }

}  // namespace orven::scenes
