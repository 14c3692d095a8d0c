#include "vessel_pipe.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "../geom/cell_walk.h"
#include "../geom/pack.h"
#include "../geom/swept_tube.h"
#include "../geom/tube_end_cut.h"
#include "../geom/vertex.h"
#include "engine_materials.h"
#include "right_group.h"

namespace orven::scenes {
namespace {

using geom::CutPoint;
using geom::Node;
using geom::Tri;
using geom::Vec3;

constexpr double kRadius = 0.25;
constexpr int kSides = 16;

// The bend plane (x, u) and its normal v: +z and +y tilted 3.9 degrees.
const Vec3 kX{1, 0, 0}, kU{0, -0.068015, 0.997684}, kV{0, 0.997684, 0.068015};
Vec3 Along(double phi) {
    const double a = geom::Radians(phi);
    return std::cos(a) * kX + std::sin(a) * kU;
}
// In the bend plane, on the outer side of the bend.
Vec3 Outward(double phi) {
    const double a = geom::Radians(phi);
    return std::sin(a) * kX - std::cos(a) * kU;
}

// Rings 0 to 7: each centre one step along the ring before's normal.
constexpr int kRings = 8;
constexpr double kPhi[kRings] = {0, 0, 15, 30, 45, 60, 70, 80};
std::vector<geom::SweptRing> Rings() {
    std::vector<geom::SweptRing> rings;
    Vec3 c{3.89032, -1.00184, -1.02904};
    const double step[kRings] = {0, 0.59986, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2};
    for (int i = 0; i < kRings; ++i) {
        if (i > 0) c = c + step[i] * Along(kPhi[i - 1]);
        if (i == 7) c = c + 1.2 * Along(80);
        rings.push_back({c, Outward(kPhi[i]), kV});
    }
    return rings;
}

const geom::SweptTube& Tube() {
    static const geom::SweptTube tube(geom::Sixteen(-22.5), kRadius, Rings());
    return tube;
}

// --- texture -----------------------------------------------------------

// Point p of the section is corner (p + 15) mod 16 of the rings: the
// texture seam, corner 15, is point 0 and point 16. s around a patch is
// sigma(p), from 0 to 1.
using Sigma = std::function<double(int p)>;
double Even(int p) { return p / 16.0; }
// Patches 2 and 3: the first half's steps, the second half half a turn on.
Sigma Uneven(const std::array<double, 8>& first) {
    return [first](int p) {
        if (p == 0) return 0.0;
        if (p == 16) return 1.0;
        return p <= 8 ? first[p - 1] : first[p - 9] + 0.5;
    };
}
const Sigma kSigma2 =
    Uneven({0.0619641, 0.123928, 0.186208, 0.24893, 0.311964, 0.374998, 0.437721, 0.5});
const Sigma kSigma3 =
    Uneven({0.0588827, 0.117765, 0.178829, 0.24285, 0.308883, 0.374915, 0.438936, 0.5});
constexpr double kHalfway = 0.499997;
constexpr double kRing5T = 0.111272, kRing6T = 0.222545;

// A patch of rings first..first+2 with its own s and t (by cell, point, ring).
struct Patch {
    int first;
    std::function<double(int q, int p, int ring)> s;
    std::function<double(int p, int ring)> t;
};

// Ring 0's own seam lies one point on, at corner 0 (point 1); there cell 0
// takes s = 1.
double FirstRingS(int q, int p) { return q == 0 && p == 1 ? 1 : ((p + 15) % 16) / 16.0; }

const Patch kPatches[3] = {
    {0, [](int q, int p, int ring) { return ring == 0 ? FirstRingS(q, p) : Even(p); },
     [](int p, int ring) {
         return ring == 0 ? 0 : ring == 2 ? 1 : p % 16 == 0 ? kHalfway : 0.5;
     }},
    {2, [](int, int p, int) { return kSigma2(p); },
     [](int, int ring) { return ring == 2   ? 0
                                : ring == 3 ? kHalfway
                                            : 1; }},
    {4, [](int, int p, int) { return kSigma3(p); },
     [](int, int ring) { return ring == 4   ? 0
                                : ring == 5 ? kRing5T
                                            : kRing6T; }},
};

MeshVertex Side(const Patch& p, Node cell, Node n) {
    const geom::SweptTube& tube = Tube();
    return tube.Vertex(n.i, n.k, tube.Smoothed(n.i, n.k), p.s(cell.i, n.i, n.k), p.t(n.i, n.k));
}

// One run per band of the patch, round the ring from the texture seam; or,
// for the first patch, band 0 from its own seam, back round band 1 and into
// the cell it left out (band 1 cut the other way but at its end).
std::vector<std::vector<Tri>> PatchRuns(const Patch& p, bool one_run) {
    const geom::CellGrid grid{[&](Node c) { return one_run && c.k == p.first + 1 && c.i > 0; },
                              [&](Node cell, Node n) { return Side(p, cell, n); }, true};
    std::vector<std::vector<Tri>> runs;
    if (one_run) {
        std::vector<Node> cells;
        for (int q = 1; q < kSides; ++q) cells.push_back({q, p.first});
        for (int q = kSides - 1; q >= 0; --q) cells.push_back({q, p.first + 1});
        cells.push_back({0, p.first});
        runs.push_back(geom::CellTriangles(grid, cells));
        return runs;
    }
    for (int ring = p.first; ring < p.first + 2; ++ring) {
        std::vector<Node> cells;
        for (int q = 0; q < kSides; ++q) cells.push_back({q, ring});
        runs.push_back(geom::CellTriangles(grid, cells));
    }
    return runs;
}

// --- the wall the pipe ends on ------------------------------------------

// The end face lies this far off the cup's outer face, inside its wall.
const Vec3 kOffset{0.00015, -0.00034, 0.0007};
struct Wall {
    std::vector<Vec3> nodes;
    std::vector<geom::WallFace> faces;
    std::vector<Node> at;  // grid node of each wall node
};

// The cup's grid nodes of rows r0..r1 and meridians m0..m1, moved by the
// offset, and its cells between them as quads.
Wall CupWall(int r0, int r1, int m0, int m1) {
    const geom::SweptGrid& g = RightCupGrid();
    Wall w;
    for (int i = r0; i <= r1; ++i)
        for (int k = m0; k <= m1; ++k) {
            const auto& p = g.Stored(i, k);
            w.nodes.push_back(Vec3{p[0], p[1], p[2]} + kOffset);
            w.at.push_back({i, k});
        }
    const int mers = m1 - m0 + 1;
    auto n = [&](int i, int k) { return (i - r0) * mers + (k - m0); };
    for (int i = r0; i < r1; ++i)
        for (int k = m0; k < m1; ++k)
            w.faces.push_back({n(i, k), n(i + 1, k), n(i + 1, k + 1), n(i, k + 1)});
    return w;
}

// The outer face where the end meets it: rows O20 to O36, meridians 4 to 12.
Wall OuterWall() { return CupWall(20, 36, 4, 12); }

// The wall's texture: t by meridian, s rising with the row's height.
double WallS(double y) { return 0.19479 + 0.17295 * (y + 1.08524); }

geom::CutSection LastSection() {
    const auto rings = Rings();
    return {rings[6], rings[7], kRadius, kSides};
}

// --- the cut end ---------------------------------------------------------

struct EndParts {
    std::vector<Tri> face;  // on the wall, facing into it
    std::vector<Tri> last;  // the last section's facets from ring 6 to the cut
};

EndParts End() {
    const Wall wall = OuterWall();
    const geom::CutSection section = LastSection();
    const geom::EndCut cut = geom::CutWall(section, wall.nodes, wall.faces);
    const geom::SweptGrid& g = RightCupGrid();
    const geom::SweptTube& tube = Tube();

    // Each cut point's position and end-face record, once.
    std::map<CutPoint, MeshVertex> face_rec;
    std::map<CutPoint, Vec3> pos;
    for (const auto& piece : cut.pieces) {
        const geom::WallFace& face = wall.faces[piece.face];
        for (const CutPoint& p : piece.polygon) {
            if (face_rec.count(p)) continue;
            const geom::CutAt at = geom::Locate(section, wall.nodes, face, p);
            Vec3 normal;
            double s = 0, t = 0;
            for (size_t c = 0; c < face.size(); ++c) {
                const Node n = wall.at[face[c]];
                normal = normal + at.weights[c] * g.Normal(n.i, n.k, n.i);
                s += at.weights[c] * WallS(g.Exact(n.i, n.k).y);
                t += at.weights[c] * n.k / 16.0;
            }
            pos[p] = at.pos;
            face_rec[p] = geom::MakeVertex(-1 * geom::Normalized(normal), s, t, at.pos);
        }
    }
    EndParts out;
    for (const auto& piece : cut.pieces) {
        const auto& poly = piece.polygon;
        for (size_t v = 1; v + 1 < poly.size(); ++v)
            out.face.push_back(
                geom::Oriented({face_rec[poly[0]], face_rec[poly[v]], face_rec[poly[v + 1]]}));
    }

    // The facets: facet q between points q and q + 1 is the section's side
    // m = q - 1 (from corner m to m + 1); its cut points in order along it,
    // fanned from its ring-6 point q (counter-clockwise from outside: from
    // ring 6 across to q + 1, then back along the cut).
    const Patch& p3 = kPatches[2];
    for (int q = 0; q < kSides; ++q) {
        const int m = (q + kSides - 1) % kSides;
        std::vector<std::pair<double, CutPoint>> along;
        const geom::SectionPoint a = geom::CornerAt(22.5 * m), b = geom::CornerAt(22.5 * (m + 1));
        for (const auto& [p, x] : pos) {
            const bool on = (p.kind == CutPoint::kCrossing && p.m == m) ||
                            (p.kind == CutPoint::kCorner && (p.m == m || p.m == (m + 1) % kSides));
            if (!on) continue;
            const geom::SectionPlace sp = geom::PlaceIn(section, x);
            const double f = ((sp.x - a.x) * (b.x - a.x) + (sp.y - a.y) * (b.y - a.y)) /
                             ((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
            along.push_back({p.kind == CutPoint::kCorner ? (p.m == m ? 0 : 1) : f, p});
        }
        std::sort(along.begin(), along.end());
        const Vec3 facet = tube.CellNormal(q, 6);
        auto record = [&](double f, const CutPoint& p) {
            Vec3 n = facet;
            if (p.kind == CutPoint::kCorner) {
                const int other = p.m == m ? (q + kSides - 1) % kSides : (q + 1) % kSides;
                n = geom::Normalized(facet + tube.CellNormal(other, 6));
            }
            const double s0 = kSigma3(q), s1 = kSigma3(q + 1);
            const double t = kRing6T + (1 - kRing6T) * geom::PlaceIn(section, pos[p]).s;
            return geom::MakeVertex(n, s0 + f * (s1 - s0), t, pos[p]);
        };
        const MeshVertex q0 = Side(p3, {q, 6}, {q, 6}), q1 = Side(p3, {q, 6}, {q + 1, 6});
        for (size_t v = 0; v + 1 < along.size(); ++v)
            out.last.push_back({q0, record(along[v + 1].first, along[v + 1].second),
                                record(along[v].first, along[v].second)});
        out.last.push_back({q0, q1, record(1, along.back().second)});
    }
    return out;
}

// --- the corner cluster ---------------------------------------------------

// Where the upper right of the section, carried on, reaches the cup's inner
// face below the plane the pipe's end was cut square at: that face's part
// inside the section (above y = kLowY, below z = kTopZ) drawn both ways, the
// tube wall from its edge up to that plane, and one triangle in the plane.
constexpr double kLowY = -1.0228, kTopZ = 0.737158;

struct ClusterPoint {
    Vec3 pos, normal;  // the inner face's normal
    double s, t;  // the wall's texture
    bool on_tube;
};

ClusterPoint Mix(const ClusterPoint& a, const ClusterPoint& b, double f) {
    return {a.pos + f * (b.pos - a.pos), a.normal + f * (b.normal - a.normal),
            a.s + f * (b.s - a.s), a.t + f * (b.t - a.t), false};
}

// The polygon's part where keep(p) >= 0 (keep linear along an edge).
std::vector<ClusterPoint> Clip(const std::vector<ClusterPoint>& poly,
                               const std::function<double(Vec3)>& keep) {
    std::vector<ClusterPoint> out;
    for (size_t v = 0; v < poly.size(); ++v) {
        const ClusterPoint &p = poly[v], &q = poly[(v + 1) % poly.size()];
        const double hp = keep(p.pos), hq = keep(q.pos);
        if (hp >= 0) out.push_back(p);
        if ((hp >= 0) != (hq >= 0)) out.push_back(Mix(p, q, hp / (hp - hq)));
    }
    return out;
}

struct ClusterParts {
    std::vector<Tri> under, over, wall;
    Tri top;
};

ClusterParts Cluster() {
    const geom::SweptGrid& g = RightCupGrid();
    const Wall inner = CupWall(68, 71, 8, 10);  // rows I14 to I17
    const geom::CutSection section = LastSection();
    const geom::EndCut cut = geom::CutWall(section, inner.nodes, inner.faces);
    std::vector<std::vector<ClusterPoint>> region;
    std::map<std::array<float, 3>, ClusterPoint> edge;  // points on the tube, by position
    for (const auto& piece : cut.pieces) {
        const geom::WallFace& face = inner.faces[piece.face];
        std::vector<ClusterPoint> poly;
        for (const CutPoint& p : piece.polygon) {
            const geom::CutAt at = geom::Locate(section, inner.nodes, face, p);
            ClusterPoint c{at.pos, {}, 0, 0, p.kind != CutPoint::kNode};
            for (size_t k = 0; k < face.size(); ++k) {
                const Node n = inner.at[face[k]];
                c.normal = c.normal + at.weights[k] * g.Normal(n.i, n.k, n.i);
                c.s += at.weights[k] * WallS(g.Exact(n.i, n.k).y);
                c.t += at.weights[k] * n.k / 16.0;
            }
            poly.push_back(c);
        }
        poly = Clip(poly, [](Vec3 p) { return p.y - kLowY; });
        poly = Clip(poly, [](Vec3 p) { return kTopZ - p.z; });
        if (poly.size() < 3) continue;
        for (const ClusterPoint& c : poly)
            if (c.on_tube) edge[geom::Round6(c.pos)] = c;
        region.push_back(poly);
    }
    ClusterParts out;
    auto vertex = [](const ClusterPoint& c, Vec3 normal) {
        return geom::MakeVertex(normal, c.s, c.t, c.pos);
    };
    for (const auto& poly : region) {
        for (size_t v = 1; v + 1 < poly.size(); ++v) {
            const ClusterPoint &a = poly[0], &b = poly[v], &c = poly[v + 1];
            auto under = [&](const ClusterPoint& p) {
                return vertex(p, -1 * geom::Normalized(p.normal));
            };
            out.under.push_back(geom::Oriented({under(a), under(b), under(c)}));
        }
        // The other way, fanned from the last point (so on other diagonals).
        const size_t n = poly.size();
        for (size_t v = 0; v + 2 < n; ++v) {
            auto over = [&](const ClusterPoint& p) {
                return vertex(p, geom::Normalized(p.normal));
            };
            out.over.push_back(
                geom::Oriented({over(poly[n - 1]), over(poly[v]), over(poly[v + 1])}));
        }
    }
    // The tube wall over the region's edge on the tube, in turn about the
    // section, from the face up its generators to the plane.
    std::vector<std::pair<double, ClusterPoint>> arc;
    for (const auto& [key, c] : edge) {
        const geom::SectionPlace sp = geom::PlaceIn(section, c.pos);
        arc.push_back({std::atan2(sp.y, sp.x), c});
    }
    std::sort(arc.begin(), arc.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    const Patch& p3 = kPatches[2];
    auto lifted = [&](const ClusterPoint& c, double angle, bool top) {
        const geom::SectionPlace sp = geom::PlaceIn(section, c.pos);
        const Vec3 a = section.a.centre + kRadius * (sp.x * section.a.w + sp.y * section.a.up);
        const Vec3 b = section.b.centre + kRadius * (sp.x * section.b.w + sp.y * section.b.up);
        const Vec3 dir = b - a;
        const Vec3 pos = top ? c.pos + ((kTopZ - c.pos.z) / dir.z) * dir : c.pos;
        const geom::SectionPlace at = geom::PlaceIn(section, pos);
        const Vec3 centre = section.a.centre + at.s * (section.b.centre - section.a.centre);
        Vec3 radial = pos - centre;
        radial = radial - (geom::Dot(radial, dir) / geom::Dot(dir, dir)) * dir;
        double p = angle / geom::Radians(22.5) + 1;  // point index, continuous
        if (p < 0) p += 16;
        const int lo = static_cast<int>(std::floor(p));
        const double s = p3.s(0, lo, 6) + (p - lo) * (p3.s(0, lo + 1, 6) - p3.s(0, lo, 6));
        return geom::MakeVertex(geom::Normalized(radial), s, kRing6T + (1 - kRing6T) * at.s, pos);
    };
    std::vector<MeshVertex> foot, head;
    for (const auto& [angle, c] : arc) {
        foot.push_back(lifted(c, angle, false));
        head.push_back(lifted(c, angle, true));
    }
    for (size_t v = 0; v + 1 < foot.size(); ++v) {
        out.wall.push_back(geom::Oriented({foot[v], head[v + 1], head[v]}));
        out.wall.push_back(geom::Oriented({foot[v], foot[v + 1], head[v + 1]}));
    }
    auto flat = [](MeshVertex v) {
        v.normal[0] = 0, v.normal[1] = 0, v.normal[2] = 1;
        return v;
    };
    out.top = geom::Oriented({flat(head[0]), flat(head[1]), flat(head[2])});
    return out;
}

ModelMesh Build() {
    const geom::SweptTube& tube = Tube();
    const geom::StripShape open{true};
    std::vector<MeshPrimitive> b;
    // The start cap, fanned from corner 15 (point 0) down to corner 0.
    const Vec3 cap = geom::Normalized({-1, 1.41551e-06, 2.21147e-05});
    std::vector<MeshVertex> rim;
    for (int p = 15; p >= 1; --p) rim.push_back(tube.Vertex(p, 0, cap, 0, 0));
    b.push_back(geom::Fan(tube.Vertex(0, 0, cap, 0, 0), rim));
    auto add = [&](const std::vector<MeshPrimitive>& more) {
        b.insert(b.end(), more.begin(), more.end());
    };
    add(geom::PackInOrder(PatchRuns(kPatches[0], true), geom::Blocks({72, 4}), open, open));
    add(geom::PackInOrder(PatchRuns(kPatches[1], false), geom::Blocks({39, 35}), open, open));
    const EndParts end = End();
    std::vector<std::vector<Tri>> runs3 = PatchRuns(kPatches[2], false);
    runs3.push_back(end.last);
    add(geom::PackInOrder(runs3, geom::Blocks({48, 36, 4, -3, 26, 23, 6, 6, 4, -3, 12, 14, 10, 12}),
                          open, open));
    const auto face =
        geom::Pack(geom::EdgeRuns(end.face),
                   geom::Blocks({4, 4, 4, 4, 57, 6, 10, 9, -3, 4, 4, 22, 8, 8, -3, 4, 4, 20, -3}));
    const ClusterParts cluster = Cluster();
    std::vector<std::vector<Tri>> cluster_runs = geom::EdgeRuns(cluster.under);
    for (const auto& r : geom::EdgeRuns(cluster.over)) cluster_runs.push_back(r);
    cluster_runs.push_back(cluster.wall);
    cluster_runs.push_back({cluster.top});
    const auto corner = geom::Pack(cluster_runs, geom::Blocks({4, 16, 14, 6, 4, 19, 6, 4}));
    add({face.begin(), face.begin() + 2});
    b.push_back(corner[0]);
    add({face.begin() + 2, face.end()});
    add({corner.begin() + 1, corner.end()});
    return {true, {{kEngineDarkBlue, std::move(b)}}};
}

}  // namespace

const ModelMesh& VesselPipe() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
