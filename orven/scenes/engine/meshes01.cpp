// Engine scene meshes 1: mesh entry points.

#include "../scene_assets.h"
#include "subassembly.h"
#include "short_cylinders.h"
#include "top_body.h"

namespace orven::scenes {

// Entry points that each pass one mesh to DrawMesh: the two short cylinders, the top body and the
// eight pieces of sub-assembly 4.
void EngineMesh01() { DrawMesh(ShortCylinderSlanted()); }
void EngineMesh02() { DrawMesh(ShortCylinderPlain()); }
void EngineMesh03() { DrawMesh(TopBody()); }
// Sub-assembly n starts at mesh 17 + 8n, so n = 4 gives 49.
void EngineMesh49() { DrawMesh(SubBlock(4)); }
void EngineMesh50() { DrawMesh(SubCylinder(4, 2)); }
void EngineMesh51() { DrawMesh(SubCylinder(4, 3)); }
void EngineMesh52() { DrawMesh(SubCylinder(4, 4)); }
void EngineMesh53() { DrawMesh(SubCylinder(4, 5)); }
void EngineMesh54() { DrawMesh(SubTrough(4)); }
void EngineMesh55() { DrawMesh(SubBead(4)); }
void EngineMesh56() { DrawMesh(SubCradle(4)); }

}  // namespace orven::scenes
