// Tubes swept along a centreline: a ring's seam direction is carried from
// ring to ring without twist, turning only with the centreline.
#pragma once

#include "vec.h"

namespace orven::scenes::geom {

// v turned by the least rotation that takes the unit direction `from` into
// `to` (about their cross product); unchanged where they agree.
Vec3 Transported(Vec3 v, Vec3 from, Vec3 to);

}  // namespace orven::scenes::geom
