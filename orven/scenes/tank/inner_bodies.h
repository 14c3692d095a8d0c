// The two white inner bodies of the centre tank.
#pragma once

#include "../mesh.h"

namespace orven::scenes::tank {

// Built at first use: the lower (TankMesh38) and the upper (TankMesh39).
const ModelMesh& LowerInnerBody();
const ModelMesh& UpperInnerBody();

}  // namespace orven::scenes::tank
