/*
 * Turns a table of rings into one triangle list for a 45-sided body. The walk names corners only
 * by ring, station and side, and Body works out where each lies. Corners that coincide on a ring
 * carry the same point number, so bands between different kinds of ring share one quad routine and
 * their collapsed triangles drop out. Each corner keeps its own texture s, because a point on the
 * seam needs different values on either side of it.
 */
#include "bevelled_body.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "strip.h"
#include "vec.h"
#include "vertex.h"

namespace orven::scenes::geom {
namespace {

constexpr int kStations = 45;
constexpr double kStep = 8;  // degrees between stations

// The first remainder keeps the sign of k, so 45 is added before the second: -1 becomes 44.
int Wrap(int k) { return ((k % kStations) + kStations) % kStations; }

// A point of a ring as a corner uses it: which point, where, its normal's
// direction and its plain texture s.
struct Point {
    int id;
    double angle, psi, s;
    bool apex;
};

class Body {
  public:
    explicit Body(const BevelledBody& b) : b_(b) {
        const auto& rings = b.rings;
        const bool ok = rings.size() >= 2 && rings.front().points == BevelPoints::kAtStation &&
                        (rings.back().points == BevelPoints::kAtStation ||
                         rings.back().points == BevelPoints::kApex) &&
                        std::none_of(rings.begin(), rings.end() - 1, [](const BevelRing& r) {
                            return r.points == BevelPoints::kApex;
                        });
        if (!ok) {
            // A fault of a mesh's constant table.
            std::fprintf(stderr, "bevelled body: bad ring table\n");
            std::abort();
        }
    }

    // Station numbers are taken modulo 45 first, so that a point rounds
    // alike wherever the walk reaches it.
    double StationAngle(int k) const { return b_.first_station + kStep * Wrap(k); }

    // Side -1 or +1 of station k on ring `ring`.
    Point At(int ring, int k, int side) const {
        const BevelRing& r = b_.rings[ring];
        const double a = StationAngle(k);
        switch (r.points) {
            case BevelPoints::kAtStation: return Make(Wrap(k), a, a);
            case BevelPoints::kPaired:
                // Ids 2k and 2k + 1 tell the two points of a pair apart: station 3 gives 6 and 7.
                return Make(2 * Wrap(k) + (side > 0), a + side * r.gap, a + side * r.turn);
            case BevelPoints::kMidway: {
                // Side +1 of station k - 1 and side -1 of station k both give left = k - 1, so a
                // panel's two corners become one point. Adding half a step instead of averaging
                // two stations stays right between stations 44 and 0.
                const int left = side > 0 ? k : k - 1;  // the station before the point
                const double m = StationAngle(left) + kStep / 2;
                return Make(Wrap(left), m, m);
            }
            case BevelPoints::kApex: break;
        }
        return {0, 0, 90, 0, true};
    }

    MeshVertex Vertex(int ring, const Point& p, double s) const {
        const BevelRing& r = b_.rings[ring];
        if (p.apex) return MakeVertex({0, 1, 0}, s, r.t, {b_.cx, r.y, b_.cz});
        const double a = Radians(p.angle), psi = Radians(p.psi), e = Radians(r.elevation);
        const Vec3 n{std::cos(e) * std::cos(psi) / b_.nx, std::sin(e),
                     std::cos(e) * std::sin(psi) / b_.nz};
        const Vec3 pos{b_.cx + b_.sx * r.r * std::cos(a), r.y, b_.cz + b_.sz * r.r * std::sin(a)};
        return MakeVertex(Normalized(n), s, r.t, pos);
    }

  private:
    Point Make(int id, double angle, double psi) const {
        // fmod keeps the dividend's sign, hence the correction below: with the seam at station 10,
        // station 11 gives -8/360, then 0.978.
        double s = std::fmod((StationAngle(b_.seam) - angle) / 360.0, 1.0);
        if (s < 0) s += 1;
        return {id, angle, psi, s, false};
    }

