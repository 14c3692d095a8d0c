// Blocks of a stated length: where only the counts of a mesh's blocks are
// given, its triangles are walked into strips of our own and each strip is
// lengthened at its end to the stated count by repeating the vertex two
// places back (zero-area triangles only).
#pragma once

#include <vector>

#include "../mesh.h"
#include "strip.h"

namespace orven::scenes::geom {

// The strip padded to n vertices; a strip longer than n is a fault of the
// mesh's walk table and aborts.
MeshPrimitive Padded(MeshPrimitive strip, int n);

// Strip(tris, shape) padded to n vertices.
MeshPrimitive StripOf(const std::vector<Tri>& tris, int n, StripShape shape = {});

}  // namespace orven::scenes::geom
