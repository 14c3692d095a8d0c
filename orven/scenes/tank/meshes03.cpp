// Tank scene meshes 3: mesh entry points.

#include "../scene_assets.h"
#include "noses.h"
#include "column_bands.h"

namespace orven::scenes {

void TankMesh12() { DrawMesh(tank::ColumnBand(12)); }
void TankMesh13() { DrawMesh(tank::ColumnBand(13)); }
void TankMesh14() { DrawMesh(tank::ColumnBand(14)); }
void TankMesh15() { DrawMesh(tank::ColumnBand(15)); }
void TankMesh16() { DrawMesh(tank::ColumnBand(16)); }
// The left column's bands end at 16. Its nose has its own table and static mesh, so drawing it
// builds no bands.
void TankMesh17() { DrawMesh(tank::Nose(tank::Column::kLeft)); }

}  // namespace orven::scenes
