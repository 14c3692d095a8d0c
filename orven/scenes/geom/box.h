// The grid box: a rectangular box whose six flat faces are each cut into
// 4 x 4 quads, drawn as the four strips of the nested-L walk, with texture
// coordinates laying the faces out as a cross on 4 x 3 tiles.
#pragma once

#include <array>

#include "../mesh.h"
#include "vec.h"

namespace orven::scenes::geom {

// Centre, three unit edge directions and the edge lengths along them.
struct BoxFrame {
    Vec3 centre;
    std::array<Vec3, 3> axis;
    std::array<double, 3> edge;
};

// One face: its outward normal (an axis and a sign), the corner of its grid
// point (0, 0) (a sign per axis), the signed axes along which i and j run,
// and the lowest texture coordinate of its tile.
struct BoxFace {
    int normal_axis, normal_sign;
    std::array<int, 3> origin;
    int i_axis, i_sign;
    int j_axis, j_sign;
    double u0, v0;
};

// Blocks: the four strips of face 0; the first strips of faces 1, 2 and 3;
// strips 2 to 4 of faces 1, 2 and 3 in turn; the strips of face 4; those of
// face 5. Grid point (i, j) has texture (u0 + i/16, v0 + j/12).
ModelMesh GridBox(const BoxFrame& frame, const std::array<BoxFace, 6>& faces,
                  const MeshMaterial& material);

}  // namespace orven::scenes::geom
