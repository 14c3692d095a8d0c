// The dark-blue shell over the top body: the body enlarged and moved, so the
// two share their block table, normals and texture coordinates.
#include "../geom/transform.h"
#include "top_body.h"

namespace orven::scenes {

const ModelMesh& TopShell() {
    static const ModelMesh mesh = [] {
        geom::Affine enlarge = geom::Affine::Scale(1.068475, 1.068475, 1.068475);
        enlarge.t = {-0.019344, -0.034902, -0.085879};
        return geom::Transformed(TopBody(), enlarge);
    }();
    return mesh;
}

}  // namespace orven::scenes
