// The grey bell-shaped body that forms the lower half of the engine.
#pragma once

#include "../mesh.h"

namespace orven::scenes {

// Built at first use from the profile table.
const ModelMesh& BellBody();

}  // namespace orven::scenes
