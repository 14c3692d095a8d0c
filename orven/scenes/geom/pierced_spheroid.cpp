/*
 * Builds the facets and vertices of a faceted spheroid with a many-sided hole through it along
 * local x. The constructor finds the rim, where the hole meets the surface on the +x side, sorts
 * it by azimuth and then splits it into one stretch per sector; later methods read both by index.
 * The -x side is the same rim mirrored in x, chosen by side = -1. The facet methods cut each flat
 * piece in local coordinates, pass it through Checked and return triangles with placed vertices. A
 * shape that does not meet the expected pattern aborts.
 */
#include "pierced_spheroid.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "vertex.h"

namespace orven::scenes::geom {
namespace {

constexpr double kStep = 22.5;  // between rings and between meridians

// A construction that does not come out as the family describes is a fault
// of the parameters; the mesh cannot be built.
void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "pierced spheroid: %s\n", what);
    std::abort();
}

// Degrees in [0, 360). A tiny negative angle plus 360 can round to 360 itself, hence the second
// test.
double Azimuth(double x, double y) {
    double a = std::atan2(y, x) * 180 / kPi;
    if (a < 0) a += 360;
    return a >= 360 ? a - 360 : a;
}

double Cross2(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Where segment p0 p1 crosses segment q0 q1 in the (x, y) plane: the
// fractions along both, or false.
bool Crossing(Vec3 p0, Vec3 p1, Vec3 q0, Vec3 q1, double& f, double& g) {
    const double dx = p1.y - p0.y, dy = p1.z - p0.z;
    const double ex = q1.y - q0.y, ey = q1.z - q0.z;
    const double den = Cross2(dx, dy, ex, ey);
    if (den == 0) return false;
    const double wx = q0.y - p0.y, wy = q0.z - p0.z;
    f = Cross2(wx, wy, ex, ey) / den;
    g = Cross2(wx, wy, dx, dy) / den;
    // g is half open so that a crossing at a corner shared by two wall segments counts for the one
    // that starts there, not for both.
    return f > 0 && f < 1 && g >= 0 && g < 1;
}

struct Corner {
    Vec3 local;
    MeshVertex v;
};

Vec3 At(const Corner& c) { return c.local; }

}  // namespace

PiercedSpheroid::PiercedSpheroid(const Affine& place, const PiercedSpheroidShape& shape)
    : place_(place), shape_(shape) {
    FindRim();
    FindSectors();
}

// Ring 0 is the +x pole and ring 4 the equator. k wraps, so callers may pass k + 1 at the last
// meridian.
Vec3 PiercedSpheroid::RingLocal(int j, int k) const {
    const double lat = Radians(kStep * j), lon = Radians(kStep * (k % kMeridians));
    return {shape_.polar * std::cos(lat), shape_.equator * std::sin(lat) * std::cos(lon),
            shape_.equator * std::sin(lat) * std::sin(lon)};
}

Vec3 PiercedSpheroid::Local(int side, int i) const {
    Vec3 p = rim_[i].local;
    p.x *= side;
    return p;
}

// Taken on the unit sphere; Stretched carries sums of these to the spheroid. The cross product of
// the diagonals is square to the flat facet, and its sign is set to point away from the centre.
// Sector -1 means the last one.
Vec3 PiercedSpheroid::FacetNormal(int band, int sector) const {
    auto unit = [](int j, int k) {
        const double lat = Radians(kStep * j), lon = Radians(kStep * (k % kMeridians));
        return Vec3{std::cos(lat), std::sin(lat) * std::cos(lon), std::sin(lat) * std::sin(lon)};
    };
    const int k = (sector + kMeridians) % kMeridians;
    const Vec3 a = unit(band, k), b = unit(band, k + 1);
    const Vec3 c = unit(band + 1, k + 1), d = unit(band + 1, k);
    Vec3 n = Normalized(Cross(c - a, d - b));
    if (Dot(n, a + b + c + d) < 0) n = -n;
    return n;
}

// Dividing by the half axes keeps a normal square to the surface once the sphere is stretched.
Vec3 PiercedSpheroid::Stretched(Vec3 sum) const {
    return Normalized(Vec3{sum.x / shape_.polar, sum.y / shape_.equator, sum.z / shape_.equator});
}

std::array<float, 3> PiercedSpheroid::Stored(Vec3 local) const {
    return Round6(place_.Point(local));
}

