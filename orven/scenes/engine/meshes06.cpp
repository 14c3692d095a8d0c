// Engine scene meshes 6: mesh entry points.

#include "../scene_assets.h"
#include "left_group.h"

namespace orven::scenes {

void EngineMesh74() { DrawMesh(StackedLower(0)); }
void EngineMesh75() { DrawMesh(StackedUpper(1)); }
void EngineMesh76() { DrawMesh(StackedLower(1)); }
void EngineMesh77() { DrawMesh(StackedUpper(2)); }
void EngineMesh78() { DrawMesh(StackedLower(2)); }

}  // namespace orven::scenes
