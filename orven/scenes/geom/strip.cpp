/*
 * Turns ordered triangle lists into strips, fans and lists, and reads such blocks back into
 * triangles. Strip keeps the last two vertices as the edge the next triangle must stand on, and
 * looks one triangle ahead to decide whether a repeated vertex has to move that edge. Corners are
 * matched as records, so two vertices at one place with different normals do not join. Triangles
 * undoes the strip's alternating winding, and Drawn then drops the zero-area triangles that the
 * repeats leave.
 */
#include "strip.h"

#include <cstdio>
#include <cstdlib>

#include "vertex.h"

namespace orven::scenes::geom {
namespace {

// A triangle order that no strip can draw is a fault of a mesh's walk table.
void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "mesh strip: %s\n", what);
    std::abort();
}

bool Has(const Tri& t, const MeshVertex& v) {
    return SameRecord(t.a, v) || SameRecord(t.b, v) || SameRecord(t.c, v);
}

// The corner of t that is not on the edge {p, q}.
const MeshVertex& Third(const Tri& t, const MeshVertex& p, const MeshVertex& q) {
    for (const MeshVertex* v : {&t.a, &t.b, &t.c})
        if (!SameRecord(*v, p) && !SameRecord(*v, q)) return *v;
    Require(false, "triangle without a third corner");
    return t.a;
}

// Whether (x, y, z) is t with the same winding.
bool SameWinding(const Tri& t, const MeshVertex& x, const MeshVertex& y, const MeshVertex& z) {
    const MeshVertex* c[3] = {&t.a, &t.b, &t.c};
    // The three rotations of a triangle keep its winding; a swapped pair matches none of them.
    for (int r = 0; r < 3; ++r)
        if (SameRecord(*c[r], x) && SameRecord(*c[(r + 1) % 3], y) &&
            SameRecord(*c[(r + 2) % 3], z))
            return true;
    return false;
}

// The rotation (o, x, y) of t whose last two corners lie on `next`.
void Rotate(const Tri& t, const Tri& next, MeshVertex& o, MeshVertex& x, MeshVertex& y) {
    const MeshVertex* c[3] = {&t.a, &t.b, &t.c};
    for (int r = 0; r < 3; ++r) {
        // Exactly one corner may be off `next`. A triangle followed by itself or by its flipped
        // copy has none, so it ends in the abort below.
        if (!Has(next, *c[r]) && Has(next, *c[(r + 1) % 3]) && Has(next, *c[(r + 2) % 3])) {
            o = *c[r];
            x = *c[(r + 1) % 3];
            y = *c[(r + 2) % 3];
            return;
        }
    }
    Require(false, "consecutive triangles share no edge");
}

}  // namespace

MeshPrimitive Strip(const std::vector<Tri>& tris, StripShape shape) {
    MeshPrimitive block{GL_TRIANGLE_STRIP, {}};
    auto& v = block.vertices;
    Require(!tris.empty(), "empty strip");
    if (tris.size() == 1) {
        if (shape.open_with_repeat) {
            block = Lone(tris[0]);
        } else {
            v = {tris[0].a, tris[0].b, tris[0].c};
        }
    } else {
        MeshVertex o, x, y;
        Rotate(tris[0], tris[1], o, x, y);
        // Drawn plainly the strip leaves (x, y) as its last edge; opened with a
        // repeat it leaves (y, x). The next triangle keeps the last corner.
        bool open = shape.open_with_repeat;
        // Plain o, x, y followed by z leaves the edge (y, z). If the third triangle stands on (x,
        // z) instead, the opening y, o, y, x draws the same first triangle, and z then leaves (x,
        // z) without a later repeat.
        if (!open && tris.size() > 2) {
            const MeshVertex& z = Third(tris[1], x, y);
            open = Has(tris[2], x) && Has(tris[2], z);
        }
        if (open) {
            v = {y, o, y, x};
        } else {
            v = {o, x, y};
        }
        for (size_t k = 1; k < tris.size(); ++k) {
            // These are copies because the push_back calls below may move the vector's storage.
            const MeshVertex p = v[v.size() - 2], q = v[v.size() - 1];
            Require(Has(tris[k], p) && Has(tris[k], q),
                    "triangle does not follow the strip's edge");
            const MeshVertex z = Third(tris[k], p, q);
            // The new triangle has index v.size() - 2 in the strip, and odd ones are drawn with
            // their first two vertices swapped. With three vertices stored the index is 1, so the
            // triangle must wind as (q, p, z).
            const bool even = (v.size() - 2) % 2 == 0;
            Require(even ? SameWinding(tris[k], p, q, z) : SameWinding(tris[k], q, p, z),
                    "triangle winding does not fit the strip");
            // After p, q, z the open edge is (q, z). Writing p, q, p, z gives a zero-area
            // triangle, then the same triangle one index later with its winding kept, and leaves
            // (p, z) open.
            const bool turn = k + 1 < tris.size() && Has(tris[k + 1], p) && Has(tris[k + 1], z) &&
                              !Has(tris[k + 1], q);
            // A repeat keeps the drawn triangle and only changes the strip's pivot.
            if (turn || (shape.repeat_before_last && k + 1 == tris.size())) v.push_back(p);
            v.push_back(z);
        }
    }
    if (shape.close_with_repeat) v.push_back(v[v.size() - 2]);
    return block;
}

