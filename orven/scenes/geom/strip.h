// Writers of triangle blocks with the walk idioms of the scene meshes:
// - a vertex that repeats the vertex two places before it makes one
//   zero-area triangle; it turns a strip onto another edge or opens it;
// - a lone triangle is a strip of four vertices a, b, a, c;
// - a fan alternates its hub with the rim vertices.
#pragma once

#include <vector>

#include "../mesh.h"

namespace orven::scenes::geom {

// A triangle with its corners counter-clockwise seen from its normals' side.
struct Tri {
    MeshVertex a, b, c;
};

// The same triangle seen from the other side.
inline Tri Flipped(const Tri& t) { return {t.a, t.c, t.b}; }

// The triangle with its corners ordered counter-clockwise seen from the side
// its normals point to (the first corner's normal).
Tri Oriented(const Tri& t);

// Pairs of corners, one of each triangle, that are the same record: 2 for
// neighbours across an edge.
int CommonRecords(const Tri& a, const Tri& b);

struct StripShape {
    bool open_with_repeat = false;  // begin a, b, a even where not needed
    bool close_with_repeat = false;  // end with a repeat of the vertex two back
    bool repeat_before_last = false;  // a repeat between the last two triangles
};

// One strip drawing the triangles in the given order, each with its winding.
// Consecutive triangles must share an edge with the same two records; the
// writer repeats a vertex wherever the strip has to turn onto that edge.
MeshPrimitive Strip(const std::vector<Tri>& tris, StripShape shape = {});

// hub, rim[0], hub, rim[1], ...: draws (hub, rim[k], rim[k+1]).
MeshPrimitive Fan(const MeshVertex& hub, const std::vector<MeshVertex>& rim);

// a, b, a, c: draws the one triangle (a, b, c).
MeshPrimitive Lone(const Tri& t);

// A GL_TRIANGLES block.
MeshPrimitive List(const std::vector<Tri>& tris);

// Triangles of a block as drawn (zero-area ones included), in order.
std::vector<Tri> Triangles(const MeshPrimitive& block);
// Those of them with three distinct positions.
std::vector<Tri> Drawn(const MeshPrimitive& block);

}  // namespace orven::scenes::geom
