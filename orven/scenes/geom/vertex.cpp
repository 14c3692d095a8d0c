/*
 * Rounds normals, texture coordinates and positions to six significant digits and packs them into
 * mesh vertices. MakeVertex rounds whatever it is given, while MakeVertexAt rounds all but the
 * position, which it copies as it stands. The comparisons use exact float equality with no
 * tolerance, so they match corners only where the rounded floats agree.
 */
#include "vertex.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

namespace orven::scenes::geom {

// Printed and read back exactly, as printf's %.5e and strtof would, but some
// times faster: the scenes round every value of every vertex they build.
float Round6(double v) {
    char text[32];
    // Five digits after the point make six in all: 2.4999999 prints as 2.50000e+00 and reads back
    // as 2.5.
    const auto printed =
        std::to_chars(text, text + sizeof text, v, std::chars_format::scientific, 5);
    float f = 0;
    if (std::from_chars(text, printed.ptr, f).ec != std::errc()) f = std::strtof(text, nullptr);
    // Negative zero compares equal to zero, so this turns it into plain zero.
    return f == 0.0f ? 0.0f : f;
}

std::array<float, 3> Round6(Vec3 v) { return {Round6(v.x), Round6(v.y), Round6(v.z)}; }

MeshVertex MakeVertex(Vec3 normal, double s, double t, Vec3 pos) {
    MeshVertex v{};
    const auto n = Round6(normal), p = Round6(pos);
    for (int i = 0; i < 3; ++i) {
        v.normal[i] = n[i];
        v.pos[i] = p[i];
    }
    v.tex[0] = Round6(s);
    v.tex[1] = Round6(t);
    return v;
}

MeshVertex MakeVertex(Vec3 normal, Vec3 pos) { return MakeVertex(normal, 0, 0, pos); }

MeshVertex MakeVertexAt(Vec3 normal, double s, double t, const std::array<float, 3>& pos) {
    MeshVertex v = MakeVertex(normal, s, t, {});
    for (int i = 0; i < 3; ++i) v.pos[i] = pos[i];
    return v;
}

bool SameRecord(const MeshVertex& a, const MeshVertex& b) {
    return SamePosition(a, b) && a.normal[0] == b.normal[0] && a.normal[1] == b.normal[1] &&
           a.normal[2] == b.normal[2] && a.tex[0] == b.tex[0] && a.tex[1] == b.tex[1];
}

bool SamePosition(const MeshVertex& a, const MeshVertex& b) {
    return a.pos[0] == b.pos[0] && a.pos[1] == b.pos[1] && a.pos[2] == b.pos[2];
}

}  // namespace orven::scenes::geom
