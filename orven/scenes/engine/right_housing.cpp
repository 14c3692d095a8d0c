// The cyan and white housing of the right-hand group: a 55-point section
// (skirt, shoulder, upper wall, dome, bore, ceiling, inner wall) swept through
// 225 degrees, open toward +z. Its strips are given as runs of cells and its
// two cut faces are ladders of our own, laid into the required blocks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "../geom/half_tube.h"
#include "../geom/pack.h"
#include "../geom/polygon_ladder.h"
#include "../geom/swept_grid.h"
#include "../geom/vertex.h"
#include "right_group.h"

namespace orven::scenes {
namespace {

using geom::Leg;
using geom::Vec3;

const Vec3 kAxis{5.533974, 0, 1.254047};
constexpr int kMeridians = 17;
constexpr int kLast = kMeridians - 1;
constexpr double kFrom = 25, kStep = -14.0625;  // azimuths from +x toward +z

// Points 0 to 54 (r, y), counter-clockwise with r to the right; point 55 is
// point 0 again.
const std::vector<std::array<double, 2>> kSection = {
    {0.79157, -0.07169}, {0.89674, -0.06947}, {0.90195, 0.80889}, {0.89561, 0.86699},
    {0.87945, 0.91294},  {0.85922, 0.95120},  {0.83160, 0.99253}, {0.79742, 1.03957},
    {0.75117, 1.11196},  {0.73912, 1.13732},  {0.72702, 1.20026}, {0.72400, 1.23501},
    {0.72240, 1.28507},  {0.72195, 1.34680},  {0.72241, 1.41653}, {0.73031, 1.79912},
    {0.72996, 1.83821},  {0.73382, 2.50136},  {0.73233, 2.56577}, {0.73013, 2.62406},
    {0.72713, 2.67466},  {0.72324, 2.71600},  {0.71838, 2.74651}, {0.71244, 2.76462},
    {0.68799, 2.79345},  {0.64733, 2.82728},  {0.59564, 2.86397}, {0.53807, 2.90135},
    {0.47978, 2.93727},  {0.38167, 2.99614},  {0.35217, 3.01478}, {0.31616, 3.02956},
    {0.26582, 3.03783},  {0.20604, 3.04139},  {0.14171, 3.04199}, {0.01896, 3.04147},
    {0.01896, 2.61007},  {0.07026, 2.60814},  {0.12151, 2.60682}, {0.58283, 2.60353},
    {0.63435, 2.60207},  {0.62316, 1.26048},  {0.62391, 1.22121}, {0.62518, 1.19175},
    {0.62706, 1.17357},  {0.63684, 1.13371},  {0.65000, 1.10225}, {0.66870, 1.06684},
    {0.69812, 1.01982},  {0.73310, 0.96886},  {0.76034, 0.92452}, {0.77694, 0.88754},
    {0.78832, 0.85183},  {0.79366, 0.81778},  {0.79396, 0.80664}, {0.79157, -0.07169}};
constexpr int kPoints = 55;
// Bottom face, outer surface, bore, ceiling, inner wall.
const std::vector<std::array<int, 2>> kSurfaces = {{0, 1}, {1, 35}, {35, 36}, {36, 40}, {40, 55}};

// (radial, vertical) normal of point i on the surface from `first` to
// `last`: the sum of the unit normals of its bands there.
std::array<double, 2> SurfaceNormal(int i, const std::array<int, 2>& surface) {
    double r = 0, y = 0;
    for (int b = i - 1; b <= i; ++b) {
        if (b < surface[0] || b + 1 > surface[1]) continue;
        const double dr = kSection[b + 1][0] - kSection[b][0];
        const double dy = kSection[b + 1][1] - kSection[b][1];
        const double l = std::hypot(dr, dy);
        r += dy / l;
        y += -dr / l;
    }
    const double l = std::hypot(r, y);
    return {r / l, y / l};
}

// A block's legs with its required vertex count.
struct Block {
    int n;
    std::vector<Leg> legs;
};
Leg Column(int k, int from, int to) { return {Leg::kColumn, k, from, to}; }
Leg Band(int i, int from, int to) { return {Leg::kBand, i, from, to}; }

// Sector c from band `top` down to band `down_to`, then band `down_to` back
// to sector 1: the nested strips of the outer surface and the inner wall.
Block Nested(int n, int c, int top, int down_to) {
    return {n, {Column(c, top, down_to), Band(down_to, c - 1, 1)}};
}

// The cut faces' ladders cut into blocks of fixed triangle counts.
struct Cap {
    std::vector<int> vertices, triangles;
};
const Cap kFirstCap{{4, 29, 26, 31, 4, 4}, {1, 18, 14, 18, 1, 1}};
const Cap kLastCap{{41, 8, 4, 33, 4, 8}, {25, 3, 1, 20, 1, 3}};

ModelMesh Build() {
    const geom::SweptGrid grid({geom::SectionAboutVertical(kAxis, kSection),
                                geom::AzimuthMeridians(kAxis, kFrom, kStep, kMeridians),
                                {0, 1, 35, 36, 40, kPoints}});
    auto wall = [&](const std::array<int, 2>& surface) {
        return [&grid, surface](int i, int k) {
            const auto [nr, ny] = SurfaceNormal(i, surface);
            // On a cut meridian the normal is taken half a step inside the sweep.
            const double middle = k == 0 ? 0.5 : k == kLast ? kLast - 0.5 : k;
            const double a = geom::Radians(kFrom + kStep * middle);
            return geom::MakeVertexAt({nr * std::cos(a), ny, nr * std::sin(a)}, 0, 0,
                                      grid.Stored(i, k));
        };
    };
    auto strip = [&](const Block& b) {
        int lo = kPoints, hi = 0;
        for (const Leg& leg : b.legs) {
            const int from = leg.kind == Leg::kColumn ? leg.from : leg.at;
            const int to = leg.kind == Leg::kColumn ? leg.to : leg.at;
            lo = std::min({lo, from, to});
            hi = std::max({hi, from + 1, to + 1});
        }
        const auto surface = geom::RunHolding(kSurfaces, {{lo, 0}, {hi, 0}});
        return geom::StripOf(geom::LegTriangles(b.legs, wall(surface)), b.n);
    };
    // A cut face: the first ladder, from the edges in profile order, whose
    // runs fit the blocks.
    auto cap = [&](const Cap& c, int k, std::vector<MeshPrimitive>& out) {
        const std::vector<std::array<double, 2>> polygon(kSection.begin(),
                                                         kSection.begin() + kPoints);
        for (int start = 0; start < kPoints; ++start) {
            const auto ladder = geom::Ladder(polygon, start);
            if (ladder.empty()) continue;
            std::vector<MeshPrimitive> blocks;
            size_t next = 0;
            for (size_t b = 0; b < c.vertices.size(); ++b) {
                std::vector<geom::Tri> tris;
                for (int t = 0; t < c.triangles[b]; ++t, ++next) {
                    const auto& [p, q, r] = ladder[next];
                    tris.push_back(
                        geom::Oriented({grid.FaceVertex(p, k, 0, 0), grid.FaceVertex(q, k, 0, 0),
                                        grid.FaceVertex(r, k, 0, 0)}));
                }
                MeshPrimitive strip = geom::Strip(tris);
                if (static_cast<int>(strip.vertices.size()) > c.vertices[b]) break;
                blocks.push_back(geom::Padded(std::move(strip), c.vertices[b]));
            }
            if (blocks.size() < c.vertices.size()) continue;
            out.insert(out.end(), blocks.begin(), blocks.end());
            return;
        }
        std::fprintf(stderr, "right housing: no ladder fits the cut face's blocks\n");
        std::abort();
    };

    std::vector<MeshPrimitive> cyan, white;
    cap(kFirstCap, 0, cyan);
    for (const Block& b : std::vector<Block>{
             {103, {Band(1, 0, 15), Column(15, 2, 34)}},
             {98, {Column(0, 2, 34), Band(34, 1, 14)}},
             {36, {Band(35, 0, 15)}},
             {43, {Band(36, 0, 15), Column(15, 37, 39)}},
             {28, {Column(0, 37, 39), Band(39, 1, 9)}},
             Nested(45, 2, 33, 14),
             Nested(49, 3, 33, 13),
             {36, {Band(0, 0, 15)}},
         })
        cyan.push_back(strip(b));
    cap(kLastCap, kLast, cyan);
    for (const Block& b : std::vector<Block>{
             Nested(93, 14, 33, 2),
             {12, {Band(39, 14, 11)}},
             {15, {Column(14, 38, 37), Band(37, 13, 10)}},
             {11, {Band(38, 4, 1)}},
             Nested(89, 13, 33, 3),
             Nested(53, 4, 33, 12),
             Nested(57, 5, 33, 11),
             Nested(85, 12, 33, 4),
             {42, {Column(1, 15, 33)}},
             Nested(81, 11, 33, 5),
             {15, {Band(37, 6, 1)}},
             Nested(77, 10, 33, 6),
             Nested(61, 6, 33, 10),
             Nested(65, 7, 33, 9),
             Nested(73, 9, 33, 7),
             {5, {Band(37, 8, 8)}},
             Nested(69, 8, 33, 8),
         })
        cyan.push_back(strip(b));
    for (const Block& b : std::vector<Block>{
             Nested(35, 9, 53, 46),
             {5, {Band(37, 9, 9)}},
             Nested(31, 8, 53, 47),
             Nested(39, 10, 53, 45),
             {5, {Band(37, 7, 7)}},
             Nested(27, 7, 53, 48),
             {5, {Band(39, 10, 10)}},
             Nested(43, 11, 53, 44),
             Nested(23, 6, 53, 49),
             Nested(51, 13, 53, 42),
             Nested(19, 5, 53, 50),
             {22, {Band(38, 13, 5)}},
             Nested(55, 14, 53, 41),
             Nested(15, 4, 53, 51),
             {60, {Column(0, 41, 54), Band(54, 1, 14)}},
             Nested(11, 3, 53, 52),
             {65, {Band(40, 0, 15), Column(15, 41, 54)}},
             {7, {Band(53, 2, 1)}},
             Nested(47, 12, 53, 43),
         })
        white.push_back(strip(b));

    const MeshMaterial kCyan{15, 0.0352941f, 0.894118f, 0.87451f, 0.35f, 0.35f, 0.35f};
    const MeshMaterial kWhite{15, 1, 1, 1, 0.35f, 0.35f, 0.35f};
    return {false, {{kCyan, std::move(cyan)}, {kWhite, std::move(white)}}};
}

}  // namespace

const ModelMesh& RightHousing() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
