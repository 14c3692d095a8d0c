// Engine scene meshes 10: mesh entry points.

#include "../scene_assets.h"
#include "dark_blue_pipe.h"
#include "left_rear_pipe.h"
#include "side_pipes.h"

namespace orven::scenes {

void EngineMesh10() { DrawMesh(LeftSidePipe()); }
void EngineMesh11() { DrawMesh(LeftRearPipe()); }
void EngineMesh12() { DrawMesh(RightSidePipe()); }
void EngineMesh13() { DrawMesh(DarkBluePipe()); }

}  // namespace orven::scenes
