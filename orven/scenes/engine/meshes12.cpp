// Engine scene meshes 12: mesh entry points.

#include "../scene_assets.h"
#include "drum_pipe.h"
#include "vessel_pipe.h"
#include "subassembly.h"

namespace orven::scenes {

// Draws two single pipes and the eight pieces of sub-assembly 1, one mesh per entry point.
void EngineMesh16() { DrawMesh(VesselPipe()); }
void EngineMesh17() { DrawMesh(DrumPipe()); }
void EngineMesh25() { DrawMesh(SubBlock(1)); }
// The cylinder index starts at 2, not 0 or 1; index k is mesh 24 + k, so 5 gives 29.
void EngineMesh26() { DrawMesh(SubCylinder(1, 2)); }
void EngineMesh27() { DrawMesh(SubCylinder(1, 3)); }
void EngineMesh28() { DrawMesh(SubCylinder(1, 4)); }
void EngineMesh29() { DrawMesh(SubCylinder(1, 5)); }
void EngineMesh30() { DrawMesh(SubTrough(1)); }
void EngineMesh31() { DrawMesh(SubBead(1)); }
void EngineMesh32() { DrawMesh(SubCradle(1)); }

}  // namespace orven::scenes
