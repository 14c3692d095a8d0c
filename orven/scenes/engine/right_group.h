// The right-hand group of the engine scene and the two left-hand bodies made
// the same way: bodies turned about nearly vertical lines, the shells and
// housings cut away on their +z side. Each is built at first use.
#pragma once

#include "../mesh.h"

namespace orven::scenes {

// The dark-blue domed shell, cut away.
const ModelMesh& RightShell();

// The red two-disc spindle: side 0 the right-hand one, side 1 its affine
// image on the left.
const ModelMesh& Spindle(int side);

// The cyan and white cut-away housing of the right-hand group.
const ModelMesh& RightHousing();

// The turquoise and white cut-away housing on the left.
const ModelMesh& LeftHousing();

}  // namespace orven::scenes
