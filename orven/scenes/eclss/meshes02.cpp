// Life-support scene meshes 2: mesh entry points, each drawing its record.

#include "../scene_assets.h"
#include "records.h"

namespace orven::scenes {

// Draws meshes 27 to 43 of the scene through Record, which keeps each mesh after its first use.
// The functions hold no state of their own and can be called in any order.
void LifeSupportMesh27() { DrawMesh(eclss::Record(27)); }
void LifeSupportMesh28() { DrawMesh(eclss::Record(28)); }
void LifeSupportMesh29() { DrawMesh(eclss::Record(29)); }
void LifeSupportMesh30() { DrawMesh(eclss::Record(30)); }
void LifeSupportMesh31() { DrawMesh(eclss::Record(31)); }
void LifeSupportMesh32() { DrawMesh(eclss::Record(32)); }
void LifeSupportMesh33() { DrawMesh(eclss::Record(33)); }
void LifeSupportMesh34() { DrawMesh(eclss::Record(34)); }
void LifeSupportMesh35() { DrawMesh(eclss::Record(35)); }
void LifeSupportMesh36() { DrawMesh(eclss::Record(36)); }
void LifeSupportMesh37() { DrawMesh(eclss::Record(37)); }
void LifeSupportMesh38() { DrawMesh(eclss::Record(38)); }
void LifeSupportMesh39() { DrawMesh(eclss::Record(39)); }
void LifeSupportMesh40() { DrawMesh(eclss::Record(40)); }
void LifeSupportMesh41() { DrawMesh(eclss::Record(41)); }
void LifeSupportMesh42() { DrawMesh(eclss::Record(42)); }
// 43 is the last number in the builder table. A further entry point needs its builder there first,
// because Record does not check its argument.
void LifeSupportMesh43() { DrawMesh(eclss::Record(43)); }

}  // namespace orven::scenes
