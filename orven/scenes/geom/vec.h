// Double-precision vectors and affine maps for building meshes.
#pragma once

#include <cmath>

namespace orven::scenes::geom {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline Vec3 operator*(Vec3 a, double s) { return s * a; }
inline double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
inline Vec3 Normalized(Vec3 a) { return (1.0 / Length(a)) * a; }

constexpr double kPi = 3.14159265358979323846;
inline double Radians(double degrees) { return degrees * kPi / 180.0; }
// Sine and cosine of an angle in degrees, the unit the mesh tables use.
inline double Sin(double degrees) { return std::sin(Radians(degrees)); }
inline double Cos(double degrees) { return std::cos(Radians(degrees)); }

// x' = m * x + t. Normals go through the inverse transpose; a map with a
// negative determinant mirrors, so a mirrored copy must flip its winding.
struct Affine {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 t;

    static Affine Translation(Vec3 d) {
        Affine a;
        a.t = d;
        return a;
    }
    static Affine Scale(double sx, double sy, double sz) {
        Affine a;
        a.m[0][0] = sx;
        a.m[1][1] = sy;
        a.m[2][2] = sz;
        return a;
    }
    // The map given by the rows of its matrix, or by the columns (the images
    // of the three axes), and its translation.
    static Affine FromRows(const double (&rows)[3][3], Vec3 t) {
        Affine a;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) a.m[r][c] = rows[r][c];
        a.t = t;
        return a;
    }
    static Affine FromColumns(Vec3 x, Vec3 y, Vec3 z, Vec3 t) {
        const double rows[3][3] = {{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}};
        return FromRows(rows, t);
    }
    // Turn by `degrees` about the unit axis, right-handed.
    static Affine Rotation(Vec3 axis, double degrees);

    Vec3 Linear(Vec3 v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z,
                m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    Vec3 Point(Vec3 p) const { return Linear(p) + t; }
    double Determinant() const;
    bool Mirrors() const { return Determinant() < 0; }
    // Unit normal of the image of a surface with unit normal n.
    Vec3 Normal(Vec3 n) const;
    // First `b`, then this map.
    Affine After(const Affine& b) const;
};

}  // namespace orven::scenes::geom
