// Facts about a mesh record, for tests: blocks, triangles, distinct values,
// edges, closedness, orientation, winding against the normals, bounds.
#pragma once

#include <GL/gl.h>

#include <array>
#include <vector>

#include "scenes/geom/strip.h"
#include "scenes/mesh.h"

namespace orven::scenes::testing {

struct BlockInfo {
    GLenum mode;
    int vertices;
};

struct MeshAnalysis {
    std::vector<BlockInfo> blocks;  // every block of every run, in order
    std::vector<int> lengths;  // the vertices of each block, in order
    std::vector<int> blocks_per_run;
    int vertices = 0;  // vertices sent
    int strips = 0, lists = 0;
    int sent_triangles = 0;  // strip triangles (n - 2) and list triangles
    int zero_area = 0;  // two corners at one position
    int zero_area_not_repeat = 0;  // ... other than vertex j+2 repeating vertex j
    int collinear = 0;  // distinct corners but no area
    std::vector<geom::Tri> drawn;  // triangles with three distinct corners
    int duplicate_triangles = 0;  // the same three positions drawn twice
    int distinct_positions = 0;
    int distinct_position_normals = 0;
    int distinct_position_tex = 0;
    int distinct_records = 0;
    int edges = 0;
    int open_edges = 0;  // edges not shared by exactly two triangles
    int unpaired_edges = 0;  // edges not run once each way
    int euler = 0;  // V - E + F over positions
    int winding_faults = 0;  // a corner normal on the back of its triangle
    double worst_normal_length_error = 0;
    std::array<float, 3> min{}, max{};
};

MeshAnalysis Analyse(const ModelMesh& mesh);

// Whether two materials hold the same seven floats.
bool SameMaterial(const MeshMaterial& a, const MeshMaterial& b);

}  // namespace orven::scenes::testing
