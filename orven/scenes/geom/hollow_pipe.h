// A straight hollow pipe of 64 sides: a bore wall and an outer wall, each a
// strip between two rings, and two flat end faces, each an annulus between
// the bore ring and the outer ring of its end drawn as strips over those
// ring vertices. Seven strips: the bore wall in the bore material, then in
// the shell material three strips of the end that holds the outer wall's
// lead ring, one strip of the other end, the outer wall, and the rest of
// that other end.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "../mesh.h"
#include "vec.h"

namespace orven::scenes::geom {

constexpr int kPipeSides = 64;
using PipeRing = std::array<Vec3, kPipeSides>;

// A wall strip runs lead[s], trail[s+1], lead[s+1], ..., trail[s], lead[s],
// trail[s], trail[s+1] (indices mod 64): 131 vertices, the seam quad split
// between its first and last triangle.
struct PipeWall {
    PipeRing lead, trail;
    PipeRing normal;  // vertex k's on both rings
    int start = 0;
};

// An end-face strip as ring labels ("o19 i49 ..."): iK is vertex K + bore
// shift of the bore ring at that end, oK vertex K + outer shift of the outer
// ring. `length` is the strip's vertex count: a longer one repeats the vertex
// two places back at its end; a shorter one draws the list's triangles with
// the fewest repeats it can and is then lengthened.
struct EndStrip {
    std::string labels;
    int outer_shift = 0, bore_shift = 0;
    int length = 0;  // 0: as listed
};

struct HollowPipeSpec {
    PipeWall bore, outer;
    Vec3 outer_lead_normal, bore_lead_normal;  // the end faces' normals
    std::array<EndStrip, 3> outer_lead_end;  // strips 2, 3, 4
    std::array<EndStrip, 2> bore_lead_end;  // strips 5, 7
};

ModelMesh HollowPipe(const HollowPipeSpec& spec, const MeshMaterial& bore,
                     const MeshMaterial& shell);

// The wall of an elliptic prism: vertex k of the ring about centre C at
// C + cos(2 pi k / 64) a + sin(2 pi k / 64) b; normals square to the axis and
// to the ring's tangent, pointing away from the axis unless `inward`.
PipeWall EllipticWall(Vec3 lead, Vec3 trail, Vec3 a, Vec3 b, bool inward);

}  // namespace orven::scenes::geom
