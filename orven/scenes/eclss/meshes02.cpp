// Life-support scene meshes 2: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void LifeSupportMesh27() {}
void LifeSupportMesh28() {}
void LifeSupportMesh29() {}
void LifeSupportMesh30() {}
void LifeSupportMesh31() {}
void LifeSupportMesh32() {}
void LifeSupportMesh33() {}
void LifeSupportMesh34() {}
void LifeSupportMesh35() {}
void LifeSupportMesh36() {}
void LifeSupportMesh37() {}
void LifeSupportMesh38() {}
void LifeSupportMesh39() {}
void LifeSupportMesh40() {}
void LifeSupportMesh41() {}
void LifeSupportMesh42() {}
void LifeSupportMesh43() {}

}  // namespace orven::scenes
