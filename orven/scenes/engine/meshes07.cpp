// Engine scene meshes 7: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void EngineMesh21() {}
void EngineMesh22() {}
void EngineMesh23() {}
void EngineMesh24() {}
void EngineMesh79() {}
void EngineMesh80() {}

}  // namespace orven::scenes