// The rim of side +1: the hole's edges where they leave the spheroid (the
// lowest of the upper facets' planes above the edge, as the body is
// convex), the chords of ring 2 and the meridian edges from ring 1 to ring 2
// where they cross the hole's wall.
void PiercedSpheroid::FindRim() {
    // One more corner than edges, the last equal to the first, so corner[m + 1] holds for the last
    // wall face too.
    std::array<Vec3, kEdges + 1> corner;
    for (int m = 0; m <= kEdges; ++m) {
        const double t = Radians(6 + 12 * (m % kEdges));
        corner[m] = {0, shape_.hole_x * std::cos(t), shape_.hole_y * std::sin(t)};
    }
    for (int m = 0; m < kEdges; ++m) {
        const Vec3 c = corner[m];
        double best = 1e9;
        int band = -1, sector = -1;
        for (int b = 0; b < 4; ++b) {
            for (int k = 0; k < kMeridians; ++k) {
                const Vec3 p0 = RingLocal(b + 1, k);
                Vec3 n = Cross(RingLocal(b + 1, k + 1) - RingLocal(b, k),
                               RingLocal(b + 1, k) - RingLocal(b, k + 1));
                if (n.x < 0) n = -n;
                const double s = p0.x - (n.y * (c.y - p0.y) + n.z * (c.z - p0.z)) / n.x;
                if (s < best) {
                    best = s;
                    band = b;
                    sector = k;
                }
            }
        }
        RimPoint p{Azimuth(c.y, c.z), Kind::kEdge, m, -1, sector, band, {best, c.y, c.z}};
        const double on = p.theta / kStep;
        // An edge at a meridian lies on two facets and rounding may pick either, so kind and
        // sector are set from the angle: the edge at 90 degrees gives 90 / 22.5 = 4.
        if (std::abs(on - std::round(on)) < 1e-9) {
            p.kind = Kind::kEdgeOnMeridian;
            p.sector = static_cast<int>(std::round(on)) % kMeridians;
        }
        Require(band == 1 || band == 2, "a hole edge leaves outside bands 1 and 2");
        rim_.push_back(p);
    }
    // The ends of a chord must lie outside the hole and its middle, at cos 11.25 degrees = 0.981
    // of their distance from the axis, inside it, so the chord is crossed twice.
    for (int k = 0; k < kMeridians; ++k) {
        const Vec3 p = RingLocal(2, k), q = RingLocal(2, k + 1);
        int found = 0;
        for (int m = 0; m < kEdges; ++m) {
            double f, g;
            if (!Crossing(p, q, corner[m], corner[m + 1], f, g)) continue;
            const Vec3 x = p + f * (q - p);
            rim_.push_back({Azimuth(x.y, x.z), Kind::kChord, -1, m, k, 0, x});
            ++found;
        }
        Require(found == 2, "a chord of ring 2 does not dip into the hole once");
        const Vec3 a = RingLocal(1, k), b = RingLocal(2, k);
        // Where a hole edge already sits on this meridian it serves as the meridian's rim point; a
        // second one there would double it.
        bool on_edge = false;
        for (const RimPoint& e : rim_)
            on_edge = on_edge || (e.kind == Kind::kEdgeOnMeridian && e.sector == k);
        if (on_edge) continue;
        found = 0;
        for (int m = 0; m < kEdges; ++m) {
            double f, g;
            if (!Crossing(a, b, corner[m], corner[m + 1], f, g) || g == 0) continue;
            const Vec3 x = a + f * (b - a);
            rim_.push_back({kStep * k, Kind::kMeridian, -1, m, k, 0, x});
            ++found;
        }
        Require(found == 1, "a meridian edge does not cross the hole's wall once");
    }
    // 30 edges, 2 chord points for each of 16 sectors and 16 meridian points make 78; the edges at
    // 90 and 270 degrees also serve as meridian points, which leaves 76.
    Require(rim_.size() == kRimPoints, "the rim does not have 76 points");
    std::sort(rim_.begin(), rim_.end(),
              [](const RimPoint& a, const RimPoint& b) { return a.theta < b.theta; });
    // Indices into the rim are stored from here on, as the sort would have made earlier ones
    // stale.
    for (int i = 0; i < kRimPoints; ++i)
        if (rim_[i].edge >= 0) edge_point_[rim_[i].edge] = i;
    for (int m = 0; m < kEdges; ++m)
        for (int i : Between(m)) Require(rim_[i].face == m, "a rim point off its wall face");
}

std::vector<int> PiercedSpheroid::Between(int m) const {
    std::vector<int> out;
    const int end = edge_point_[(m + 1) % kEdges];
    for (int i = (edge_point_[m] + 1) % kRimPoints; i != end; i = (i + 1) % kRimPoints)
        out.push_back(i);
    return out;
}

