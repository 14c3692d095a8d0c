// Engine scene meshes 13: mesh entry points.

#include "../scene_assets.h"
#include "subassembly.h"
#include "top_body.h"

namespace orven::scenes {

// Draws the top shell and the eight pieces of sub-assembly 3, one mesh per entry point.
void EngineMesh18() { DrawMesh(TopShell()); }
void EngineMesh41() { DrawMesh(SubBlock(3)); }
// Cylinder k of sub-assembly 3 is mesh 40 + k, so 2 gives 42.
void EngineMesh42() { DrawMesh(SubCylinder(3, 2)); }
void EngineMesh43() { DrawMesh(SubCylinder(3, 3)); }
void EngineMesh44() { DrawMesh(SubCylinder(3, 4)); }
void EngineMesh45() { DrawMesh(SubCylinder(3, 5)); }
void EngineMesh46() { DrawMesh(SubTrough(3)); }
void EngineMesh47() { DrawMesh(SubBead(3)); }
void EngineMesh48() { DrawMesh(SubCradle(3)); }

}  // namespace orven::scenes
