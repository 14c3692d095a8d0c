// The dark-blue body that stands on top of the bell.
#pragma once

#include "../mesh.h"

namespace orven::scenes {

// Built at first use from its profile; its 57 strips follow the block table
// that the scaled shell over it shares.
const ModelMesh& TopBody();

// The shell over it: the body enlarged about a point above it.
const ModelMesh& TopShell();

}  // namespace orven::scenes
