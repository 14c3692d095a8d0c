// Checks every scene mesh test makes: a closed surface that faces its
// normals, and a call stream that is exactly its record's.
#pragma once

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "scenes/mesh.h"
#include "scenes/testing/gl_recorder.h"
#include "scenes/testing/mesh_analysis.h"

namespace orven::scenes::testing {

// No open or one-way edge, no triangle twice, every triangle with area
// counter-clockwise seen from its normals' side, zero-area triangles only
// from a repeated vertex, unit normals; euler is V - E + F.
inline void ExpectClosedSurface(const MeshAnalysis& a, int euler, double normal_length = 1e-6) {
    EXPECT_EQ(a.open_edges, 0);
    EXPECT_EQ(a.unpaired_edges, 0);
    EXPECT_EQ(a.winding_faults, 0);
    EXPECT_EQ(a.duplicate_triangles, 0);
    EXPECT_EQ(a.collinear, 0);
    EXPECT_EQ(a.zero_area_not_repeat, 0);
    EXPECT_EQ(a.euler, euler);
    EXPECT_LT(a.worst_normal_length_error, normal_length);
}

// The box [min, max] within the tolerance of [lo, hi] on each axis k: one
// tolerance for all three, or one per axis.
template <class Got, class Want, class Tolerance>
void ExpectBox(const Got& min, const Got& max, const Want& lo, const Want& hi,
               const Tolerance& tolerance) {
    for (int k = 0; k < 3; ++k) {
        double t;
        if constexpr (std::is_arithmetic_v<Tolerance>) {
            t = tolerance;
        } else {
            t = tolerance[k];
        }
        EXPECT_NEAR(min[k], lo[k], t) << "min " << k;
        EXPECT_NEAR(max[k], hi[k], t) << "max " << k;
    }
}

// Two calls of the entry point send the same calls, exactly the mesh
// convention's for the record, NoOp fifth.
inline void ExpectDrawsItsRecord(MeshEntry entry, const ModelMesh& record) {
    std::vector<GlCall> first, second;
    {
        GlRecorder rec;
        entry();
        first = rec.Calls();
        rec.Clear();
        entry();
        second = rec.Calls();
    }
    EXPECT_EQ(first, ConventionCalls(record));
    EXPECT_EQ(first, second);
    ASSERT_GT(first.size(), 5u);
    EXPECT_EQ(first[4].op, GlCall::kNoOp);
}

}  // namespace orven::scenes::testing
