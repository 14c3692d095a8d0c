// The dark-blue pipe from the drum at the scene's centre to the third
// sub-assembly (EngineMesh17): up from the drum, along +x at mid-height and
// down through an S to the sub-assembly's axis.
#pragma once

#include "../mesh.h"

namespace orven::scenes {

// Built at first use.
const ModelMesh& DrumPipe();

}  // namespace orven::scenes
