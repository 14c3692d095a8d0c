#include "box.h"

#include <vector>

#include "nested_walk.h"
#include "vertex.h"

namespace orven::scenes::geom {
namespace {

// A point of the box lattice, 0 ... 4 along each axis; every face reaches it
// through the same sum, so faces share bit-identical positions.
Vec3 LatticePoint(const BoxFrame& f, const std::array<int, 3>& k) {
    Vec3 p = f.centre;
    for (int a = 0; a < 3; ++a) p = p + ((k[a] / 4.0 - 0.5) * f.edge[a]) * f.axis[a];
    return p;
}

std::vector<MeshPrimitive> FaceStrips(const BoxFrame& f, const BoxFace& face) {
    std::array<int, 3> origin;
    for (int a = 0; a < 3; ++a) origin[a] = face.origin[a] > 0 ? 4 : 0;
    const Vec3 normal = Normalized(double(face.normal_sign) * f.axis[face.normal_axis]);
    auto vertex = [&](int i, int j) {
        std::array<int, 3> k = origin;
        k[face.i_axis] += face.i_sign * i;
        k[face.j_axis] += face.j_sign * j;
        return MakeVertex(normal, face.u0 + i / 16.0, face.v0 + j / 12.0, LatticePoint(f, k));
    };
    std::vector<MeshPrimitive> strips;
    // The walk's point (I, J) is the face's grid point (J, 4 - I).
    for (const auto& walk : NestedLWalk(4)) {
        MeshPrimitive strip{GL_TRIANGLE_STRIP, {}};
        for (const auto& [I, J] : walk) strip.vertices.push_back(vertex(J, 4 - I));
        strips.push_back(std::move(strip));
    }
    return strips;
}

}  // namespace

ModelMesh GridBox(const BoxFrame& frame, const std::array<BoxFace, 6>& faces,
                  const MeshMaterial& material) {
    std::array<std::vector<MeshPrimitive>, 6> strips;
    for (int f = 0; f < 6; ++f) strips[f] = FaceStrips(frame, faces[f]);
    std::vector<MeshPrimitive> blocks;
    auto take = [&](int f, int from, int to) {
        for (int s = from; s <= to; ++s) blocks.push_back(strips[f][s]);
    };
    take(0, 0, 3);
    for (int f = 1; f <= 3; ++f) take(f, 0, 0);
    for (int f = 1; f <= 3; ++f) take(f, 1, 3);
    take(4, 0, 3);
    take(5, 0, 3);
    return {true, {{material, std::move(blocks)}}};
}

}  // namespace orven::scenes::geom
