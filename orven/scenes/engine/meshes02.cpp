// Engine scene meshes 2: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void EngineMesh04() {}

}  // namespace orven::scenes
