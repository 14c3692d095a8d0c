/*
 * Moves a mesh by mapping a copy of it vertex by vertex, then reverses the winding of each block
 * if the map mirrors. The source mesh is left as it was.
 */
#include "transform.h"

#include <algorithm>
#include <utility>

#include "vertex.h"

namespace orven::scenes::geom {
namespace {

void FlipWinding(MeshPrimitive& block) {
    auto& v = block.vertices;
    if (block.mode == GL_TRIANGLES) {
        for (size_t i = 0; i + 2 < v.size(); i += 3) std::swap(v[i + 1], v[i + 2]);
    } else if (v.size() % 2 == 1) {
        // Backwards, an odd strip keeps each triangle on a place of the same parity but reads its
        // corners in reverse: 0 1 2 3 4 ends in 2 1 0.
        std::reverse(v.begin(), v.end());
    } else if (!v.empty()) {
        // The doubled vertex shifts each triangle to a place of the other parity, at the cost of
        // one zero-area triangle.
        v.insert(v.begin(), v.front());
    }
}

}  // namespace

MeshVertex Moved(const MeshVertex& v, const Affine& map) {
    const Vec3 n = map.Normal({v.normal[0], v.normal[1], v.normal[2]});
    const Vec3 p = map.Point({v.pos[0], v.pos[1], v.pos[2]});
    MeshVertex out = MakeVertex(n, p);
    out.tex[0] = v.tex[0];
    out.tex[1] = v.tex[1];
    return out;
}

ModelMesh Transformed(const ModelMesh& mesh, const Affine& map) {
    ModelMesh out = mesh;
    const bool mirrors = map.Mirrors();
    for (MaterialRun& run : out.runs) {
        for (MeshPrimitive& block : run.blocks) {
            for (MeshVertex& v : block.vertices) v = Moved(v, map);
            if (mirrors) FlipWinding(block);
        }
    }
    return out;
}

}  // namespace orven::scenes::geom
