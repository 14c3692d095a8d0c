// Tank scene meshes 6: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void TankMesh21() {}
void TankMesh22() {}
void TankMesh23() {}
void TankMesh24() {}
void TankMesh25() {}
void TankMesh26() {}
void TankMesh27() {}
void TankMesh28() {}
void TankMesh29() {}
void TankMesh30() {}
void TankMesh31() {}
void TankMesh32() {}

}  // namespace orven::scenes
