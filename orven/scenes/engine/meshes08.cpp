// Engine scene meshes 8: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"
#include "rear_group.h"

namespace orven::scenes {

void EngineMesh05() {}
void EngineMesh06() {}
void EngineMesh07() {}
void EngineMesh08() {}
void EngineMesh09() {}
void EngineMesh81() { DrawMesh(RearTube(1)); }
void EngineMesh82() { DrawMesh(RearCollar(1)); }

}  // namespace orven::scenes
