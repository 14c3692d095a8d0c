// Engine scene meshes 1: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"
#include "short_cylinders.h"
#include "top_body.h"

namespace orven::scenes {

void EngineMesh01() { DrawMesh(ShortCylinderSlanted()); }
void EngineMesh02() { DrawMesh(ShortCylinderPlain()); }
void EngineMesh03() { DrawMesh(TopBody()); }
void EngineMesh49() {}
void EngineMesh50() {}
void EngineMesh51() {}
void EngineMesh52() {}
void EngineMesh53() {}
void EngineMesh54() {}
void EngineMesh55() {}
void EngineMesh56() {}

}  // namespace orven::scenes
