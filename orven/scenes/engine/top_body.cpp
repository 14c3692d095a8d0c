#include "top_body.h"

#include "../geom/block_writer.h"
#include "../geom/revolution.h"
#include "../geom/vertex.h"

namespace orven::scenes {
namespace {

using geom::RevolutionGrid;
using geom::StripShape;
using geom::Tri;
using geom::Vec3;

constexpr int kMeridians = 16;
constexpr int kSeam = kMeridians - 1;  // the texture seam's segment
constexpr int kStations = 36;

// Band i lies between station i and i+1. Station 0 is the pole of the
// underside fan; then come the outer side, the shoulder and top, the funnel
// down into the cavity, the cavity's rounded wall and its straight inner
// wall down to the floor ring, whose fan closes at the inner pole.
struct Part {
    int first, last;  // bands
};
constexpr Part kSide{1, 10};
constexpr Part kTop{11, 15};
constexpr Part kFunnel{16, 18};
constexpr Part kCavity{19, 32};
constexpr int kCavityRings = 29;  // the cavity's bands from here on are walked as whole rings
constexpr int kInnerWall = 33;
constexpr int kFloorRing = 34;
constexpr int kInnerPole = 35;
static_assert(kInnerPole == kStations - 1);
// The first cavity ring whose texture t is shifted on a wedge (see RingT).
constexpr int kWedgeFirst = 23;

// Height along the axis above the foot, radius, texture coordinate s.
struct Station {
    double h, r, s;
};
constexpr Station kProfile[kStations] = {{0, 0, 0},
                                         {-0.00380, 0.99486, 0.15167},
                                         {0.02865, 0.99731, 0.15663},
                                         {0.04525, 0.99994, 0.159193},
                                         {0.06910, 1.00230, 0.162845},
                                         {0.12326, 1.00391, 0.171106},
                                         {1.19990, 1.00821, 0.335244},
                                         {1.26864, 1.00646, 0.345725},
                                         {1.32652, 1.00396, 0.354559},
                                         {1.37164, 1.00064, 0.361456},
                                         {1.40207, 0.99639, 0.366139},
                                         {1.41586, 0.99113, 0.36839},
                                         {1.44689, 0.94367, 0.377034},
                                         {1.49260, 0.86344, 0.391111},
                                         {1.59099, 0.68192, 0.422588},
                                         {1.59242, 0.17081, 0.500509},
                                         {1.59423, 0.09791, 0.511625},
                                         {1.53558, 0.06716, 0.52172},
                                         {1.48035, 0.03680, 0.531328},
                                         {1.42142, 0.00705, 0.541392},
                                         {1.41998, 0.53679, 0.622153},
                                         {1.41819, 0.61449, 0.634002},
                                         {1.41567, 0.68095, 0.644141},
                                         {1.41230, 0.73310, 0.652107},
                                         {1.40798, 0.76784, 0.657444},
                                         {1.39136, 0.82757, 0.666896},
                                         {1.36904, 0.85587, 0.672391},
                                         {1.33401, 0.87652, 0.678591},
                                         {1.31901, 0.88049, 0.680956},
                                         {1.29032, 0.88371, 0.685356},
                                         {1.24927, 0.88624, 0.691627},
                                         {1.19715, 0.88814, 0.699578},
                                         {1.13529, 0.88947, 0.709011},
                                         {0.11069, 0.88384, 0.865215},
                                         {0.11468, 0.05996, 0.990817},
                                         {0.10896, 0, 1}};

// Stations where the profile creases: their corners take the edge normal of
// their own band.
bool Crease(int i) {
    return i == kSide.first || i == kTop.first || i == kFunnel.first || i == kCavity.first ||
           i == kInnerWall;
}

const Vec3 kFoot{-0.0126097, -0.131322, 1.25418};
const Vec3 kAxis{-0.0027724, 0.9999962, 0};
const Vec3 kAcross{0.9999962, 0.0027724, 0};
const Vec3 kDepth{0, 0, 1};

Vec3 Radial(int k) {
    const double a = geom::Radians((k % kMeridians) * 360.0 / kMeridians);
    return std::cos(a) * kAcross + std::sin(a) * kDepth;
}

// (radial, axial) normal of band b: along its edge, or of its flat faces
// taken through the middle of a segment.
void BandNormals(int b, double edge[2], double face[2]) {
    const double dr = kProfile[b + 1].r - kProfile[b].r;
    const double dh = kProfile[b + 1].h - kProfile[b].h;
    const double c = std::cos(geom::Radians(180.0 / kMeridians));
    const double le = std::hypot(dh, dr);
    const double lf = std::hypot(dh, c * dr);
    edge[0] = dh / le;
    edge[1] = -dr / le;
    face[0] = dh / lf;
    face[1] = -c * dr / lf;
}

Vec3 Normal(int i, int k, int band) {
    if (i == 0) return -1.0 * kAxis;
    if (i == kInnerPole) return kAxis;
    double e[2], f[2], pair[2];
    if (Crease(i)) {
        BandNormals(band, e, f);
        pair[0] = e[0];
        pair[1] = e[1];
    } else {
        double e0[2], f0[2], e1[2], f1[2];
        BandNormals(i - 1, e0, f0);
        BandNormals(i, e1, f1);
        const double c = std::cos(geom::Radians(180.0 / kMeridians));
        const double nr = c * (f0[0] + f1[0]);
        const double nh = f0[1] + f1[1];
        const double l = std::hypot(nr, nh);
        pair[0] = nr / l;
        pair[1] = nh / l;
    }
    return pair[0] * Radial(k) + pair[1] * kAxis;
}

// t is k/16, shifted by one sixteenth on a wedge of the cavity's rings; the
// seam corners take 1, except on the wedge's rings, where direction 0 keeps
// 1/16 on both sides of the seam so strips can run around those bands.
double RingT(int i, int k) {
    const int width = i - kWedgeFirst + 1;
    const bool wedge = (i >= kWedgeFirst && i < kCavityRings && k >= 1 && k <= width) ||
                       (i >= kCavityRings && i <= kFloorRing && k % kMeridians <= width);
    if (wedge) return (k % kMeridians + 1) / double(kMeridians);
    return k / double(kMeridians);
}

class Body {
  public:
    Body() : grid_(kMeridians, [this](int i, int k, int band, int) { return Ring(i, k, band); }) {}

