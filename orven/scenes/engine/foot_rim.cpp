// The foot rim: the outer half of a ring of half-elliptical section, swept
// through 225 degrees in 32 columns; an open surface of one grid.
#include "../geom/swept_grid.h"
#include "left_group.h"

namespace orven::scenes {
namespace {

const geom::Vec3 kAxis{-5.382506, 0, 1.271255};
constexpr double kFirstColumn = 157.5, kStep = 7.03125;
constexpr int kColumns = 32, kAcross = 16;  // quads along the rim and across it
constexpr double kInnerRadius = 0.776531, kMidHeight = -2.554768;

// Outward offset and height above the mid-plane of points 0 to 8; points 16
// down to 8 mirror them below the mid-plane.
constexpr double kProfile[9][2] = {{0, 0.199432},        {0.049953, 0.195669}, {0.098084, 0.184565},
                                   {0.142662, 0.166369}, {0.181958, 0.141852}, {0.214399, 0.111640},
                                   {0.238721, 0.077105}, {0.253669, 0.039325}, {0.258844, 0}};

std::vector<std::array<double, 2>> Section() {
    std::vector<std::array<double, 2>> ry;
    for (int j = 0; j <= kAcross; ++j) {
        const auto& p = kProfile[j <= 8 ? j : kAcross - j];
        ry.push_back({kInnerRadius + p[0], kMidHeight + (j <= 8 ? p[1] : -p[1])});
    }
    return ry;
}

// The rim's grid names a node (i, j): i along the rim, j across the section.
geom::Node At(int i, int j) { return {j, i}; }

// Corner-peeling strips: each takes the outermost remaining column of quads
// and the row next to the bottom edge, then the next row and column in.
std::vector<geom::Walk> Strips() {
    std::vector<geom::Walk> strips;
    geom::Walk w = {At(31, 0)};
    for (int j = 0; j <= 15; ++j) w.insert(w.end(), {At(32, j), At(31, j)});
    w.insert(w.end(), {At(32, 16), At(31, 15), At(31, 16)});
    for (int i = 30; i >= 1; --i) w.insert(w.end(), {At(i, 15), At(i, 16)});
    w.insert(w.end(), {At(0, 15), At(1, 16), At(0, 16)});
    strips.push_back(w);
    for (int k = 1; k <= 14; ++k) {
        w.clear();
        for (int i = 31; i >= k; --i) w.insert(w.end(), {At(i, k - 1), At(i, k)});
        w.insert(w.end(), {At(k - 1, k - 1), At(k, k), At(k - 1, k)});
        for (int j = k + 1; j <= 15; ++j) w.insert(w.end(), {At(k, j), At(k - 1, j)});
        // The second strip repeats a node before its last one.
        if (k == 1) w.insert(w.end() - 1, At(0, 14));
        strips.push_back(w);
    }
    w.clear();
    for (int i = 31; i >= 14; --i) w.insert(w.end(), {At(i, 14), At(i, 15)});
    strips.push_back(w);
    return strips;
}

ModelMesh Build() {
    const geom::SweptGrid grid({geom::SectionAboutVertical(kAxis, Section()),
                                geom::AzimuthMeridians(kAxis, kFirstColumn, kStep, kColumns + 1),
                                {},
                                geom::SweptGrid::Smoothing::kTriangleAreas});
    std::vector<MeshPrimitive> blocks;
    for (const geom::Walk& w : Strips()) {
        blocks.push_back(geom::WalkStrip(w, [&](geom::Node n) {
            // Every node is smooth: the band asked for does not change its normal.
            return grid.Vertex(n.i, n.k, n.i, double(n.k) / kColumns, double(n.i) / kAcross);
        }));
    }
    const MeshMaterial kCyan{15, 0.0117647f, 0.823529f, 1, 0.35f, 0.35f, 0.35f};
    return {true, {{kCyan, std::move(blocks)}}};
}

}  // namespace

const ModelMesh& FootRim() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
