/*
 * Builds, combines and applies affine maps, whose matrix rows are multiplied by column vectors.
 * Normals do not go through the matrix itself, since a stretch would tilt them off the surface,
 * but through its cofactors, which also needs no division by the determinant.
 */
#include "vec.h"

namespace orven::scenes::geom {

Affine Affine::Rotation(Vec3 axis, double degrees) {
    // The matrix below is a rotation only for a unit axis.
    const Vec3 k = Normalized(axis);
    const double c = std::cos(Radians(degrees)), s = std::sin(Radians(degrees));
    const double v = 1 - c;
    Affine a;
    a.m[0][0] = c + k.x * k.x * v;
    a.m[0][1] = k.x * k.y * v - k.z * s;
    a.m[0][2] = k.x * k.z * v + k.y * s;
    a.m[1][0] = k.y * k.x * v + k.z * s;
    a.m[1][1] = c + k.y * k.y * v;
    a.m[1][2] = k.y * k.z * v - k.x * s;
    a.m[2][0] = k.z * k.x * v - k.y * s;
    a.m[2][1] = k.z * k.y * v + k.x * s;
    a.m[2][2] = c + k.z * k.z * v;
    return a;
}

double Affine::Determinant() const {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Vec3 Affine::Normal(Vec3 n) const {
    // The cofactor matrix is the inverse transpose times the determinant, whose
    // sign keeps the normal on the same side of the surface.
    double c[3][3];
    // Taking the indices cyclically puts the cofactor signs in by itself, with no separate
    // (-1)^(i+j).
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            c[i][j] = m[(i + 1) % 3][(j + 1) % 3] * m[(i + 2) % 3][(j + 2) % 3] -
                      m[(i + 1) % 3][(j + 2) % 3] * m[(i + 2) % 3][(j + 1) % 3];
    Vec3 r{c[0][0] * n.x + c[0][1] * n.y + c[0][2] * n.z,
           c[1][0] * n.x + c[1][1] * n.y + c[1][2] * n.z,
           c[2][0] * n.x + c[2][1] * n.y + c[2][2] * n.z};
    // For the mirror diag(-1, 1, 1) the cofactors are diag(1, -1, -1), so (1, 0, 0) stays put
    // until this turns it to (-1, 0, 0).
    if (Determinant() < 0) r = -r;
    return Normalized(r);
}

Affine Affine::After(const Affine& b) const {
    Affine r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = m[i][0] * b.m[0][j] + m[i][1] * b.m[1][j] + m[i][2] * b.m[2][j];
    // b acts first, so its shift is itself carried by this map.
    r.t = Point(b.t);
    return r;
}

}  // namespace orven::scenes::geom
