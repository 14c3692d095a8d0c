// Engine scene meshes 3: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void EngineMesh33() {}
void EngineMesh34() {}
void EngineMesh35() {}
void EngineMesh36() {}
void EngineMesh37() {}
void EngineMesh38() {}
void EngineMesh39() {}

}  // namespace orven::scenes