// Each sector's stretch of rim: its meridian point, the outer band's edge
// points, the first chord point, the shoulder's edge points, the second
// chord point, edge points again and the next meridian point.
void PiercedSpheroid::FindSectors() {
    std::array<int, kMeridians> meridian{};
    for (int i = 0; i < kRimPoints; ++i)
        if (rim_[i].kind == Kind::kMeridian || rim_[i].kind == Kind::kEdgeOnMeridian)
            meridian[rim_[i].sector] = i;
    for (int k = 0; k < kMeridians; ++k) {
        Sector& s = sectors_[k];
        s.start = meridian[k];
        s.end = meridian[(k + 1) % kMeridians];
        std::vector<int> chords;
        int band = 1;
        for (int i = (s.start + 1) % kRimPoints; i != s.end; i = (i + 1) % kRimPoints) {
            const RimPoint& p = rim_[i];
            if (p.kind == Kind::kChord) {
                Require(p.sector == k, "a chord point in another sector");
                chords.push_back(i);
                // After the first chord point the walk is beyond ring 2, after the second it is
                // back in band 1.
                band = chords.size() == 1 ? 2 : 1;
                continue;
            }
            Require(p.kind == Kind::kEdge && p.sector == k && p.band == band,
                    "an edge point off its sector's band");
        }
        Require(chords.size() == 2, "a sector without its two chord points");
        s.first_chord = chords[0];
        s.second_chord = chords[1];
    }
}

// Worked out for side +1 and mirrored at the end. An edge point lies within one facet, a meridian
// point on the border of two band 1 facets, a chord point between bands 1 and 2; the normal comes
// from the facets that meet there.
Vec3 PiercedSpheroid::ShellNormal(int side, const RimPoint& p) const {
    Vec3 sum;
    switch (p.kind) {
        case Kind::kEdge: sum = FacetNormal(p.band, p.sector); break;
        case Kind::kEdgeOnMeridian:
        case Kind::kMeridian: sum = FacetNormal(1, p.sector - 1) + FacetNormal(1, p.sector); break;
        case Kind::kChord: sum = FacetNormal(1, p.sector) + FacetNormal(2, p.sector); break;
    }
    sum.x *= side;
    return Stretched(sum);
}

Vec3 PiercedSpheroid::WallNormal(const RimPoint& p) const {
    auto face = [&](int m) {
        const double t0 = Radians(6 + 12 * m), t1 = Radians(6 + 12 * (m + 1));
        const double dx = shape_.hole_x * (std::cos(t1) - std::cos(t0));
        const double dy = shape_.hole_y * (std::sin(t1) - std::sin(t0));
        // Square to the wall's chord and turned toward the axis: a chord running along +z on the
        // +y side gives -y.
        return Normalized(Vec3{0, -dy, dx});
    };
    // Points inside a wall face take its flat normal, edges the mean direction of the two faces
    // they join. The x part is 0, so both sides share the result.
    if (p.edge < 0) return face(p.face);
    return Normalized(face((p.edge + kEdges - 1) % kEdges) + face(p.edge));
}

MeshVertex PiercedSpheroid::Ring(int j, int k) const {
    const Vec3 n = FacetNormal(j - 1, k - 1) + FacetNormal(j - 1, k) + FacetNormal(j, k - 1) +
                   FacetNormal(j, k);
    return MakeVertexAt(place_.Normal(Stretched(n)), 0, 0, Stored(RingLocal(j, k)));
}

MeshVertex PiercedSpheroid::Wall(int side, int i) const {
    return MakeVertexAt(place_.Normal(WallNormal(rim_[i])), 0, 0, Stored(Local(side, i)));
}

// Same position as Wall gives for this point but another normal, so the rim stays a crease.
MeshVertex PiercedSpheroid::Shell(int side, int i) const {
    return MakeVertexAt(place_.Normal(ShellNormal(side, rim_[i])), 0, 0, Stored(Local(side, i)));
}

namespace {

// Triangles listed by local corners, checked against their polygon (the
// same signed area, every triangle turning the polygon's way and no
// sliver), then turned counter-clockwise toward their normals.
std::vector<Tri> Checked(const std::vector<Corner>& polygon,
                         const std::vector<std::array<Corner, 3>>& tris) {
    // The sum is twice the polygon's area along its normal, in whichever winding, so a mirrored
    // side passes too. Each a below is doubled as well: a unit square gives 2 against 1 + 1.
    Vec3 area;
    for (size_t i = 0; i < polygon.size(); ++i)
        area = area + Cross(At(polygon[i]), At(polygon[(i + 1) % polygon.size()]));
    const Vec3 n = Normalized(area);
    double sum = 0;
    std::vector<Tri> out;
    for (const auto& t : tris) {
        const double a = Dot(Cross(At(t[1]) - At(t[0]), At(t[2]) - At(t[0])), n);
        Require(a > 1e-10, "a triangle outside its polygon or a sliver");
        sum += a;
        out.push_back(Oriented({t[0].v, t[1].v, t[2].v}));
    }
    Require(std::abs(sum - Length(area)) < 1e-12, "triangles overlapping in a polygon");
    return out;
}

}  // namespace

