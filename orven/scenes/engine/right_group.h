// The right-hand group of the engine scene and the two left-hand bodies made
// the same way: bodies turned about nearly vertical lines, the shells and
// housings cut away on their +z side. Each is built at first use.
#pragma once

#include "../geom/swept_grid.h"
#include "../mesh.h"

namespace orven::scenes {

// The dark-blue domed shell, cut away.
const ModelMesh& RightShell();

// The cyan and white flanged cup, cut away.
const ModelMesh& RightCup();

// The cup's grid: section points OP 0, O1 ... O51 at 1 ... 51, T1 ... T3 at
// 52 ... 54, I1 ... I45 at 55 ... 99, A1 100 and A2 101 (OP and A2 on the
// axis); meridians M0 ... M16 from the left cut face to the right one. The
// cup is swept round and then stretched by 1.07175 along the horizontal at
// 115 degrees, so positions and normals here are the scene's. A body that
// meets the cup's wall follows this grid.
const geom::SweptGrid& RightCupGrid();

// The red two-disc spindle: side 0 the right-hand one, side 1 its affine
// image on the left.
const ModelMesh& Spindle(int side);

// The cyan and white cut-away housing of the right-hand group.
const ModelMesh& RightHousing();

// The turquoise and white cut-away housing on the left.
const ModelMesh& LeftHousing();

}  // namespace orven::scenes
