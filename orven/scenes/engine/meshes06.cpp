// Engine scene meshes 6: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void EngineMesh74() {}
void EngineMesh75() {}
void EngineMesh76() {}
void EngineMesh77() {}
void EngineMesh78() {}

}  // namespace orven::scenes
