// The dark-blue pipe from the third sub-assembly to the cup of the
// right-hand group (EngineMesh16): along +x, bent toward +z in a plane tilted
// 3.9 degrees, and cut off where it meets the cup's wall.
#pragma once

#include "../mesh.h"

namespace orven::scenes {

// Built at first use.
const ModelMesh& VesselPipe();

}  // namespace orven::scenes
