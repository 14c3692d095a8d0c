// Engine scene meshes 8: mesh entry points.

#include "../scene_assets.h"
#include "bent_pipe_run.h"
#include "rear_group.h"
#include "short_bent_pipe.h"
#include "straight_tubes.h"

namespace orven::scenes {

// Draws five pipes and tubes, then the tube and collar of rear side 1.
void EngineMesh05() { DrawMesh(MagentaCrossPipe()); }
void EngineMesh06() { DrawMesh(ShortBlueTube()); }
void EngineMesh07() { DrawMesh(BentPipeRun()); }
void EngineMesh08() { DrawMesh(ShortBentPipe()); }
void EngineMesh09() { DrawMesh(UpperBlueTube()); }
// Side 1 is the left tube; the first RearTube call, for either side, builds both.
void EngineMesh81() { DrawMesh(RearTube(1)); }
void EngineMesh82() { DrawMesh(RearCollar(1)); }

}  // namespace orven::scenes
