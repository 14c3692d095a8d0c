// The rear upper bodies of the engine scene: a cyan tube on each side, each
// ringed by a dark-blue collar; solids of revolution about vertical axes.
// Side 0 is the right-hand (+x) pair, side 1 the left-hand one.
#pragma once

#include "../mesh.h"

namespace orven::scenes {

const ModelMesh& RearTube(int side);
const ModelMesh& RearCollar(int side);

}  // namespace orven::scenes
