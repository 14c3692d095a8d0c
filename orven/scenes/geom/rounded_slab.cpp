/*
 * Builds the slab's points once in its unit frame, then serves vertex records by label. The
 * constructor gives the points to a faceted solid, closes it with faces and reads a normal per
 * point from the finished solid. The placement comes last, so the texture coordinates depend on
 * the unit shape alone. Label makes the key for construction, and callers must spell the same key
 * in At and Block.
 */
#include "rounded_slab.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "faceted.h"
#include "vertex.h"

namespace orven::scenes::geom {
namespace {

struct Quadrant {
    char name;
    int sx, sy;
};

// Counter-clockwise seen from +Z.
constexpr Quadrant kQuadrants[4] = {{'A', 1, 1}, {'B', -1, 1}, {'C', -1, -1}, {'D', 1, -1}};

// At i = +-4 the step is dropped, so the five steps of a corner share one key: ('A', 4, 3) gives
// "A4", while ('B', -1, 4) gives "B-1:4".
std::string Label(char q, int i, int j) {
    if (i == 4 || i == -4) return std::string(1, q) + std::to_string(i);
    return std::string(1, q) + std::to_string(i) + ":" + std::to_string(j);
}

}  // namespace

RoundedSlab::RoundedSlab(const Affine& placement) {
    FacetedSolid solid;
    std::map<std::string, int> index;
    auto point = [&](char q, int i, int j) { return index.at(Label(q, i, j)); };
    for (const Quadrant& q : kQuadrants) {
        for (int i = -4; i <= 4; ++i) {
            for (int j = 0; j <= 4; ++j) {
                const std::string label = Label(q.name, i, j);
                if (index.count(label)) continue;
                const double phi = Radians(22.5 * i), theta = Radians(22.5 * j);
                index[label] =
                    solid.AddPoint({q.sx * (1 + std::cos(phi) * std::cos(theta)),
                                    q.sy * (1 + std::cos(phi) * std::sin(theta)), std::sin(phi)});
            }
        }
    }
    // The faces, each turned away from the centre (the body is convex).
    const Vec3 centre{0, 0, 0};
    for (const Quadrant& q : kQuadrants) {
        // Quads inside the quadrant; a corner's triangles where a latitude
        // step reaches i = +-4.
        for (int i = -4; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                std::vector<int> f = {point(q.name, i, j), point(q.name, i, j + 1),
                                      point(q.name, i + 1, j + 1), point(q.name, i + 1, j)};
                // At i = -4 the first two corners are the same point, and at i = 3 the last two
                // are; dropping one leaves a triangle of distinct points.
                if (i == -4) f.erase(f.begin());
                if (i + 1 == 4) f.pop_back();
                solid.AddFace(f, centre);
            }
        }
    }
    // Bridges: +X between A and D and -X between B and C at step 0; +Y between
    // A and B and -Y between C and D at step 4.
    const char bridges[4][2] = {{'A', 'D'}, {'B', 'C'}, {'A', 'B'}, {'C', 'D'}};
    for (int b = 0; b < 4; ++b) {
        const int j = b < 2 ? 0 : 4;
        for (int i = -4; i < 4; ++i)
            solid.AddFace({point(bridges[b][0], i, j), point(bridges[b][0], i + 1, j),
                           point(bridges[b][1], i + 1, j), point(bridges[b][1], i, j)},
                          centre);
    }
    solid.AddFace({point('A', 4, 0), point('B', 4, 0), point('C', 4, 0), point('D', 4, 0)}, centre);
    solid.AddFace({point('A', -4, 0), point('B', -4, 0), point('C', -4, 0), point('D', -4, 0)},
                  centre);

    // This waits for the bridges and caps, because a point's normal sums the faces already added
    // around it.
    for (const auto& [label, p] : index) {
        const Vec3 q = solid.Point(p);
        const double u = 0.5 + std::atan2(q.y, q.x) / (2 * kPi);
        const double v = 0.5 + std::asin(q.z / Length(q)) / kPi;
        points_[label] =
            MakeVertex(placement.Normal(solid.PointNormal(p)), u, v, placement.Point(q));
    }
}

MeshVertex RoundedSlab::At(const std::string& label) const {
    const bool shifted = !label.empty() && label.back() == '*';
    const auto it = points_.find(shifted ? label.substr(0, label.size() - 1) : label);
    if (it == points_.end()) {
        std::fprintf(stderr, "rounded slab: no point %s\n", label.c_str());
        std::abort();
    }
    MeshVertex v = it->second;
    // atan2 jumps at -X: B0:0 at (-2, 1) has u near 0.926 and C0:0 at (-2, -1) near 0.074. B0:0*
    // has about -0.074, so the bridge between them spans 0.148 of the texture instead of 0.852.
    if (shifted) v.tex[0] = Round6(double(v.tex[0]) - 1);
    return v;
}

MeshPrimitive RoundedSlab::Block(GLenum mode, const std::string& labels) const {
    MeshPrimitive block{mode, {}};
    std::istringstream in(labels);
    std::string label;
    while (in >> label) block.vertices.push_back(At(label));
    return block;
}

}  // namespace orven::scenes::geom
