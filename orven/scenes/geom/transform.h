// Copies of a mesh moved by an affine map.
#pragma once

#include "../mesh.h"
#include "vec.h"

namespace orven::scenes::geom {

// The mesh with every position and normal mapped (values rounded to six
// digits again). A mirroring map flips the winding of every block, so the
// copy's front faces still face the side its normals point to: a list swaps
// two corners of each triangle; a strip of odd length is sent backwards and
// one of even length begins with its first vertex twice.
ModelMesh Transformed(const ModelMesh& mesh, const Affine& map);

// One vertex moved: position mapped, normal turned, texture kept.
MeshVertex Moved(const MeshVertex& v, const Affine& map);

}  // namespace orven::scenes::geom
