// The white noses on top of the two side columns.
#pragma once

#include "../mesh.h"
#include "column.h"

namespace orven::scenes::tank {

// Built at first use from its own column's ring table.
const ModelMesh& Nose(Column column);

}  // namespace orven::scenes::tank
