/*
 * Clips each wall face against the sides of a tube's last section and later finds where the
 * resulting points lie in space. PlaceIn takes wall nodes into section coordinates, where the
 * section is one fixed polygon, and CutWall clips there one side at a time. The cut points are
 * kept as names (node, edge and side, or corner) rather than coordinates, so neighbouring faces
 * agree on the points they share. Locate then turns a name into a position and weights, given the
 * same section and nodes and the face the point came from.
 */
#include "tube_end_cut.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace orven::scenes::geom {
namespace {

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "tube end cut: %s\n", what);
    std::abort();
}

double Cross2(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Side m's outward direction and its distance from the centre (unit radius).
struct Side {
    double nx, ny, d;
};
// Side m runs from corner m to corner m + 1, so its outward direction is at the angle halfway
// between: with 16 sides, side 0 faces 11.25 degrees and lies cos(11.25 degrees), about 0.981,
// from the centre.
Side SideOf(const CutSection& c, int m) {
    const double half = kPi / c.sides;
    const double a = 2 * half * m + half;
    return {std::cos(a), std::sin(a), std::cos(half)};
}

// Signed distance past side m's line: negative inside, zero on the line, positive outside.
double Beyond(const CutSection& c, int m, double x, double y) {
    const Side s = SideOf(c, m);
    return s.nx * x + s.ny * y - s.d;
}

Vec3 CornerOf(const SweptRing& r, double radius, int sides, int m) {
    const double a = 2 * kPi * m / sides;
    return r.centre + radius * (std::cos(a) * r.w + std::sin(a) * r.up);
}

struct ClipVertex {
    CutPoint p;
    double x, y;
};

// The wall edges (as node pairs, lower first) and the sides a point lies on.
struct OnLines {
    std::vector<std::array<int, 2>> edges;
    std::vector<int> sides;
};

OnLines LinesOf(const CutPoint& p, const WallFace& face, int sides) {
    OnLines on;
    // Lower node first, so the two faces beside an edge, which may walk it in opposite directions,
    // give it the same name.
    auto edge = [](int a, int b) { return std::array<int, 2>{std::min(a, b), std::max(a, b)}; };
    switch (p.kind) {
        case CutPoint::kNode: {
            const int n = static_cast<int>(face.size());
            for (int j = 0; j < n; ++j)
                if (face[j] == p.node) {
                    on.edges.push_back(edge(p.node, face[(j + 1) % n]));
                    on.edges.push_back(edge(p.node, face[(j + n - 1) % n]));
                }
            break;
        }
        case CutPoint::kCrossing:
            on.edges.push_back(edge(p.node, p.other));
            on.sides.push_back(p.m);
            break;
        // Corner m is where side m - 1 ends and side m begins; for corner 0 of 16 the sides are 15
        // and 0.
        case CutPoint::kCorner: on.sides = {(p.m + sides - 1) % sides, p.m}; break;
        case CutPoint::kFar: on.sides = {p.node, p.m}; break;
    }
    return on;
}

// The point where the segment from p to q crosses side m.
CutPoint Between(const CutPoint& p, const CutPoint& q, int m, const WallFace& face, int sides) {
    // Both ends of a clipped segment lie on a common line, either a wall edge or a side that
    // clipped earlier. That line and side m together name the new point without comparing
    // coordinates.
    const OnLines a = LinesOf(p, face, sides), b = LinesOf(q, face, sides);
    for (const auto& e : a.edges)
        if (std::find(b.edges.begin(), b.edges.end(), e) != b.edges.end())
            return {CutPoint::kCrossing, e[0], e[1], m};
    for (int s : a.sides) {
        if (std::find(b.sides.begin(), b.sides.end(), s) == b.sides.end()) continue;
        // Neighbouring sides meet at the corner numbered like the later one, wrapping at the end:
        // sides 3 and 4 give corner 4, sides 15 and 0 of 16 give corner 0. Sides that are not
        // neighbours give a kFar point, which a later side has to clip away.
        if ((s + 1) % sides == m) return {CutPoint::kCorner, -1, -1, m};
        if ((m + 1) % sides == s) return {CutPoint::kCorner, -1, -1, s};
        return {CutPoint::kFar, s, -1, m};
    }
    Fault("a clipped segment on no wall edge and no side");
}

}  // namespace

