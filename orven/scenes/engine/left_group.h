// The left-hand group of the engine scene: bodies cut away on their +z side
// around nearly one vertical line. Each is built at first use.
#pragma once

#include "../mesh.h"

namespace orven::scenes {

// The cyan flanged cup with its white lining.
const ModelMesh& FlangedCup();

// The channel rings around the cup, ring 0 the top one; rings 1 and 2 are
// ring 0 moved down.
const ModelMesh& ChannelRing(int ring);

// The rim at the cup's foot: an open half-ring of half-elliptical section.
const ModelMesh& FootRim();

// The dark-blue domed shell standing inside the cup.
const ModelMesh& DomedShell();

// The stacked pieces, pair 0 the top one: a dark upper piece on the same
// piece turned over in white; pairs 1 and 2 are pair 0 moved down.
const ModelMesh& StackedUpper(int pair);
const ModelMesh& StackedLower(int pair);

}  // namespace orven::scenes
