// Life-support scene meshes 1: mesh entry points. A mesh not built yet draws nothing.

#include "../scene_assets.h"

namespace orven::scenes {

void LifeSupportMesh01() {}
void LifeSupportMesh02() {}
void LifeSupportMesh03() {}
void LifeSupportMesh04() {}
void LifeSupportMesh05() {}
void LifeSupportMesh06() {}
void LifeSupportMesh07() {}
void LifeSupportMesh08() {}
void LifeSupportMesh09() {}
void LifeSupportMesh10() {}
void LifeSupportMesh11() {}
void LifeSupportMesh12() {}
void LifeSupportMesh13() {}
void LifeSupportMesh14() {}
void LifeSupportMesh15() {}
void LifeSupportMesh16() {}
void LifeSupportMesh17() {}
void LifeSupportMesh18() {}
void LifeSupportMesh19() {}
void LifeSupportMesh20() {}
void LifeSupportMesh21() {}
void LifeSupportMesh22() {}
void LifeSupportMesh23() {}
void LifeSupportMesh24() {}
void LifeSupportMesh25() {}
void LifeSupportMesh26() {}

}  // namespace orven::scenes