bool CutPoint::operator<(const CutPoint& o) const {
    return std::array<int, 4>{kind, node, other, m} <
           std::array<int, 4>{o.kind, o.node, o.other, o.m};
}

bool CutPoint::operator==(const CutPoint& o) const {
    return kind == o.kind && node == o.node && other == o.other && m == o.m;
}

SectionPlace PlaceIn(const CutSection& c, Vec3 p) {
    const Vec3 up = c.a.up, wa = c.a.w, da = Cross(wa, up);
    const Vec3 d = c.b.centre - c.a.centre, dw = c.b.w - c.a.w;
    const Vec3 q = p - c.a.centre;
    // In the plane across `up`: q = s D + X a + s X b, a = r wA, b = r dW.
    const double qx = Dot(q, wa), qy = Dot(q, da);
    const double dx = Dot(d, wa), dy = Dot(d, da);
    const double ax = c.radius, ay = 0;
    const double bx = c.radius * Dot(dw, wa), by = c.radius * Dot(dw, da);
    // q - X a is parallel to D + X b, so their cross product is zero. That removes s and leaves qa
    // X^2 + qb X + qc = 0.
    const double qa = -Cross2(ax, ay, bx, by);
    const double qb = Cross2(qx, qy, bx, by) - Cross2(ax, ay, dx, dy);
    const double qc = Cross2(qx, qy, dx, dy);
    double x;
    // Rings with the same seam direction have dW = 0, hence b = 0, and the equation is linear; the
    // quadratic formula would divide by zero.
    if (std::abs(qa) < 1e-12) {
        x = -qc / qb;
    } else {
        const double disc = std::sqrt(std::max(0.0, qb * qb - 4 * qa * qc));
        const double x1 = (-qb + disc) / (2 * qa), x2 = (-qb - disc) / (2 * qa);
        // Of the two roots, the one nearer the centre line is the place in the section.
        x = std::abs(x1) < std::abs(x2) ? x1 : x2;
    }
    const double gx = dx + x * bx, gy = dy + x * by;
    // Projecting on D + X b gives s without dividing by a single component of it, which may be
    // zero.
    const double s = ((qx - x * ax) * gx + (qy - x * ay) * gy) / (gx * gx + gy * gy);
    // Both rings share `up`, so what is left of the height once the centre line's rise up to s is
    // taken off is y alone.
    const double y = (Dot(q, up) - s * Dot(d, up)) / c.radius;
    return {s, x, y};
}

EndCut CutWall(const CutSection& c, const std::vector<Vec3>& nodes,
               const std::vector<WallFace>& faces) {
    // Faces share nodes, so each node's place is worked out once and reused.
    std::map<int, SectionPlace> placed;
    auto place = [&](int n) {
        auto it = placed.find(n);
        if (it == placed.end()) it = placed.emplace(n, PlaceIn(c, nodes[n])).first;
        return it->second;
    };
    EndCut cut;
    for (size_t t = 0; t < faces.size(); ++t) {
        std::vector<ClipVertex> poly;
        for (int n : faces[t]) {
            const SectionPlace sp = place(n);
            poly.push_back({{CutPoint::kNode, n}, sp.x, sp.y});
        }
        // Each side cuts what the sides before it left. A face wholly outside one side empties the
        // polygon and ends the loop.
        for (int m = 0; m < c.sides && !poly.empty(); ++m) {
            std::vector<ClipVertex> kept;
            for (size_t v = 0; v < poly.size(); ++v) {
                const ClipVertex &p = poly[v], &q = poly[(v + 1) % poly.size()];
                const double hp = Beyond(c, m, p.x, p.y), hq = Beyond(c, m, q.x, q.y);
                // A point exactly on the side counts as inside, here and in the crossing test, so
                // it is kept without adding a crossing beside it.
                if (hp <= 0) kept.push_back(p);
                if ((hp <= 0) != (hq <= 0)) {
                    // The signs differ, so the divisor is not zero: hp = -0.2 and hq = 0.3 give f
                    // = 0.4.
                    const double f = hp / (hp - hq);
                    kept.push_back({Between(p.p, q.p, m, faces[t], c.sides), p.x + f * (q.x - p.x),
                                    p.y + f * (q.y - p.y)});
                }
            }
            poly = kept;
        }
        if (poly.size() < 3) continue;
        // A kFar point is legitimate between two clips, so the check has to wait until all sides
        // have cut.
        for (const ClipVertex& v : poly)
            if (v.p.kind == CutPoint::kFar) Fault("two sides meet outside the section");
        EndCut::Piece piece{static_cast<int>(t), {}};
        for (const ClipVertex& v : poly) piece.polygon.push_back(v.p);
        cut.pieces.push_back(piece);
    }
    return cut;
}

