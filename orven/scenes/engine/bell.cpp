#include "bell.h"

#include "../geom/block_writer.h"
#include "../geom/revolution.h"
#include "../geom/vertex.h"
#include "bell_profile.h"

namespace orven::scenes {
namespace {

using geom::RevolutionGrid;
using geom::StripShape;
using geom::Tri;
using geom::Vec3;

constexpr double kAxisX = -0.018502;
constexpr double kAxisZ = 1.254177;
constexpr int kMeridians = 32;
constexpr int kSeam = kMeridians - 1;  // the texture seam's segment

// Band i lies between station i and i+1 of the closed wall section: the rim
// at the top, the inner wall down, the lip around the bottom edge, the outer
// wall up, and the band that closes the section at station 0.
constexpr int kRimLast = 3;
constexpr int kInnerTop = 4;
constexpr int kInnerBottom = 71;
constexpr int kLipFirst = 72;
constexpr int kLeaning = 76;  // a lip station whose corners lean along the ring
constexpr int kOuterBottom = 77;
constexpr int kOuterTop = 140;
constexpr int kClosing = kBellStations - 1;
// Along-ring lean of the corners at the leaning station, in the band below
// and the band above it.
constexpr double kLeanBelow = 0.033127;
constexpr double kLeanAbove = 0.023679;

// Meridian k lies k * 11.25 degrees from +z, turning toward -x.
MeshVertex Corner(geom::PositionPool& pool, int i, int k, int band, int segment) {
    const int station = i % kBellStations;
    const BellStation& p = kBellProfile[station];
    const double a = geom::Radians((k % kMeridians) * 360.0 / kMeridians);
    const Vec3 u{-std::sin(a), 0, std::cos(a)};
    const Vec3 w{-std::cos(a), 0, -std::sin(a)};
    const auto& pos = pool.At(geom::GridKey(station, k % kMeridians), [&] {
        return Vec3{kAxisX + p.r * u.x, p.y, kAxisZ + p.r * u.z};
    });
    const bool above = band == station;  // else the band below the station
    const double* pair = above ? p.above : p.below;
    double lean = 0;
    if (station == kLeaning) lean = (above ? kLeanAbove : kLeanBelow) * (k == segment ? 1 : -1);
    const Vec3 normal = pair[0] * u + Vec3{0, pair[1], 0} + lean * w;
    // The closing band meets station 0 at s = 1.
    const double s = station == 0 && band == kClosing ? 1.0 : p.s;
    return geom::MakeVertexAt(normal, s, double(k) / kMeridians, pos);
}

ModelMesh Build() {
    geom::PositionPool pool;
    const RevolutionGrid g(kMeridians, [&pool](int i, int k, int band, int segment) {
        return Corner(pool, i, k, band, segment);
    });
    constexpr auto A = RevolutionGrid::kA;
    constexpr auto B = RevolutionGrid::kB;
    geom::BlockWriter out;
    std::vector<Tri>& t = out.Pending();
    auto lone = [&](int band, int segment, RevolutionGrid::Half half) {
        out.Lone(g.Triangle(band, segment, half));
    };
    const StripShape open{true, false};
    const StripShape repeatBeforeLast{false, false, true};
    // Step s of the staircases: down segment s of the outer wall to its band
    // s and around it; up segment s + 1 of the inner wall to its band s + 1
    // and around it.
    auto outerStair = [&](int s) {
        g.Segment(t, s, kOuterTop, kOuterBottom + s);
        g.Band(t, kOuterBottom + s, s + 1, kSeam - 2);
    };
    auto innerStair = [&](int s) {
        g.Segment(t, s + 1, kInnerBottom - 2, kInnerTop + 1 + s);
        g.Band(t, kInnerTop + 1 + s, s + 2, kSeam - 2);
    };

    // The first seventeen strips, at their drawn lengths: the seam segment,
    // segments 0, 1 and the one before the seam, and the bands at the rim,
    // the hard stations and the lip. The cells of the leaning station share
    // no record with a neighbouring cell: the bands beside it are drawn cell
    // by cell, or entered from the stations below or above.
    g.Segment(t, kSeam, kLeaning, kClosing);
    out.Strip(136);
    lone(kLeaning - 1, kSeam - 1, A);
    lone(kLeaning - 1, kSeam - 1, B);
    g.Segment(t, kSeam - 1, kLeaning, kClosing);
    g.Band(t, kClosing, kSeam - 2, 0);
    out.Strip(198);
    g.Band(t, 1, 0, kSeam - 1);
    g.Add(t, 1, kSeam, A);
    g.Band(t, 0, kSeam, 0);
    out.Strip(133);
    for (int band = 2; band <= kRimLast; ++band) {
        g.Band(t, band, 0, kSeam);
        out.Strip(69);
    }
    // Around the last inner band, down the seam segment, up the one before
    // it and around the band above the lip.
    g.Band(t, kInnerBottom, 0, kSeam - 1);
    g.Add(t, kInnerBottom, kSeam, A);
    g.Segment(t, kSeam, kInnerBottom - 1, kInnerTop);
    g.Segment(t, kSeam - 1, kInnerTop, kInnerBottom - 2);
    g.Band(t, kInnerBottom - 1, kSeam - 1, 0);
    out.Strip(399);
    g.Segment(t, 0, kInnerBottom - 2, kInnerTop);
    g.Band(t, kInnerTop, 1, kSeam - 2);
    out.Strip(193);
    // The lip's first band all round, entered and left across the seam
    // segments, and its third band with the cells beside it.
    g.Segment(t, 0, kLeaning - 1, kLipFirst);
    g.Band(t, kLipFirst, 1, kSeam - 1);
    g.Segment(t, kSeam, kLipFirst, kLeaning - 1);
    out.Strip(84);
    g.Segment(t, 1, kLeaning - 1, kLipFirst + 2);
    g.Band(t, kLipFirst + 2, 2, kSeam - 1);
    g.Cell(t, kLipFirst + 1, kSeam - 1, A);
    out.Strip(69);
    lone(kLeaning, 0, A);
    lone(kLeaning, 0, B);
    outerStair(0);
    g.Cell(t, kLeaning, kSeam - 2, A);
    out.Strip(193);
    innerStair(0);
    out.Strip(189);
    g.Band(t, kLipFirst + 1, 1, kSeam - 2);
    out.Strip(61);
    g.Cell(t, kLeaning, 1, A);
    out.Strip(repeatBeforeLast);
    // Staircases down the outer wall and up the inner wall, and one cell each
    // of the two bands beside the leaning station.
    for (int s = 1; s <= kSeam - 4; ++s) {
        outerStair(s);
        out.Strip();
        innerStair(s);
        out.Strip();
        g.Cell(t, kLeaning - 1, s + 1, A);
        out.Strip(open);
        g.Cell(t, kLeaning, s + 1, A);
        out.Strip(repeatBeforeLast);
    }
    outerStair(kSeam - 3);
    out.Strip();
    g.Segment(t, kSeam - 2, kInnerTop + kSeam - 2, kInnerBottom - 2);
    out.Strip(open);
    g.Cell(t, kLeaning - 1, kSeam - 2, A);
    out.Strip(open);
    g.Segment(t, kSeam - 2, kOuterBottom + kSeam - 2, kOuterTop);
    out.Strip(open);
    lone(1, kSeam, B);
    lone(kInnerBottom, kSeam, B);
    const MeshMaterial grey{
        15, geom::Round6(77 / 255.0), geom::Round6(81 / 255.0), geom::Round6(77 / 255.0), 1, 1, 1};
    return {true, {{grey, out.Take()}}};
}

}  // namespace

const ModelMesh& BellBody() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
