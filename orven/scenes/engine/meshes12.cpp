// Engine scene meshes 12: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void EngineMesh16() {}
void EngineMesh17() {}
void EngineMesh25() {}
void EngineMesh26() {}
void EngineMesh27() {}
void EngineMesh28() {}
void EngineMesh29() {}
void EngineMesh30() {}
void EngineMesh31() {}
void EngineMesh32() {}

}  // namespace orven::scenes
