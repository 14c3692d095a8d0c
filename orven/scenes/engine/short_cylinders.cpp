/*
 * Builds two magenta capped tubes and hands each out by reference from a function-local static, so
 * a mesh is made on the first call and shared afterwards. The plain one comes whole from
 * CappedTube16. The slanted one is assembled here from rings, then side blocks, then end fans.
 */
#include "short_cylinders.h"

#include "../geom/capped_tube.h"
#include "../geom/vertex.h"

namespace orven::scenes {
namespace {

using geom::Vec3;

constexpr MeshMaterial kMagenta = {15, 195 / 255.f, 59 / 255.f, 180 / 255.f, 0.35f, 0.35f, 0.35f};

MeshMaterial Rounded(MeshMaterial m) {
    // The parameter is a copy, so kMagenta itself keeps its unrounded values.
    for (float* f : {&m.shininess, &m.r, &m.g, &m.b, &m.sr, &m.sg, &m.sb}) *f = geom::Round6(*f);
    return m;
}

constexpr double kRadius = 0.25;
constexpr double kSlant = 25.0;  // degrees the far end turns about z

ModelMesh BuildSlanted() {
    using geom::RowQuads;
    using geom::Tri;
    const Vec3 c0{-1.62724, -3.09868, 1.68321}, A{0.2, 0, 0};
    const Vec3 U{0, kRadius, 0}, W{0, 0, kRadius};
    std::vector<geom::TubeRing> rings;
    for (int j = 0; j <= 16; ++j) rings.push_back({c0 + (j / 16.0) * A, U, W});
    const double a = geom::Radians(kSlant);
    // Sits 0.2 beyond ring 16, as long as the straight part; W lies along z, the turning axis, so
    // only U tilts.
    rings.push_back({c0 + 2.0 * A, kRadius * Vec3{std::sin(a), std::cos(a), 0}, W});
    std::vector<bool> cross(18, false);
    cross[15] = cross[16] = true;
    const geom::TubeGrid grid(rings, cross);

    // The slanted segment's s is shifted by one quad, its seam inside quad 15.
    auto tex = [](int qi, int qj, int ci, int cj) -> std::pair<double, double> {
        if (qj < 16) return geom::GridTex(qi, qj, ci, cj);
        const double t = cj - 16;
        // Chosen by quad, not corner: corner 15 gets (15 + 1) / 16 = 1 from quad 14 but 0 from
        // quad 15.
        if (qi == 15) return {(ci - 15) / 16.0, t};
        return {(ci + 1) / 16.0, t};
    };
    std::vector<MeshPrimitive> blocks = geom::StaircaseSide(grid, tex);
    blocks.push_back(geom::Lone(grid.QuadTriangle(15, 16, 0, tex)));
    blocks.push_back(geom::Lone(grid.QuadTriangle(15, 16, 1, tex)));
    {
        std::vector<Tri> tris;
        // Quads 0 to 14 run on from 1/16 to 1; quad 15, where s restarts, was added above as two
        // single triangles.
        grid.AddQuads(tris, RowQuads(16, 0, 14), tex, 1);
        blocks.push_back(geom::Strip(tris, {true, true}));
    }
    blocks.push_back(geom::LastEndFan(grid));
    blocks.push_back(geom::FirstEndFan(grid));
    return {true, {{Rounded(kMagenta), std::move(blocks)}}};
}

}  // namespace

const ModelMesh& ShortCylinderSlanted() {
    static const ModelMesh mesh = BuildSlanted();
    return mesh;
}

const ModelMesh& ShortCylinderPlain() {
    static const ModelMesh mesh = geom::CappedTube16(
        {{-2.78155, -3.10692, 1.68324}, {0.4, 0, 0}, {0, kRadius, 0}, {0, 0, kRadius}},
        Rounded(kMagenta));
    return mesh;
}

}  // namespace orven::scenes
