// The two magenta pipes up the engine's sides: the left one (rings of 16 on
// a bent centreline, three texture pieces, creased shading) and the right
// one, its image under a mirroring map with triangles of its own.
#pragma once

#include "../mesh.h"

namespace orven::scenes {

// EngineMesh10 and EngineMesh12; built at first use.
const ModelMesh& LeftSidePipe();
const ModelMesh& RightSidePipe();

}  // namespace orven::scenes
