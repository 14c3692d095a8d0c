// The two long half-pipe ducts of the engine scene, level with the top of
// the bell: EngineMesh19 on the left, EngineMesh20 on the right. Each is
// built at first use.
#pragma once

#include "../mesh.h"

namespace orven::scenes {

const ModelMesh& LeftLongDuct();
const ModelMesh& RightLongDuct();

}  // namespace orven::scenes
