// Engine scene meshes 11: mesh entry points.

#include "../scene_assets.h"
#include "magenta_bent_tubes.h"
#include "subassembly.h"

namespace orven::scenes {

// Draws the two magenta bent tubes, each built once on first request and then reused, and the
// eight pieces of sub-assembly 5.
void EngineMesh14() { DrawMesh(MagentaBentTubeUpright()); }
void EngineMesh15() { DrawMesh(MagentaBentTubeLevel()); }
// With 17 + 8n as the start, sub-assembly 5 fills 57 to 64.
void EngineMesh57() { DrawMesh(SubBlock(5)); }
void EngineMesh58() { DrawMesh(SubCylinder(5, 2)); }
void EngineMesh59() { DrawMesh(SubCylinder(5, 3)); }
void EngineMesh60() { DrawMesh(SubCylinder(5, 4)); }
void EngineMesh61() { DrawMesh(SubCylinder(5, 5)); }
void EngineMesh62() { DrawMesh(SubTrough(5)); }
void EngineMesh63() { DrawMesh(SubBead(5)); }
void EngineMesh64() { DrawMesh(SubCradle(5)); }

}  // namespace orven::scenes
