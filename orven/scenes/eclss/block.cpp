// The fourteen-faced block: a parallelepiped whose +b and +c faces are
// replaced by slightly displaced copies joined to it by eight narrow faces.
#include "../geom/box_template.h"
#include "records.h"

namespace orven::scenes::eclss {
namespace {

using geom::Vec3;

const Vec3 kCentre{1.615669, 1.143895, -2.179610};
const Vec3 kA{0.620024, 0.001390, -0.002550}, kB{0.005232, 0.273319, 0.657630},
    kC{0.001462, -0.545165, 0.324290};

// Points 1 ... 16 as (alpha, beta, gamma) along the half edges a, b, c.
constexpr double kPoints[16][3] = {
    {0.98889, 0.98119, 0.99215},
    {-0.98829, 0.98121, 0.99170},
    {-1, 1, 1},
    {1, 1, 1},
    {-0.98867, 0.97211, -0.98440},
    {0.98852, 0.97211, -0.98395},
    {1, 1, -1},
    {-1, 1, -1},
    {-0.98857, -0.99149, 1.01126},
    {-0.98856, 0.98865, 1.01127},
    {-1, -1, 1},
    {0.98862, -0.99150, 1.01126},
    {0.98862, 0.98864, 1.01126},
    {1, -1, 1},
    {-1, -1, -1},
    {1, -1, -1},
};

constexpr double t = geom::kNetThird, tt = geom::kNetTwoThirds;

struct Face {
    int q[4];  // point numbers
    double tex[4][2];
};

// The narrow faces' texture coordinates lie on cell edges.
constexpr Face kFaces[14] = {
    {{1, 2, 3, 4}, {{0, tt}, {0.25, tt}, {0.25, tt}, {0, tt}}},
    {{5, 6, 7, 8}, {{0.25, t}, {0.25, 0}, {0.25, 0}, {0.25, t}}},
    {{9, 10, 3, 11}, {{0.5, tt}, {0.25, tt}, {0.25, tt}, {0.5, tt}}},
    {{12, 13, 10, 9}, {{0.5, 1}, {0.25, 1}, {0.25, tt}, {0.5, tt}}},
    {{12, 9, 11, 14}, {{0.75, tt}, {0.5, tt}, {0.5, tt}, {0.75, tt}}},
    {{13, 12, 14, 4}, {{1, tt}, {0.75, tt}, {0.75, tt}, {1, tt}}},
    {{15, 16, 14, 11}, {{0.5, t}, {0.75, t}, {0.75, tt}, {0.5, tt}}},
    {{6, 1, 4, 7}, {{1, t}, {1, tt}, {1, tt}, {1, t}}},
    {{6, 5, 2, 1}, {{0, t}, {0.25, t}, {0.25, tt}, {0, tt}}},
    {{2, 5, 8, 3}, {{0.25, tt}, {0.25, t}, {0.25, t}, {0.25, tt}}},
    {{14, 16, 7, 4}, {{0.75, tt}, {0.75, t}, {1, t}, {1, tt}}},
    {{16, 15, 8, 7}, {{0.5, 0}, {0.5, t}, {0.25, t}, {0.25, 0}}},
    {{15, 11, 3, 8}, {{0.5, t}, {0.5, tt}, {0.25, tt}, {0.25, t}}},
    {{10, 13, 4, 3}, {{0.25, tt}, {0, tt}, {0, tt}, {0.25, tt}}},
};

Vec3 Point(int k) {
    const double* p = kPoints[k - 1];
    return kCentre + p[0] * kA + p[1] * kB + p[2] * kC;
}

}  // namespace

ModelMesh BlockMesh() {
    std::vector<geom::QuadFace> faces;
    for (const Face& f : kFaces) {
        geom::QuadFace q;
        for (int k = 0; k < 4; ++k) {
            q.corner[k] = Point(f.q[k]);
            q.tex[k] = {f.tex[k][0], f.tex[k][1]};
        }
        // The narrow faces are not planar: their normal comes from the diagonals.
        q.normal =
            geom::Normalized(geom::Cross(q.corner[2] - q.corner[0], q.corner[3] - q.corner[1]));
        faces.push_back(q);
    }
    return {true, {{Plain(0.508235f, 0.9f, 0.490588f), {geom::QuadList(faces)}}}};
}

}  // namespace orven::scenes::eclss
