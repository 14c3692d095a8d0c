// Life-support scene meshes 1: mesh entry points, each drawing its record.

#include "../scene_assets.h"
#include "records.h"

namespace orven::scenes {

// Draws meshes 1 to 26 of the scene, one function without arguments for each number. Each asks
// Record for the finished mesh and passes it to DrawMesh, so the first call also pays for building
// it and later calls reuse the stored one. The number in the name and the argument must agree,
// which the compiler cannot check.
void LifeSupportMesh01() { DrawMesh(eclss::Record(1)); }
void LifeSupportMesh02() { DrawMesh(eclss::Record(2)); }
void LifeSupportMesh03() { DrawMesh(eclss::Record(3)); }
void LifeSupportMesh04() { DrawMesh(eclss::Record(4)); }
void LifeSupportMesh05() { DrawMesh(eclss::Record(5)); }
void LifeSupportMesh06() { DrawMesh(eclss::Record(6)); }
void LifeSupportMesh07() { DrawMesh(eclss::Record(7)); }
void LifeSupportMesh08() { DrawMesh(eclss::Record(8)); }
void LifeSupportMesh09() { DrawMesh(eclss::Record(9)); }
void LifeSupportMesh10() { DrawMesh(eclss::Record(10)); }
void LifeSupportMesh11() { DrawMesh(eclss::Record(11)); }
void LifeSupportMesh12() { DrawMesh(eclss::Record(12)); }
void LifeSupportMesh13() { DrawMesh(eclss::Record(13)); }
void LifeSupportMesh14() { DrawMesh(eclss::Record(14)); }
void LifeSupportMesh15() { DrawMesh(eclss::Record(15)); }
void LifeSupportMesh16() { DrawMesh(eclss::Record(16)); }
void LifeSupportMesh17() { DrawMesh(eclss::Record(17)); }
void LifeSupportMesh18() { DrawMesh(eclss::Record(18)); }
// Mesh 19 is a stretched copy of the long pipe, so a first draw here also builds mesh 16 if it has
// not been drawn yet.
void LifeSupportMesh19() { DrawMesh(eclss::Record(19)); }
void LifeSupportMesh20() { DrawMesh(eclss::Record(20)); }
void LifeSupportMesh21() { DrawMesh(eclss::Record(21)); }
void LifeSupportMesh22() { DrawMesh(eclss::Record(22)); }
void LifeSupportMesh23() { DrawMesh(eclss::Record(23)); }
void LifeSupportMesh24() { DrawMesh(eclss::Record(24)); }
void LifeSupportMesh25() { DrawMesh(eclss::Record(25)); }
void LifeSupportMesh26() { DrawMesh(eclss::Record(26)); }

}  // namespace orven::scenes
