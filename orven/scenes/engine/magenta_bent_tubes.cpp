#include "magenta_bent_tubes.h"

#include "../geom/capped_tube.h"
#include "../geom/nested_walk.h"
#include "../geom/pack.h"
#include "engine_materials.h"

namespace orven::scenes {
namespace {

using geom::Tri;
using geom::TubeGrid;
using geom::Vec3;
using Quads = std::vector<std::array<int, 2>>;

constexpr double kRadius = 0.25;

// --- EngineMesh14 -----------------------------------------------------------
//
// One grid of 23 rings: the bent section's rings 6 down to 1 (its spokes run
// the other way round, so its spoke k is grid corner 16 - k), the junction
// ring and the straight tube's rings 1 to 16. The bent section's bands and
// the straight tube's first band are split along (i, j)-(i+1, j+1).

constexpr int kBentRows = 6;

TubeGrid UprightGrid() {
    const Vec3 a0{-1, 0, 0}, b0{0, 0, 1};
    const Vec3 junction{-2.77909, -4.12597, 1.66566};
    std::vector<geom::TubeRing> rings(kBentRows + 17);
    for (int j = 0; j <= 16; ++j)
        rings[kBentRows + j] = {junction + Vec3{0, 0.125 * j, 0}, kRadius * a0, kRadius * b0};
    Vec3 c = junction;
    for (int i = 0; i <= 5; ++i) {
        const double t = geom::Radians(15 * i);
        Vec3 a{-std::cos(t), -std::sin(t), 0}, b{0, 0, -1};
        if (i == 5) a = {-0.23870, -0.96426, -0.11504}, b = {-0.10010, 0.14226, -0.98476};
        if (i > 0) rings[kBentRows - i] = {c, kRadius * a, -kRadius * b};
        c = c + 0.2 * Vec3{std::sin(t), -std::cos(t), 0};
    }
    rings[0] = {{-1.92634, -5.02332, 1.61367},
                kRadius * Vec3{-0.23869, -0.96479, -0.11047},
                -kRadius * Vec3{-0.10013, 0.13760, -0.98541}};
    std::vector<bool> cross(kBentRows + 1, true);
    return TubeGrid(std::move(rings), cross);
}

std::pair<double, double> UprightTex(int, int qj, int ci, int cj) {
    if (qj >= kBentRows) return {ci / 16.0, (cj - kBentRows) / 16.0};
    static const double v[] = {0, 0.142857, 0.285714, 0.428571, 0.571429, 0.714287, 1};
    return {(16 - ci) / 16.0, v[kBentRows - cj]};
}

ModelMesh BuildUpright() {
    const TubeGrid grid = UprightGrid();
    auto quad = [&](int i, int j) {
        std::vector<Tri> t;
        grid.AddQuads(t, {{i, j}}, UprightTex);
        return t;
    };
    auto fan = [&](int i, int j) {  // a, b, a, c, a, d about the diagonal's start
        const Tri t0 = grid.QuadTriangle(i, j, 0, UprightTex);
        const Tri t1 = grid.QuadTriangle(i, j, 1, UprightTex);
        return geom::Fan(t0.a, {t0.b, t0.c, t1.c});
    };
    // The bent band next to the junction, by spoke k = 0 ... 15 (grid quad
    // 15 - k): a quad as two one-triangle strips, as a b a c d, as a fan, and
    // three quads in one strip.
    std::vector<MeshPrimitive> band0;
    enum Form { kSplit, kFive, kFan };
    const Form forms[] = {kSplit, kFive, kFan, kSplit, kFive, kFan, kSplit};
    auto add = [&](int k, Form f) {
        const int i = 15 - k, j = kBentRows - 1;
        if (f == kSplit) {
            for (const Tri& t : quad(i, j)) band0.push_back(geom::Lone(t));
        } else if (f == kFive) {
            band0.push_back(geom::StripOf(quad(i, j), 5, {true}));
        } else {
            band0.push_back(fan(i, j));
        }
    };
    for (int k = 0; k < 7; ++k) add(k, forms[k]);
    {
        std::vector<Tri> t;
        grid.AddQuads(t, geom::RowQuads(kBentRows - 1, 8, 6), UprightTex);
        band0.push_back(geom::StripOf(t, 11, {true}));
    }
    add(10, kFan);
    add(11, kSplit);
    add(12, kFive);
    add(13, kFan);
    add(14, kSplit);
    add(15, kFive);

    // Eight strips from the free end: each along its quads of the end band,
    // then back up one column toward the junction as far as its length allows.
    const int ends[] = {8, 18, 12, 22, 6, 10, 17, 12};
    const int widths[] = {2, 2, 2, 3, 1, 2, 2, 2};
    std::vector<MeshPrimitive> from_end;
    std::vector<std::vector<bool>> taken(16, std::vector<bool>(kBentRows, false));
    int first = 5;  // grid quad where the first strip starts; none crosses the seam
    for (int s = 0; s < 8; ++s) {
        std::vector<std::array<int, 2>> row;
        for (int w = 0; w < widths[s]; ++w) row.push_back({(first - w + 16) % 16, 0});
        first = (first - widths[s] + 16) % 16;
        const int column = row.back()[0];
        std::vector<Tri> best;
        for (int n = 0; n <= kBentRows - 2; ++n) {
            std::vector<Tri> t;
            grid.AddQuads(t, row, UprightTex);
            if (n > 0) grid.AddQuads(t, geom::ColumnQuads(column, 1, n), UprightTex);
            if (int(geom::Strip(t).vertices.size()) > ends[s]) break;
            best = t;
            for (const auto& [i, j] : row) taken[i][j] = true;
            for (int j = 1; j <= n; ++j) taken[column][j] = true;
        }
        from_end.push_back(geom::StripOf(best, ends[s]));
    }
    // The rest of bands 1 to 4, column by column, into strips of the required lengths.
    std::vector<std::vector<Tri>> runs;
    for (int i = 0; i < 16; ++i) {
        std::vector<Tri> run;
        for (int j = 1; j < kBentRows - 1; ++j) {
            if (taken[i][j]) {
                if (!run.empty()) runs.push_back(run);
                run.clear();
                continue;
            }
            grid.AddQuads(run, {{i, j}}, UprightTex);
        }
        if (!run.empty()) runs.push_back(run);
    }
    std::vector<MeshPrimitive> middle =
        geom::Pack(runs, geom::Blocks({6, 6, 6, 6,  4,  4, 23, 6, 6, 6,  6, 5, 9, 6,
                                       6, 8, 6, 10, 12, 7, 6,  6, 6, 12, 6, 4, 6}));

    // The straight tube: the bordered side walk on grid rows 6 to 22.
    const geom::TubeSideWalk side = geom::BorderedTubeSide();
    auto straight = [&](const std::vector<std::array<int, 2>>& walk) {
        return geom::SideWalkStrip(grid, walk, kBentRows);
    };
    std::vector<MeshPrimitive> blocks = from_end;
    blocks.push_back(straight(side.last_corner));
    blocks.push_back(geom::LastEndFan(grid));
    // The free end, fanned from spoke 1 (grid corner 15) over spokes 2 ... 15, 0.
    blocks.push_back(geom::FirstEndFan(grid));
    blocks.push_back(straight(side.first_corner));
    blocks.insert(blocks.end(), band0.begin(), band0.end());
    blocks.insert(blocks.end(), middle.begin(), middle.end());
    blocks.push_back(straight(side.border));
    for (const auto& walk : side.nested) blocks.push_back(straight(walk));
    return {true, {{kEngineMagenta, std::move(blocks)}}};
}

// --- EngineMesh15 -----------------------------------------------------------
//
// One grid of 23 rings: the straight tube's 17 (ring 16 the junction) and the
// bend's rings 1 to 6. Grid corner i stands at 22.5 i degrees from the ring's
// outer direction toward +z; the bend numbers its corners one further on, so
// its texture seam lies inside quad 15.

constexpr int kTubeRows = 16;

TubeGrid LevelGrid() {
    const Vec3 start{-4.555463, -0.742579, 1.674280}, junction{-3.630776, -0.742579, 1.674259};
    const Vec3 up{0, 0, kRadius};
    std::vector<geom::TubeRing> rings;
    for (int j = 0; j <= kTubeRows; ++j)
        rings.push_back({start + (j / 16.0) * (junction - start), {0, kRadius, 0}, up});
    Vec3 c = junction;
    for (int j = 0; j < 6; ++j) {
        const double t = geom::Radians(15 * j);
        c = c + 0.2 * Vec3{std::cos(t), -std::sin(t), 0};
        const double n = geom::Radians(15 * (j + 1));
        rings.push_back({c, kRadius * Vec3{std::sin(n), std::cos(n), 0}, up});
    }
    std::vector<bool> cross(kTubeRows + 7, false);
    for (int j = kTubeRows - 1; j < kTubeRows + 6; ++j) cross[j] = true;
    return TubeGrid(std::move(rings), cross);
}

std::pair<double, double> LevelTex(int qi, int qj, int ci, int cj) {
    if (qj < kTubeRows) return geom::GridTex(qi, qj, ci, cj);
    const double v = (cj - kTubeRows) / 6.0;
    if (qi == 15) return {(ci - 15) / 16.0, v};
    return {(ci + 1) / 16.0, v};
}

ModelMesh BuildLevel() {
    const TubeGrid grid = LevelGrid();
    std::vector<MeshPrimitive> blocks = geom::StaircaseSide(grid, LevelTex);
    std::vector<std::vector<Tri>> runs;
    // The bend's bands up to its texture seam, then the seam's column.
    for (int j = kTubeRows; j < kTubeRows + 6; ++j) {
        std::vector<Tri> run;
        const bool up = j % 2 == 0;
        grid.AddWalk(run, geom::RowQuads(j, up ? 0 : 14, up ? 14 : 0), LevelTex);
        runs.push_back(run);
    }
    runs.emplace_back();
    grid.AddWalk(runs.back(), geom::ColumnQuads(15, kTubeRows, kTubeRows + 5), LevelTex);
    std::vector<MeshPrimitive> bend = geom::Pack(
        runs, geom::Blocks({4,  4,  6, 6, 17, 6, 6, 18, 14, 27, 6, 6, 4, 4, 15, 6, 6,  4, 4, 33,
                            11, 21, 7, 7, 11, 8, 6, 6,  6,  6,  5, 5, 6, 6, 4,  4, 15, 6, 6, 5}));
    blocks.insert(blocks.end(), bend.begin(), bend.begin() + 10);
    blocks.push_back(geom::LastEndFan(grid));
    blocks.push_back(geom::FirstEndFan(grid));
    blocks.insert(blocks.end(), bend.begin() + 10, bend.end());
    return {true, {{kEngineMagenta, std::move(blocks)}}};
}

}  // namespace

const ModelMesh& MagentaBentTubeUpright() {
    static const ModelMesh mesh = BuildUpright();
    return mesh;
}

const ModelMesh& MagentaBentTubeLevel() {
    static const ModelMesh mesh = BuildLevel();
    return mesh;
}

}  // namespace orven::scenes
