// Engine scene meshes 14: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void EngineMesh19() {}
void EngineMesh20() {}

}  // namespace orven::scenes
