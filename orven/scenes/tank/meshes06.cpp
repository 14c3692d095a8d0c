// Tank scene meshes 6: mesh entry points.

#include "../scene_assets.h"
#include "column_bands.h"

namespace orven::scenes {

// The right column's rows follow the left's with 18 added: 21 to 32 match 3 to 14 in material, and
// in height to within 0.00001. They still differ in axis, so neither can stand for the other.
void TankMesh21() { DrawMesh(tank::ColumnBand(21)); }
void TankMesh22() { DrawMesh(tank::ColumnBand(22)); }
void TankMesh23() { DrawMesh(tank::ColumnBand(23)); }
void TankMesh24() { DrawMesh(tank::ColumnBand(24)); }
void TankMesh25() { DrawMesh(tank::ColumnBand(25)); }
void TankMesh26() { DrawMesh(tank::ColumnBand(26)); }
void TankMesh27() { DrawMesh(tank::ColumnBand(27)); }
void TankMesh28() { DrawMesh(tank::ColumnBand(28)); }
void TankMesh29() { DrawMesh(tank::ColumnBand(29)); }
void TankMesh30() { DrawMesh(tank::ColumnBand(30)); }
void TankMesh31() { DrawMesh(tank::ColumnBand(31)); }
void TankMesh32() { DrawMesh(tank::ColumnBand(32)); }

}  // namespace orven::scenes
