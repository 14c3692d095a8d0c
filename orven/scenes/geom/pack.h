// Blocks of a fixed length: where only the counts of a mesh's blocks are
// fixed, its triangles are walked into strips of our own and each strip is
// lengthened at its end to the required count by repeating the vertex two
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

// A block of a required layout: a strip of n vertices, or a list of n / 3
// triangles.
struct BlockSpec {
    bool list;
    int n;
};

// A layout written as counts of vertices: a strip of n, or where n is
// negative a list of -n.
std::vector<BlockSpec> Blocks(const std::vector<int>& counts);

// Lays runs of triangles (each run drawable as one strip) into blocks of
// the required layout, in that order: the longest strips take the longest
// prefixes of the longest runs that fit, the lists single triangles from
// the ends of runs, and each strip is padded to its count. Every triangle
// must find a block; a layout that cannot hold them aborts.
std::vector<MeshPrimitive> Pack(std::vector<std::vector<Tri>> runs,
                                const std::vector<BlockSpec>& blocks);

// Lays the runs, in their order, into the blocks, in theirs: each strip
// takes the next stretch of one run and is padded to its count; a list
// takes the next n / 3 triangles wherever they lie. The first block thus
// begins with the first run, written in the shape `first`. Of the ways to
// cut the runs so, the one whose paddings have the least sum of squares is
// taken, so that no strip is left mostly padding while others are full. A
// layout that cannot hold them aborts.
std::vector<MeshPrimitive> PackInOrder(const std::vector<std::vector<Tri>>& runs,
                                       const std::vector<BlockSpec>& blocks, StripShape shape = {},
                                       StripShape first = {});

// The same with the runs in whichever order pads least.
std::vector<MeshPrimitive> PackAnyOrder(const std::vector<std::vector<Tri>>& runs,
                                        const std::vector<BlockSpec>& blocks);

// Where only a mesh's count of strips and its total of vertices are fixed:
// the runs cut into exactly `strips` runs, the longest first, each cut at an
// even triangle (a quad's edge in a walk of quads)...
std::vector<std::vector<Tri>> CutToCount(std::vector<std::vector<Tri>> runs, int strips);
// ... and strips lengthened by repeats, the shortest first, until they hold
// `vertices` in all. More vertices than that already is a fault of the
// mesh's walk and aborts.
void PadToTotal(std::vector<MeshPrimitive>& strips, int vertices);
// Runs of edge-joined triangles (two corners the same records) covering
// the set, for the packers where the walk is ours: each run walks on to the
// neighbour with the fewest neighbours left, starting from the triangle with
// the fewest.
std::vector<std::vector<Tri>> EdgeRuns(const std::vector<Tri>& tris);

}  // namespace orven::scenes::geom
