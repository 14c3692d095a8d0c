// Engine scene meshes 3: mesh entry points.

#include "../scene_assets.h"
#include "subassembly.h"

namespace orven::scenes {

// Draws seven of sub-assembly 2's eight pieces, one mesh per entry point; the eighth, the cradle,
// is EngineMesh40 in meshes04.cpp.
void EngineMesh33() { DrawMesh(SubBlock(2)); }
void EngineMesh34() { DrawMesh(SubCylinder(2, 2)); }
void EngineMesh35() { DrawMesh(SubCylinder(2, 3)); }
void EngineMesh36() { DrawMesh(SubCylinder(2, 4)); }
void EngineMesh37() { DrawMesh(SubCylinder(2, 5)); }
void EngineMesh38() { DrawMesh(SubTrough(2)); }
void EngineMesh39() { DrawMesh(SubBead(2)); }

}  // namespace orven::scenes
