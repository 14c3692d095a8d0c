// Engine scene meshes 5: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void EngineMesh73() {}

}  // namespace orven::scenes
