#include "drum_pipe.h"

#include "../geom/capped_tube.h"
#include "../geom/nested_walk.h"
#include "../geom/pack.h"
#include "../geom/swept_tube.h"
#include "engine_materials.h"

namespace orven::scenes {
namespace {

using geom::Tri;
using geom::TubeGrid;
using geom::Vec3;

constexpr double kRadius = 0.25;
constexpr int kStations = 43;
// The five pieces' first stations (piece p runs from kFirst[p] to kFirst[p + 1]).
constexpr int kFirst[] = {0, 11, 12, 13, 29, 42};

int PieceOf(int span) {
    int p = 0;
    while (span >= kFirst[p + 1]) ++p;
    return p;
}

std::vector<Vec3> Stations() {
    std::vector<Vec3> s(kStations);
    auto turn = [](double deg) { return geom::Radians(deg); };
    s[0] = {-0.00458, 0.21876, 0.3345};
    s[1] = s[0] + Vec3{0, 0, -0.7};
    for (int i = 1; i <= 5; ++i)
        s[i + 1] = s[i] + 0.2 * Vec3{0, std::sin(turn(15 * i)), -std::cos(turn(15 * i))};
    s[7] = s[6] + Vec3{0, 0.2, 0};
    for (int i = 1; i <= 3; ++i)
        s[7 + i] = s[6 + i] + 0.2 * Vec3{std::sin(turn(25 * i)), std::cos(turn(25 * i)), 0};
    s[11] = s[10] + 0.2 * Vec3{std::sin(turn(75)), std::cos(turn(75)), 0};
    s[12] = {0.83845, 1.5242, -1.02468};
    s[13] = s[12] + Vec3{0.2, 0, 0};
    for (int j = 1; j <= 16; ++j) s[13 + j] = s[13] + Vec3{0.0381925 * j, 0, 0};
    s[30] = s[29] + Vec3{0.2, 0, 0};
    for (int i = 1; i <= 5; ++i)
        s[30 + i] = s[29 + i] + 0.2 * Vec3{std::cos(turn(15 * i)), -std::sin(turn(15 * i)), 0};
    s[36] = s[35] + Vec3{0, -1, 0};
    s[37] = s[36] + Vec3{0, -0.2, 0};
    for (int i = 5; i >= 1; --i)
        s[43 - i] = s[42 - i] + 0.2 * Vec3{std::cos(turn(15 * i)), -std::sin(turn(15 * i)), 0};
    return s;
}

// One grid of 43 rings in station order. A ring's plane normal d points
// toward its piece's higher t: back toward the top end in pieces 1 to 3,
// onward in pieces 4 and 5. Grid corner i is piece 4's vertex i on every
// ring: pieces 1 to 3 count their vertices the other way round (their vertex
// k is corner 16 - k) and piece 5 one further on (its vertex k is corner k - 1).
TubeGrid Grid() {
    const std::vector<Vec3> s = Stations();
    std::vector<Vec3> d(kStations), e(kStations);
    d[0] = {0, 0, 1};
    e[0] = {-1, 0, 0};
    for (int i = 1; i <= 11; ++i) {
        d[i] = geom::Normalized(s[i - 1] - s[i]);
        e[i] = geom::Transported(e[i - 1], d[i - 1], d[i]);
    }
    d[12] = d[11];
    e[12] = e[11];
    d[13] = {-1, 0, 0};
    e[13] = {0, 1, 0};
    for (int i = 14; i < 29; ++i) d[i] = {1, 0, 0}, e[i] = {0, 1, 0};
    d[29] = {1, 0, 0};
    e[29] = {0, 0.92388, -0.382683};
    for (int i = 30; i < kStations; ++i) {
        d[i] = i == kStations - 1 ? Vec3{1, 0, 0} : geom::Normalized(s[i + 1] - s[i]);
        e[i] = geom::Transported(e[i - 1], d[i - 1], d[i]);
    }
    std::vector<geom::TubeRing> rings;
    const double c = std::cos(geom::Radians(22.5)), sn = std::sin(geom::Radians(22.5));
    for (int i = 0; i < kStations; ++i) {
        const Vec3 f = geom::Cross(d[i], e[i]);
        if (i <= kFirst[3]) {  // pieces 1 to 3, up to their last ring
            rings.push_back({s[i], kRadius * e[i], -kRadius * f});
        } else if (i < 29) {
            rings.push_back({s[i], kRadius * e[i], kRadius * f});
        } else {
            // Corner 0 at piece 5's vertex 1.
            rings.push_back({s[i], kRadius * (c * e[i] + sn * f), kRadius * (c * f - sn * e[i])});
        }
    }
    // Piece 4's inner spans, whose quads are flat, are split the other way.
    std::vector<bool> cross(kStations - 1, true);
    for (int span = 14; span < 28; ++span) cross[span] = false;
    return TubeGrid(std::move(rings), cross);
}

// s of pieces 1 and 2: the angle of a ring stretched by 1.005764 across.
double StretchedS(int k) {
    if (k == 16) return 1;
    const double a = geom::Radians(22.5 * k);
    double deg = std::atan2(1.005764 * std::sin(a), std::cos(a)) * 180 / geom::kPi;
    if (deg < 0) deg += 360;
    return deg / 360;
}

double T(int piece, int station) {
    static const std::vector<Vec3> s = Stations();
    if (piece == 1 || piece == 2) return station == kFirst[piece] ? 1 : 0;
    if (piece == 3) return (station - kFirst[3]) / 16.0;
    double length = 0;  // along the centreline from the piece's start
    const int from = piece == 0 ? 0 : kFirst[4];
    for (int i = from; i < station; ++i) length += geom::Length(s[i + 1] - s[i]);
    return piece == 0 ? 1 - length / 2.7 : length / 3.4;
}

std::pair<double, double> Tex(int qi, int qj, int ci, int cj) {
    const int piece = PieceOf(qj);
    const double t = T(piece, cj);
    switch (piece) {
        case 0:
        case 1: return {StretchedS(16 - ci), t};
        case 2: return {(16 - ci) / 16.0, t};
        case 3: return {ci / 16.0, t};
        default: return {qi == 15 ? (ci - 15) / 16.0 : (ci + 1) / 16.0, t};
    }
}

ModelMesh Build() {
    const TubeGrid grid = Grid();
    auto quads = [&](const std::vector<std::array<int, 2>>& q) {
        std::vector<Tri> t;
        grid.AddWalk(t, q, Tex);
        return t;
    };
    auto join = [](std::vector<Tri> a, const std::vector<Tri>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // One walk through several runs of quads.
    auto walk = [&](std::initializer_list<std::vector<std::array<int, 2>>> runs) {
        std::vector<std::array<int, 2>> all;
        for (const auto& r : runs) all.insert(all.end(), r.begin(), r.end());
        return quads(all);
    };
    using geom::ColumnQuads;
    using geom::RowQuads;
    using geom::StripOf;

    // Piece 4, grid rows 13 to 28: a border strip from column 0 round to the
    // corner quad (0, 15) that leaves one triangle each of (0, 15) and
    // (15, 0) to strips of their own, then the nested strips.
    const int b4 = kFirst[3];
    const Tri corner_last = grid.QuadTriangle(0, b4 + 15, 1, Tex);
    const Tri corner_first = grid.QuadTriangle(15, b4, 0, Tex);
    std::vector<Tri> border = walk({ColumnQuads(0, b4 + 14, b4 + 1), RowQuads(b4, 0, 14)});
    border.push_back(grid.QuadTriangle(15, b4, 1, Tex));
    border = join(border, walk({ColumnQuads(15, b4 + 1, b4 + 15), RowQuads(b4 + 15, 14, 1)}));
    border.push_back(grid.QuadTriangle(0, b4 + 15, 0, Tex));
    std::vector<MeshPrimitive> piece4 = {StripOf(border, 125)};
    for (const auto& walk : geom::BorderedTubeSide().nested)
        piece4.push_back(geom::SideWalkStrip(grid, walk, b4));

    // Piece 5, grid rows 29 to 41; its column c is grid quad c - 1.
    const int b5 = kFirst[4];
    auto col = [](int c) { return (c + 15) % 16; };
    std::vector<MeshPrimitive> piece5_frame = {
        StripOf(walk({ColumnQuads(col(0), b5 + 12, b5), RowQuads(b5, col(1), col(15))}), 61),
        StripOf(walk({RowQuads(b5 + 12, col(1), col(15)), ColumnQuads(col(15), b5 + 11, b5 + 1)}),
                56)};
    std::vector<MeshPrimitive> piece5_inner;
    for (int c = 1; c <= 11; ++c) {
        const int n = c == 11 ? 12 : 55 - 4 * c;
        piece5_inner.push_back(StripOf(
            walk({RowQuads(b5 + c, col(14), col(c + 1)), ColumnQuads(col(c), b5 + c, b5 + 11)}),
            n));
    }

    // Pieces 2 and 3, one span each: columns 1 to 15 in one strip, column 0
    // as two one-triangle strips. Their column c is grid quad 15 - c.
    auto joint = [&](int span) {
        std::vector<MeshPrimitive> b;
        for (int half : {0, 1}) b.push_back(geom::Lone(grid.QuadTriangle(15, span, half, Tex)));
        b.push_back(StripOf(quads(RowQuads(span, 14, 0)), 35));
        return b;
    };

    // Piece 1: nested L walks, each along a band and down a column from its
    // end, laid into blocks of the drawn lengths.
    std::vector<std::vector<Tri>> runs;
    const int top = kFirst[1] - 1;
    for (int m = 0; m < top; ++m)
        runs.push_back(walk({RowQuads(top - m, 0, 15 - m), ColumnQuads(15 - m, top - 1 - m, 0)}));
    runs.push_back(quads(RowQuads(0, 0, 15 - top)));
    std::vector<MeshPrimitive> piece1 = geom::Pack(
        runs,
        geom::Blocks({30, 4, 4, 22, 49, 8,  36, 4, -3, 32, 6, 6,  6,  6,  4,  -3, 12, 17, 24,
                      19, 6, 6, 6,  6,  15, 5,  4, 4,  5,  5, 23, 15, 18, 13, 15, 20, 15, 11}));

    std::vector<MeshPrimitive> blocks(piece1.begin(), piece1.begin() + 5);
    blocks.insert(blocks.end(), piece5_frame.begin(), piece5_frame.end());
    blocks.push_back(geom::LastEndFan(grid));
    blocks.push_back(geom::FirstEndFan(grid));
    blocks.push_back(geom::Lone(corner_last));
    blocks.insert(blocks.end(), piece5_inner.begin(), piece5_inner.end());
    blocks.push_back(geom::Lone(corner_first));
    for (int span : {kFirst[2], kFirst[1]}) {
        const auto b = joint(span);
        blocks.insert(blocks.end(), b.begin(), b.end());
    }
    blocks.insert(blocks.end(), piece1.begin() + 5, piece1.end());
    blocks.insert(blocks.end(), piece4.begin(), piece4.end());
    return {true, {{kEngineDarkBlue, std::move(blocks)}}};
}

}  // namespace

const ModelMesh& DrumPipe() {
    static const ModelMesh mesh = Build();
    return mesh;
}

}  // namespace orven::scenes