int CommonRecords(const Tri& a, const Tri& b) {
    int n = 0;
    // Pairs are counted, not distinct records: a corner that occurs twice in one triangle and once
    // in the other adds 2.
    for (const MeshVertex* x : {&a.a, &a.b, &a.c})
        for (const MeshVertex* y : {&b.a, &b.b, &b.c}) n += SameRecord(*x, *y);
    return n;
}

Tri Oriented(const Tri& t) {
    auto p = [](const MeshVertex& v) { return Vec3{v.pos[0], v.pos[1], v.pos[2]}; };
    const Vec3 n{t.a.normal[0], t.a.normal[1], t.a.normal[2]};
    // A triangle without area gives 0 here and keeps its order.
    return Dot(Cross(p(t.b) - p(t.a), p(t.c) - p(t.a)), n) >= 0 ? t : Flipped(t);
}

MeshPrimitive Fan(const MeshVertex& hub, const std::vector<MeshVertex>& rim) {
    MeshPrimitive block{GL_TRIANGLE_STRIP, {}};
    // Hub, r0, hub, r1 draws (hub, r0, r1) at index 1. The real triangles fall on odd indices, so
    // they wind alike; a rim of one vertex draws nothing.
    for (const MeshVertex& r : rim) {
        block.vertices.push_back(hub);
        block.vertices.push_back(r);
    }
    return block;
}

MeshPrimitive Lone(const Tri& t) { return {GL_TRIANGLE_STRIP, {t.a, t.b, t.a, t.c}}; }

MeshPrimitive List(const std::vector<Tri>& tris) {
    MeshPrimitive block{GL_TRIANGLES, {}};
    block.vertices.reserve(3 * tris.size());
    for (const Tri& t : tris) block.vertices.insert(block.vertices.end(), {t.a, t.b, t.c});
    return block;
}

std::vector<Tri> Triangles(const MeshPrimitive& block) {
    std::vector<Tri> out;
    const auto& v = block.vertices;
    if (block.mode == GL_TRIANGLES) {
        for (size_t i = 0; i + 2 < v.size(); i += 3) out.push_back({v[i], v[i + 1], v[i + 2]});
    } else {
        // Modes other than GL_TRIANGLES are read as strips. The test j + 2 < size also holds for
        // blocks of fewer than three vertices, where size - 2 would wrap round.
        for (size_t j = 0; j + 2 < v.size(); ++j) {
            if (j % 2 == 0) {
                out.push_back({v[j], v[j + 1], v[j + 2]});
            } else {
                out.push_back({v[j + 1], v[j], v[j + 2]});
            }
        }
    }
    return out;
}

std::vector<Tri> Drawn(const MeshPrimitive& block) {
    std::vector<Tri> out;
    for (const Tri& t : Triangles(block))
        if (!SamePosition(t.a, t.b) && !SamePosition(t.b, t.c) && !SamePosition(t.a, t.c))
            out.push_back(t);
    return out;
}

}  // namespace orven::scenes::geom