std::vector<Tri> PiercedSpheroid::Equatorial(int side, int k) const {
    const int lo = side > 0 ? 4 : 5, hi = side > 0 ? 3 : 4;
    const Corner lk{RingLocal(lo, k), Ring(lo, k)}, lk1{RingLocal(lo, k + 1), Ring(lo, k + 1)};
    const Corner hk{RingLocal(hi, k), Ring(hi, k)}, hk1{RingLocal(hi, k + 1), Ring(hi, k + 1)};
    return Checked({lk, lk1, hk1, hk}, {{{lk, hk1, hk}}, {{lk, lk1, hk1}}});
}

// A facet between rings 2 and 3 (6 and 5 on the other side) whose ring 2 edge is notched by the
// hole from the first chord point to the second. Each cut gives two triangles more than the notch
// has points.
std::vector<Tri> PiercedSpheroid::Shoulder(int side, int k, Cut cut) const {
    const int r2 = side > 0 ? 2 : 6, r3 = side > 0 ? 3 : 5;
    const Sector& s = sectors_[k];
    const Corner a{RingLocal(r2, k), Ring(r2, k)}, b{RingLocal(r2, k + 1), Ring(r2, k + 1)};
    const Corner c{RingLocal(r3, k + 1), Ring(r3, k + 1)}, d{RingLocal(r3, k), Ring(r3, k)};
    std::vector<Corner> dip;
    for (int i = s.first_chord;; i = (i + 1) % kRimPoints) {
        dip.push_back({Local(side, i), Shell(side, i)});
        if (i == s.second_chord) break;
    }
    std::vector<Corner> polygon = {a};
    polygon.insert(polygon.end(), dip.begin(), dip.end());
    polygon.insert(polygon.end(), {b, c, d});
    std::vector<std::array<Corner, 3>> tris;
    // With 5 notch points split is 2: d fans over a and points 0 to 2, the triangle of d, point 2
    // and c joins the fans, and c fans over points 2 to 4 and b, 7 triangles in all.
    if (cut == Cut::kTwoFans) {
        // They meet at the notch's middle point.
        const size_t split = dip.size() / 2;
        tris.push_back({d, a, dip[0]});
        for (size_t i = 0; i < split; ++i) tris.push_back({d, dip[i], dip[i + 1]});
        tris.push_back({d, dip[split], c});
        for (size_t i = split; i + 1 < dip.size(); ++i) tris.push_back({c, dip[i], dip[i + 1]});
        tris.push_back({c, dip.back(), b});
    } else {
        // The polygon's corners after the hub, in order.
        const Corner& hub = cut == Cut::kFanFromStart ? d : c;
        std::vector<Corner> rim;
        if (cut == Cut::kFanFromEnd) rim.push_back(d);
        rim.push_back(a);
        rim.insert(rim.end(), dip.begin(), dip.end());
        rim.push_back(b);
        if (cut == Cut::kFanFromStart) rim.push_back(c);
        for (size_t i = 0; i + 1 < rim.size(); ++i) tris.push_back({hub, rim[i], rim[i + 1]});
    }
    return Checked(polygon, tris);
}

// What the hole leaves of a band 1 facet at one ring 2 vertex, fanned from that vertex over the
// rim points between from and to, both included. Two rim points give one triangle.
std::vector<Tri> PiercedSpheroid::Sliver(int side, int meridian, int from, int to) const {
    const int r2 = side > 0 ? 2 : 6;
    const Corner hub{RingLocal(r2, meridian), Ring(r2, meridian)};
    std::vector<Corner> polygon = {hub};
    for (int i = from;; i = (i + 1) % kRimPoints) {
        polygon.push_back({Local(side, i), Shell(side, i)});
        if (i == to) break;
    }
    std::vector<std::array<Corner, 3>> tris;
    for (size_t i = 1; i + 1 < polygon.size(); ++i)
        tris.push_back({hub, polygon[i], polygon[i + 1]});
    return Checked(polygon, tris);
}

std::vector<Tri> PiercedSpheroid::OuterAtStart(int side, int k) const {
    return Sliver(side, k, sectors_[k].start, sectors_[k].first_chord);
}

// k + 1 may pass the last meridian; the ring lookups wrap it.
std::vector<Tri> PiercedSpheroid::OuterAtEnd(int side, int k) const {
    return Sliver(side, k + 1, sectors_[k].second_chord, sectors_[k].end);
}

}  // namespace orven::scenes::geom
