// Engine scene meshes 11: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void EngineMesh14() {}
void EngineMesh15() {}
void EngineMesh57() {}
void EngineMesh58() {}
void EngineMesh59() {}
void EngineMesh60() {}
void EngineMesh61() {}
void EngineMesh62() {}
void EngineMesh63() {}
void EngineMesh64() {}

}  // namespace orven::scenes
