// Engine scene meshes 7: mesh entry points.

#include "../scene_assets.h"
#include "right_group.h"

namespace orven::scenes {

void EngineMesh21() { DrawMesh(RightShell()); }
void EngineMesh22() { DrawMesh(RightCup()); }
void EngineMesh23() { DrawMesh(RightHousing()); }
void EngineMesh24() { DrawMesh(Spindle(0)); }
void EngineMesh79() { DrawMesh(Spindle(1)); }
void EngineMesh80() { DrawMesh(LeftHousing()); }

}  // namespace orven::scenes
