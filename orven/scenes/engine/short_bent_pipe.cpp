#include "short_bent_pipe.h"

#include "../geom/capped_tube.h"
#include "../geom/nested_walk.h"
#include "../geom/strip.h"
#include "engine_materials.h"

namespace orven::scenes {
namespace {

using geom::Vec3;
using Points = std::vector<std::array<int, 2>>;

constexpr double kRadius = 0.25;
constexpr double kStraight = 0.15;  // the straight section's length
constexpr double kStep = 0.15;  // each bend step
const Vec3 kJoint{4.63616, 2.72947, 1.19225};

Vec3 Heading(double degrees) {
    const double a = geom::Radians(degrees);
    return {std::cos(a), std::sin(a), 0};
}

// One grid of 19 rings: the bend's free end, its middle ring, the joint and
// the straight section's 16 further rings. The bend's own angle index k runs
// the other way round (its corner k is grid corner 16 - k), so the grid's
// quads all turn the same way; the joint band and the bend's two bands are
// split along the other diagonal.
geom::TubeGrid Grid() {
    const Vec3 a = Heading(140), up{0, 0, 1};
    const Vec3 e0 = Heading(230);
    std::vector<geom::TubeRing> rings(19);
    Vec3 centre = kJoint;
    for (int m = 0; m <= 2; ++m) {
        const double h = -40 + 15 * m;
        rings[2 - m] = {centre, kRadius * Heading(h - 90), kRadius * up};
        centre = centre + kStep * Heading(h);
    }
    for (int j = 0; j <= 16; ++j)
        rings[2 + j] = {kJoint + (j / 16.0 * kStraight) * a, kRadius * e0, kRadius * up};
    return geom::TubeGrid(std::move(rings), {true, true, true});
}

ModelMesh Build() {
    const geom::TubeGrid grid = Grid();
    auto H = [&](int k, int m) { return grid.SideVertex(16 - k, 2 - m, k / 16.0, m / 2.0); };
    auto straight = [&](const Points& walk) { return geom::SideWalkStrip(grid, walk, 2); };
    auto bend = [&](const Points& walk) {
        MeshPrimitive b{GL_TRIANGLE_STRIP, {}};
        for (const auto& [k, m] : walk) b.vertices.push_back(H(k, m));
        return b;
    };
    std::vector<MeshPrimitive> blocks;
    // The bend: its joint band from the seam on, then its outer band back.
    Points p = {{1, 2}, {0, 2}, {1, 2}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    for (int k = 2; k <= 15; ++k) p.insert(p.end(), {{k, 1}, {k, 0}});
    p.insert(p.end(), {{16, 1}, {15, 0}, {16, 0}});
    blocks.push_back(bend(p));
    p = {{15, 1}, {16, 1}, {15, 1}, {16, 2}, {15, 1}, {15, 2}};
    for (int k = 14; k >= 2; --k) p.insert(p.end(), {{k, 1}, {k, 2}});
    p.insert(p.end(), {{1, 1}, {2, 2}, {1, 2}});
    blocks.push_back(bend(p));
    const geom::TubeSideWalk side = geom::BorderedTubeSide();
    blocks.push_back(straight(side.last_corner));
    blocks.push_back(geom::LastEndFan(grid));
    // The bend's end, fanned from the corner one past its seam.
    blocks.push_back(geom::FirstEndFan(grid));
    blocks.push_back(straight(side.first_corner));
    blocks.push_back(straight(side.border));
    for (const Points& walk : side.nested) blocks.push_back(straight(walk));
    return {true, {{kEngineDarkBlue, std::move(blocks)}}};
}

}  // namespace

const ModelMesh& ShortBentPipe() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