    MeshVertex Ring(int i, int k, int band) {
        const auto& p = pool_.At(geom::GridKey(i, k % kMeridians), [&] {
            return kFoot + kProfile[i].h * kAxis + kProfile[i].r * Radial(k);
        });
        return geom::MakeVertexAt(Normal(i, k, band), kProfile[i].s, RingT(i, k), p);
    }

    MeshVertex Pole(int i, double s, double t) {
        return geom::MakeVertex(Normal(i, 0, 0), s, t, kFoot + kProfile[i].h * kAxis);
    }

    // Fan triangles: the underside (rim k, rim k+1, centre), the cavity floor
    // (centre, rim k+1, rim k).
    Tri Underside(int k, const MeshVertex& centre) {
        return {Ring(kSide.first, k, 0), Ring(kSide.first, k + 1, 0), centre};
    }
    Tri Floor(int k, const MeshVertex& centre) {
        return {centre, Ring(kFloorRing, k + 1, kFloorRing), Ring(kFloorRing, k, kFloorRing)};
    }

    const RevolutionGrid& Grid() const { return grid_; }

  private:
    geom::PositionPool pool_;
    RevolutionGrid grid_;
};

ModelMesh Build() {
    Body body;
    const RevolutionGrid& g = body.Grid();
    constexpr auto A = RevolutionGrid::kA;
    constexpr auto B = RevolutionGrid::kB;
    const double s18 = kProfile[18].s;  // the centres' s in most blocks
    geom::BlockWriter out;
    std::vector<Tri>& t = out.Pending();
    auto underside = [&](int k) { out.Lone(body.Underside(k, body.Pole(0, s18, (k + 1) / 16.0))); };
    auto floor = [&](int k) {
        out.Lone(body.Floor(k, body.Pole(kInnerPole, s18, (k + 1) / 16.0)));
    };
    const StripShape close{false, true};

    // Each part's first blocks: down the seam from below band `top`, back
    // around the part's first band and up segment 0; then up the segment
    // before the seam and back around the band below `top`.
    auto downSeamAndBack = [&](Part p, int top) {
        g.Segment(t, kSeam, top - 1, p.first);
        g.Band(t, p.first, kSeam - 1, 0);
        g.Segment(t, 0, p.first + 1, top - 1);
    };
    auto upAndAround = [&](Part p, int top) {
        g.Segment(t, kSeam - 1, p.first + 1, top - 1);
        g.Band(t, top - 1, kSeam - 2, 1);
        out.Strip();
    };
    // Step s of a part's staircase: down segment s to the part's band s and
    // around it; the band two below `top` is only walked around.
    auto stair = [&](Part p, int top, int s) {
        const int band = p.first + s;
        if (band < top - 2) {
            g.Segment(t, s, top - 2, band);
            g.Band(t, band, s + 1, kSeam - 2);
            out.Strip();
        } else if (band == top - 2) {
            g.Band(t, band, s, kSeam - 2);
            out.Strip();
        }
    };

    // The fans around both poles, the floor's fans joined by the inner wall.
    {
        const Tri last = body.Underside(kSeam, body.Pole(0, 0, 15 / 16.0));
        out.Lone({last.c, last.a, last.b});
    }
    {
        const MeshVertex centre = body.Pole(0, s18, 14 / 16.0);
        t = {body.Underside(14, centre), body.Underside(13, centre)};
        out.Strip({false, false, true});
    }
    t.push_back(body.Floor(kSeam, body.Pole(kInnerPole, 1, 15 / 16.0)));
    g.Cell(t, kInnerWall, kSeam, B);
    g.Band(t, kInnerWall, kSeam - 1, 0);
    t.push_back(body.Floor(0, body.Pole(kInnerPole, s18, 1)));
    out.Strip(close);
    {
        const MeshVertex centre = body.Pole(kInnerPole, s18, 14 / 16.0);
        t = {body.Floor(14, centre), body.Floor(13, centre)};
        out.Strip();
    }
    // The outer side, top and funnel: each a long block around its last band
    // (but for the seam cell's second half), down the seam and back around
    // its first band; then a staircase of blocks.
    for (const Part p : {kSide, kTop, kFunnel}) {
        g.Band(t, p.last, 0, kSeam - 1);
        g.Add(t, p.last, kSeam, A);
        downSeamAndBack(p, p.last);
        out.Strip(close);
        upAndAround(p, p.last);
    }
    out.Lone(body.Underside(0, body.Pole(0, s18, 0)));
    // The fans of segments 13 to 15 are in the first blocks.
    for (int s = 1; s < kSeam - 2; ++s) {
        stair(kSide, kSide.last, s);
        stair(kTop, kTop.last, s);
        floor(s);
        underside(s);
    }
    // The seam cells' other halves.
    for (const Part p : {kSide, kTop, kFunnel}) out.Lone(g.Triangle(p.last, kSeam, B));
    // The cavity: its last bands all around, then the same pattern.
    for (int band = kCavity.last; band >= kCavityRings; --band) {
        g.Add(t, band, kSeam, B);
        g.Band(t, band, 0, kSeam - 1);
        g.Add(t, band, kSeam, A);
    }
    downSeamAndBack(kCavity, kCavityRings);
    out.Strip({true, true});
    upAndAround(kCavity, kCavityRings);
    for (int s = 1; kCavity.first + s <= kCavityRings - 2; ++s) stair(kCavity, kCavityRings, s);

    const MeshMaterial blue{15, 0, 0, geom::Round6(77 / 255.0), 1, 1, 1};
    return {true, {{blue, out.Take()}}};
}

}  // namespace

const ModelMesh& TopBody() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
