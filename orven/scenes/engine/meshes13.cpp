// Engine scene meshes 13: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void EngineMesh18() {}
void EngineMesh41() {}
void EngineMesh42() {}
void EngineMesh43() {}
void EngineMesh44() {}
void EngineMesh45() {}
void EngineMesh46() {}
void EngineMesh47() {}
void EngineMesh48() {}

}  // namespace orven::scenes
