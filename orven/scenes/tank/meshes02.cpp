// Tank scene meshes 2: mesh entry points.

#include "../scene_assets.h"
#include "column_bands.h"

namespace orven::scenes {

// The number must have a row in the band table, since ColumnBand aborts on any other. Whichever
// band is drawn first, in any order, pays for building the whole set.
void TankMesh03() { DrawMesh(tank::ColumnBand(3)); }
void TankMesh04() { DrawMesh(tank::ColumnBand(4)); }
void TankMesh05() { DrawMesh(tank::ColumnBand(5)); }
void TankMesh06() { DrawMesh(tank::ColumnBand(6)); }
void TankMesh07() { DrawMesh(tank::ColumnBand(7)); }
void TankMesh08() { DrawMesh(tank::ColumnBand(8)); }
void TankMesh09() { DrawMesh(tank::ColumnBand(9)); }
void TankMesh10() { DrawMesh(tank::ColumnBand(10)); }
void TankMesh11() { DrawMesh(tank::ColumnBand(11)); }

}  // namespace orven::scenes
