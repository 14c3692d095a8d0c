/*
 * Cuts a counter-clockwise polygon into triangles by shrinking one chain of its points from both
 * ends, testing each cut against the points still in the chain; the caller gets n - 2 triangles or
 * an empty list.
 */
#include "polygon_ladder.h"

namespace orven::scenes::geom {
namespace {

using P = std::array<double, 2>;

double Cross(const P& o, const P& a, const P& b) {
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Strict on all three edges, so a point lying on a side does not block an ear.
bool Inside(const P& x, const P& a, const P& b, const P& c) {
    return Cross(a, b, x) > 0 && Cross(b, c, x) > 0 && Cross(c, a, x) > 0;
}

}  // namespace

std::vector<std::array<int, 3>> Ladder(const std::vector<P>& polygon, int first) {
    const int n = static_cast<int>(polygon.size());
    auto at = [&](int i) { return ((i % n) + n) % n; };
    // What is left is the chain from `ahead` forward to `back`, closed by the rung.
    int back = at(first), ahead = at(first + 1);
    // An ear (a, b, c) of what is left: counter-clockwise, nothing left inside.
    auto ear = [&](int a, int b, int c) {
        if (Cross(polygon[a], polygon[b], polygon[c]) <= 0) return false;
        for (int i = ahead; i != back; i = at(i + 1))
            if (i != a && i != b && i != c &&
                Inside(polygon[i], polygon[a], polygon[b], polygon[c]))
                return false;
        return true;
    };
    std::vector<std::array<int, 3>> out;
    bool moved_ahead = false;
    while (static_cast<int>(out.size()) < n - 2) {
        const int next = at(ahead + 1), prev = at(back - 1);
        const bool forward = ear(back, ahead, next), backward = ear(prev, back, ahead);
        if (!forward && !backward) return {};
        // With both ends free, the one that did not move last goes, the forward one first: a
        // convex quadrilateral from edge 0 gives (0, 1, 2), then (3, 0, 2).
        moved_ahead = forward && (!backward || !moved_ahead);
        if (moved_ahead) {
            out.push_back({back, ahead, next});
            ahead = next;
        } else {
            out.push_back({prev, back, ahead});
            back = prev;
        }
    }
    return out;
}

}  // namespace orven::scenes::geom
