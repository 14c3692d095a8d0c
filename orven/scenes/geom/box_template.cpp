/*
 * Expands four-cornered faces into plain triangles and places a unit-cube template by an origin
 * and three edge vectors. The steps feed one another: a frame becomes an origin and edges, these
 * become six faces, and the faces become one vertex block.
 */
#include "box_template.h"

#include "vertex.h"

namespace orven::scenes::geom {

MeshPrimitive QuadList(const std::vector<QuadFace>& faces) {
    MeshPrimitive block{GL_TRIANGLES, {}};
    for (const QuadFace& f : faces) {
        // Corners 0 and 2 are sent twice, so a face takes six vertices and a box 36.
        for (int k : {0, 1, 2, 0, 2, 3})
            block.vertices.push_back(MakeVertex(f.normal, f.tex[k][0], f.tex[k][1], f.corner[k]));
    }
    return block;
}

const std::array<BoxTemplateFace, 6>& BoxTemplate() {
    constexpr double t = kNetThird, tt = kNetTwoThirds;
    static const std::array<BoxTemplateFace, 6> faces = {{
        // j = 0
        {{{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}},
         {{{0.25, tt}, {0, tt}, {0, t}, {0.25, t}}}},
        // k = 1
        {{{{0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}}},
         {{{0.5, t}, {0.25, t}, {0.25, 0}, {0.5, 0}}}},
        // i = 0
        {{{{0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}}},
         {{{0.5, tt}, {0.25, tt}, {0.25, t}, {0.5, t}}}},
        // k = 0
        {{{{1, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}}},
         {{{0.5, 1}, {0.25, 1}, {0.25, tt}, {0.5, tt}}}},
        // j = 1
        {{{{1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}}},
         {{{0.75, tt}, {0.5, tt}, {0.5, t}, {0.75, t}}}},
        // i = 1
        {{{{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}},
         {{{1, tt}, {0.75, tt}, {0.75, t}, {1, t}}}},
    }};
    return faces;
}

std::vector<QuadFace> BoxFaces(Vec3 origin, Vec3 e1, Vec3 e2, Vec3 e3) {
    std::vector<QuadFace> out;
    for (const BoxTemplateFace& f : BoxTemplate()) {
        QuadFace q;
        for (int k = 0; k < 4; ++k) {
            const auto& c = f.corner[k];
            q.corner[k] = origin + double(c[0]) * e1 + double(c[1]) * e2 + double(c[2]) * e3;
            q.tex[k] = f.tex[k];
        }
        // The normal follows the corner order, so a left-handed edge set would turn it inward. For
        // the first face, j = 0, it is along e1 x e3, which points away from e2 when the set is
        // right-handed.
        q.normal = Normalized(Cross(q.corner[1] - q.corner[0], q.corner[2] - q.corner[0]));
        out.push_back(q);
    }
    return out;
}

MeshPrimitive Box(Vec3 origin, Vec3 e1, Vec3 e2, Vec3 e3) {
    return QuadList(BoxFaces(origin, e1, e2, e3));
}

MeshPrimitive FramedBox(const BoxFrame& f) {
    const Vec3 x = f.edge[0] * f.axis[0], y = f.edge[1] * f.axis[1], z = f.edge[2] * f.axis[2];
    // Negating two edges keeps the handedness of the frame's axes; negating just one would turn
    // the normals inward.
    return Box(f.centre - 0.5 * x + 0.5 * y + 0.5 * z, x, -1.0 * y, -1.0 * z);
}

}  // namespace orven::scenes::geom
