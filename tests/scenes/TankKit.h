// Helpers of the tank scene's mesh tests: the vertices of a mesh in the
// order sent, lookups by position, and comparisons of twin meshes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "scenes/geom/vec.h"
#include "scenes/mesh.h"
#include "scenes/testing/mesh_analysis.h"

namespace orven::scenes::tanktest {

inline std::vector<MeshVertex> Sent(const ModelMesh& m) {
    std::vector<MeshVertex> out;
    for (const auto& run : m.runs)
        for (const auto& b : run.blocks)
            out.insert(out.end(), b.vertices.begin(), b.vertices.end());
    return out;
}

// A position as sent, for sets and maps.
using Key = std::array<float, 3>;
inline Key KeyOf(const MeshVertex& v) { return {v.pos[0], v.pos[1], v.pos[2]}; }

inline geom::Vec3 P(const MeshVertex& v) { return {v.pos[0], v.pos[1], v.pos[2]}; }
inline geom::Vec3 N(const MeshVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

inline double MaxAbs(geom::Vec3 d) {
    return std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)});
}

// Angle in degrees between two directions.
inline double AngleDeg(geom::Vec3 a, geom::Vec3 b) {
    const double c = geom::Dot(a, b) / (geom::Length(a) * geom::Length(b));
    return std::acos(std::clamp(c, -1.0, 1.0)) * 180 / geom::kPi;
}

// Every record of the mesh within tol of p in each coordinate.
inline std::vector<MeshVertex> At(const ModelMesh& m, geom::Vec3 p, double tol = 1.1e-5) {
    std::vector<MeshVertex> out;
    for (const auto& v : Sent(m))
        if (MaxAbs(P(v) - p) <= tol) out.push_back(v);
    return out;
}

inline void ExpectVec(const float* got, geom::Vec3 want, double tol, const char* what = "") {
    EXPECT_NEAR(got[0], want.x, tol) << what;
    EXPECT_NEAR(got[1], want.y, tol) << what;
    EXPECT_NEAR(got[2], want.z, tol) << what;
}

// A band of a side column as its own table row defines it (defined with the
// band tests).
struct BandRule {
    int mesh;
    double cx, cz, bottom, top;
    bool orange;
};
const std::vector<BandRule>& BandRules();

// How far a copy lies from its original moved by `offset`, vertex for vertex.
struct TwinGap {
    double position = 0, normal = 0, texture = 0;
    int texture_differences = 0;
    bool same_shape = false;  // vertex counts, blocks and materials agree
};

inline TwinGap Compare(const ModelMesh& original, const ModelMesh& copy, geom::Vec3 offset) {
    TwinGap g;
    const auto a = Sent(original), b = Sent(copy);
    g.same_shape = a.size() == b.size() && original.runs.size() == copy.runs.size();
    for (size_t r = 0; g.same_shape && r < original.runs.size(); ++r) {
        const auto &x = original.runs[r], &y = copy.runs[r];
        g.same_shape =
            x.blocks.size() == y.blocks.size() && testing::SameMaterial(x.material, y.material);
    }
    if (!g.same_shape) return g;
    for (size_t i = 0; i < a.size(); ++i) {
        g.position = std::max(g.position, MaxAbs(P(a[i]) + offset - P(b[i])));
        g.normal = std::max(g.normal, MaxAbs(N(a[i]) - N(b[i])));
        if (a[i].tex[0] != b[i].tex[0] || a[i].tex[1] != b[i].tex[1]) ++g.texture_differences;
        g.texture = std::max({g.texture, double(std::abs(a[i].tex[0] - b[i].tex[0])),
                              double(std::abs(a[i].tex[1] - b[i].tex[1]))});
    }
    return g;
}

}  // namespace orven::scenes::tanktest
