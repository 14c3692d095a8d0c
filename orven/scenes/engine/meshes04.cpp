// Engine scene meshes 4: mesh entry points.

#include "../scene_assets.h"
#include "left_group.h"
#include "subassembly.h"

namespace orven::scenes {

// Draws the cradle that completes sub-assembly 2, then six meshes of the left group.
void EngineMesh40() { DrawMesh(SubCradle(2)); }
void EngineMesh67() { DrawMesh(FlangedCup()); }
// Ring index i is mesh 68 + i, so index 2 is EngineMesh70.
void EngineMesh68() { DrawMesh(ChannelRing(0)); }
void EngineMesh69() { DrawMesh(ChannelRing(1)); }
void EngineMesh70() { DrawMesh(ChannelRing(2)); }
void EngineMesh71() { DrawMesh(FootRim()); }
void EngineMesh72() { DrawMesh(DomedShell()); }

}  // namespace orven::scenes