    const BevelledBody& b_;
};

struct Corner {
    int ring;
    Point p;
    double s;
};

void Add(std::vector<Tri>& out, const Body& body, const Corner& a, const Corner& b,
         const Corner& c) {
    auto same = [](const Corner& x, const Corner& y) {
        return x.ring == y.ring && (x.p.id == y.p.id || (x.p.apex && y.p.apex));
    };
    // In a band from a kAtStation ring up to a kPaired one, a strip's two lower corners coincide,
    // so only its first triangle survives.
    if (same(a, b) || same(b, c) || same(a, c)) return;
    out.push_back({body.Vertex(a.ring, a.p, a.s), body.Vertex(b.ring, b.p, b.s),
                   body.Vertex(c.ring, c.p, c.s)});
}

// One band quad: the seam rule over its corners, then its two triangles.
void Quad(std::vector<Tri>& out, const Body& body, int lower, int ka, int sa, int kb, int sb) {
    Corner la{lower, body.At(lower, ka, sa), 0}, ua{lower + 1, body.At(lower + 1, ka, sa), 0};
    Corner ub{lower + 1, body.At(lower + 1, kb, sb), 0}, lb{lower, body.At(lower, kb, sb), 0};
    Corner* corners[] = {&la, &ua, &ub, &lb};
    double lo = 1, hi = 0;
    for (Corner* c : corners) {
        c->s = c->p.s;
        // The apex's placeholder s of 0 would otherwise force the shift on lower corners near 0.9.
        if (c->p.apex) continue;
        lo = std::min(lo, c->s);
        hi = std::max(hi, c->s);
    }
    // With a half-gap of 1 degree, the seam station's strip has s 0.0028 and 0.9972; the latter
    // becomes -0.0028, so the texture doesn't run backwards round the whole body.
    if (hi - lo > 0.5)
        for (Corner* c : corners)
            if (c->s > 0.5) c->s -= 1;
    // Must follow the shift, so that the mean is of two neighbouring values.
    for (Corner* c : {&ua, &ub})
        if (c->p.apex) c->s = (la.s + lb.s) / 2;
    Add(out, body, la, ua, ub);
    Add(out, body, la, ub, lb);
}

}  // namespace

MeshPrimitive BevelledBodyList(const BevelledBody& b) {
    const Body body(b);
    const int top = static_cast<int>(b.rings.size()) - 1;
    std::vector<Tri> tris;
    auto cap = [&](int ring, int k, bool lowered) {
        const Point p = body.At(ring, k, 1);
        return Corner{ring, p, lowered ? p.s - 1 : p.s};
    };
    // The 43 triangles end at the seam station, so s falls from 44/45 to 0 without a jump.
    for (int m = 0; m <= kStations - 3; ++m) {
        Add(tris, body, cap(0, b.seam + 1, false), cap(0, b.seam + 2 + m, false),
            cap(0, b.seam + 3 + m, false));
    }
    for (int ring = 0; ring < top; ++ring) {
        for (int i = 0; i < kStations; ++i) {
            const int k = b.seam - i;
            Quad(tris, body, ring, k, -1, k, 1);  // the strip of station k
            Quad(tris, body, ring, k - 1, 1, k, -1);  // the panel before it
        }
    }
    if (b.rings[top].points == BevelPoints::kAtStation) {
        // The rim's s runs from -44/45 up to -1/45, leading on to the hub's 0.
        for (int m = 0; m <= kStations - 3; ++m) {
            Add(tris, body, cap(top, b.seam, false), cap(top, b.seam - 1 - m, true),
                cap(top, b.seam - 2 - m, true));
        }
    }
    return List(tris);
}

ModelMesh BevelledBodyMesh(const BevelledBody& body, const MeshMaterial& material) {
    return {true, {{material, {BevelledBodyList(body)}}}};
}

}  // namespace orven::scenes::geom
