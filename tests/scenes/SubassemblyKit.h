// Test kit for the sub-assembly meshes: the table row of a mesh (counts,
// bounds, material, closure) and its telling vertices, each checked at its own
// tolerance.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scenes/geom/vec.h"
#include "scenes/mesh.h"
#include "scenes/scene_assets.h"
#include "scenes/testing/mesh_analysis.h"

namespace orven::scenes::subtest {

// A block of the required layout: a strip of n vertices, or a list (n = 3 k).
struct Block {
    bool list;
    int n;
};
std::vector<Block> Strips(std::initializer_list<int> n);
// A layout of strips and lists: a negative count is a list of that many.
std::vector<Block> Layout(std::initializer_list<int> n);
// Joins runs of blocks into one layout.
std::vector<Block> Join(std::initializer_list<std::vector<Block>> parts);

// The sub-assembly's materials.
inline const MeshMaterial kDarkBlue = {15, 0, 0, 0.301961f, 0.35f, 0.35f, 0.35f};
inline const MeshMaterial kNearWhite = {15, 0.988235f, 1, 1, 0.35f, 0.35f, 0.35f};
// The engine scene's pipes: magenta, and dark blue with a white highlight.
inline const MeshMaterial kPipeMagenta = {15, 0.764706f, 0.231373f, 0.705882f, 0.35f, 0.35f, 0.35f};
inline const MeshMaterial kPipeDarkBlue = {15, 0, 0, 0.301961f, 1, 1, 1};

struct Run {
    MeshMaterial material;
    std::vector<Block> blocks;
};

struct Row {
    std::string name;
    std::function<const ModelMesh&()> mesh;
    MeshEntry entry;
    bool textured;
    std::vector<Run> runs;
    int drawn;  // triangles with area; -1 when not checked
    int positions;  // distinct positions; -1 when not checked
    geom::Vec3 min, max;
    double bound_tolerance;
    int euler;  // of a closed surface; anything else: not closed
    int wound_against = 0;  // triangles with area wound against their normals
};

// Every record of the mesh within tol of p (any run).
std::vector<MeshVertex> At(const ModelMesh& m, geom::Vec3 p, double tol);

struct Telling {
    std::string what;
    geom::Vec3 pos;
    std::optional<geom::Vec3> normal;
    std::optional<std::array<float, 2>> tex;
    double pos_tol, normal_tol;
};

// Some record at the position carries the expected normal (and texture).
void ExpectTelling(const ModelMesh& m, const Telling& t);

void ExpectRow(const Row& row);

// Triangles of three distinct corners that lie on one straight line but
// for the six-digit rounding (height under 1e-5), which the analysis counts
// as drawn: how many, and how many of them face against their normals.
struct Slivers {
    int count = 0, against = 0;
};
Slivers FindSlivers(const testing::MeshAnalysis& a);

// Closure with T-junctions: every edge of a triangle with area, split at
// the mesh's positions that lie on it, is run once each way as often; the
// count of sub-edges that are not.
int UnpairedSplitEdges(const ModelMesh& m);

// The copy sends the original's blocks, vertex for vertex, each position
// mapped within pos_tol, each normal turned by the map within normal_tol,
// texture coordinates equal.
void ExpectCopy(const ModelMesh& copy, const ModelMesh& original, const geom::Affine& map,
                double pos_tol, double normal_tol);
// The same for some blocks of the first run: the copy's blocks `to` send
// the original's blocks `from`.
void ExpectCopiedBlocks(const ModelMesh& copy, const std::vector<int>& to,
                        const ModelMesh& original, const std::vector<int>& from,
                        const geom::Affine& map, double pos_tol, double normal_tol);

std::string Name(const ::testing::TestParamInfo<Row>& info);

// The bead-and-cradle maps of copy 4's pair (component 7, the bead, or
// component 8, the cradle) onto copy `copy`'s: p' = C' + s R (p - C).
geom::Affine PairMap(int copy, int part);

geom::Vec3 P(const MeshVertex& v);
geom::Vec3 N(const MeshVertex& v);

}  // namespace orven::scenes::subtest
