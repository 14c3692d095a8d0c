#include "top_body.h"

#include "../geom/revolution.h"
#include "../geom/vertex.h"

namespace orven::scenes {
namespace {

using geom::RevolutionGrid;
using geom::StripShape;
using geom::Tri;
using geom::Vec3;

constexpr int kMeridians = 16;
constexpr int kStations = 36;
constexpr int kInnerPole = kStations - 1;
constexpr int kFloorRing = kStations - 2;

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
bool Crease(int i) { return i == 1 || i == 11 || i == 16 || i == 19 || i == 33; }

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
    const double dr = kProfile[b + 1].r - kProfile[b].r, dh = kProfile[b + 1].h - kProfile[b].h;
    const double c = std::cos(geom::Radians(180.0 / kMeridians));
    const double le = std::hypot(dh, dr), lf = std::hypot(dh, c * dr);
    edge[0] = dh / le, edge[1] = -dr / le;
    face[0] = dh / lf, face[1] = -c * dr / lf;
}

Vec3 Normal(int i, int k, int band) {
    if (i == 0) return -1.0 * kAxis;
    if (i == kInnerPole) return kAxis;
    double e[2], f[2], pair[2];
    if (Crease(i)) {
        BandNormals(band, e, f);
        pair[0] = e[0], pair[1] = e[1];
    } else {
        double e0[2], f0[2], e1[2], f1[2];
        BandNormals(i - 1, e0, f0);
        BandNormals(i, e1, f1);
        const double c = std::cos(geom::Radians(180.0 / kMeridians));
        const double nr = c * (f0[0] + f1[0]), nh = f0[1] + f1[1], l = std::hypot(nr, nh);
        pair[0] = nr / l, pair[1] = nh / l;
    }
    return pair[0] * Radial(k) + pair[1] * kAxis;
}

// t is k/16, shifted by one sixteenth on a wedge of the cavity's rings; the
// seam corners take 1, except on the wedge's rings, where direction 0 keeps
// 1/16 on both sides of the seam so strips can run around those bands.
double RingT(int i, int k) {
    const bool wedge = (i >= 23 && i <= 28 && k >= 1 && k <= i - 22) ||
                       (i >= 29 && i <= kFloorRing && k % kMeridians <= i - 22);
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
        MeshVertex v = geom::MakeVertex(Normal(i, k, band), kProfile[i].s, RingT(i, k), {});
        for (int c = 0; c < 3; ++c) v.pos[c] = p[c];
        return v;
    }

    MeshVertex Pole(int i, double s, double t) {
        return geom::MakeVertex(Normal(i, 0, 0), s, t, kFoot + kProfile[i].h * kAxis);
    }

    // Fan triangles: the underside (rim k, rim k+1, centre), the cavity floor
    // (centre, rim k+1, rim k).
    Tri Underside(int k, const MeshVertex& centre) {
        return {Ring(1, k, 0), Ring(1, k + 1, 0), centre};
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
    std::vector<MeshPrimitive> blocks;
    std::vector<Tri> t;
    auto put = [&](StripShape shape = {}) {
        blocks.push_back(geom::Strip(t, shape));
        t.clear();
    };
    auto lone = [&](const Tri& tri) { blocks.push_back(geom::Lone(tri)); };
    auto underside = [&](int k) { lone(body.Underside(k, body.Pole(0, s18, (k + 1) / 16.0))); };
    auto floor = [&](int k) { lone(body.Floor(k, body.Pole(kInnerPole, s18, (k + 1) / 16.0))); };
    const StripShape close{false, true};

    // The fans around both poles, and the outer side, top and funnel, each a
    // long block around its last band, down the seam and back around its first
    // band, then a staircase of blocks.
    {
        const Tri last = body.Underside(15, body.Pole(0, 0, 15 / 16.0));
        lone({last.c, last.a, last.b});
    }
    {
        const MeshVertex centre = body.Pole(0, s18, 14 / 16.0);
        t = {body.Underside(14, centre), body.Underside(13, centre)};
        put({false, false, true});
    }
    t.push_back(body.Floor(15, body.Pole(kInnerPole, 1, 15 / 16.0)));
    g.Cell(t, 33, 15, B), g.Band(t, 33, 14, 0);
    t.push_back(body.Floor(0, body.Pole(kInnerPole, s18, 1)));
    put(close);
    {
        const MeshVertex centre = body.Pole(kInnerPole, s18, 14 / 16.0);
        t = {body.Floor(14, centre), body.Floor(13, centre)};
        put();
    }
    g.Band(t, 10, 0, 14), g.Add(t, 10, 15, A), g.Segment(t, 15, 9, 1), g.Band(t, 1, 14, 0),
        g.Segment(t, 0, 2, 9), put(close);
    g.Segment(t, 14, 2, 9), g.Band(t, 9, 13, 1), put();
    g.Band(t, 15, 0, 14), g.Add(t, 15, 15, A), g.Segment(t, 15, 14, 11), g.Band(t, 11, 14, 0),
        g.Segment(t, 0, 12, 14), put(close);
    g.Segment(t, 14, 12, 14), g.Band(t, 14, 13, 1), put();
    g.Band(t, 18, 0, 14), g.Add(t, 18, 15, A), g.Segment(t, 15, 17, 16), g.Band(t, 16, 14, 0),
        g.Cell(t, 17, 0, B), put(close);
    g.Band(t, 17, 14, 1), put();
    lone(body.Underside(0, body.Pole(0, s18, 0)));
    g.Segment(t, 1, 8, 2), g.Band(t, 2, 2, 13), put();
    g.Segment(t, 1, 13, 12), g.Band(t, 12, 2, 13), put();
    floor(1), underside(1);
    g.Segment(t, 2, 8, 3), g.Band(t, 3, 3, 13), put();
    g.Band(t, 13, 2, 13), put();
    floor(2), underside(2);
    for (int k = 3; k <= 6; ++k) {
        g.Segment(t, k, 8, k + 1), g.Band(t, k + 1, k + 1, 13), put();
        floor(k), underside(k);
    }
    g.Band(t, 8, 7, 13), put();
    for (int k = 7; k <= 12; ++k) floor(k), underside(k);
    // The seam cells' other halves.
    for (int band : {10, 15, 18}) lone(g.Triangle(band, 15, B));
    // The cavity: its last four bands all around, then the same pattern.
    for (int band = 32; band >= 29; --band) {
        g.Add(t, band, 15, B), g.Band(t, band, 0, 14), g.Add(t, band, 15, A);
    }
    g.Segment(t, 15, 28, 19), g.Band(t, 19, 14, 0), g.Segment(t, 0, 20, 28), put({true, true});
    g.Segment(t, 14, 20, 28), g.Band(t, 28, 13, 1), put();
    for (int s = 1; s <= 7; ++s) g.Segment(t, s, 27, 19 + s), g.Band(t, 19 + s, s + 1, 13), put();
    g.Band(t, 27, 8, 13), put();

    const MeshMaterial blue{15, 0, 0, geom::Round6(77 / 255.0), 1, 1, 1};
    return {true, {{blue, std::move(blocks)}}};
}

}  // namespace

const ModelMesh& TopBody() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
