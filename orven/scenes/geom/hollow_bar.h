// The hollow bar: the box 0 <= x <= L, 0 <= y <= W, 0 <= z <= H less a
// rectangular hole y0 <= y <= y1, z0 <= z <= z1 through its whole length.
// Its sixteen corners, in the order a mesh first sends them:
//   P0 (0,0,0)  P1 (L,0,0)  P2 (L,0,H)  P3 (0,0,H)
//   P4 (0,W,H)  P5 (L,W,H)  P6 (L,W,0)  P7 (0,W,0)
//   P8 (0,y1,z0)  P9 (L,y1,z0)  P10 (L,y1,z1)  P11 (0,y1,z1)
//   P12 (0,y0,z0) P13 (L,y0,z0) P14 (0,y0,z1)  P15 (L,y0,z1)
// Placed at O + x a + y b + z c with unit axes a (length), b, c.
//
// Ten strips: the outer walls y = 0, z = H, z = 0, y = W (the box template's
// faces 1, 2, 4 and 5 with edges L a, W b, H c), the hole walls y = y1,
// z = z0, y = y0, z = z1, each quad A, B, C, D sent as A, B, A, C, A, D; then
// the far end ring (x = L) and the near end ring (x = 0) as label lists.
// Every block carries one normal, an axis of the placement or its negative.
#pragma once

#include <array>

#include "../mesh.h"
#include "vec.h"

namespace orven::scenes::geom {

using Tex2 = std::array<double, 2>;

struct HollowBarTemplate {
    double length, width, depth;
    double hole_y0, hole_y1, hole_z0, hole_z1;
    // The hole walls' A, B, C, D, and each corner's texture coordinate on its
    // end ring.
    std::array<std::array<Tex2, 4>, 4> hole_wall_tex;
    std::array<Tex2, 16> ring_tex;
};

struct BarPlacement {
    Vec3 origin, a, b, c;
};

// `far_ring` and `near_ring`: corner labels "P13 P6 P9 ...".
ModelMesh HollowBar(const HollowBarTemplate& bar, const BarPlacement& place, const char* far_ring,
                    const char* near_ring, const MeshMaterial& material);

}  // namespace orven::scenes::geom
