// The dark-blue pipe run of the middle layer (EngineMesh07): from a capped
// end at the upper left up a leg and round a bend, along the top, down the
// right side through two right-angle bends and left to a capped stub.
#pragma once

#include "../mesh.h"

namespace orven::scenes {

// Built at first use.
const ModelMesh& BentPipeRun();

}  // namespace orven::scenes
