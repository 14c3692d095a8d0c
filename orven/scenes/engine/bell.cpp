#include "bell.h"

#include "../geom/revolution.h"
#include "../geom/vertex.h"
#include "bell_profile.h"

namespace orven::scenes {
namespace {

using geom::RevolutionGrid;
using geom::StripShape;
using geom::Tri;
using geom::Vec3;

constexpr double kAxisX = -0.018502, kAxisZ = 1.254177;
constexpr int kMeridians = 32;
constexpr int kLeaning = 76;
// Along-ring lean of the corners at the leaning station, in band 75 and 76.
constexpr double kLeanBelow = 0.033127, kLeanAbove = 0.023679;

// Meridian k lies k * 11.25 degrees from +z, turning toward -x.
MeshVertex Corner(geom::PositionPool& pool, int i, int k, int band, int segment) {
    const int station = i % kBellStations;
    const BellStation& p = kBellProfile[station];
    const double a = geom::Radians((k % kMeridians) * 360.0 / kMeridians);
    const Vec3 u{-std::sin(a), 0, std::cos(a)}, w{-std::cos(a), 0, -std::sin(a)};
    const auto& pos = pool.At(geom::GridKey(station, k % kMeridians), [&] {
        return Vec3{kAxisX + p.r * u.x, p.y, kAxisZ + p.r * u.z};
    });
    const bool above = band == station;  // else the band below the station
    const double* pair = above ? p.above : p.below;
    double lean = 0;
    if (station == kLeaning) lean = (above ? kLeanAbove : kLeanBelow) * (k == segment ? 1 : -1);
    const Vec3 normal = pair[0] * u + Vec3{0, pair[1], 0} + lean * w;
    // The closing band meets station 0 at s = 1.
    const double s = station == 0 && band == kBellStations - 1 ? 1.0 : p.s;
    MeshVertex v = geom::MakeVertex(normal, s, double(k) / kMeridians, {0, 0, 0});
    for (int c = 0; c < 3; ++c) v.pos[c] = pos[c];
    return v;
}

ModelMesh Build() {
    geom::PositionPool pool;
    const RevolutionGrid g(kMeridians, [&pool](int i, int k, int band, int segment) {
        return Corner(pool, i, k, band, segment);
    });
    using Half = RevolutionGrid::Half;
    std::vector<MeshPrimitive> blocks;
    std::vector<Tri> t;
    auto put = [&](StripShape shape = {}) {
        blocks.push_back(geom::Strip(t, shape));
        t.clear();
    };
    auto lone = [&](int band, int segment, Half half) {
        blocks.push_back(geom::Lone(g.Triangle(band, segment, half)));
    };
    const StripShape open{true, false};
    // The cells of station 76 share no record with a neighbouring cell: the
    // bands beside it are drawn cell by cell, or entered from station 75 or 77.
    // The seam segment, segments 0, 1 and 30 and the bands at the rim, the
    // hard stations and the lip.
    g.Segment(t, 30, 76, 141), put(open);
    lone(75, 30, RevolutionGrid::kA), lone(75, 30, RevolutionGrid::kB);
    g.Segment(t, 31, 76, 141), put();
    g.Band(t, 1, 0, 30), g.Add(t, 1, 31, RevolutionGrid::kA), g.Band(t, 0, 31, 0), put();
    g.Band(t, 2, 0, 31), put();
    g.Band(t, 3, 0, 31), put();
    g.Band(t, 141, 0, 29), put();
    g.Band(t, 71, 1, 30), g.Add(t, 71, 31, RevolutionGrid::kA), g.Segment(t, 31, 70, 4), put();
    g.Band(t, 70, 1, 30), g.Segment(t, 30, 69, 4), put();
    g.Segment(t, 0, 71, 4), g.Band(t, 4, 1, 29), put();
    g.Segment(t, 1, 69, 5), g.Band(t, 5, 2, 29), put();
    g.Segment(t, 0, 140, 77), g.Band(t, 77, 1, 29), g.Cell(t, 76, 29, RevolutionGrid::kA), put();
    lone(76, 0, RevolutionGrid::kA), lone(76, 0, RevolutionGrid::kB);
    g.Cell(t, 76, 1, RevolutionGrid::kA), put({false, false, true});
    g.Band(t, 72, 29, 1), g.Segment(t, 1, 73, 75), put();
    g.Band(t, 73, 2, 29), put();
    g.Band(t, 74, 2, 29), put();
    g.Segment(t, 0, 72, 75), put();
    g.Segment(t, 30, 72, 74), put();
    g.Segment(t, 31, 72, 75), put();
    // Staircases: down the outer wall and around its band, up the inner wall
    // and around its band, and one cell each of bands 75 and 76.
    for (int n = 0; n <= 26; ++n) {
        g.Segment(t, n + 1, 140, 78 + n), g.Band(t, 78 + n, n + 2, 29), put();
        g.Segment(t, n + 2, 69, 6 + n), g.Band(t, 6 + n, n + 3, 29), put();
        g.Cell(t, 75, n + 2, RevolutionGrid::kA), put(open);
        g.Cell(t, 76, n + 2, RevolutionGrid::kA), put({false, false, true});
    }
    g.Segment(t, 28, 140, 105), g.Cell(t, 105, 29, RevolutionGrid::kA), put();
    g.Segment(t, 29, 33, 69), put(open);
    g.Cell(t, 75, 29, RevolutionGrid::kA), put(open);
    g.Segment(t, 29, 106, 140), put(open);
    lone(1, 31, RevolutionGrid::kB), lone(71, 31, RevolutionGrid::kB);
    const MeshMaterial grey{
        15, geom::Round6(77 / 255.0), geom::Round6(81 / 255.0), geom::Round6(77 / 255.0), 1, 1, 1};
    return {true, {{grey, std::move(blocks)}}};
}

}  // namespace

const ModelMesh& BellBody() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
