// Engine scene meshes 10: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void EngineMesh10() {}
void EngineMesh11() {}
void EngineMesh12() {}
void EngineMesh13() {}

}  // namespace orven::scenes
