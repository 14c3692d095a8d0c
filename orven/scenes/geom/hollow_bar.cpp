/*
 * Builds the bar as ten triangle strips from one table of sixteen corners. The outer walls take
 * their corners from the box template and the hole walls from the table; the end rings follow the
 * caller's label strings, read by a small parser that aborts on a bad label. The blocks are
 * appended in a fixed order and share one material.
 */
#include "hollow_bar.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "box_template.h"
#include "vertex.h"

namespace orven::scenes::geom {
namespace {

// In the order 0, 1, 0, 2, 0, 3 every other triangle has a repeated corner and draws nothing; the
// two that remain are (0, 1, 2) and (0, 2, 3), wound alike.
MeshPrimitive Wall(const std::array<Vec3, 4>& q, const std::array<Tex2, 4>& tex, Vec3 normal) {
    MeshPrimitive block{GL_TRIANGLE_STRIP, {}};
    for (int k : {0, 1, 0, 2, 0, 3})
        block.vertices.push_back(MakeVertex(normal, tex[k][0], tex[k][1], q[k]));
    return block;
}

}  // namespace

ModelMesh HollowBar(const HollowBarTemplate& t, const BarPlacement& p, const char* far_ring,
                    const char* near_ring, const MeshMaterial& material) {
    const double L = t.length, W = t.width, H = t.depth;
    // Distances along a, b and c; the row number is the P number in the ring labels, so the rows
    // must not be reordered.
    const double corners[16][3] = {
        {0, 0, 0},
        {L, 0, 0},
        {L, 0, H},
        {0, 0, H},
        {0, W, H},
        {L, W, H},
        {L, W, 0},
        {0, W, 0},
        {0, t.hole_y1, t.hole_z0},
        {L, t.hole_y1, t.hole_z0},
        {L, t.hole_y1, t.hole_z1},
        {0, t.hole_y1, t.hole_z1},
        {0, t.hole_y0, t.hole_z0},
        {L, t.hole_y0, t.hole_z0},
        {0, t.hole_y0, t.hole_z1},
        {L, t.hole_y0, t.hole_z1},
    };
    auto at = [&](int k) {
        return p.origin + corners[k][0] * p.a + corners[k][1] * p.b + corners[k][2] * p.c;
    };
    std::vector<MeshPrimitive> blocks;
    // Outer walls: the box template's faces j = 0, k = 1, k = 0 and j = 1.
    const auto box = BoxFaces(p.origin, L * p.a, W * p.b, H * p.c);
    const Vec3 outer_normals[4] = {-p.b, p.c, -p.c, p.b};
    // Zero-based places of the template's faces 1, 2, 4 and 5, in step with outer_normals above.
    const int faces[4] = {0, 1, 3, 4};
    for (int w = 0; w < 4; ++w) {
        const QuadFace& f = box[faces[w]];
        blocks.push_back(
            Wall(f.corner, {f.tex[0], f.tex[1], f.tex[2], f.tex[3]}, outer_normals[w]));
    }
    // Hole walls, normals into the hole.
    const int hole[4][4] = {{8, 9, 10, 11}, {12, 13, 9, 8}, {14, 15, 13, 12}, {11, 10, 15, 14}};
    // In step with the rows of hole: the wall at y1 faces -b, the one at z0 faces c, y0 faces b
    // and z1 faces -c.
    const Vec3 hole_normals[4] = {-p.b, p.c, p.b, -p.c};
    for (int w = 0; w < 4; ++w)
        blocks.push_back(Wall({at(hole[w][0]), at(hole[w][1]), at(hole[w][2]), at(hole[w][3])},
                              t.hole_wall_tex[w], hole_normals[w]));
    // End rings.
    auto ring = [&](const char* labels, Vec3 normal) {
        // Vertices go out in label order, so the winding and any repeated corners are up to the
        // string.
        MeshPrimitive block{GL_TRIANGLE_STRIP, {}};
        std::istringstream in(labels);
        std::string label;
        while (in >> label) {
            // P13 gives 13; a label of one character or without the leading P gives -1 and ends in
            // the abort below.
            const int k = label.size() > 1 && label[0] == 'P' ? std::atoi(label.c_str() + 1) : -1;
            if (k < 0 || k > 15) {
                std::fprintf(stderr, "hollow bar: bad corner %s\n", label.c_str());
                std::abort();
            }
            block.vertices.push_back(MakeVertex(normal, t.ring_tex[k][0], t.ring_tex[k][1], at(k)));
        }
        return block;
    };
    blocks.push_back(ring(far_ring, p.a));
    blocks.push_back(ring(near_ring, -p.a));
    return {true, {{material, std::move(blocks)}}};
}

}  // namespace orven::scenes::geom
