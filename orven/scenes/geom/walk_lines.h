// Strips written as walk lines over a swept grid whose section points have
// names: items separated by commas, each
// - "X.k": point X on meridian k; a bare "X": on the line's own meridian
//   (a cut face's), or 0 (a point on the axis);
// - "X/Y Ma->Mb": the pairs X.k, Y.k for k from a to b (a walk along a band);
// - "Ma/Mb X->Y": the pairs X.a, X.b for each point from X to Y in section
//   order (a walk down or up a column);
// - "stair A.a->Z.b": a diagonal of single triangles, alternately one step
//   along the section and one to the next meridian, beginning with the kind
//   of step the diagonal has more of (along the section where as many).
// A cut face's line may list bare names separated by spaces alone.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "swept_grid.h"

namespace orven::scenes::geom {

using PointNames = std::map<std::string, int, std::less<>>;

// The walk of one line; a malformed line or an unknown name aborts.
Walk ParseWalkLine(std::string_view line, const PointNames& names, int meridian);

}  // namespace orven::scenes::geom
