// The short dark-blue pipe with a 30-degree bend at the right of the middle
// layer (EngineMesh08): a straight section on the line of the upper blue
// tube and a bend of two 15-degree steps, joined at a shared ring.
#pragma once

#include "../mesh.h"

namespace orven::scenes {

// Built at first use.
const ModelMesh& ShortBentPipe();

}  // namespace orven::scenes