CutAt Locate(const CutSection& c, const std::vector<Vec3>& nodes, const WallFace& face,
             const CutPoint& p) {
    auto slot = [&](int n) {
        for (size_t k = 0; k < face.size(); ++k)
            if (face[k] == n) return k;
        Fault("a cut point off its face");
    };
    CutAt at{{}, std::vector<double>(face.size(), 0.0)};
    switch (p.kind) {
        case CutPoint::kNode:
            at.pos = nodes[p.node];
            at.weights[slot(p.node)] = 1;
            return at;
        case CutPoint::kCrossing: {
            const Vec3 a = nodes[p.node], b = nodes[p.other];
            auto beyond = [&](double t) {
                const SectionPlace sp = PlaceIn(c, a + t * (b - a));
                return Beyond(c, p.m, sp.x, sp.y);
            };
            double lo = 0, hi = 1;
            // The edge is named lower node first, not inside node first, so the distance may rise
            // or fall along it; the bisection below keeps the half where the sign changes in
            // either case.
            const bool rising = beyond(0) < beyond(1);
            for (int n = 0; n < 60; ++n) {
                const double mid = 0.5 * (lo + hi);
                ((beyond(mid) < 0) == rising ? lo : hi) = mid;
            }
            const double t = 0.5 * (lo + hi);
            at.pos = a + t * (b - a);
            at.weights[slot(p.node)] = 1 - t;
            at.weights[slot(p.other)] = t;
            return at;
        }
        case CutPoint::kFar: break;
        case CutPoint::kCorner: {
            // Where the generator meets the face's fan triangle that holds it.
            const Vec3 g0 = CornerOf(c.a, c.radius, c.sides, p.m);
            const Vec3 g1 = CornerOf(c.b, c.radius, c.sides, p.m);
            double best = -1e9;
            // The face is taken as a fan around its first node: a quad gives the triangles 0 1 2
            // and 0 2 3.
            for (size_t k = 1; k + 1 < face.size(); ++k) {
                const Vec3 p0 = nodes[face[0]], p1 = nodes[face[k]], p2 = nodes[face[k + 1]];
                const Vec3 n = Cross(p1 - p0, p2 - p0);
                const double s = Dot(p0 - g0, n) / Dot(g1 - g0, n);
                const Vec3 x = g0 + s * (g1 - g0);
                const double area = Dot(n, n);
                // Barycentric weights of x: they sum to 1, and one is negative when x is outside
                // the triangle.
                const double w[3] = {Dot(Cross(p1 - x, p2 - x), n) / area,
                                     Dot(Cross(p2 - x, p0 - x), n) / area,
                                     Dot(Cross(p0 - x, p1 - x), n) / area};
                const double worst = std::min({w[0], w[1], w[2]});
                // The triangle whose smallest weight is largest wins, so a point on a quad's
                // diagonal still finds a triangle when rounding makes a weight slightly negative
                // in both.
                if (worst <= best) continue;
                best = worst;
                at.pos = x;
                // An earlier triangle of the fan may have set other weights.
                std::fill(at.weights.begin(), at.weights.end(), 0.0);
                at.weights[0] = w[0];
                at.weights[k] = w[1];
                at.weights[k + 1] = w[2];
            }
            return at;
        }
    }
    Fault("unknown cut point");
}

}  // namespace orven::scenes::geom
