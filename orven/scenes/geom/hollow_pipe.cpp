/*
 * Builds a pipe from two walls and its end faces, all as triangle strips. WallStrip runs once
 * round a pair of rings, while EndFaceStrip reads a label string that picks points from the bore
 * and outer rings meeting at that end. HollowPipe puts the bore in a part with its own material
 * and the rest in a second; EllipticWall prepares the rings and normals of a wall.
 */
#include "hollow_pipe.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "strip.h"
#include "vertex.h"

namespace orven::scenes::geom {
namespace {

// The remainder of a negative k is negative or zero in C++, so kPipeSides is added before the
// second remainder: -1 becomes kPipeSides - 1.
int Wrap(int k) { return ((k % kPipeSides) + kPipeSides) % kPipeSides; }

MeshPrimitive WallStrip(const PipeWall& w) {
    MeshPrimitive block{GL_TRIANGLE_STRIP, {}};
    auto put = [&](const PipeRing& ring, int k) {
        block.vertices.push_back(MakeVertex(w.normal[Wrap(k)], ring[Wrap(k)]));
    };
    // The strip opens with a single lead point, so the first side gets only one of its two
    // triangles from the loop.
    put(w.lead, w.start);
    for (int k = w.start + 1; k <= w.start + kPipeSides; ++k) {
        put(w.trail, k);
        put(w.lead, k);
    }
    // These two points follow the lead point at start, reached again after the full turn, and draw
    // the first side's other triangle. The strip has 2 * kPipeSides + 3 vertices.
    put(w.trail, w.start);
    put(w.trail, w.start + 1);
    return block;
}

// A fault in a mesh's strip table.
[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "hollow pipe: %s\n", what.c_str());
    std::abort();
}

MeshPrimitive EndFaceStrip(const EndStrip& s, const PipeRing& bore, const PipeRing& outer,
                           Vec3 normal) {
    MeshPrimitive block{GL_TRIANGLE_STRIP, {}};
    std::istringstream in(s.labels);
    std::string label;
    while (in >> label) {
        // The number is shifted before wrapping: i5 with a bore_shift of 3 takes bore point
        // Wrap(8).
        const int k = std::atoi(label.c_str() + 1);
        if (label[0] == 'i') {
            block.vertices.push_back(MakeVertex(normal, bore[Wrap(k + s.bore_shift)]));
        } else if (label[0] == 'o') {
            block.vertices.push_back(MakeVertex(normal, outer[Wrap(k + s.outer_shift)]));
        } else {
            Fail("bad label " + label);
        }
    }
    // A reference to the block's own member, so it shows the new vertices after block is
    // reassigned below.
    auto& v = block.vertices;
    // A length of 0 asks for no particular vertex count.
    if (s.length == 0 || s.length == int(v.size())) return block;
    // Too many vertices: triangles with two corners in one place are dropped and the rest joined
    // into a new strip, which may come out shorter than required and is then padded.
    if (s.length < int(v.size())) {
        std::vector<Tri> drawn;
        for (const Tri& t : Triangles(block))
            if (!SamePosition(t.a, t.b) && !SamePosition(t.b, t.c) && !SamePosition(t.a, t.c))
                drawn.push_back(t);
        block = Strip(drawn);
    }
    // The padding repeats the last two vertices in turn, so A, B becomes A, B, A, B; each added
    // triangle has two equal corners and draws nothing. It needs at least two vertices to start
    // from.
    if (int(v.size()) > s.length) Fail("strip longer than its required length");
    while (int(v.size()) < s.length) v.push_back(v[v.size() - 2]);
    return block;
}

}  // namespace

ModelMesh HollowPipe(const HollowPipeSpec& p, const MeshMaterial& bore, const MeshMaterial& shell) {
    // The end that holds the outer wall's lead ring holds the bore's trail ring.
    auto outer_lead_end = [&](const EndStrip& s) {
        return EndFaceStrip(s, p.bore.trail, p.outer.lead, p.outer_lead_normal);
    };
    auto bore_lead_end = [&](const EndStrip& s) {
        return EndFaceStrip(s, p.bore.lead, p.outer.trail, p.bore_lead_normal);
    };
    std::vector<MeshPrimitive> shell_blocks = {
        outer_lead_end(p.outer_lead_end[0]),
        outer_lead_end(p.outer_lead_end[1]),
        outer_lead_end(p.outer_lead_end[2]),
        bore_lead_end(p.bore_lead_end[0]),
        WallStrip(p.outer),
        bore_lead_end(p.bore_lead_end[1]),
    };
    return {false, {{bore, {WallStrip(p.bore)}}, {shell, std::move(shell_blocks)}}};
}

PipeWall EllipticWall(Vec3 lead, Vec3 trail, Vec3 a, Vec3 b, bool inward) {
    // The prism is the image of a unit cylinder under the map with columns a,
    // b and the axis; its normals go through the inverse transpose.
    Affine prism;
    // The axis may slant against a and b, but the three columns must be independent for the
    // inverse to exist.
    const Vec3 axis = lead - trail;
    const Vec3 columns[3] = {a, b, axis};
    for (int c = 0; c < 3; ++c) {
        prism.m[0][c] = columns[c].x;
        prism.m[1][c] = columns[c].y;
        prism.m[2][c] = columns[c].z;
    }
    PipeWall w;
    for (int k = 0; k < kPipeSides; ++k) {
        const double t = 2 * kPi * k / kPipeSides;
        const Vec3 across = std::cos(t) * a + std::sin(t) * b;
        // Both rings use the same k for the same angle, with k = 0 at a and turning toward b,
        // which lets WallStrip join them by index.
        w.lead[k] = lead + across;
        w.trail[k] = trail + across;
        const Vec3 n = prism.Normal({std::cos(t), std::sin(t), 0});
        w.normal[k] = inward ? -n : n;
    }
    return w;
}

}  // namespace orven::scenes::geom
