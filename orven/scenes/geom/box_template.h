// Quad-faced solids: a quad (a, b, c, d) is sent as the triangles (a, b, c)
// and (a, c, d). The box template is a parallelepiped of six such faces in a
// fixed order, with texture cells on a cross-shaped net of 4 x 3 cells.
#pragma once

#include <array>
#include <vector>

#include "../mesh.h"
#include "box.h"
#include "vec.h"

namespace orven::scenes::geom {

struct QuadFace {
    std::array<Vec3, 4> corner;  // a, b, c, d
    std::array<std::array<double, 2>, 4> tex;
    Vec3 normal;
};

// One GL_TRIANGLES block: a, b, c, a, c, d of every face in order.
MeshPrimitive QuadList(const std::vector<QuadFace>& faces);

// The net's row bounds, the six-digit decimals rather than exact thirds.
constexpr double kNetThird = 0.333333;
constexpr double kNetTwoThirds = 0.666667;

// A face of the template: corners a, b, c, d as (i, j, k) in {0, 1}^3 of the
// unit cube, and their texture coordinates.
struct BoxTemplateFace {
    std::array<std::array<int, 3>, 4> corner;
    std::array<std::array<double, 2>, 4> tex;
};
const std::array<BoxTemplateFace, 6>& BoxTemplate();

// The template placed with corner 000 at `origin` and the edges e1, e2, e3
// (a right-handed set); each normal is the unit (b - a) x (c - a).
std::vector<QuadFace> BoxFaces(Vec3 origin, Vec3 e1, Vec3 e2, Vec3 e3);
MeshPrimitive Box(Vec3 origin, Vec3 e1, Vec3 e2, Vec3 e3);

// The box of a frame as the template: origin at corner (-, +, +) of the
// frame's axes, edges along +axis 0, -axis 1 and -axis 2, so that the first
// face is the +axis 1 one.
MeshPrimitive FramedBox(const BoxFrame& frame);

}  // namespace orven::scenes::geom
