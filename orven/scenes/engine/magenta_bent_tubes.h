// The two magenta bent tubes beside the fifth sub-assembly: EngineMesh14, a
// straight tube along +y bending toward +x and -z at its foot, and
// EngineMesh15, a straight tube along +x turning down toward -y.
#pragma once

#include "../mesh.h"

namespace orven::scenes {

// Built at first use.
const ModelMesh& MagentaBentTubeUpright();
const ModelMesh& MagentaBentTubeLevel();

}  // namespace orven::scenes
