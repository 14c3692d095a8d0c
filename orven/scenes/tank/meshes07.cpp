// Tank scene meshes 7: mesh entry points.

#include "../scene_assets.h"
#include "noses.h"
#include "column_bands.h"

namespace orven::scenes {

void TankMesh33() { DrawMesh(tank::ColumnBand(33)); }
void TankMesh34() { DrawMesh(tank::ColumnBand(34)); }
void TankMesh35() { DrawMesh(tank::Nose(tank::Column::kRight)); }

}  // namespace orven::scenes
