/*
 * Measures a mesh record in two passes. The first walks the blocks, gathers counts, distinct
 * values and bounds, splits the blocks into triangles and sets aside those without area. The
 * second builds an edge table from the remaining triangles, from which closedness, orientation and
 * the Euler number follow. Corners are joined by exactly equal coordinates, without a tolerance,
 * so a gap of one float step leaves an edge open.
 */
#include "mesh_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "scenes/geom/vertex.h"

namespace orven::scenes::testing {
namespace {

using Pos = std::array<float, 3>;

// Arrays compare element by element, which lets positions serve as set and map keys; 0.0f and
// -0.0f fall together.
Pos PosOf(const MeshVertex& v) { return {v.pos[0], v.pos[1], v.pos[2]}; }

std::array<float, 8> RecordOf(const MeshVertex& v) {
    return {v.normal[0], v.normal[1], v.normal[2], v.tex[0],
            v.tex[1],    v.pos[0],    v.pos[1],    v.pos[2]};
}

geom::Vec3 V(const float* f) { return {f[0], f[1], f[2]}; }

}  // namespace

MeshAnalysis Analyse(const ModelMesh& mesh) {
    MeshAnalysis a;
    std::set<Pos> positions;
    std::set<std::array<float, 6>> pos_normals;
    std::set<std::array<float, 5>> pos_tex;
    std::set<std::array<float, 8>> records;
    // Lets the first vertex set both bounds. Otherwise the initial zeros would remain, giving a
    // minimum of 0 for a mesh lying between 2 and 5.
    bool first = true;
    for (const MaterialRun& run : mesh.runs) {
        a.blocks_per_run.push_back(static_cast<int>(run.blocks.size()));
        for (const MeshPrimitive& block : run.blocks) {
            const int n = static_cast<int>(block.vertices.size());
            a.blocks.push_back({block.mode, n});
            a.lengths.push_back(n);
            a.vertices += n;
            (block.mode == GL_TRIANGLES ? a.lists : a.strips) += 1;
            for (const MeshVertex& v : block.vertices) {
                positions.insert(PosOf(v));
                pos_normals.insert(
                    {v.pos[0], v.pos[1], v.pos[2], v.normal[0], v.normal[1], v.normal[2]});
                pos_tex.insert({v.pos[0], v.pos[1], v.pos[2], v.tex[0], v.tex[1]});
                records.insert(RecordOf(v));
                const double len = geom::Length(V(v.normal));
                a.worst_normal_length_error =
                    std::max(a.worst_normal_length_error, std::abs(len - 1));
                for (int k = 0; k < 3; ++k) {
                    if (first || v.pos[k] < a.min[k]) a.min[k] = v.pos[k];
                    if (first || v.pos[k] > a.max[k]) a.max[k] = v.pos[k];
                }
                first = false;
            }
            const auto tris = geom::Triangles(block);
            a.sent_triangles += static_cast<int>(tris.size());
            for (size_t j = 0; j < tris.size(); ++j) {
                const geom::Tri& t = tris[j];
                const Pos p[3] = {PosOf(t.a), PosOf(t.b), PosOf(t.c)};
                if (p[0] == p[1] || p[1] == p[2] || p[0] == p[2]) {
                    ++a.zero_area;
                    // Strip triangle j is made of vertices j to j + 2, so this relies on
                    // geom::Triangles keeping the degenerate ones in its result. A strip A, B, A
                    // passes as a repeat, while A, A, B is counted as something else.
                    const bool repeat = block.mode == GL_TRIANGLE_STRIP &&
                                        geom::SameRecord(block.vertices[j], block.vertices[j + 2]);
                    if (!repeat) ++a.zero_area_not_repeat;
                    continue;
                }
                const geom::Vec3 face =
                    geom::Cross(V(t.b.pos) - V(t.a.pos), V(t.c.pos) - V(t.a.pos));
                // Three distinct corners on one line; without a face direction the winding test
                // below would have nothing to compare.
                if (geom::Length(face) == 0) {
                    ++a.collinear;
                    continue;
                }
                a.drawn.push_back(t);
                for (const MeshVertex* c : {&t.a, &t.b, &t.c})
                    if (geom::Dot(face, V(c->normal)) <= 0) {
                        // Counted once per triangle, however many corners fail. A normal at right
                        // angles to the face gives 0 and counts too.
                        ++a.winding_faults;
                        break;
                    }
            }
        }
    }
    a.distinct_positions = static_cast<int>(positions.size());
    a.distinct_position_normals = static_cast<int>(pos_normals.size());
    a.distinct_position_tex = static_cast<int>(pos_tex.size());
    a.distinct_records = static_cast<int>(records.size());

    // Edges over positions: how often each is used, and in which direction.
    std::map<std::pair<Pos, Pos>, std::pair<int, int>> edges;  // {uses, forward - backward}
    std::set<std::array<Pos, 3>> faces;
    for (const geom::Tri& t : a.drawn) {
        const Pos p[3] = {PosOf(t.a), PosOf(t.b), PosOf(t.c)};
        std::array<Pos, 3> sorted{p[0], p[1], p[2]};
        // Sorting drops the start corner and the winding from the key, so a triangle and its
        // reversed copy count as duplicates. Three copies of one triangle add 2.
        std::sort(sorted.begin(), sorted.end());
        if (!faces.insert(sorted).second) ++a.duplicate_triangles;
        for (int k = 0; k < 3; ++k) {
            const Pos& u = p[k];
            const Pos& w = p[(k + 1) % 3];
            // The smaller end comes first in the key, so both directions meet in one entry. Two
            // neighbours running the edge opposite ways give {2, 0}; running it the same way they
            // give {2, 2} or {2, -2}.
            auto& e = edges[u < w ? std::make_pair(u, w) : std::make_pair(w, u)];
            e.first += 1;
            e.second += u < w ? 1 : -1;
        }
    }
    a.edges = static_cast<int>(edges.size());
    for (const auto& [key, use] : edges) {
        // An edge with {2, 2} is unpaired but not open. One shared by four triangles, {4, 0},
        // counts as both even though its directions balance.
        if (use.first != 2) ++a.open_edges;
        if (use.first != 2 || use.second != 0) ++a.unpaired_edges;
    }
    // A closed tetrahedron gives 4 - 6 + 4 = 2. The positions include those of vertices that occur
    // only in triangles left out of drawn, and these raise the result.
    a.euler = a.distinct_positions - a.edges + static_cast<int>(a.drawn.size());
    return a;
}

// Exact comparison without a tolerance; a NaN in either material makes them differ.
bool SameMaterial(const MeshMaterial& a, const MeshMaterial& b) {
    return a.shininess == b.shininess && a.r == b.r && a.g == b.g && a.b == b.b && a.sr == b.sr &&
           a.sg == b.sg && a.sb == b.sb;
}

}  // namespace orven::scenes::testing
