// Helpers of the life-support mesh tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "scenes/eclss/records.h"
#include "scenes/geom/strip.h"
#include "scenes/geom/vec.h"
#include "scenes/mesh.h"

namespace orven::scenes::eclss_test {

inline const ModelMesh& Mesh(int n) { return eclss::Record(n); }

inline geom::Vec3 P(const MeshVertex& v) { return {v.pos[0], v.pos[1], v.pos[2]}; }
inline geom::Vec3 N(const MeshVertex& v) { return {v.normal[0], v.normal[1], v.normal[2]}; }

// Vertex k of block b of run r.
inline const MeshVertex& Vertex(int n, int r, int b, int k) {
    return Mesh(n).runs[r].blocks[b].vertices[k];
}

// Every vertex of a mesh in sending order.
inline std::vector<MeshVertex> Sent(const ModelMesh& m) {
    std::vector<MeshVertex> out;
    for (const MaterialRun& run : m.runs)
        for (const MeshPrimitive& b : run.blocks)
            out.insert(out.end(), b.vertices.begin(), b.vertices.end());
    return out;
}

inline bool RepeatsAPosition(const geom::Tri& t) {
    const auto same = [](const MeshVertex& a, const MeshVertex& b) {
        return a.pos[0] == b.pos[0] && a.pos[1] == b.pos[1] && a.pos[2] == b.pos[2];
    };
    return same(t.a, t.b) || same(t.b, t.c) || same(t.a, t.c);
}

// The zero-area triangles (a position repeated) of each block, in order.
inline std::vector<int> ZeroAreaPerBlock(const ModelMesh& m) {
    std::vector<int> out;
    for (const MaterialRun& run : m.runs) {
        for (const MeshPrimitive& b : run.blocks) {
            int zero = 0;
            for (const geom::Tri& t : geom::Triangles(b)) zero += RepeatsAPosition(t);
            out.push_back(zero);
        }
    }
    return out;
}

inline void ExpectNear(geom::Vec3 got, geom::Vec3 want, double tol, const char* what = "") {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// Largest distance of each sent position from the copy map of its base's.
inline double CopyDeviation(const ModelMesh& copy, const ModelMesh& base, const geom::Affine& map) {
    const auto c = Sent(copy), b = Sent(base);
    EXPECT_EQ(c.size(), b.size());
    double worst = 0;
    for (size_t k = 0; k < c.size() && k < b.size(); ++k) {
        const geom::Vec3 d = P(c[k]) - map.Point(P(b[k]));
        worst = std::max({worst, std::abs(d.x), std::abs(d.y), std::abs(d.z)});
    }
    return worst;
}

// The same for the normals under the copy map's normal rule.
inline double CopyNormalDeviation(const ModelMesh& copy, const ModelMesh& base,
                                  const geom::Affine& map) {
    const auto c = Sent(copy), b = Sent(base);
    double worst = 0;
    for (size_t k = 0; k < c.size() && k < b.size(); ++k) {
        const geom::Vec3 d = N(c[k]) - map.Normal(N(b[k]));
        worst = std::max({worst, std::abs(d.x), std::abs(d.y), std::abs(d.z)});
    }
    return worst;
}

}  // namespace orven::scenes::eclss_test
