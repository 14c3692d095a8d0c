// Engine scene meshes 9: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void EngineMesh65() {}
void EngineMesh66() {}

}  // namespace orven::scenes
